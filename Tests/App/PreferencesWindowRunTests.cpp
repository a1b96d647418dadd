// The Preferences window as a user meets it, in the editor program started as a user starts it
// (it launches the engine): the keyboard shortcut from another X client (xdotool) opens it on
// the General pane; a screen reader finds every focusable control named; from the keyboard
// alone, Launch at Login is ticked and the desktop's autostart entry appears for the engine
// beside the editor (desktop-file-validate passes); the entry edited from outside to Hidden=true
// turns the box off while the pane shows; the status menu is made hierarchical, which the
// engine-domain file holds as Python's plistlib reads it, and the engine rebuilds its menu.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "AccessibleTestApplication.h"
#include "Defines/QVPreferences.h"
#include "FakeStatusNotifierHost.h"
#include "LogTestSupport.h"
#include "MFramework/DaemonLoginStatus.h"
#include "MFramework/XAXApplicationElement.h"
#include "OutsidePrograms.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "Platform/DesktopEntries.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"

namespace
{
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

const char kPrefsRunMacros[] = R"PY(
import plistlib, sys
root = {
    "MacroGroups": [{"UID": "0E1D7A11-0000-4000-8000-000000002151", "Name": "Global Macro Group",
                     "CreationDate": 788000000.0, "Macros": []}],
    "MacroDefaultsVersion": 102, "MacroPreferencesVersion": 102, "Version": "1.0",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";

const char kPrefsRunReadEngineDomain[] = R"PY(
import plistlib, sys
try:
    with open(sys.argv[1], "rb") as f:
        print(plistlib.load(f).get(sys.argv[2], ""))
except FileNotFoundError:
    print("")
)PY";

// The focusable controls of the Preferences window that show, as a reader meets them:
// "role|name", with "|focused" after the one that has the keys.
QStringList PrefsRunControls(qint64 pid)
{
    QStringList controls;
    for (const QString& line : TestSupport::PythonLines(TestSupport::kScreenReaderWindowWalk,
                                                        {QString::number(pid), QStringLiteral("Preferences")}))
    {
        const QStringList parts = line.split(u'|');
        if (parts.size() == 6 && parts[3].contains(u'F') && parts[3].contains(u'S'))
            controls << parts[1] + u'|' + parts[2] + (parts[3].contains(u'X') ? QStringLiteral("|focused") : QString());
    }
    return controls;
}

::testing::AssertionResult PrefsRunKeys(const QString& display, const QStringList& keys)
{
    return TestSupport::Xdotool(display, QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers")} + keys);
}

std::optional<qint64> PrefsRunBoxValue(qint64 pid, const QString& name)
{
    const std::optional<XAXUIElement> box = TestSupport::ElementTitled(pid, name);
    if (!box)
        return std::nullopt;
    const QVariant value = box->CopyAttributeValue(QStringLiteral("AXValue"));
    return value.typeId() == QMetaType::LongLong ? std::optional<qint64>(value.toLongLong()) : std::nullopt;
}
} // namespace

TEST(PreferencesWindowRun, TheGeneralPaneFromTheKeyboardReachesTheAutostartEntryAndTheEngine)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));
    TestSupport::FakeStatusNotifierHost host;
    ASSERT_TRUE(host.IsServing());
    const QString macros = TestSupport::TestRoot() + QStringLiteral("/prefs-run.plist");
    ASSERT_EQ(TestSupport::RunPython(kPrefsRunMacros, {macros}).exitCode, 0);

    TestSupport::EditorOnX11 editor;
    ASSERT_TRUE(TestSupport::StartEditorOnX11(editor, {.path = macros}));
    ASSERT_TRUE(editor.WaitUntilLaunched());
    qint64 engine = 0;
    ASSERT_TRUE(editor.WaitForEngine(engine));
    const qint64 pid = editor.Process().processId();
    ASSERT_TRUE(RunMainLoopUntil([&] { return TestSupport::EditorWindowViewable(display); }, 20));

    // The menu's shortcut, typed on the editor's window.
    ASSERT_TRUE(PrefsRunKeys(display, {QStringLiteral("ctrl+comma")}));
    ASSERT_TRUE(RunMainLoopUntil([&] { return TestSupport::WindowViewable(display, QStringLiteral("Preferences: General")); }, 20))
        << "the Preferences window never mapped on its General pane";

    // Every focusable control is named for the reader.
    QStringList controls;
    const QStringList wanted{QStringLiteral("check box|Launch Engine at Login"), QStringLiteral("check box|Sync Macros"),
                             QStringLiteral("check box|Include Icons in Status Menu"),
                             QStringLiteral("check box|Save Clipboard History"), QStringLiteral("check box|Detect Passwords"),
                             QStringLiteral("check box|Applications Palette"), QStringLiteral("check box|Report Updates"),
                             QStringLiteral("push button|More Preferences")};
    EXPECT_TRUE(RunMainLoopUntil([&] {
        controls = PrefsRunControls(pid);
        controls.replaceInStrings(QStringLiteral("|focused"), QString());
        return std::all_of(wanted.begin(), wanted.end(), [&](const QString& w) { return controls.contains(w); });
    }, 20)) << controls.join(u'\n').toStdString();
    for (const QString& control : controls)
        EXPECT_FALSE(control.endsWith(u'|') || control.contains(QLatin1String("||"))) << "a focusable control without a name: " << control.toStdString();
    for (const char* name : {"Status Menu", "Status menu icons", "Appearance", "Text Size", "Crash Reports"})
        EXPECT_TRUE(TestSupport::ElementTitled(pid, QString::fromLatin1(name))) << name;

    // Launch at login, from the keyboard: the pane gives its first box the keys.
    const QString entry = DaemonLoginStatus::UserAutostartFolder() + QStringLiteral("/quavrel-engine.desktop");
    ASSERT_FALSE(QFileInfo::exists(entry));
    ASSERT_TRUE(PrefsRunKeys(display, {QStringLiteral("space")}));
    ASSERT_TRUE(RunMainLoopUntil([&] { return QFileInfo::exists(entry); }, 20)) << "no autostart entry was written";
    const std::optional<QHash<QString, QString>> keys = Platform::ReadDesktopEntryGroup(entry, 65536);
    ASSERT_TRUE(keys);
    const QStringList exec = Platform::SplitExec(keys->value(QStringLiteral("Exec")));
    ASSERT_EQ(exec.size(), 1);
    EXPECT_EQ(QFileInfo(exec.front()).canonicalFilePath(), QFileInfo(TestSupport::EngineProgram()).canonicalFilePath());
    const TestSupport::OutsideRun validated = TestSupport::RunToEnd(OutsideProgram("desktop-file-validate"), {entry});
    EXPECT_EQ(validated.exitCode, 0) << validated.output.toStdString();
    EXPECT_TRUE(RunMainLoopUntil([&] { return PrefsRunBoxValue(pid, QStringLiteral("Launch Engine at Login")) == 1; }, 20));

    // Turned off from outside, in place, while the pane shows: the box follows.
    QFile edited(entry);
    ASSERT_TRUE(edited.open(QIODevice::Append));
    edited.write("Hidden=true\n");
    edited.close();
    EXPECT_TRUE(RunMainLoopUntil([&] { return PrefsRunBoxValue(pid, QStringLiteral("Launch Engine at Login")) == 0; }, 20))
        << "the box stayed on";

    // The status menu made hierarchical from the keyboard: two tabs to its pop-up, whose menu opens
    // with no item chosen; the third down is "Hierarchical".
    // The engine logs each start of its menu; it starts it again on the change.
    const qsizetype started = editor.EngineLog().filter(QStringLiteral("Start StatusMenu")).size();
    const int closed = TestSupport::ShownWindowCount(display, pid);
    ASSERT_TRUE(PrefsRunKeys(display, {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space")}));
    ASSERT_TRUE(RunMainLoopUntil([&] { return TestSupport::ShownWindowCount(display, pid) > closed; }, 20))
        << "the status menu pop-up never opened: "
        << PrefsRunControls(pid).filter(QStringLiteral("|focused")).join(u' ').toStdString();
    ASSERT_TRUE(PrefsRunKeys(display, {QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")}));
    const QString engineDomain = QVPreferences::DomainFilePath(QString::fromLatin1(QVPreferences::kEngineDomain));
    QStringList stored;
    EXPECT_TRUE(RunMainLoopUntil([&] {
        stored = TestSupport::PythonLines(kPrefsRunReadEngineDomain, {engineDomain, QStringLiteral("StatusMenuDisplayType2")});
        return stored == QStringList{QStringLiteral("Hierarchical")};
    }, 20)) << stored.join(u'|').toStdString();
    EXPECT_TRUE(RunMainLoopUntil([&] { return editor.EngineLog().filter(QStringLiteral("Start StatusMenu")).size() > started; }, 20))
        << "the engine never rebuilt its status menu";
    ASSERT_TRUE(editor.Quit());
}
