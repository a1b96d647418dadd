// The window switcher on the simulated desktop: which windows it lists and which it selects
// first, the keys and modifier changes read through the keyboard grab, the order in which marks
// are carried out, moving between applications, and that the grab ends with the panel.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "Actions/Framework/HBaseAction.h"
#include "Actions/InterfaceControl/AWindowSwitcher.h"
#include "Defines/QVSwitcherWindowKeys.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVWindowExtensions.h"
#include "Platform/Clock.h"
#include "Platform/HotKeyRegistrar.h"
#include "Platform/KeyboardLayout.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "Themed/HUDPanel.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "WindowSwitcher/WSHUDController.h"
#include "XCAF/XRunningApplicationsList.h"
#include "TestSupport.h"

namespace WindowSwitcherTests
{

using Platform::DesktopApplication;
using Platform::DesktopWindow;
using Platform::GrabbedKey;

constexpr uint32_t kWSCommand = 0x100;
constexpr uint32_t kWSShift = 0x200;
constexpr uint32_t kWSOption = 0x800;

Platform::TestClock& WSClock()
{
    return *std::dynamic_pointer_cast<Platform::TestClock>(Platform::Clock::Current());
}

DesktopWindow Win(qint64 number, qint64 pid, std::optional<QString> title, QString subrole = {}, bool main = false)
{
    DesktopWindow window;
    window.windowNumber = number;
    window.processIdentifier = pid;
    window.title = std::move(title);
    window.subrole = std::move(subrole);
    window.main = window.focused = main;
    window.frame = QRectF(100, 100, 400, 300);
    return window;
}

// A desktop that knows its applications and nothing of their windows.
class UnlistingDesktop final : public Platform::XDesktop
{
public:
    QString Name() const override { return QStringLiteral("unlisting"); }
    QVResult<std::vector<DesktopApplication>> RunningApplications() override
    {
        DesktopApplication mail;
        mail.processIdentifier = 4242;
        mail.name = QStringLiteral("Mail");
        return std::vector<DesktopApplication>{mail};
    }
};

// Alpha, Mail and Safari run, Mail in front.
class WindowSwitcherTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        Platform::KeyboardLayout::Install(*Platform::FixedKeyboardLayout::Compile(QStringLiteral("us")));
        SystemDefinedKeys::ResetForTesting();
        QVSwitcherWindowKeys::ResetForTesting();
        Platform::XDesktop::Install(mDesktop);
        Platform::HotKeyRegistrar::Install(mRegistrar);
        mAlpha = mDesktop->Launch(App("Alpha"));
        mSafari = mDesktop->LaunchInFront(App("Safari"));
        mMail = mDesktop->LaunchInFront(App("Mail"));
        TTriggerManagerDomain::CreateTriggerManagers();
        XRunningApplicationsList::Start();
        XRunningApplicationsList::UpdateNow();
        WSClock().Advance(100);
    }
    void TearDown() override
    {
        WSHUDController::CloseAllNow();
        Settle();
        TTriggerManagerDomain::Terminate();
        XRunningApplicationsList::Stop();
        Platform::HotKeyRegistrar::Install(nullptr);
        Platform::XDesktop::Install(nullptr);
        Platform::KeyboardLayout::Install(nullptr);
        SystemDefinedKeys::ResetForTesting();
    }

    static DesktopApplication App(const char* name)
    {
        DesktopApplication application;
        application.name = QString::fromLatin1(name);
        application.bundleIdentifier = QStringLiteral("qvws") + application.name.toLower();
        return application;
    }
    std::unique_ptr<AWindowSwitcher> Action(QVariantMap keys = {})
    {
        keys.insert(QStringLiteral("MacroActionType"), QStringLiteral("WindowSwitcher"));
        std::unique_ptr<HBaseAction> action = HBaseAction::CreateFromPropertyList(keys);
        return std::unique_ptr<AWindowSwitcher>(static_cast<AWindowSwitcher*>(action.release()));
    }
    WSHUDController* Open(const AWindowSwitcher& action, uint32_t modifiers = kWSCommand)
    {
        const QString uuid = action.GetUUID().toString(QUuid::WithoutBraces).toUpper();
        const QVResult<bool> opened = WSHUDController::TriggerFired(action, uuid, modifiers);
        EXPECT_TRUE(opened && *opened);
        mOpened.push_back(WSHUDController::Current());
        return WSHUDController::Current();
    }
    // Mail's five windows, front to back.
    void FiveMailWindows()
    {
        mDesktop->SetWindows({Win(11, mMail, QStringLiteral("Inbox"), {}, true), Win(12, mMail, QStringLiteral("Draft")),
                              Win(13, mMail, QStringLiteral("Sent")), Win(14, mMail, QStringLiteral("Trash")),
                              Win(15, mMail, QStringLiteral("Junk")), Win(21, mAlpha, QStringLiteral("Alpha one")),
                              Win(31, mSafari, QStringLiteral("Page"))});
    }
    void Settle()
    {
        for (int i = 0; i < 100 && !qvr::windowControllersWithClass(WSHUDController::staticMetaObject).empty(); ++i)
        {
            WSClock().Advance(0.01);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    void Key(const QString& characters, uint32_t modifiers = kWSCommand, bool repeat = false)
    {
        ASSERT_TRUE(mRegistrar->SendGrabbedKey(GrabbedKey{GrabbedKey::Press, characters, characters.toLower(),
                                                          modifiers, repeat}));
    }
    void Modifiers(uint32_t modifiers)
    {
        ASSERT_TRUE(mRegistrar->SendGrabbedKey(GrabbedKey{GrabbedKey::ModifiersChanged, {}, {}, modifiers, false}));
    }
    static QString Selected(WSHUDController& switcher) { return switcher.nameAtIndex(switcher.selectionIndex()); }
    std::vector<QString> LogSince(size_t start) const
    {
        std::vector<QString> lines;
        const std::vector<QString> log = mDesktop->EventLog();
        for (size_t i = start; i < log.size(); ++i)
            lines.push_back(log[i].section(QStringLiteral(": "), 1));
        return lines;
    }
    // The window-control and activation lines only.
    std::vector<QString> ActionsSince(size_t start) const
    {
        std::vector<QString> lines;
        for (const QString& line : LogSince(start))
            if (line.contains(QLatin1String(" window ")) || line.startsWith(QLatin1String("activate ")))
                lines.push_back(line);
        return lines;
    }

    std::shared_ptr<Platform::SimulatedDesktop> mDesktop = std::make_shared<Platform::SimulatedDesktop>();
    std::shared_ptr<Platform::SimulatedHotKeyRegistrar> mRegistrar =
        std::make_shared<Platform::SimulatedHotKeyRegistrar>();
    std::vector<QPointer<WSHUDController>> mOpened;
    qint64 mAlpha = 0, mSafari = 0, mMail = 0;
};

TEST_F(WindowSwitcherTest, ListsOnlyTitledSwitchableWindows)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::optional<QString>, QString>> windows; // title, subrole
        QStringList listed;
    };
    const Case cases[] = {
        {"untitled only", {{std::nullopt, {}}, {QString(), {}}}, {}},
        {"utility only", {{QStringLiteral("Tools"), QStringLiteral("AXFloatingWindow")}}, {}},
        {"kept kinds",
         {{QStringLiteral("Doc"), {}},
          {QStringLiteral("Ask"), QStringLiteral("AXDialog")},
          {QStringLiteral("Std"), QStringLiteral("AXStandardWindow")},
          {QStringLiteral("Sys"), QStringLiteral("AXSystemDialog")},
          {QStringLiteral("Tools"), QStringLiteral("AXFloatingWindow")}},
         {QStringLiteral("Doc"), QStringLiteral("Ask"), QStringLiteral("Std"), QStringLiteral("Sys")}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<DesktopWindow> windows;
        qint64 number = 100;
        for (const auto& [title, subrole] : c.windows)
            windows.push_back(Win(number++, mMail, title, subrole));
        windows.push_back(Win(number++, mSafari, QStringLiteral("Other application")));
        mDesktop->SetWindows(windows);
        const auto action = Action();
        WSHUDController* switcher = Open(*action);
        ASSERT_TRUE(switcher);
        QStringList listed;
        for (int i = 0; i < switcher->Count(); ++i)
            listed << switcher->nameAtIndex(i);
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(switcher->emptyMessage(), QStringLiteral("No Windows"));
        Key(QString(QChar(27)));
        Settle();
    }
}

TEST_F(WindowSwitcherTest, ADesktopThatCannotListWindowsShowsWhy)
{
    Platform::XDesktop::Install(std::make_shared<UnlistingDesktop>());
    const auto action = Action();
    WSHUDController* switcher = Open(*action);
    ASSERT_TRUE(switcher);
    EXPECT_EQ(switcher->Count(), 0);
    EXPECT_EQ(switcher->emptyMessage(), QStringLiteral("Windows cannot be listed on this desktop"));
    switcher->performKeyEquivalent(SwitcherKeyEvent{true, QStringLiteral("\r"), QStringLiteral("\r"), kWSCommand});
    Settle();
    EXPECT_TRUE(qvr::windowControllersWithClass(WSHUDController::staticMetaObject).empty());
}

TEST_F(WindowSwitcherTest, SelectsTheWindowBehindTheFrontOneSortedOrNot)
{
    for (const bool sorted : {false, true})
    {
        SCOPED_TRACE(sorted);
        mDesktop->SetWindows({Win(11, mMail, QStringLiteral("Zulu front"), {}, true),
                              Win(12, mMail, QStringLiteral("Yankee behind")),
                              Win(13, mMail, QStringLiteral("Alpha last"))});
        const auto action = Action({{QStringLiteral("SortAlphabetically"), sorted}});
        WSHUDController* switcher = Open(*action);
        ASSERT_TRUE(switcher);
        EXPECT_EQ(Selected(*switcher), QStringLiteral("Yankee behind"));
        EXPECT_EQ(switcher->nameAtIndex(0), sorted ? QStringLiteral("Alpha last") : QStringLiteral("Zulu front"));
        EXPECT_EQ(switcher->windowTitleForAccessibility(), QStringLiteral("Quavrel Window Switcher"));
        EXPECT_EQ(switcher->hudPanel()->windowTitle(), QStringLiteral("Quavrel Window Switcher"));
        EXPECT_EQ(switcher->hudPanel()->level(), 25);
        EXPECT_TRUE(switcher->HoldsKeyboardGrab());
        Key(QString(QChar(27)));
        Settle();
        EXPECT_FALSE(mRegistrar->KeyboardGrabbed());
    }
}

// Keys and modifier changes with Command (the desktop's Ctrl) tripped; five Mail windows, the
// selection opening on the second.
struct WSKeyCase
{
    const char* name;
    std::function<void(WindowSwitcherTest&, WSHUDController&)> steps;
    bool open;
    int selection;          // when still open
    const char* madeMain;   // once closed: "select window N" expected, or "" for none
};

void PrintTo(const WSKeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class WindowSwitcherKeys : public WindowSwitcherTest, public ::testing::WithParamInterface<WSKeyCase>
{
};

TEST_P(WindowSwitcherKeys, MovesMarksAndCommits)
{
    const WSKeyCase& c = GetParam();
    FiveMailWindows();
    const auto action = Action();
    WSHUDController* switcher = Open(*action);
    ASSERT_TRUE(switcher);
    ASSERT_EQ(switcher->selectionIndex(), 1);
    const size_t log = mDesktop->EventLog().size();
    QPointer<WSHUDController> guard(switcher);
    c.steps(*this, *switcher);
    if (c.open)
    {
        ASSERT_TRUE(guard);
        EXPECT_FALSE(switcher->hudPanel()->IsClosing());
        EXPECT_EQ(switcher->selectionIndex(), c.selection);
        EXPECT_EQ(ActionsSince(log), std::vector<QString>());
        return;
    }
    Settle();
    EXPECT_FALSE(guard);
    EXPECT_FALSE(mRegistrar->KeyboardGrabbed());
    const std::vector<QString> actions = ActionsSince(log);
    if (*c.madeMain)
    {
        ASSERT_FALSE(actions.empty());
        EXPECT_EQ(actions.front(), QString::fromLatin1(c.madeMain));
        EXPECT_NE(std::find(actions.begin(), actions.end(), QStringLiteral("activate Mail (%1)").arg(mMail)),
                  actions.end());
    }
    else
        // Nothing marked is done; only the window the user was in (Inbox) gets the keyboard back.
        for (const QString& line : actions)
            EXPECT_TRUE(!line.contains(QLatin1String(" window ")) || line == QLatin1String("select window 11"))
                << "closed without committing: " << line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WindowSwitcherKeys,
    ::testing::Values(
        WSKeyCase{"TabAdvances", [](auto& t, auto&) { t.Key("\t"); }, true, 2, ""},
        WSKeyCase{"ShiftTabRetreats", [](auto& t, auto&) { t.Key("\t", kWSCommand | kWSShift); }, true, 0, ""},
        WSKeyCase{"BackTabRetreats", [](auto& t, auto&) { t.Key(QString(QChar(25))); }, true, 0, ""},
        WSKeyCase{"GraveRetreats", [](auto& t, auto&) { t.Key("`"); }, true, 0, ""},
        WSKeyCase{"SameActionAgainAdvances", [](auto&, auto& s) { s.TriggerFired(); }, true, 2, ""},
        WSKeyCase{"DownArrowMovesDown", [](auto& t, auto&) { t.Key(QString(QChar(0xF701))); }, true, 2, ""},
        WSKeyCase{"DigitSelects", [](auto& t, auto&) { t.Key("4"); }, true, 3, ""},
        WSKeyCase{"SevenWithFiveWindowsDoesNothing", [](auto& t, auto&) { t.Key("7"); }, true, 1, ""},
        WSKeyCase{"PlainWIsAnOrdinaryCharacter", [](auto& t, auto&) { t.Key("w", 0); }, true, 1, ""},
        WSKeyCase{"SelectCurrentFindsTheMainWindow", [](auto& t, auto&) { t.Key("c"); }, true, 0, ""},
        WSKeyCase{"HeldShiftRetreats", [](auto& t, auto&) { t.Modifiers(kWSCommand | kWSShift); }, true, 0, ""},
        WSKeyCase{"TrippedHeldChangesNothing", [](auto& t, auto&) { t.Modifiers(kWSCommand); }, true, 1, ""},
        WSKeyCase{"ReleasingCommits", [](auto& t, auto&) { t.Modifiers(0); }, false, 0, "select window 12"},
        WSKeyCase{"AddingOptionCommits", [](auto& t, auto&) { t.Modifiers(kWSCommand | kWSOption); }, false, 0,
                  "select window 12"},
        WSKeyCase{"ShiftThenReleaseCommitsThePrevious",
                  [](auto& t, auto&)
                  {
                      t.Modifiers(kWSCommand | kWSShift);
                      t.Modifiers(kWSShift);
                  },
                  false, 0, "select window 11"},
        WSKeyCase{"ReturnCommits", [](auto& t, auto&) { t.Key("\r"); }, false, 0, "select window 12"},
        WSKeyCase{"EscapeCloses", [](auto& t, auto&) { t.Key(QString(QChar(27))); }, false, 0, ""},
        WSKeyCase{"PeriodCloses", [](auto& t, auto&) { t.Key("."); }, false, 0, ""},
        WSKeyCase{"CommandWCloses", [](auto& t, auto&) { t.Key("w"); }, false, 0, ""},
        WSKeyCase{"EscapeDropsMarks",
                  [](auto& t, auto&)
                  {
                      t.Key("q");
                      t.Key(QString(QChar(27)));
                  },
                  false, 0, ""}),
    [](const ::testing::TestParamInfo<WSKeyCase>& info) { return std::string(info.param.name); });

TEST_F(WindowSwitcherTest, MarksAreCarriedOutInOrder)
{
    struct Case
    {
        const char* name;
        const char* keys; // typed on the selected (second) window before Return
        bool repeatSecond;
        std::vector<QString> actions;
    };
    const QString activate = QStringLiteral("activate Mail (%1)").arg(mMail);
    const QString select = QStringLiteral("select window 12");
    // A chosen window is made main before the marks, again once the panel has gone and once
    // more a tenth of a second later.
    const Case cases[] = {
        {"close then minimise", "qm", false, {"minimise window 12", "close window 12", activate}},
        {"close only: no window made main", "q", false, {"close window 12", activate}},
        {"minimise only", "m", false, {select, "minimise window 12", activate, select, select}},
        {"a held key marks once", "qq", true, {"close window 12", activate}},
        {"marked twice is unmarked", "qq", false, {select, activate, select, select}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FiveMailWindows();
        // The window comes back from the case before as a new one, not minimised.
        ASSERT_TRUE(mDesktop->SetWindowMinimized(12, false));
        const auto action = Action();
        WSHUDController* switcher = Open(*action);
        ASSERT_TRUE(switcher);
        const QString keys = QString::fromLatin1(c.keys);
        for (int i = 0; i < keys.size(); ++i)
            Key(keys.mid(i, 1), kWSCommand, c.repeatSecond && i == 1);
        const size_t log = mDesktop->EventLog().size();
        Key("\r");
        Settle();
        WSClock().Advance(0.2);
        EXPECT_EQ(ActionsSince(log), c.actions);
    }
}

TEST_F(WindowSwitcherTest, TheChosenWindowIsMadeMainAgainAfterATenthOfASecond)
{
    FiveMailWindows();
    const auto action = Action();
    ASSERT_TRUE(Open(*action));
    const size_t log = mDesktop->EventLog().size();
    Key("\r");
    const size_t atCommit = ActionsSince(log).size();
    WSClock().Advance(0.09);
    EXPECT_EQ(ActionsSince(log).size(), atCommit);
    WSClock().Advance(0.02);
    ASSERT_EQ(ActionsSince(log).size(), atCommit + 1);
    EXPECT_EQ(ActionsSince(log).back(), QStringLiteral("select window 12"));
}

TEST_F(WindowSwitcherTest, MovingToAnotherApplicationAppliesTheMarksAtOnce)
{
    FiveMailWindows();
    const auto action = Action();
    WSHUDController* switcher = Open(*action);
    ASSERT_TRUE(switcher);
    ASSERT_EQ(switcher->currentApplication(), mMail);
    // The strip is alphabetical: Alpha, Mail, Safari.
    ASSERT_EQ(switcher->runningApplications().size(), 3u);
    EXPECT_EQ(switcher->applicationIndex(), 1);
    Key("q");
    const size_t log = mDesktop->EventLog().size();
    Key(QString(QChar(0xF703)));
    EXPECT_EQ(ActionsSince(log), std::vector<QString>{QStringLiteral("close window 12")});
    EXPECT_EQ(switcher->currentApplication(), mSafari);
    EXPECT_EQ(switcher->coverFlow()->selectionIndex(), 2);
    ASSERT_EQ(switcher->Count(), 1);
    EXPECT_EQ(Selected(*switcher), QStringLiteral("Page"));
    Key(QString(QChar(0xF703)));
    EXPECT_EQ(switcher->currentApplication(), mSafari) << "right on the last stays";
    Key("\r");
    EXPECT_EQ(ActionsSince(log).back(), QStringLiteral("select window 31"));
    EXPECT_NE(LogSince(log).end(), std::find(LogSince(log).begin(), LogSince(log).end(),
                                             QStringLiteral("activate Safari (%1)").arg(mSafari)));
}

TEST_F(WindowSwitcherTest, LeftArrowOnTheFirstApplicationStays)
{
    FiveMailWindows();
    const auto action = Action();
    WSHUDController* switcher = Open(*action);
    ASSERT_TRUE(switcher);
    Key(QString(QChar(0xF702)));
    EXPECT_EQ(switcher->currentApplication(), mAlpha);
    EXPECT_EQ(Selected(*switcher), QStringLiteral("Alpha one"));
    Key(QString(QChar(0xF702)));
    EXPECT_EQ(switcher->currentApplication(), mAlpha);
    EXPECT_EQ(switcher->coverFlow()->selectionIndex(), 0);
}

TEST_F(WindowSwitcherTest, AWindowThatClosedMeanwhileMakesItsMarksNoOps)
{
    FiveMailWindows();
    const auto action = Action();
    WSHUDController* switcher = Open(*action);
    ASSERT_TRUE(switcher);
    Key("\t");
    Key("q"); // the third window, which then goes away by itself
    ASSERT_TRUE(mDesktop->CloseWindow(13));
    const size_t log = mDesktop->EventLog().size();
    Key("\r");
    Settle();
    const std::vector<QString> actions = ActionsSince(log);
    EXPECT_NE(std::find(actions.begin(), actions.end(), QStringLiteral("activate Mail (%1)").arg(mMail)),
              actions.end())
        << "the commit goes on";
    EXPECT_FALSE(mRegistrar->KeyboardGrabbed());
}

TEST_F(WindowSwitcherTest, AMinimisedChosenWindowIsRestored)
{
    FiveMailWindows();
    ASSERT_TRUE(mDesktop->SetWindowMinimized(12, true));
    const auto action = Action();
    WSHUDController* switcher = Open(*action);
    ASSERT_TRUE(switcher);
    EXPECT_TRUE(switcher->disabledAtIndex(1));
    EXPECT_FALSE(switcher->minimizeAtIndex(1));
    Key("m");
    EXPECT_TRUE(switcher->minimizeAtIndex(1)) << "to be restored";
    EXPECT_FALSE(switcher->disabledAtIndex(1));
    const size_t log = mDesktop->EventLog().size();
    Key("\r");
    const std::vector<QString> actions = ActionsSince(log);
    ASSERT_GE(actions.size(), 2u);
    EXPECT_EQ(actions[0], QStringLiteral("restore window 12"));
    EXPECT_EQ(actions[1], QStringLiteral("select window 12"));
}

TEST_F(WindowSwitcherTest, TheContextualMenuMarksTheSelectedWindow)
{
    FiveMailWindows();
    const auto action = Action();
    WSHUDController* switcher = Open(*action);
    ASSERT_TRUE(switcher);
    switcher->openContextualMenu(QPoint(200, 200));
    QVMenu* menu = switcher->contextualMenu();
    ASSERT_TRUE(menu);
    QStringList titles;
    for (QVMenuItem* item : menu->items())
        titles << item->text();
    EXPECT_TRUE(titles.contains(QStringLiteral("Draft"))) << titles.join(u',').toStdString();
    for (QVMenuItem* item : menu->items())
        if (item->action() == "popupClose:" || item->action() == "popupMinimize:")
            item->trigger();
    menu->close();
    EXPECT_TRUE(switcher->closeAtIndex(1));
    EXPECT_TRUE(switcher->minimizeAtIndex(1));
    EXPECT_FALSE(switcher->closeAtIndex(0));
}

} // namespace WindowSwitcherTests
