// Read File and Write File in the engine on a private X server: a macro file written by an
// independent tool reads files from the home folder into a variable and onto the clipboard and
// writes them back; another X client pastes what was placed, and the written files are checked
// on disk.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSize>
#include <QStandardPaths>

#include "Engine/QVEngineBusService.h"
#include "OutsidePrograms.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{
QString Work(const QString& name)
{
    return QDir::homePath() + QStringLiteral("/ReadWrite/") + name;
}

QByteArray Contents(const QString& name)
{
    QFile file(Work(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

QString Variable(const QString& name)
{
    const QVResult<QVariant> answer =
        QVEngineBusService::Call(QStringLiteral("GetVariable"), {{kBusDirectKey, name}});
    return answer ? answer->toString() : QStringLiteral("(no answer: %1)").arg(answer.error());
}

// Runs the macro and waits until it has set "ReadWrite Done" to `word`.
bool RunMacro(const char* uid, const QString& word)
{
    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"), QVariantMap{{"UID", uid}});
    return RunMainLoopUntil([&] { return Variable(QStringLiteral("ReadWrite Done")) == word; }, 20);
}

QByteArray Paste(const QString& display, const char* target)
{
    QProcess xclip;
    xclip.start(OutsideProgram("xclip"), {QStringLiteral("-display"), display, QStringLiteral("-selection"),
                                          QStringLiteral("clipboard"), QStringLiteral("-t"),
                                          QString::fromLatin1(target), QStringLiteral("-o")});
    RunMainLoopUntil([&] { return xclip.state() == QProcess::NotRunning; }, 10);
    return xclip.readAllStandardOutput();
}

// The pixel size in a PNG's or GIF's header; (0, 0) for anything else.
QSize ImageSize(const QByteArray& data)
{
    const auto byte = [&](int i) { return uint32_t(uint8_t(data[i])); };
    if (data.startsWith("\x89PNG\r\n\x1a\n") && data.size() >= 24)
        return QSize(int(byte(16) << 24 | byte(17) << 16 | byte(18) << 8 | byte(19)),
                     int(byte(20) << 24 | byte(21) << 16 | byte(22) << 8 | byte(23)));
    if (data.startsWith("GIF8") && data.size() >= 10)
        return QSize(int(byte(6) | byte(7) << 8), int(byte(8) | byte(9) << 8));
    return QSize();
}

bool CopyFixture(const QString& name)
{
    QFile fixture(TestSupport::Fixture(QStringLiteral("Engine/ReadWrite/") + name));
    return fixture.open(QIODevice::ReadOnly) && TestSupport::WriteFile(Work(name), fixture.readAll());
}
} // namespace

TEST(EngineReadWriteFile, ReadsIntoVariableAndClipboardAndWritesBack)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    if (QStandardPaths::findExecutable(OutsideProgram("xclip")).isEmpty())
    {
        if (TestSupport::PrivateXServer::Required())
            FAIL() << "xclip is not installed";
        GTEST_SKIP() << "xclip is not installed";
    }
    ASSERT_TRUE(QDir().mkpath(Work(QString())));
    QByteArray wide("\xFF\xFE", 2);
    for (const char16_t unit : std::u16string(u"wide ☃ text\n"))
        wide.append(char(unit & 0xFF)).append(char(unit >> 8));
    ASSERT_TRUE(TestSupport::WriteFile(Work("wide.txt"), wide));
    ASSERT_TRUE(TestSupport::WriteFile(Work("styled.rtf"), "{\\rtf1\\ansi {\\b bold} plain}"));
    // A red 30 x 10 picture at 72 dots per inch and a blue 40 x 20 one at 144, named "@2x".
    ASSERT_TRUE(CopyFixture(QStringLiteral("picture.png")));
    ASSERT_TRUE(CopyFixture(QStringLiteral("retina@2x.png")));

    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(
        engine, {.fixture = QStringLiteral("Engine/ReadWriteFileMacros.plist")}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    ASSERT_TRUE(RunMainLoopUntil([] { return QVEngineBusService::OtherEngineIsRunning(); }, 20));

    // UTF-16 with a mark into a variable and out again as UTF-8; RTF through the clipboard.
    ASSERT_TRUE(RunMacro("5B1F3A70-0000-4000-8000-000000000401", QStringLiteral("text")));
    EXPECT_EQ(Variable(QStringLiteral("ReadWrite Text")), u"wide ☃ text\n");
    EXPECT_EQ(Contents("wide-out.txt"), QStringLiteral("wide ☃ text\n").toUtf8());
    const QByteArray pastedRTF = Paste(display, "text/rtf");
    EXPECT_TRUE(pastedRTF.startsWith("{\\rtf1")) << pastedRTF.toStdString();
    EXPECT_TRUE(pastedRTF.contains("bold")) << pastedRTF.toStdString();
    EXPECT_EQ(Paste(display, "UTF8_STRING"), "bold plain");
    const QByteArray written = Contents("styled-out.rtf");
    EXPECT_TRUE(written.startsWith("{\\rtf1")) << written.toStdString();
    EXPECT_TRUE(written.contains("\\b") && written.contains("bold") && written.contains("plain"))
        << written.toStdString();

    // An image onto the clipboard, and from there to PNG and GIF files.
    ASSERT_TRUE(RunMacro("5B1F3A70-0000-4000-8000-000000000402", QStringLiteral("image")));
    EXPECT_EQ(ImageSize(Paste(display, "image/png")), QSize(30, 10));
    EXPECT_TRUE(Contents("picture-out.png").startsWith("\x89PNG"));
    EXPECT_EQ(ImageSize(Contents("picture-out.png")), QSize(30, 10));
    EXPECT_TRUE(Contents("picture-out.gif").startsWith("GIF8"));
    EXPECT_EQ(ImageSize(Contents("picture-out.gif")), QSize(30, 10));

    // A double-resolution file keeps every pixel.
    ASSERT_TRUE(RunMacro("5B1F3A70-0000-4000-8000-000000000403", QStringLiteral("retina")));
    EXPECT_EQ(ImageSize(Paste(display, "image/png")), QSize(40, 20));
    EXPECT_TRUE(engine.Quit());
}
