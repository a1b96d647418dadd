// The engine program on a private X server runs Search and Replace on the clipboard that another
// client (xclip) offers as RTF only: the word is replaced in place, and the clipboard the engine
// then offers reads back as RTF whose replaced word is still bold.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "OutsidePrograms.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "Utility/Text/QVStyledText.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::EngineOnX11;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{

QString UIDInX11EngineSearchReplace(int n)
{
    return QStringLiteral("5A1E4B77-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

QVariant MacroFileInX11EngineSearchReplace(const QVariantMap& action)
{
    const QVariantMap macro = {{QStringLiteral("Name"), QStringLiteral("Replace")},
                               {QStringLiteral("UID"), UIDInX11EngineSearchReplace(20)},
                               {QStringLiteral("Triggers"), QVariantList{}},
                               {QStringLiteral("Actions"), QVariantList{action}}};
    return QVariantMap{
        {QStringLiteral("MacroDefaultsVersion"), qint64(1)},
        {QStringLiteral("MacroPreferencesVersion"), qint64(1)},
        {QStringLiteral("PreferenceSaveUUID"), UIDInX11EngineSearchReplace(100)},
        {QStringLiteral("PreferenceSavedDate"), QStringLiteral("2026_12_18")},
        {QStringLiteral("MacroGroups"),
         QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Text")},
                                  {QStringLiteral("UID"), UIDInX11EngineSearchReplace(1)},
                                  {QStringLiteral("Macros"), QVariantList{macro}}}}},
    };
}

} // namespace

TEST(X11EngineSearchReplace, AWordOfAnRTFClipboardIsReplacedKeepingItsStyle)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    if (QStandardPaths::findExecutable(OutsideProgram("xclip")).isEmpty())
    {
        if (TestSupport::PrivateXServer::Required())
            FAIL() << "xclip is not installed";
        GTEST_SKIP() << "xclip is not installed";
    }
    const QVariantMap replace = {{QStringLiteral("MacroActionType"), QStringLiteral("SearchReplace")},
                                 {QStringLiteral("Source"), QStringLiteral("Clipboard")},
                                 {QStringLiteral("Action"), QStringLiteral("CaseSensitiveString")},
                                 {QStringLiteral("Search"), QStringLiteral("draft")},
                                 {QStringLiteral("Replace"), QStringLiteral("final")},
                                 {QStringLiteral("Which"), QStringLiteral("All")}};
    EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = MacroFileInX11EngineSearchReplace(replace)}));
    ASSERT_TRUE(engine.WaitUntilLaunched());

    int changes = 0;
    XNotificationCenter::AddCocoaObserver(
        &changes, [&changes](const XNotification&) { ++changes; }, QStringLiteral("QV_ClipboardHistoryChanged"));

    // Another application copies styled text, offered as RTF alone.
    QTemporaryFile rtf;
    ASSERT_TRUE(rtf.open());
    rtf.write("{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0 This is the {\\b draft} copy}");
    rtf.flush();
    const QStringList clipboard = {QStringLiteral("-display"), display, QStringLiteral("-selection"),
                                   QStringLiteral("clipboard")};
    QProcess owner;
    owner.start(OutsideProgram("xclip"), clipboard + QStringList{QStringLiteral("-quiet"), QStringLiteral("-t"),
                                                                 QStringLiteral("text/rtf"), QStringLiteral("-i"),
                                                                 rtf.fileName()});
    // The engine's clipboard history announces the copy once it has read it.
    ASSERT_TRUE(RunMainLoopUntil([&] { return changes > 0; }, 20));

    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"), QVariantMap{{"UID", UIDInX11EngineSearchReplace(20)}});
    // The engine takes the clipboard, which ends the other owner.
    ASSERT_TRUE(RunMainLoopUntil([&] { return owner.state() == QProcess::NotRunning; }, 20));

    QProcess reader;
    reader.start(OutsideProgram("xclip"),
                 clipboard + QStringList{QStringLiteral("-t"), QStringLiteral("text/rtf"), QStringLiteral("-o")});
    ASSERT_TRUE(RunMainLoopUntil([&] { return reader.state() == QProcess::NotRunning; }, 10));
    const std::optional<QVStyledText> pasted = QVStyledText::qvr_attributedStringForRTFData(reader.readAllStandardOutput());
    ASSERT_TRUE(pasted);
    ASSERT_EQ(pasted->String().trimmed(), "This is the final copy");
    const qsizetype word = pasted->String().indexOf("final");
    EXPECT_TRUE(pasted->AttributesAt(word).bold);
    EXPECT_TRUE(pasted->AttributesAt(word + 4).bold);
    EXPECT_FALSE(pasted->AttributesAt(word - 1).bold);
    EXPECT_FALSE(pasted->AttributesAt(word + 5).bold);
    EXPECT_FALSE(pasted->AttributesAt(0).bold);
    XNotificationCenter::RemoveEveryCocoaObserver(&changes);
    EXPECT_TRUE(engine.Quit());
}
