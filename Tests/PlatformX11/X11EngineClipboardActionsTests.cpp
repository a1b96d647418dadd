// The engine program on a private X server, started on a macro file python3's plistlib wrote, runs
// a macro for each clipboard-setting, past-clipboard, switcher and styling action; another client
// (xclip) then reads the CLIPBOARD by MIME type.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QtGui/QImage>

#include "LogTestSupport.h"
#include "OutsidePrograms.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "Utility/Text/QVStyledText.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::EngineMacroRuns;
using TestSupport::EngineOnX11;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{
QString UIDInX11EngineClipboardActions(int n)
{
    return QStringLiteral("C11B0A4D-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// What xclip reads of the CLIPBOARD as `type`; none when it cannot.
std::optional<QByteArray> Clipboard(const QString& display, const QString& type)
{
    QProcess xclip;
    xclip.start(OutsideProgram("xclip"), {"-display", display, "-selection", "clipboard", "-t", type, "-o"});
    if (!RunMainLoopUntil([&] { return xclip.state() == QProcess::NotRunning; }, 10) || xclip.exitCode() != 0)
        return std::nullopt;
    return xclip.readAllStandardOutput();
}

::testing::AssertionResult RunMacroInX11EngineClipboardActions(EngineMacroRuns& runs, int n, const QString& name, const QString& line)
{
    const qsizetype had = TestSupport::LogLines().filter(line).size();
    const int started = runs.Count(name);
    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"), QVariantMap{{QStringLiteral("UID"), UIDInX11EngineClipboardActions(n)}});
    if (auto ran = runs.WaitFor(name, started + 1); !ran)
        return ran;
    if (RunMainLoopUntil([&] { return TestSupport::LogLines().filter(line).size() > had; }, 20))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name.toStdString() << " did not log " << line.toStdString() << ":\n"
                                         << TestSupport::LogLines().join('\n').toStdString();
}
} // namespace

TEST(X11EngineClipboardActions, EachActionLeavesWhatOtherProgramsRead)
{
    QV_PRIVATE_X_SERVER(display, true);
    QV_REQUIRE_PRIVATE_BUS();
    if (QStandardPaths::findExecutable(OutsideProgram("xclip")).isEmpty())
    {
        if (TestSupport::PrivateXServer::Required())
            FAIL() << "xclip is not installed";
        GTEST_SKIP() << "xclip is not installed";
    }
    const QString picture = QDir::temp().filePath(QStringLiteral("picture.png"));
    QImage image(7, 5, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30));
    ASSERT_TRUE(image.save(picture, "PNG"));
    const QString document = QDir::temp().filePath(QStringLiteral("document with space.txt"));
    {
        QFile file(document);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("contents");
    }
    const QString macros = QDir::temp().filePath(QStringLiteral("ClipboardActionMacros.plist"));
    QProcess python;
    python.start(OutsideProgram("/usr/bin/python3"),
                 {TestSupport::Fixture(QStringLiteral("Engine/make-clipboard-action-macros.py")), macros, picture,
                  document});
    ASSERT_TRUE(python.waitForFinished(20000) && python.exitCode() == 0) << python.readAllStandardError().toStdString();

    EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = macros}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    EngineMacroRuns runs;

    // The last word made bold in DejaVu Sans, two points larger; the plain text stays whole.
    ASSERT_TRUE(RunMacroInX11EngineClipboardActions(runs, 10, QStringLiteral("Styled"), QStringLiteral("Log: Styled")));
    EXPECT_EQ(Clipboard(display, QStringLiteral("UTF8_STRING")), QByteArray("make this bold"));
    const std::optional<QByteArray> rtf = Clipboard(display, QStringLiteral("text/rtf"));
    ASSERT_TRUE(rtf);
    EXPECT_TRUE(rtf->contains("DejaVu Sans")) << rtf->constData();
    const std::optional<QVStyledText> styled = QVStyledText::qvr_attributedStringForRTFData(*rtf);
    ASSERT_TRUE(styled) << rtf->constData();
    EXPECT_EQ(styled->String(), QStringLiteral("make this bold"));
    EXPECT_FALSE(styled->AttributesAt(0).bold);
    EXPECT_TRUE(styled->AttributesAt(10).bold);
    EXPECT_EQ(styled->AttributesAt(10).fontSize, 14);

    // Saved to a named clipboard, replaced, and copied back with its styles.
    ASSERT_TRUE(RunMacroInX11EngineClipboardActions(runs, 11, QStringLiteral("Named"), QStringLiteral("Log: Copied back")));
    EXPECT_EQ(Clipboard(display, QStringLiteral("UTF8_STRING")), QByteArray("make this bold"));
    EXPECT_EQ(Clipboard(display, QStringLiteral("text/rtf")), rtf);

    // Without its plain-text flavour the clipboard offers the styled text alone.
    ASSERT_TRUE(RunMacroInX11EngineClipboardActions(runs, 12, QStringLiteral("Flavors"), QStringLiteral("Log: Flavours removed")));
    const QByteArray targets = Clipboard(display, QStringLiteral("TARGETS")).value_or(QByteArray());
    EXPECT_TRUE(targets.contains("text/rtf")) << targets.constData();
    EXPECT_FALSE(targets.contains("UTF8_STRING")) << targets.constData();
    EXPECT_FALSE(targets.contains("text/plain")) << targets.constData();

    // "three" deleted, so past clipboard 1 is "one".
    ASSERT_TRUE(RunMacroInX11EngineClipboardActions(runs, 13, QStringLiteral("Past"), QStringLiteral("Log: Past set")));
    EXPECT_EQ(Clipboard(display, QStringLiteral("UTF8_STRING")), QByteArray("one"));

    ASSERT_TRUE(RunMacroInX11EngineClipboardActions(runs, 14, QStringLiteral("Picture"), QStringLiteral("Log: Image set")));
    const QImage pasted = QImage::fromData(Clipboard(display, QStringLiteral("image/png")).value_or(QByteArray()));
    EXPECT_EQ(pasted.size(), QSize(7, 5));
    EXPECT_EQ(pasted.pixelColor(3, 2), QColor(10, 200, 30));

    ASSERT_TRUE(RunMacroInX11EngineClipboardActions(runs, 15, QStringLiteral("Reference"), QStringLiteral("Log: File set")));
    EXPECT_EQ(Clipboard(display, QStringLiteral("text/uri-list")).value_or(QByteArray()).trimmed(),
              QUrl::fromLocalFile(document).toEncoded());

    // The windows this system lacks say so.
    ASSERT_TRUE(RunMacroInX11EngineClipboardActions(runs, 16, QStringLiteral("Windows"),
                                                    QStringLiteral("Log: Switchers asked")));
    const QStringList lines = TestSupport::LogLines();
    // The switcher opens on the history and the named switcher turns it to the named clipboards.
    EXPECT_TRUE(lines.filter(QStringLiteral("The clipboard switcher is not available on this system")).isEmpty());
    EXPECT_FALSE(lines.filter(QStringLiteral("The shared find text is not available on this system")).isEmpty());
    // The find text never reached another program's clipboard.
    EXPECT_EQ(Clipboard(display, QStringLiteral("text/uri-list")).value_or(QByteArray()).trimmed(),
              QUrl::fromLocalFile(document).toEncoded());
    EXPECT_TRUE(engine.Quit());
}
