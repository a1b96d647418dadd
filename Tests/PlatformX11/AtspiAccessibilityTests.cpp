// Other applications' elements read and driven through the real accessibility bus: the bus
// launcher started on the test's private session bus, and the Qt Widgets test program on the
// private X server with openbox, exposing its controls through Qt's bridge. The registry may not
// know a program that has just started, so every test first waits until it lists the program.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QDBusConnectionInterface>

#include "AccessibleTestApplication.h"
#include "Defines/QVPreferences.h"
#include "LogTestSupport.h"
#include "MFramework/AssistiveDevices.h"
#include "MFramework/FindButton.h"
#include "OutsidePrograms.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "Platform/X11/X11Desktop.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "MFramework/XApplicationIdentifier.h"
#include "MFramework/XAXApplicationElement.h"
#include "MFramework/XAXMenuItemElement.h"
#include "MFramework/XAXObserver.h"
#include "MFramework/XAXWindowElement.h"
#include "XCAF/XRunningApplicationsList.h"
#include "X11TestClient.h"
#include "X11TestKeyboard.h"

#include <xcb/xtest.h>
#include "XCAF/XNotificationCenter.h"

using Platform::AccessibleElement;
using TestSupport::AccessibleTestApplication;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{

class InstalledAccessibility
{
public:
    InstalledAccessibility()
    {
        mAccessibility = Platform::AtspiAccessibility::Start();
        Platform::Accessibility::Install(mAccessibility);
    }
    ~InstalledAccessibility() { Platform::Accessibility::Install(nullptr); }
    // Whether the bus answered; waited for, as the first reads need it.
    explicit operator bool() const { return mAccessibility->WaitUntilConnected(30); }

private:
    std::shared_ptr<Platform::AtspiAccessibility> mAccessibility;
};

// Waits until the registry lists the program and its window has the focus.
XAXWindowElement WaitForFrontWindow(const AccessibleTestApplication& program)
{
    XAXWindowElement window;
    RunMainLoopUntil(
        [&]
        {
            const XAXApplicationElement application(program.ProcessIdentifier());
            window = application.GetFocusedOrMainWindow();
            return !window.IsEmpty() && window.GetIsEnabled(true) &&
                   Platform::Accessibility::Current().FrontProcessIdentifier() == program.ProcessIdentifier();
        },
        20);
    return window;
}

struct Receiver : FindButton::ResultReceiver
{
    void FindButtonResult(const std::optional<AccessibleElement>& element, bool disabled) override
    {
        found = element;
        sawDisabled = disabled;
        done = true;
    }
    std::optional<AccessibleElement> found;
    bool sawDisabled = false;
    bool done = false;
};

// The search as the press-button action runs it.
Receiver Find(FindButton::Selection selection, const QString& name, bool requireEnabled)
{
    Receiver receiver;
    const unsigned long long token = ThreadFinished::GetNewToken();
    FindButton::Find(token, QStringLiteral("test"), selection, name, requireEnabled, &receiver);
    EXPECT_TRUE(RunMainLoopUntil([&] { return receiver.done; }, 15)) << name.toStdString();
    ThreadFinished::Abandon(token);
    return receiver;
}

TEST(AtspiAccessibility, AskingForPermissionTurnsTheSwitchOn)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    const ScopedLogPreferences log({});
    InstalledAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    // The switch belongs to the bus, which outlives a test: an earlier one may have turned it on.
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(false));
    ASSERT_FALSE(Platform::Accessibility::Current().IsEnabled());
    EXPECT_FALSE(AssistiveDevices::Enabled());
    AssistiveDevices::ForceSystemToNoticeUs();
    EXPECT_TRUE(Platform::Accessibility::Current().IsEnabled());
    EXPECT_TRUE(AssistiveDevices::Enabled());
    EXPECT_EQ(TestSupport::LogLines().filter(QStringLiteral("IsEnabled was false")).size(), 1);
    // Once on, asking again changes and logs nothing.
    AssistiveDevices::ForceSystemToNoticeUs();
    EXPECT_EQ(TestSupport::LogLines().filter(QStringLiteral("AssistiveDevices:")).size(), 1);
}

// The switch is read from the bus once and then follows what the bus announces, so a change that
// another client makes is seen without asking again.
TEST(AtspiAccessibility, TheSwitchFollowsChangesOtherClientsMake)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    InstalledAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    Platform::Accessibility& layer = Platform::Accessibility::Current();
    ASSERT_TRUE(layer.SetEnabled(true));
    ASSERT_TRUE(layer.IsEnabled());
    // A connection of its own, as a settings program's would be.
    QDBusConnection other = QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                                                          QStringLiteral("switch-changer"));
    ASSERT_TRUE(other.isConnected());
    const auto set = [&other](bool enabled)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                           QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("Set"));
        call << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
             << QVariant::fromValue(QDBusVariant(enabled));
        return other.call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
    };
    for (const bool enabled : {false, true, false})
    {
        SCOPED_TRACE(enabled ? "turned on" : "turned off");
        ASSERT_TRUE(set(enabled));
        EXPECT_TRUE(RunMainLoopUntil([&] { return layer.IsEnabled() == enabled; }, 10));
    }
    // Turned on again by our own request, which is known at once.
    ASSERT_TRUE(layer.SetEnabled(true));
    EXPECT_TRUE(layer.IsEnabled());
    QDBusConnection::disconnectFromBus(QStringLiteral("switch-changer"));
}

// The editor's question: its own answer (the switch, asked without turning it on) and the
// engine's last report both must say yes; each asking has the engine report again, and the
// editor records nothing of the engine's.
TEST(AtspiAccessibility, BothMayReadOnlyWithTheSwitchOnAndTheEnginesReport)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    InstalledAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    Platform::Accessibility& layer = Platform::Accessibility::Current();
    QDBusConnection other = QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                                                          QStringLiteral("switch-setter"));
    ASSERT_TRUE(other.isConnected());
    const auto set = [&other](bool enabled)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                           QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("Set"));
        call << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
             << QVariant::fromValue(QDBusVariant(enabled));
        return other.call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
    };
    int asked = 0;
    const auto observer = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_CheckAssistiveDevicesEnabled"), [&asked] { ++asked; });

    const struct
    {
        bool switchOn;
        std::optional<bool> engineSaid;
        bool both;
    } cases[] = {
        {true, std::nullopt, false}, {true, true, true},  {true, false, false},
        {false, true, false},        {false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "switch " << c.switchOn << ", engine "
                                        << (c.engineSaid ? (*c.engineSaid ? "yes" : "no") : "silent"));
        ASSERT_TRUE(set(c.switchOn));
        ASSERT_TRUE(RunMainLoopUntil([&] { return layer.IsEnabled() == c.switchOn; }, 10));
        if (c.engineSaid)
            QVPreferences::SetBoolean(QVPreferences::kEngineHasAssistiveDevicesID, *c.engineSaid);
        else
            QVPreferences::Remove(QVPreferences::kEngineHasAssistiveDevicesID);
        const int before = asked;
        EXPECT_EQ(AssistiveDevices::EnabledForBoth(), c.both);
        EXPECT_EQ(layer.IsEnabled(), c.switchOn) << "asking turned the switch";
        EXPECT_EQ(QVPreferences::Exists(QVPreferences::kEngineHasAssistiveDevicesID), c.engineSaid.has_value());
        EXPECT_TRUE(RunMainLoopUntil([&] { return asked == before + 1; }, 10));
    }
    QVPreferences::Remove(QVPreferences::kEngineHasAssistiveDevicesID);
    ASSERT_TRUE(set(true));
    QDBusConnection::disconnectFromBus(QStringLiteral("switch-setter"));
}

TEST(AtspiAccessibility, TheTestProgramsControlsAreFoundReadAndPressed)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    InstalledAccessibility accessibility;
    ASSERT_TRUE(accessibility);
    AccessibleTestApplication program(display);
    ASSERT_TRUE(program.WaitUntilReady());
    const XAXWindowElement window = WaitForFrontWindow(program);
    ASSERT_FALSE(window.IsEmpty()) << "the registry never listed the test program's window";
    EXPECT_EQ(window.GetTitle(std::nullopt), QStringLiteral("Accessible Test"));
    EXPECT_EQ(window.GetAttributeValueAsString(QStringLiteral("AXRole")), QStringLiteral("AXWindow"));
    QSizeF size;
    EXPECT_TRUE(window.GetSize(size) && size.width() > 100) << size.width();

    // A long job on the accessibility thread (a walk) lets the main thread's reads through
    // between its steps instead of making them wait for it.
    std::atomic<bool> answered{false};
    Platform::Accessibility::Current().Async(
        [&]
        {
            while (!answered.load())
            {
                Platform::Accessibility::Current().YieldToReads();
                std::this_thread::yield();
            }
        });
    EXPECT_EQ(window.GetTitle(std::nullopt), QStringLiteral("Accessible Test"));
    answered = true;

    const struct
    {
        FindButton::Selection selection;
        const char* name;
        bool requireEnabled;
        const char* role; // of the control found; nullptr: none
        const char* title;
        bool sawDisabled;
    } cases[] = {
        {FindButton::kVaguelyEqual, "OK", true, "AXButton", "OK", false},
        {FindButton::kVaguelyEqual, "OK[2]", true, "AXButton", "OK", false},
        {FindButton::kVaguelyEqual, "OK[3]", true, nullptr, nullptr, false},
        {FindButton::kVaguelyEqual, "Don't Save", true, nullptr, nullptr, true},
        {FindButton::kIs, "Don't Save", false, "AXButton", "Don't Save", false},
        {FindButton::kIs, "Close panel", false, "AXButton", "", false},
        {FindButton::kIs, "Description:Close panel", false, "AXButton", "", false},
        {FindButton::kContains, "ember", false, "AXCheckBox", "Remember me", false},
        {FindButton::kMatches, "^Lar", false, "AXRadioButton", "Large", false},
    };
    std::optional<AccessibleElement> secondOK;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Receiver result = Find(c.selection, QString::fromUtf8(c.name), c.requireEnabled);
        EXPECT_EQ(result.sawDisabled, c.sawDisabled);
        ASSERT_EQ(result.found.has_value(), c.role != nullptr);
        if (!result.found)
            continue;
        const XAXUIElement control(*result.found);
        EXPECT_EQ(control.GetAttributeValueAsString(QStringLiteral("AXRole")), QString::fromUtf8(c.role));
        EXPECT_EQ(control.GetTitle(QString()).value_or(QString()), QString::fromUtf8(c.title));
        if (QByteArray(c.name) == "OK[2]")
            secondOK = result.found;
    }

    // Pressing the second OK clicks that button, not the first.
    ASSERT_TRUE(secondOK);
    EXPECT_EQ(XAXUIElement(*secondOK).PerformAction(QStringLiteral("AXPress")), 0);
    EXPECT_TRUE(program.WaitForLine(QStringLiteral("click OK 2")));
    EXPECT_FALSE(program.Lines().contains(QStringLiteral("click OK 1")));

    // The check box's value follows a press; the text field takes a value.
    const Receiver box = Find(FindButton::kIs, QStringLiteral("Remember me"), false);
    ASSERT_TRUE(box.found);
    const XAXUIElement remember(*box.found);
    EXPECT_EQ(remember.CopyAttributeValueAsNumber(QStringLiteral("AXValue")), 0.0);
    EXPECT_EQ(remember.PerformAction(QStringLiteral("AXPress")), 0);
    EXPECT_TRUE(program.WaitForLine(QStringLiteral("check Remember me 1")));
    EXPECT_TRUE(RunMainLoopUntil([&] { return remember.CopyAttributeValueAsNumber(QStringLiteral("AXValue")) == 1.0; }));

    std::optional<AccessibleElement> field;
    std::function<void(const XAXUIElement&, int)> findField = [&](const XAXUIElement& element, int depth)
    {
        for (const QVariant& child : element.CopyAttributeValueAsArray(QStringLiteral("AXChildren")).value_or(QVariantList()))
        {
            const XAXUIElement each(child.value<AccessibleElement>());
            if (!field && each.GetAttributeValueAsString(QStringLiteral("AXRole")) == QLatin1String("AXTextField"))
                field = each.Element();
            else if (!field && depth < 8)
                findField(each, depth + 1);
        }
    };
    findField(window, 0);
    ASSERT_TRUE(field);
    EXPECT_EQ(Platform::Accessibility::Current().SetAttributeValue(*field, QStringLiteral("AXValue"), QStringLiteral("Hello")), 0);
    EXPECT_TRUE(program.WaitForLine(QStringLiteral("text Hello")));
    EXPECT_EQ(XAXUIElement(*field).GetAttributeValueAsString(QStringLiteral("AXValue")), QStringLiteral("Hello"));

    // The menu bar and its menus.
    const XAXMenuBar menuBar = XAXApplicationElement(program.ProcessIdentifier()).GetMenuBar();
    ASSERT_FALSE(menuBar.IsEmpty());
    QStringList menus;
    for (const QVariant& menu : menuBar.CopyAttributeValueAsArray(QStringLiteral("AXChildren")).value_or(QVariantList()))
        menus << XAXUIElement(menu.value<AccessibleElement>()).GetTitle(QString()).value_or(QString());
    EXPECT_EQ(menus, (QStringList{QStringLiteral("File"), QStringLiteral("Format"), QStringLiteral("View")}));

    qint64 owner = 0;
    EXPECT_EQ(remember.GetOwner(owner), 0);
    EXPECT_EQ(owner, program.ProcessIdentifier());

    // Elements of a program that quit read as missing, at once.
    program.Stop();
    EXPECT_FALSE(remember.CopyAttributeValue(QStringLiteral("AXRole")).isValid());
    EXPECT_EQ(window.GetTitle(std::nullopt), std::nullopt);
    EXPECT_FALSE(Find(FindButton::kIs, QStringLiteral("OK"), false).found);
}

// The menu-bar searches over the test program's real menus: Qt gives each menu-bar item and
// submenu item exactly one child, the menu, and key equivalents through the items' press action.
TEST(AtspiAccessibility, MenuBarSearchesReadTheProgramsMenus)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    InstalledAccessibility accessibility;
    ASSERT_TRUE(accessibility);
    AccessibleTestApplication program(display);
    ASSERT_TRUE(program.WaitUntilReady());
    ASSERT_FALSE(WaitForFrontWindow(program).IsEmpty());
    const XAXMenuBar menuBar = XAXApplicationElement(program.ProcessIdentifier()).GetMenuBar();
    ASSERT_FALSE(menuBar.IsEmpty());
    const auto title = [](const AccessibleElement& element)
    { return element.IsEmpty() ? QString() : XAXUIElement(element).GetTitle(QString()).value_or(QString()); };

    const struct
    {
        QStringList path;
        const char* expected;
    } paths[] = {
        {{"File", "Open..."}, "Open…"},
        {{"Format", "Save As…"}, "Save As..."},
        {{"File", "Open Recent", "Beta"}, "Beta"},
        {{"File", "Revert"}, "Revert"}, // disabled, still found
        {{"Format", "^Pre.*"}, "Preview"},
        {{"Format", "Pre.*"}, "Pre.*"},
        {{"Format", "Zoom|Magnify"}, "Magnify"},
        {{"Format", "Indent", "Less"}, "Less"},
        {{"file", "New"}, ""},
        {{"File", "New", "More"}, ""},
    };
    for (const auto& c : paths)
    {
        SCOPED_TRACE(c.path.join(" > ").toStdString());
        EXPECT_EQ(title(menuBar.CopyMenuItemWithPath(c.path)), QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(title(menuBar.CopyMenuItemWithTitle(QStringLiteral("Beta"))), QStringLiteral("Beta"));
    EXPECT_EQ(title(menuBar.CopyMenuItemWithTitle(QStringLiteral("Open Recent"))), QString());
    EXPECT_EQ(title(menuBar.CopyMenuItemWithTitle(QStringLiteral("File"))), QString());
    EXPECT_EQ(title(menuBar.CopyMenuItemWithTitleContaining(QStringLiteral("Recent"))), QString());
    EXPECT_EQ(title(menuBar.CopyMenuItemWithTitleMatching(QStringLiteral("^Tr"))), QStringLiteral("Transpose"));

    const struct
    {
        uint32_t modifiers;
        const char* shortcut;
        const char* expected;
    } shortcuts[] = {
        {0x0100, "n", "New"},         {0x0300, "w", "Close"}, {0x0100, "w", ""},
        {0x0B00, "t", "Transpose"},   {0, "F5", "Refresh"},   {0x0100, "b", "Bold"},
        {0x0800, "f", ""}, // the menu-bar item's Alt+F is a mnemonic
    };
    for (const auto& c : shortcuts)
    {
        SCOPED_TRACE(c.shortcut);
        EXPECT_EQ(title(menuBar.CopyMenuItemWithShortcut(c.modifiers, QString::fromUtf8(c.shortcut))),
                  QString::fromUtf8(c.expected));
    }
    uint32_t modifiers = 0;
    char16_t character = 0;
    const XAXMenuItemElement save(menuBar.CopyMenuItemWithPath(QStringList{"File", "Close"}));
    EXPECT_TRUE(save.GetMenuKeyCommand(modifiers, character));
    EXPECT_EQ(character, u'W');
    EXPECT_EQ(modifiers, 0x0300u);
    EXPECT_FALSE(XAXMenuItemElement(menuBar.CopyMenuItemWithPath(QStringList{"File"})).GetMenuKeyCommand(modifiers, character));

    const std::optional<QList<QStringList>> all = menuBar.FindAllMenuPaths();
    ASSERT_TRUE(all);
    QStringList joined;
    for (const QStringList& path : *all)
        joined << path.join('>');
    // Disabled items (Revert) and items with a menu (Open Recent) are no paths of their own.
    EXPECT_EQ(joined, (QStringList{"File>New", "File>Open…", "File>Open Recent>Alpha", "File>Open Recent>Beta",
                                   "File>Open Recent>Deeper>Gamma", "File>Close", "Format>Bold", "Format>Indent>More", "Format>Indent>Less",
                                   "Format>Transpose", "Format>Refresh", "Format>Preview", "Format>Pre.*",
                                   "Format>Magnify", "Format>Save As...", "Format>Arm Later", "Format>Settings…",
                                   "View>Zoom In", "View>Word Wrap", "View>Arm Late Item"}));
    // Every path leads back to an item whose own path it is.
    for (const QStringList& path : *all)
    {
        SCOPED_TRACE(path.join('>').toStdString());
        if (path.last().startsWith('^'))
            continue;
        const XAXMenuItemElement item(menuBar.CopyMenuItemWithPath(path));
        ASSERT_FALSE(item.IsEmpty());
        EXPECT_EQ(item.CopyPath(), path);
    }
}

// The engine on the private X server, started on a macro file, selects the test program's menu
// items and presses its buttons; the program's own output says what happened.
TEST(AtspiAccessibility, EngineSelectsMenuItemsAndPressesButtons)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    InstalledAccessibility accessibility;
    ASSERT_TRUE(accessibility);
    AccessibleTestApplication program(display);
    ASSERT_TRUE(program.WaitUntilReady());
    ASSERT_FALSE(WaitForFrontWindow(program).IsEmpty());

    const auto select = [](QStringList path, QVariantMap more = {})
    {
        QVariantMap action{{"MacroActionType", "SelectMenuItem"}, {"Menu", path}, {"TargetingType", "Front"},
                           {"TargetApplication", QVariantMap()}, {"StopOnFailure", false}};
        action.insert(more);
        return action;
    };
    const auto press = [](const char* name, QVariantMap more = {})
    {
        QVariantMap action{{"MacroActionType", "PressButton"}, {"ButtonName", QString::fromUtf8(name)},
                           {"StopOnFailure", false}};
        action.insert(more);
        return action;
    };
    const auto log = [](const char* text)
    { return QVariantMap{{"MacroActionType", "Log"}, {"Text", QString::fromUtf8(text)}}; };
    const QVariantList actions{
        select({"File", "Revert"}),
        select({"Format", "^Pre.*"}),
        select({"Format", "Pre.*"}),
        select({"Format", "Zoom|Magnify"}),
        select({"File", "Open..."}),
        select({"Format", "Save As…"}),
        select({"Nope", "Nothing"}),
        select({"File", "New"}, {{"TargetingType", "Specific"},
                                 {"TargetApplication", QVariantMap{{"BundleIdentifier", "org.example.absent"},
                                                                   {"Name", "Absent"}}}}),
        press("OK[2]"),
        press("OK[0]"),
        press("Don't Save"),
        press("Nothing Here"),
        select({"Format", "Arm Later"}),
        press("Later", {{"WaitForEnabledButton", true}}),
        press("Count", {{"AXAction", "AXIncrement"}}),
        select({"Format", "Settings…"}),
        press("Close"),
        select({"Format", "Indent", ""}),
        log("Menu actions done"),
    };
    const QString uid = QStringLiteral("5A1E4B00-0000-4000-8000-0000000A1201");
    const QVariantMap macro{{"Name", "Menu Actions"}, {"UID", uid}, {"Triggers", QVariantList()}, {"Actions", actions}};
    // The program chosen by its file while another application is in front.
    const QString programFile = QFileInfo(QStringLiteral("/proc/%1/exe").arg(program.ProcessIdentifier())).symLinkTarget();
    const QVariantMap specific{{"TargetingType", "Specific"},
                               {"TargetApplication", XApplicationIdentifier(programFile).CopyToPropertyList()}};
    const QString showUID = QStringLiteral("5A1E4B00-0000-4000-8000-0000000A1203");
    const QVariantMap show{{"Name", "Menu Button"},
                           {"UID", showUID},
                           {"Triggers", QVariantList()},
                           {"Actions", QVariantList{press("Actions", {{"AXAction", "AXShowMenu"}})}}};
    const QString offUID = QStringLiteral("5A1E4B00-0000-4000-8000-0000000A1204");
    const QVariantMap off{{"Name", "Menu Off"},
                          {"UID", offUID},
                          {"Triggers", QVariantList()},
                          {"Actions", QVariantList{select({"File", "New"}), press("OK"), log("Menu off done")}}};
    const QString backUID = QStringLiteral("5A1E4B00-0000-4000-8000-0000000A1202");
    const QVariantMap back{{"Name", "Menu Back"},
                           {"UID", backUID},
                           {"Triggers", QVariantList()},
                           {"Actions", QVariantList{select({"File", "Revert"}, specific), log("Menu back done")}}};
    const QVariantMap root{
        {"MacroDefaultsVersion", qint64(1)},
        {"MacroPreferencesVersion", qint64(1)},
        {"PreferenceSaveUUID", "5A1E4B00-0000-4000-8000-00000000A120"},
        {"PreferenceSavedDate", "2026_12_18"},
        {"MacroGroups", QVariantList{QVariantMap{{"Name", "Menus"},
                                                {"UID", "5A1E4B00-0000-4000-8000-0000000A1200"},
                                                {"Macros", QVariantList{macro, show, back, off}}}}},
    };
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = root}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    TestSupport::EngineMacroRuns runs;
    // A button's menu opens through its show-menu action; a user closes it again.
    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"), QVariantMap{{QStringLiteral("UID"), showUID}});
    ASSERT_TRUE(program.WaitForLine("menu shown Actions"));
    X11TestClient keyboard(display);
    Tap(keyboard, {1}); // Escape
    ASSERT_TRUE(program.WaitForLine("menu hidden Actions"));

    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"), QVariantMap{{QStringLiteral("UID"), uid}});
    ASSERT_TRUE(runs.WaitFor(QStringLiteral("Menu Actions")));
    EXPECT_TRUE(RunMainLoopUntil([&] { return TestSupport::LogLines().contains("Log: Menu actions done"); }, 40))
        << TestSupport::LogLines().join('\n').toStdString();

    // What the program did (a pressed button reports its click a moment later, so the order
    // of the lines is the program's).
    EXPECT_TRUE(program.WaitForLine("dialog closed"));
    for (const char* line : {"menu Format > Preview", "menu Format > Pre.*", "menu Format > Magnify", "menu File > Open…",
                             "menu Format > Save As...", "click OK 2", "click OK 1", "menu Format > Arm Later",
                             "later enabled", "click Later", "menu Format > Settings…", "dialog open"})
        EXPECT_TRUE(program.Lines().contains(QString::fromUtf8(line))) << line;
    // The spin box steps up by its own increase action (Qt's steps by ten from 5).
    EXPECT_TRUE(program.Lines().contains("spin 15")) << program.Lines().join(" | ").toStdString();
    EXPECT_FALSE(program.Lines().contains("menu File > Revert"));
    EXPECT_FALSE(program.Lines().contains("click Don't Save"));

    // What failed, and only that.
    QStringList failed;
    for (const QString& line : TestSupport::LogLines())
        if (line.startsWith("Action ") && line.contains(" failed: "))
            failed << line.mid(line.indexOf(" failed: ") + 9);
    EXPECT_EQ(failed, (QStringList{
                          "Select Menu Item “File➤Revert” failed: the menu item is disabled (error -2)",
                          "Select Menu Item “Nope➤Nothing” failed: quavrel-accessible-test-app has no such menu item (error -2)",
                          "Select Menu Item “File➤New” failed: Absent is not running (error -5620)",
                          "Press Button “Don't Save” failed: the button is disabled",
                          "Press Button “Nothing Here” failed: no such button",
                      }));

    // A path ending in an empty title leaves the menu and its submenu showing.
    QProcess tree;
    tree.start(OutsideProgram("xwininfo"), {QStringLiteral("-display"), display, QStringLiteral("-root"),
                                            QStringLiteral("-tree")});
    ASSERT_TRUE(tree.waitForFinished(10000));
    // The program's pop-up menus are top-level windows of its own (the window manager frames
    // only its main window); the two shown ones are mapped.
    int shown = 0;
    for (const QString& line : QString::fromUtf8(tree.readAllStandardOutput()).split('\n'))
    {
        if (!line.startsWith("     0x") || !line.contains("\"quavrel-accessible-test-app\": (") || line.contains(" 1x1+"))
            continue;
        QProcess window;
        window.start(OutsideProgram("xwininfo"),
                     {QStringLiteral("-display"), display, QStringLiteral("-id"), line.trimmed().section(' ', 0, 0)});
        ASSERT_TRUE(window.waitForFinished(10000));
        shown += QString::fromUtf8(window.readAllStandardOutput()).contains("Map State: IsViewable") ? 1 : 0;
    }
    EXPECT_EQ(shown, 2) << "the Format menu and its Indent submenu";

    // A disabled item of the program chosen while this process's window is in front: it fails
    // with code -2 and this window is in front again afterwards.
    X11TestClient client(display);
    ASSERT_TRUE(client.Ok());
    const xcb_window_t other = client.MakeWindow(QRect(40, 40, 200, 120), QCoreApplication::applicationPid());
    const auto active = [&]
    {
        QProcess xprop;
        xprop.start(OutsideProgram("xprop"),
                    {QStringLiteral("-display"), display, QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
        xprop.waitForFinished(10000);
        bool ok = false;
        const uint number = QString::fromUtf8(xprop.readAllStandardOutput()).section('#', 1).trimmed().toUInt(&ok, 16);
        return ok ? xcb_window_t(number) : xcb_window_t(0);
    };
    client.Activate(other);
    ASSERT_TRUE(RunMainLoopUntil([&] { return active() == other; }, 10));
    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"), QVariantMap{{QStringLiteral("UID"), backUID}});
    ASSERT_TRUE(runs.WaitFor(QStringLiteral("Menu Back")));
    EXPECT_TRUE(RunMainLoopUntil([&] { return TestSupport::LogLines().contains("Log: Menu back done"); }, 20));
    EXPECT_EQ(TestSupport::LogLines()
                  .filter("failed: Select Menu Item “File➤Revert” failed: the menu item is disabled (error -2)")
                  .size(),
              2);
    EXPECT_TRUE(RunMainLoopUntil([&] { return active() == other; }, 10)) << "the window in front before comes back";

    // With the accessibility bus switched off, both fail at once.
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(false));
    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"), QVariantMap{{QStringLiteral("UID"), offUID}});
    ASSERT_TRUE(runs.WaitFor(QStringLiteral("Menu Off")));
    EXPECT_TRUE(RunMainLoopUntil([&] { return TestSupport::LogLines().contains("Log: Menu off done"); }, 20));
    const QStringList lines = TestSupport::LogLines();
    EXPECT_EQ(lines.filter("failed: Select Menu Item “File➤New” needs the accessibility permission (error -1)").size(), 1)
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter("failed: Press Button “OK” needs the accessibility permission").size(), 1);
    EXPECT_TRUE(engine.Quit());
}

TEST(AtspiAccessibility, WindowElementsMoveTheirDesktopWindow)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    // The primary monitor, whose corner is the global origin, sits right of the root's corner.
    X11TestClient client(display);
    ASSERT_TRUE(client.Ok());
    ASSERT_TRUE(client.SetMonitors({QRect(1280, 0, 800, 600), QRect(0, 0, 1280, 1024)}));
    auto desktop = Platform::X11Desktop::Open(display);
    ASSERT_TRUE(desktop) << desktop.error().toStdString();
    Platform::XDesktop::Install(*desktop);
    InstalledAccessibility accessibility;
    ASSERT_TRUE(accessibility);
    AccessibleTestApplication program(display, {QStringLiteral("--window-title"), QStringLiteral("Movable")});
    ASSERT_TRUE(program.WaitUntilReady());
    XAXWindowElement window = WaitForFrontWindow(program);
    ASSERT_FALSE(window.IsEmpty());
    ASSERT_TRUE(window.DesktopWindowNumber().has_value());
    const qint64 number = *window.DesktopWindowNumber();

    EXPECT_TRUE(window.SetSize(QSizeF(500, 400)));
    EXPECT_TRUE(window.SetPosition(QPointF(120, 90)));
    const auto frame = [&]
    {
        for (const auto& each : (*desktop)->Windows().value_or(std::vector<Platform::DesktopWindow>()))
            if (each.windowNumber == number)
                return each.frame;
        return QRectF();
    };
    EXPECT_TRUE(RunMainLoopUntil([&] { return frame() == QRectF(120, 90, 500, 400); }, 10))
        << frame().x() << "," << frame().y() << " " << frame().width() << "x" << frame().height();
    // The element's position is global too: inside the frame, below its title bar.
    QPointF position;
    EXPECT_TRUE(RunMainLoopUntil([&] { return window.GetPosition(position) && frame().contains(position); }, 10))
        << position.x() << "," << position.y();

    // The desktop reads the program's menus and controls through the accessibility layer.
    const auto menus = (*desktop)->MenuBar(program.ProcessIdentifier());
    ASSERT_TRUE(menus) << menus.error().toStdString();
    ASSERT_EQ(menus->size(), 3u);
    const Platform::DesktopMenuItem& file = (*menus)[0];
    EXPECT_EQ(file.title, QStringLiteral("File"));
    QStringList items;
    for (const auto& item : file.items)
        items << item.title;
    EXPECT_EQ(items, (QStringList{QStringLiteral("New"), QStringLiteral("Open…"), QStringLiteral("Open Recent"),
                                  QStringLiteral("Revert"), QStringLiteral("Close")}));
    if (file.items.size() == 5)
    {
        EXPECT_EQ(file.items[0].keyEquivalent, QStringLiteral("N"));
        EXPECT_EQ(file.items[0].keyModifiers, 0x100u) << "Ctrl is Command";
        EXPECT_EQ(file.items[4].keyModifiers, 0x300u) << "Ctrl+Shift";
        EXPECT_FALSE(file.items[3].enabled);
        ASSERT_EQ(file.items[2].items.size(), 3u);
        EXPECT_EQ(file.items[2].items[1].title, QStringLiteral("Beta"));
    }
    const auto controls = (*desktop)->Controls(number);
    ASSERT_TRUE(controls) << controls.error().toStdString();
    QStringList names;
    for (const auto& control : *controls)
        names << control.name;
    EXPECT_EQ(names.count(QStringLiteral("OK")), 2) << names.join(',').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("Close panel")));

    window.SetMinimized(true);
    EXPECT_TRUE(RunMainLoopUntil([&] { return window.IsMinimized(); }, 10));
    Platform::XDesktop::Install(nullptr);
}

struct HeardNotifications final : XAXObserverReceiver
{
    void AXObserverNotification(const XAXUIElement& element, const QString& notification) override
    {
        lines << notification + u' ' + element.GetTitle(QString()).value_or(QStringLiteral("?"));
    }
    QStringList lines;
};

// The test program observed through the registry's events: what its controls report, what
// choosing one of its menu items reports, and a name without an AT-SPI event.
TEST(AtspiAccessibility, ObserversHearTheProgramsNotifications)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const ScopedLogPreferences log({});
    auto desktop = Platform::X11Desktop::Open(display);
    ASSERT_TRUE(desktop) << desktop.error().toStdString();
    Platform::XDesktop::Install(*desktop);
    struct Uninstall
    {
        ~Uninstall()
        {
            XRunningApplicationsList::Stop();
            Platform::XDesktop::Install(nullptr);
        }
    } uninstall;
    InstalledAccessibility accessibility;
    ASSERT_TRUE(accessibility);
    AssistiveDevices::ForceSystemToNoticeUs();
    AccessibleTestApplication program(display);
    ASSERT_TRUE(program.WaitUntilReady());
    const XAXWindowElement window = WaitForFrontWindow(program);
    ASSERT_FALSE(window.IsEmpty());
    XRunningApplicationsList::Start();
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            XRunningApplicationsList::UpdateNow();
            for (const QVRRunningApplication& application : XRunningApplicationsList::GetAllApplicationsSortedByUse())
                if (application.processIdentifier() == program.ProcessIdentifier())
                    return true;
            return false;
        }));

    HeardNotifications heard;
    XAXObserver observer;
    observer.InstallObservers(&heard, {QStringLiteral("AXValueChanged"), QStringLiteral("AXFocusedUIElementChanged"),
                                       QStringLiteral("AXMenuItemSelected"), QStringLiteral("AXApplicationHidden")});
    ASSERT_EQ(observer.ObservedProcesses(), std::vector<qint64>{program.ProcessIdentifier()});

    std::optional<AccessibleElement> field;
    std::function<void(const XAXUIElement&, int)> findField = [&](const XAXUIElement& element, int depth)
    {
        for (const QVariant& child : element.CopyAttributeValueAsArray(QStringLiteral("AXChildren")).value_or(QVariantList()))
        {
            const XAXUIElement each(child.value<AccessibleElement>());
            if (!field && each.GetAttributeValueAsString(QStringLiteral("AXRole")) == QLatin1String("AXTextField"))
                field = each.Element();
            else if (!field && depth < 8)
                findField(each, depth + 1);
        }
    };
    findField(window, 0);
    ASSERT_TRUE(field);
    // The program learns from the registry that someone listens, in its own time: the field is
    // edited until its change is heard. The sender is the field (named "Name").
    int edits = 0;
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            if (heard.lines.filter(QStringLiteral("AXValueChanged")).isEmpty())
                Platform::Accessibility::Current().SetAttributeValue(*field, QStringLiteral("AXValue"),
                                                                     QStringLiteral("edit %1").arg(++edits));
            return heard.lines.contains(QStringLiteral("AXValueChanged Name"));
        },
        20));

    // Choosing a menu item: through its action, and with the pointer as a user does.
    const XAXMenuBar menuBar = XAXApplicationElement(program.ProcessIdentifier()).GetMenuBar();
    ASSERT_FALSE(menuBar.IsEmpty());
    const auto findTitled = [](const XAXUIElement& root, const QString& title)
    {
        std::optional<AccessibleElement> found;
        std::function<void(const XAXUIElement&, int)> walk = [&](const XAXUIElement& element, int depth)
        {
            for (const QVariant& child :
                 element.CopyAttributeValueAsArray(QStringLiteral("AXChildren")).value_or(QVariantList()))
            {
                const XAXUIElement each(child.value<AccessibleElement>());
                if (!found && each.GetTitle(QString()) == title)
                    found = each.Element();
                else if (!found && depth < 4)
                    walk(each, depth + 1);
            }
        };
        walk(root, 0);
        return found;
    };
    const std::optional<AccessibleElement> fileMenu = findTitled(menuBar, QStringLiteral("File"));
    const std::optional<AccessibleElement> newItem = findTitled(menuBar, QStringLiteral("New"));
    ASSERT_TRUE(fileMenu && newItem);
    // Events of one program arrive in order: once an edit made after a choice is heard, whatever
    // the choice reported has arrived too.
    const auto heardAfterChoice = [&](const QString& edit)
    {
        const qsizetype before = heard.lines.filter(QStringLiteral("AXValueChanged")).size();
        Platform::Accessibility::Current().SetAttributeValue(*field, QStringLiteral("AXValue"), edit);
        EXPECT_TRUE(RunMainLoopUntil(
            [&] { return heard.lines.filter(QStringLiteral("AXValueChanged")).size() > before; }, 10));
        return heard.lines;
    };
    heard.lines.clear();
    EXPECT_EQ(XAXUIElement(*newItem).PerformAction(QStringLiteral("AXPress")), 0);
    ASSERT_TRUE(program.WaitForLine(QStringLiteral("menu File > New")));
    // Through its action the item reports nothing: only the edit is heard.
    const QStringList afterPress = heardAfterChoice(QStringLiteral("one"));
    EXPECT_TRUE(afterPress.filter(QStringLiteral("AXValueChanged Name")).size() == afterPress.size())
        << afterPress.join('\n').toStdString();

    heard.lines.clear();
    X11TestClient pointer(display);
    const auto click = [&](const AccessibleElement& element)
    {
        QPointF position;
        QSizeF size;
        ASSERT_TRUE(RunMainLoopUntil([&] { return XAXUIElement(element).GetPosition(position) &&
                                                  XAXUIElement(element).GetSize(size) && size.width() > 0; }, 10));
        const QPoint centre = (position + QPointF(size.width() / 2, size.height() / 2)).toPoint();
        xcb_test_fake_input(pointer.Raw(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, pointer.Root(), int16_t(centre.x()),
                            int16_t(centre.y()), 0);
        xcb_test_fake_input(pointer.Raw(), XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(pointer.Raw(), XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        pointer.Sync();
    };
    click(*fileMenu);
    // The item is clicked where its pop-up shows it, below the menu bar.
    QPointF filePosition, itemPosition;
    QSizeF fileSize;
    ASSERT_TRUE(XAXUIElement(*fileMenu).GetPosition(filePosition) && XAXUIElement(*fileMenu).GetSize(fileSize));
    ASSERT_TRUE(RunMainLoopUntil([&] { return XAXUIElement(*newItem).GetPosition(itemPosition) &&
                                              itemPosition.y() >= filePosition.y() + fileSize.height() - 1; }, 10));
    click(*newItem);
    ASSERT_TRUE(RunMainLoopUntil([&] { return program.Lines().count(QStringLiteral("menu File > New")) == 2; }, 10));
    // With the pointer, the focus moves to the menu and to the item, as it would for a menu opened
    // and left: no notification says that an item was chosen.
    const QStringList afterClick = heardAfterChoice(QStringLiteral("two"));
    EXPECT_TRUE(afterClick.contains(QStringLiteral("AXFocusedUIElementChanged File"))) << afterClick.join('\n').toStdString();
    EXPECT_TRUE(afterClick.contains(QStringLiteral("AXFocusedUIElementChanged New"))) << afterClick.join('\n').toStdString();
    EXPECT_TRUE(afterClick.filter(QStringLiteral("AXMenuItemSelected")).isEmpty());

    EXPECT_EQ(TestSupport::LogLines().filter(QStringLiteral("AXApplicationHidden is not available on this system")).size(), 1);
    observer.RemoveEveryObserver();
}

// The engine on the private X server, started on a macro file, answers menu and button
// conditions about the test program when a macro runs at the editor's request.
TEST(AtspiAccessibility, EngineMenuAndButtonConditionsReadTheFrontProgram)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    InstalledAccessibility accessibility;
    ASSERT_TRUE(accessibility);
    AccessibleTestApplication program(display);
    ASSERT_TRUE(program.WaitUntilReady());
    ASSERT_FALSE(WaitForFrontWindow(program).IsEmpty());

    const auto button = [](const char* name, const char* selection, const char* kind, const char* yes, const char* no)
    {
        const QVariantMap condition{{QStringLiteral("ConditionType"), QStringLiteral("Button")},
                                    {QStringLiteral("ButtonTitle"), QString::fromUtf8(name)},
                                    {QStringLiteral("ButtonConditionSelectionType"), QString::fromUtf8(selection)},
                                    {QStringLiteral("ButtonConditionType"), QString::fromUtf8(kind)}};
        const auto log = [](const char* text)
        {
            return QVariantList{QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Log")},
                                            {QStringLiteral("Text"), QString::fromUtf8(text)}}};
        };
        return QVariantMap{
            {QStringLiteral("MacroActionType"), QStringLiteral("IfThenElse")},
            {QStringLiteral("Conditions"), QVariantMap{{QStringLiteral("ConditionList"), QVariantList{condition}},
                                                       {QStringLiteral("ConditionListMatch"), QStringLiteral("All")}}},
            {QStringLiteral("ThenActions"), log(yes)},
            {QStringLiteral("ElseActions"), log(no)}};
    };
    const auto menu = [](const char* title, const char* selection, const char* kind, const char* yes, const char* no)
    {
        const QVariantMap condition{{QStringLiteral("ConditionType"), QStringLiteral("Menu")},
                                    {QStringLiteral("MenuTitle"), QString::fromUtf8(title)},
                                    {QStringLiteral("MenuConditionSelectionType"), QString::fromUtf8(selection)},
                                    {QStringLiteral("MenuConditionType"), QString::fromUtf8(kind)}};
        const auto log = [](const char* text)
        {
            return QVariantList{QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Log")},
                                            {QStringLiteral("Text"), QString::fromUtf8(text)}}};
        };
        return QVariantMap{
            {QStringLiteral("MacroActionType"), QStringLiteral("IfThenElse")},
            {QStringLiteral("Conditions"), QVariantMap{{QStringLiteral("ConditionList"), QVariantList{condition}},
                                                       {QStringLiteral("ConditionListMatch"), QStringLiteral("All")}}},
            {QStringLiteral("ThenActions"), log(yes)},
            {QStringLiteral("ElseActions"), log(no)}};
    };
    // Found by its key equivalent: Ctrl+Alt+Shift+T is Command-Option-Shift-T.
    QVariantMap transpose = menu("", "Shortcut", "IsEnabled", "Transpose shortcut enabled", "Transpose shortcut wrong");
    {
        QVariantMap conditions = transpose.value(QStringLiteral("Conditions")).toMap();
        QVariantMap condition = conditions.value(QStringLiteral("ConditionList")).toList().first().toMap();
        condition.insert(QStringLiteral("MenuShortcut"), QStringLiteral("t"));
        condition.insert(QStringLiteral("MenuModifiers"), qint64(0x0B00));
        conditions.insert(QStringLiteral("ConditionList"), QVariantList{condition});
        transpose.insert(QStringLiteral("Conditions"), conditions);
    }
    const QVariantList actions{
        transpose,
        menu("Revert", "Is", "ExistsButIsNotEnabled", "Revert menu disabled", "Revert menu wrong"),
        menu("File > Open Recent > Beta", "Path", "IsEnabled", "Beta menu enabled", "Beta menu wrong"),
        button("OK[2]", "VaguelyEqual", "IsEnabled", "second OK enabled", "second OK missing"),
        button("Don't Save", "Is", "ExistsButIsNotEnabled", "Don't Save disabled", "Don't Save wrong"),
        button("Remember me", "Is", "IsOff", "Remember me off", "Remember me wrong"),
        button("Abort", "Is", "Exists", "Abort wrong", "no Abort"),
    };
    const QString uid = QStringLiteral("5A1E4B00-0000-4000-8000-0000000A1101");
    const QVariantMap macro{{QStringLiteral("Name"), QStringLiteral("Check Buttons")},
                            {QStringLiteral("UID"), uid},
                            {QStringLiteral("Triggers"), QVariantList()},
                            {QStringLiteral("Actions"), actions}};
    const QVariantMap root{
        {QStringLiteral("MacroDefaultsVersion"), qint64(1)},
        {QStringLiteral("MacroPreferencesVersion"), qint64(1)},
        {QStringLiteral("PreferenceSaveUUID"), QStringLiteral("5A1E4B00-0000-4000-8000-00000000A110")},
        {QStringLiteral("PreferenceSavedDate"), QStringLiteral("2026_12_18")},
        {QStringLiteral("MacroGroups"),
         QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Buttons")},
                                  {QStringLiteral("UID"), QStringLiteral("5A1E4B00-0000-4000-8000-0000000A1100")},
                                  {QStringLiteral("Macros"), QVariantList{macro}}}}},
    };
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = root}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    TestSupport::EngineMacroRuns runs;
    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"), QVariantMap{{QStringLiteral("UID"), uid}});
    ASSERT_TRUE(runs.WaitFor(QStringLiteral("Check Buttons")));
    const QStringList expected{QStringLiteral("Log: Transpose shortcut enabled"),
                               QStringLiteral("Log: Revert menu disabled"), QStringLiteral("Log: Beta menu enabled"),
                               QStringLiteral("Log: second OK enabled"), QStringLiteral("Log: Don't Save disabled"),
                               QStringLiteral("Log: Remember me off"), QStringLiteral("Log: no Abort")};
    EXPECT_TRUE(RunMainLoopUntil([&] { return TestSupport::LogLines().contains(expected.last()); }, 30))
        << TestSupport::LogLines().join('\n').toStdString();
    const QStringList lines = TestSupport::LogLines();
    for (const QString& line : expected)
        EXPECT_TRUE(lines.contains(line)) << line.toStdString();
    EXPECT_TRUE(lines.filter(QStringLiteral("Accessibility: atspi")).size() >= 1) << "the engine chose AT-SPI";
    EXPECT_TRUE(engine.Quit());
}

} // namespace
