// The group and smart group editors of the Macros window as a user meets them: the editor
// started on a macro file that another program (Python's plistlib) writes, a group chosen with a
// click from another X client and Start Editing pressed, its name typed, its pop-ups opened with
// a click and their items chosen from the keyboard, a hot key pressed through xdotool and a
// running application chosen in the add menu of its list, a smart group's searches typed; each
// change is read back from the saved file with plistlib. The controls are found over AT-SPI, as
// a screen reader finds them. Beside an engine already running, the engine takes the saved file:
// the recorded hot key, pressed from outside, shows the group's palette and the group's status
// item joins the engine's, as a panel of the test's own reads them over the bus.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

#include "AccessibleTestApplication.h"
#include "FakeStatusNotifierHost.h"
#include "LogTestSupport.h"
#include "Defines/QVPreferences.h"
#include "Macros/MMacroPreferenceFile.h"
#include "MFramework/XAXApplicationElement.h"
#include "OutsidePrograms.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "Platform/Folders.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
using TestSupport::RunMainLoopUntil;

const char kMgerWriteMacros[] = R"PY(
import plistlib, sys
def macro(n, name):
    return {"UID": "0E1D7A11-0000-4000-8000-0000000009B%d" % n, "Name": name, "CreationDate": 788000000.0,
            "ModificationDate": 788000000.0, "Triggers": [],
            "Actions": [{"MacroActionType": "Comment", "ActionUID": 900 + n, "Title": "Step of " + name, "Text": ""}]}
root = {
    "MacroGroups": [
        {"UID": "0E1D7A11-0000-4000-8000-000000000901", "Name": "Global Macro Group", "CreationDate": 788000000.0,
         "Macros": []},
        {"UID": "0E1D7A11-0000-4000-8000-000000000902", "Name": "Kitchen", "CreationDate": 788000000.0,
         "Macros": [macro(1, "Boil Water"), macro(2, "Slice Bread")]},
        {"UID": "0E1D7A11-0000-4000-8000-000000000903", "Name": "Letters", "CreationDate": 788000000.0,
         "Macros": [macro(3, "Check Mail"), macro(4, "File Mail Away")]},
        {"UID": "0E1D7A11-0000-4000-8000-000000000904", "Name": "Finder Searches", "CreationDate": 788000000.0,
         "SearchStrings": ["water"]},
    ],
    "FavoriteActions": [],
    "MacroDefaultsVersion": 102,
    "MacroPreferencesVersion": 102,
    "PreferenceSavedDate": "2026_12_01",
    "PreferenceSaveUUID": "0E1D7A11-0000-4000-8000-00000000F901",
    "Version": "1.0",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";

// The groups of the saved file by UID, with the settings the editors change, as JSON.
const char kMgerReadGroups[] = R"PY(
import json, plistlib, sys
with open(sys.argv[1], "rb") as f:
    root = plistlib.load(f)
keys = ("Name", "Activate", "KeyCode", "Modifiers", "Targeting", "DisplayInMenuBar", "SearchStrings")
print(json.dumps({g["UID"]: {k: g[k] for k in keys if k in g} for g in root["MacroGroups"]}, default=str))
)PY";

const QString kMgerKitchen = QStringLiteral("0E1D7A11-0000-4000-8000-000000000902");
const QString kMgerSearches = QStringLiteral("0E1D7A11-0000-4000-8000-000000000904");

// The saved settings of the group `uid`, as plistlib reads the file; empty when it cannot.
QJsonObject MgerSaved(const QString& uid)
{
    const TestSupport::OutsideRun read =
        TestSupport::RunToEnd(TestSupport::OutsideProgram("/usr/bin/python3"),
                              {QStringLiteral("-c"), QString::fromUtf8(kMgerReadGroups), MMacroPreferenceFile::MacroFilePath()});
    if (read.exitCode != 0)
        return {};
    return QJsonDocument::fromJson(read.output.toUtf8()).object().value(uid).toObject();
}

std::string MgerText(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// The element titled `title` that is on the screen now: a control the editor keeps hidden has the
// same title as the one it shows, and has no size or lies outside the editor's window.
std::optional<XAXUIElement> MgerShown(qint64 pid, const QString& title)
{
    QList<std::pair<QString, XAXUIElement>> elements;
    TestSupport::WalkElements(XAXApplicationElement(pid), 0, elements);
    for (const auto& [name, element] : elements)
    {
        if (name != title)
            continue;
        QPointF position;
        QSizeF size;
        if (element.GetPosition(position) && element.GetSize(size) && size.width() > 0 && size.height() > 0 &&
            position.x() >= 0 && position.y() >= 0)
            return element;
    }
    return std::nullopt;
}

// The titles of every element on the screen now, from one walk.
QSet<QString> MgerShownTitles(qint64 pid)
{
    QList<std::pair<QString, XAXUIElement>> elements;
    TestSupport::WalkElements(XAXApplicationElement(pid), 0, elements);
    QSet<QString> titles;
    for (const auto& [name, element] : elements)
    {
        QSizeF size;
        if (!name.isEmpty() && element.GetSize(size) && size.width() > 0 && size.height() > 0)
            titles.insert(name);
    }
    return titles;
}

// Waits for the control titled `title` to show and clicks it from another X client.
::testing::AssertionResult MgerClick(const QString& display, qint64 pid, const QString& title)
{
    std::optional<XAXUIElement> element;
    if (!RunMainLoopUntil([&] { return (element = MgerShown(pid, title)).has_value(); }, 20))
        return ::testing::AssertionFailure() << "nothing titled " << title.toStdString() << " shows; these do: "
                                             << QStringList(MgerShownTitles(pid).values()).join(u'|').toStdString();
    return TestSupport::ClickOnElement(display, *element);
}

::testing::AssertionResult MgerXdotool(const QString& display, const QStringList& arguments)
{
    return TestSupport::Xdotool(display, arguments);
}

// The windows of the program the X server shows: an open menu is one of them. A screen reader
// is not told of a pop-up's menu window, so the menu is known to be open when the count grows.
int MgerWindowCount(const QString& display, qint64 pid)
{
    const TestSupport::OutsideRun found =
        TestSupport::RunOnDisplay(display, TestSupport::OutsideProgram("xdotool"),
                                  {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid)});
    return int(found.output.split(u'\n', Qt::SkipEmptyParts).size());
}

// Opens the menu of the control titled `opener` with a click and chooses the item `downs` Down
// presses away from the keyboard, as a user without a mouse does: the menu opens with no item
// active, and separators are passed over. Waits for the menu to close again.
::testing::AssertionResult MgerChoose(const QString& display, qint64 pid, const QString& opener, int downs)
{
    const int closed = MgerWindowCount(display, pid);
    if (::testing::AssertionResult clicked = MgerClick(display, pid, opener); !clicked)
        return clicked;
    if (!RunMainLoopUntil([&] { return MgerWindowCount(display, pid) > closed; }, 20))
        return ::testing::AssertionFailure() << "the menu of " << opener.toStdString() << " never opened";
    QStringList keys{QStringLiteral("key")};
    for (int i = 0; i < downs; ++i)
        keys << QStringLiteral("Down");
    keys << QStringLiteral("Return");
    if (::testing::AssertionResult pressed = MgerXdotool(display, keys); !pressed)
        return pressed;
    if (!RunMainLoopUntil([&] { return MgerWindowCount(display, pid) == closed; }, 20))
        return ::testing::AssertionFailure() << "the menu of " << opener.toStdString() << " stayed open";
    return ::testing::AssertionSuccess();
}

// Chooses the group `name` and starts editing: the detail area holds the group's editor, whose
// name field names it.
::testing::AssertionResult MgerEditGroup(const QString& display, qint64 pid, const QString& name, const QString& field)
{
    if (::testing::AssertionResult chosen = TestSupport::ChooseInEditorWindow(display, pid, name); !chosen)
        return chosen;
    // Edit > Start Editing by its key, to the window the click focused.
    if (::testing::AssertionResult pressed = MgerXdotool(display, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+e")}); !pressed)
        return pressed;
    if (!RunMainLoopUntil([&] { return MgerShown(pid, field).has_value(); }, 20))
        return ::testing::AssertionFailure() << "the editor of " << name.toStdString() << " never showed";
    return ::testing::AssertionSuccess();
}

// Until the saved group `uid` passes `check`.
template <typename Check>
::testing::AssertionResult MgerSavedUntil(const QString& uid, Check check)
{
    QJsonObject saved;
    if (RunMainLoopUntil([&] { return check(saved = MgerSaved(uid)); }, 20))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the file holds " << MgerText(saved);
}

// An xmessage client with a desktop entry of the test's and a program file of its own (a running
// application is known by its program), named to sort before every other running application.
class MgerClient
{
public:
    explicit MgerClient(const QString& display) : mDisplay(display) {}
    ::testing::AssertionResult Start()
    {
        const QString programs = TestSupport::TestRoot() + QStringLiteral("/mger-programs");
        QDir().mkpath(programs);
        QDir().mkpath(Platform::DataHomeFolder() + QStringLiteral("/applications"));
        const QString program = Program();
        QFile::copy(QStandardPaths::findExecutable(TestSupport::OutsideProgram("xmessage")), program);
        TestSupport::WriteFile(Entry(), QStringLiteral("[Desktop Entry]\nType=Application\nName=Aardvark Notes\n"
                                                       "Exec=%1 -name MgerAardvark MgerAardvark\nStartupWMClass=MgerAardvark\n")
                                            .arg(program)
                                            .toUtf8());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), mDisplay);
        mProcess.setProcessEnvironment(environment);
        mProcess.start(program, {QStringLiteral("-name"), QStringLiteral("MgerAardvark"), QStringLiteral("MgerAardvark")});
        if (!RunMainLoopUntil([&] { return MgerXdotool(mDisplay, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                  QStringLiteral("--classname"), QStringLiteral("^MgerAardvark$")}); }, 20))
            return ::testing::AssertionFailure() << "the xmessage client never showed its window";
        return ::testing::AssertionSuccess();
    }
    ~MgerClient()
    {
        // The entry would name this program for the later tests of the process.
        QFile::remove(Entry());
        mProcess.kill();
        mProcess.waitForFinished(5000);
    }
    QString Program() const { return TestSupport::TestRoot() + QStringLiteral("/mger-programs/mgeraardvark"); }
    static QString Entry() { return Platform::DataHomeFolder() + QStringLiteral("/applications/mger-aardvark.desktop"); }

private:
    QString mDisplay;
    QProcess mProcess;
};

// The macro file the test's groups are in, as plistlib writes it; its path, empty when python3
// failed (the failure added).
QString MgerWriteFile()
{
    const QString written = TestSupport::TestRoot() + QStringLiteral("/group-editor.plist");
    const TestSupport::OutsideRun wrote = TestSupport::RunToEnd(
        TestSupport::OutsideProgram("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kMgerWriteMacros), written});
    if (wrote.exitCode != 0)
    {
        ADD_FAILURE() << wrote.output.toStdString();
        return {};
    }
    return written;
}

// The editor on the written macro file launched; a screen reader reads it. Alone it leaves the
// engine alone; beside an engine the test started it finds that one running, as after a login.
class MgerEditorRun
{
public:
    enum class Engine
    {
        LeftAlone,
        AlreadyRunning,
    };
    explicit MgerEditorRun(Engine engine = Engine::LeftAlone, QString written = {})
        : mEngine(engine), mWritten(std::move(written))
    {
    }
    // With `accessibilityOn` false the desktop's accessibility switch is off, and the editor
    // shows itself to the screen reader all the same, as Qt can be told to.
    ::testing::AssertionResult Start(bool accessibilityOn = true)
    {
        if (!mAccessibility)
            return ::testing::AssertionFailure() << "libatspi could not reach the accessibility bus";
        if (!Platform::Accessibility::Current().SetEnabled(accessibilityOn))
            return ::testing::AssertionFailure() << "the accessibility bus refused";
        if (!accessibilityOn)
            mEditor.AddEnvironment(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        if (mWritten.isEmpty() && (mWritten = MgerWriteFile()).isEmpty())
            return ::testing::AssertionFailure() << "python3 wrote no macro file";
        // Alone the window is the editor's: it neither launches nor quits an engine.
        if (mEngine == Engine::LeftAlone)
            QVPreferences::SetBoolean(QVPreferences::kLeaveEngineAloneID, true);
        if (::testing::AssertionResult started = TestSupport::StartEditorOnX11(mEditor, {.path = mWritten}); !started)
            return started;
        if (::testing::AssertionResult launched = mEditor.WaitUntilLaunched(); !launched)
            return launched << TestSupport::EditorLogLines().join(u'\n').right(3000).toStdString();
        if (mEngine == Engine::AlreadyRunning &&
            !RunMainLoopUntil([] { return !TestSupport::EditorLogLines().filter(QStringLiteral("Engine is already running")).isEmpty(); }, TestSupport::kColdStartSeconds))
            return ::testing::AssertionFailure() << "the editor did not find the running engine";
        return ::testing::AssertionSuccess();
    }
    ~MgerEditorRun()
    {
        Platform::Accessibility::Current().SetEnabled(true);
        mAccessibility.Stop();
        QVPreferences::Remove(QVPreferences::kLeaveEngineAloneID);
    }
    qint64 Pid() { return mEditor.Process().processId(); }

private:
    Engine mEngine;
    QString mWritten;
    TestSupport::ScreenReaderAccessibility mAccessibility;
    TestSupport::EditorOnX11 mEditor;
};

// The engine's log lines containing `text`.
int MgerEngineLogged(const QString& text)
{
    return int(TestSupport::EngineLogLines().filter(text).size());
}

// Whether the engine's keyboard triggers are in force: the last suspension it logged has ended
// (or there was none).
bool MgerEngineKeysInForce()
{
    const QStringList lines = TestSupport::EngineLogLines().filter(QStringLiteral("Keyboard triggers "));
    return lines.isEmpty() || lines.last().contains(QStringLiteral("Keyboard triggers resumed"));
}
} // namespace

TEST(MacroGroupEditorRun, TheNameAndAHotKeyActivationReachTheFile)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    MgerEditorRun run;
    ASSERT_TRUE(run.Start());
    const qint64 pid = run.Pid();
    ASSERT_TRUE(MgerEditGroup(display, pid, QStringLiteral("Kitchen"), QStringLiteral("Macro Group Name")));

    // The name typed over the old one: the window's title follows the saved name.
    ASSERT_TRUE(MgerClick(display, pid, QStringLiteral("Macro Group Name")));
    ASSERT_TRUE(MgerXdotool(display, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+a"),
                                      QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                                      QStringLiteral("Pantry")}));
    EXPECT_TRUE(MgerSavedUntil(kMgerKitchen, [](const QJsonObject& g) { return g.value(u"Name").toString() == QStringLiteral("Pantry"); }));
    EXPECT_TRUE(RunMainLoopUntil([&] { return TestSupport::WindowViewable(display, TestSupport::EditorWindowTitle(QStringLiteral("Pantry"))); }, 20));

    // Shown as a palette when activated (the fifth item): the activation options slide into
    // view.
    ASSERT_TRUE(MgerChoose(display, pid, QStringLiteral("Activation"), 5));
    EXPECT_TRUE(MgerSavedUntil(kMgerKitchen, [](const QJsonObject& g) { return g.value(u"Activate").toString() == QStringLiteral("WithPalette"); }));

    // The hot key checkbox without a key stays off and puts the focus in the field; the keys
    // pressed there are recorded and turn it on. Control is saved as the command modifier (256)
    // beside the option modifier (2048); P is key code 35.
    ASSERT_TRUE(MgerClick(display, pid, QStringLiteral("Activation Hot Key On")));
    ASSERT_TRUE(MgerXdotool(display, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+alt+p")}));
    EXPECT_TRUE(MgerSavedUntil(kMgerKitchen, [](const QJsonObject& g) {
        return g.value(u"KeyCode").toInt() == 35 && g.value(u"Modifiers").toInt() == 256 + 2048;
    }));
    EXPECT_TRUE(RunMainLoopUntil([&] {
        // The box is named for what it switches, its title aside.
        const std::optional<XAXUIElement> box = MgerShown(pid, QStringLiteral("Activation Hot Key On"));
        return box && box->CopyAttributeValue(QStringLiteral("AXValue")) == QVariant(qint64(1));
    }, 20)) << "the hot key checkbox stayed off";
}

// The engine reported that it may read other programs, but the desktop's accessibility switch is
// off: the hot-key field's first focus brings the window's accessibility banner, and the field
// still records the key pressed.
TEST(MacroGroupEditorRun, TheHotKeyFieldWarnsWhileAccessibilityIsOff)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    QVPreferences::SetBoolean(QVPreferences::kEngineHasAssistiveDevicesID, true);
    MgerEditorRun run;
    ASSERT_TRUE(run.Start(false));
    const qint64 pid = run.Pid();
    ASSERT_TRUE(MgerEditGroup(display, pid, QStringLiteral("Kitchen"), QStringLiteral("Macro Group Name")));
    ASSERT_TRUE(MgerChoose(display, pid, QStringLiteral("Activation"), 5));
    EXPECT_TRUE(TestSupport::EditorLogLines().filter(QStringLiteral("Banner Accessibility")).isEmpty());

    ASSERT_TRUE(MgerClick(display, pid, QStringLiteral("Activation Hot Key On")));
    const QString message = qvr::localized(QStringLiteral("UniversalAccessWarningMessage"));
    EXPECT_TRUE(RunMainLoopUntil([&] { return MgerShown(pid, message).has_value(); }, 20))
        << "the banner does not show; these do: " << QStringList(MgerShownTitles(pid).values()).join(u'|').toStdString();
    EXPECT_TRUE(MgerShown(pid, qvr::localized(QStringLiteral("UniversalAccessWarningDefaultButton"))).has_value());
    EXPECT_EQ(TestSupport::EditorLogLines().filter(QStringLiteral("Banner Accessibility: ") + message).size(), 1);

    ASSERT_TRUE(MgerXdotool(display, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+alt+p")}));
    EXPECT_TRUE(MgerSavedUntil(kMgerKitchen, [](const QJsonObject& g) {
        return g.value(u"KeyCode").toInt() == 35 && g.value(u"Modifiers").toInt() == 256 + 2048;
    }));
    QVPreferences::Remove(QVPreferences::kEngineHasAssistiveDevicesID);
}

TEST(MacroGroupEditorRun, TheRecordedHotKeyAndMenuBarDisplayReachTheEngine)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    // A panel of the test's own reads the status items the engine publishes.
    TestSupport::FakeStatusNotifierHost host;
    ASSERT_TRUE(host.IsServing());
    const QString written = MgerWriteFile();
    ASSERT_FALSE(written.isEmpty());
    // The engine runs first, as after a login, logging each reload of the macro file.
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = written}, QStringLiteral("ReloadTiming StatusMenu")));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    ASSERT_TRUE(RunMainLoopUntil([&] { return host.RegisteredStatusNotifierItems().size() == 1; }, 20))
        << "the engine's own item: " << host.RegisteredStatusNotifierItems().join(u' ').toStdString();
    MgerEditorRun run(MgerEditorRun::Engine::AlreadyRunning, written);
    ASSERT_TRUE(run.Start());
    const qint64 pid = run.Pid();
    ASSERT_TRUE(MgerEditGroup(display, pid, QStringLiteral("Kitchen"), QStringLiteral("Macro Group Name")));

    // Shown as a palette when activated, by the hot key Ctrl+Alt+P recorded in its field.
    ASSERT_TRUE(MgerChoose(display, pid, QStringLiteral("Activation"), 5));
    ASSERT_TRUE(MgerClick(display, pid, QStringLiteral("Activation Hot Key On")));
    ASSERT_TRUE(MgerXdotool(display, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+alt+p")}));
    EXPECT_TRUE(MgerSavedUntil(kMgerKitchen, [](const QJsonObject& g) {
        return g.value(u"Activate").toString() == QStringLiteral("WithPalette") && g.value(u"KeyCode").toInt() == 35 &&
               g.value(u"Modifiers").toInt() == 256 + 2048;
    }));

    // Displayed in the menu bar: saved, and the engine reloads the file.
    const int reloads = MgerEngineLogged(QStringLiteral("Reload times (us)"));
    ASSERT_TRUE(MgerChoose(display, pid, QStringLiteral("Display in Menu Bar"), 2));
    EXPECT_TRUE(MgerSavedUntil(kMgerKitchen, [](const QJsonObject& g) {
        return g.value(u"DisplayInMenuBar").toObject().value(u"Display") == QJsonValue(true);
    }));
    EXPECT_TRUE(RunMainLoopUntil([&] { return MgerEngineLogged(QStringLiteral("Reload times (us)")) > reloads; }, 30))
        << "the engine logged no reload";

    // The focus leaves the hot key field, whose recording held the engine's keyboard triggers
    // off; once they are back, Ctrl+Alt+P pressed anywhere activates the group: its palette
    // shows.
    ASSERT_TRUE(MgerClick(display, pid, QStringLiteral("Macro Group Name")));
    ASSERT_TRUE(RunMainLoopUntil(MgerEngineKeysInForce, 30))
        << TestSupport::EngineLogLines().filter(QStringLiteral("Keyboard triggers ")).join(u'\n').toStdString();
    ASSERT_TRUE(TestSupport::EngineRoundTrip(30));
    ASSERT_FALSE(TestSupport::WindowViewable(display, QStringLiteral("Kitchen")));
    ASSERT_TRUE(MgerXdotool(display, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+alt+p")}));
    EXPECT_TRUE(RunMainLoopUntil([&] { return TestSupport::WindowViewable(display, QStringLiteral("Kitchen")); }, 30))
        << "no palette showed; the engine logged:\n" << TestSupport::EngineLogLines().join(u'\n').right(3000).toStdString();
    // The group, active now, has its own item beside the engine's.
    EXPECT_TRUE(RunMainLoopUntil([&] { return host.RegisteredStatusNotifierItems().size() == 2; }, 30))
        << "the items: " << host.RegisteredStatusNotifierItems().join(u' ').toStdString();
}

TEST(MacroGroupEditorRun, AnApplicationChosenInTheAddMenuIsTargeted)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    // A running application of its own program, named to come first in the add menu.
    MgerClient client(display);
    ASSERT_TRUE(client.Start());
    MgerEditorRun run;
    ASSERT_TRUE(run.Start());
    const qint64 pid = run.Pid();
    ASSERT_TRUE(MgerEditGroup(display, pid, QStringLiteral("Kitchen"), QStringLiteral("Macro Group Name")));

    // Available in these applications (the second item): the list shows its add row.
    ASSERT_TRUE(MgerChoose(display, pid, QStringLiteral("Targeting"), 2));
    EXPECT_TRUE(MgerSavedUntil(kMgerKitchen, [](const QJsonObject& g) {
        return g.value(u"Targeting").toObject().value(u"Targeting").toString() == QStringLiteral("Included");
    }));

    // The add row's menu lists the running applications first.
    ASSERT_TRUE(MgerChoose(display, pid, QStringLiteral("Add Application"), 1));
    // The list holds the client by its file (its program, or the desktop entry it was started
    // from), and its row can remove it.
    EXPECT_TRUE(MgerSavedUntil(kMgerKitchen, [&](const QJsonObject& g) {
        const QJsonArray apps = g.value(u"Targeting").toObject().value(u"TargetingApps").toArray();
        const QString file = apps.first().toObject().value(u"NewFile").toString();
        return apps.size() == 1 && (file == client.Program() || file == MgerClient::Entry());
    }));
    EXPECT_TRUE(RunMainLoopUntil([&] { return MgerShown(pid, QStringLiteral("Remove Application")).has_value(); }, 20))
        << "the list shows no row for the application";
}

TEST(MacroGroupEditorRun, TheMenuBarSettingsReachTheFile)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    MgerEditorRun run;
    ASSERT_TRUE(run.Start());
    const qint64 pid = run.Pid();
    ASSERT_TRUE(MgerEditGroup(display, pid, QStringLiteral("Kitchen"), QStringLiteral("Macro Group Name")));

    // Display in the menu bar (the second item): the section slides into view.
    ASSERT_TRUE(MgerChoose(display, pid, QStringLiteral("Display in Menu Bar"), 2));
    EXPECT_TRUE(MgerSavedUntil(kMgerKitchen, [](const QJsonObject& g) {
        return g.value(u"DisplayInMenuBar").toObject().value(u"Display") == QJsonValue(true);
    }));
    // A custom title (the third item), typed into the field that shows for it.
    ASSERT_TRUE(MgerChoose(display, pid, QStringLiteral("Menu Bar Title"), 3));
    ASSERT_TRUE(MgerClick(display, pid, QStringLiteral("Menu Bar Custom Title")));
    ASSERT_TRUE(MgerXdotool(display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("Kettle")}));
    EXPECT_TRUE(MgerSavedUntil(kMgerKitchen, [](const QJsonObject& g) {
        const QJsonObject bar = g.value(u"DisplayInMenuBar").toObject();
        return bar.value(u"Display") == QJsonValue(true) && bar.value(u"TitleType").toString() == QStringLiteral("Custom") &&
               bar.value(u"Title").toString() == QStringLiteral("Kettle");
    }));
}

TEST(MacroGroupEditorRun, ASmartGroupsTypedSearchChoosesItsMacros)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    MgerEditorRun run;
    ASSERT_TRUE(run.Start());
    const qint64 pid = run.Pid();
    ASSERT_TRUE(MgerEditGroup(display, pid, QStringLiteral("Finder Searches"), QStringLiteral("Smart Group Name")));
    ASSERT_TRUE(RunMainLoopUntil([&] { return MgerShownTitles(pid).contains(QStringLiteral("Boil Water")); }, 20));

    // The one search typed over: the macro list follows the saved search.
    ASSERT_TRUE(MgerClick(display, pid, QStringLiteral("Search")));
    ASSERT_TRUE(MgerXdotool(display, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+a"),
                                      QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                                      QStringLiteral("mail")}));
    EXPECT_TRUE(MgerSavedUntil(kMgerSearches, [](const QJsonObject& g) {
        return g.value(u"SearchStrings").toArray() == QJsonArray{QStringLiteral("mail")};
    }));
    QSet<QString> shown;
    EXPECT_TRUE(RunMainLoopUntil([&] {
        shown = MgerShownTitles(pid);
        return shown.contains(QStringLiteral("Check Mail")) && shown.contains(QStringLiteral("File Mail Away")) &&
               !shown.contains(QStringLiteral("Boil Water"));
    }, 20)) << "the macro list did not follow the search";
}

TEST(MacroGroupEditorRun, ASmartGroupsAddedSearchTakesTheTyping)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    MgerEditorRun run;
    ASSERT_TRUE(run.Start());
    const qint64 pid = run.Pid();
    ASSERT_TRUE(MgerEditGroup(display, pid, QStringLiteral("Finder Searches"), QStringLiteral("Smart Group Name")));

    // A second search added after the first: saved empty at once, then it has the focus and
    // takes what is typed next; the macro list shows the macros of both.
    ASSERT_TRUE(MgerClick(display, pid, QStringLiteral("Add Search")));
    EXPECT_TRUE(MgerSavedUntil(kMgerSearches, [](const QJsonObject& g) {
        return g.value(u"SearchStrings").toArray() == QJsonArray{QStringLiteral("water"), QString()};
    }));
    ASSERT_TRUE(MgerXdotool(display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                                      QStringLiteral("bread")}));
    EXPECT_TRUE(MgerSavedUntil(kMgerSearches, [](const QJsonObject& g) {
        return g.value(u"SearchStrings").toArray() == QJsonArray{QStringLiteral("water"), QStringLiteral("bread")};
    }));
    QSet<QString> shown;
    EXPECT_TRUE(RunMainLoopUntil([&] {
        shown = MgerShownTitles(pid);
        return shown.contains(QStringLiteral("Slice Bread")) && shown.contains(QStringLiteral("Boil Water"));
    }, 20)) << "the macro list did not follow the second search";
}

// The Edit button along the bottom of the window, clicked from another X client with a group
// chosen, opens the group's editor as Start Editing does: the window's menu bar takes its height
// from the views, and the button's row stays along the bottom, where the click lands.
TEST(MacroGroupEditorRun, TheEditButtonOpensTheChosenGroupsEditor)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    MgerEditorRun run;
    ASSERT_TRUE(run.Start());
    const qint64 pid = run.Pid();
    ASSERT_TRUE(TestSupport::ChooseInEditorWindow(display, pid, QStringLiteral("Kitchen")));
    // The button comes before the menu bar's Edit menu in the walk.
    const std::optional<XAXUIElement> edit = TestSupport::ElementTitled(pid, QStringLiteral("Edit"));
    ASSERT_TRUE(edit);
    ASSERT_NE(edit->GetAttributeValueAsString(QStringLiteral("AXRole")), QStringLiteral("AXMenuBarItem"));
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *edit));
    EXPECT_TRUE(RunMainLoopUntil([&] { return MgerShown(pid, QStringLiteral("Macro Group Name")).has_value(); }, 20))
        << "no group editor shows; these do: " << QStringList(MgerShownTitles(pid).values()).join(u'|').toStdString();
}
