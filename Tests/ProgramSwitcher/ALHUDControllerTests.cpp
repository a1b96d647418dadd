// The application launcher on the simulated desktop: the strip's applications and the first
// choice, the keys and modifier rules read through the keyboard grab, typing part of a name on
// the test clock, and what committing launches, switches to or hides.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QScopeGuard>

#include "Actions/Framework/HBaseAction.h"
#include "Actions/InterfaceControl/AApplicationLauncher.h"
#include "ApplicationLauncher/ALHUDController.h"
#include "Defines/QVPreferences.h"
#include "Defines/QVSwitcherWindowKeys.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVMenuLoader.h"
#include "HIFramework/QVSelector.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/CopyAllApplications.h"
#include "MFramework/XRecentApplicationsList.h"
#include "Platform/Clock.h"
#include "Platform/Folders.h"
#include "Platform/HotKeyRegistrar.h"
#include "Platform/KeyboardLayout.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "Themed/HUDPanel.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "XCAF/XRunningApplicationsList.h"
#include "TestSupport.h"

namespace LauncherTests
{

using Platform::DesktopApplication;
using Platform::GrabbedKey;

constexpr uint32_t kALCommand = 0x100;
constexpr uint32_t kALShift = 0x200;
constexpr uint32_t kALOption = 0x800;

Platform::TestClock& ALClock()
{
    return *std::dynamic_pointer_cast<Platform::TestClock>(Platform::Clock::Current());
}

// Alpha, Mail, Safari and Zed are installed; Alpha, Safari and Mail run, Mail in front and
// Safari used before it.
class LauncherTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        Platform::KeyboardLayout::Install(*Platform::FixedKeyboardLayout::Compile(QStringLiteral("us")));
        SystemDefinedKeys::ResetForTesting();
        QVSwitcherWindowKeys::ResetForTesting();
        Platform::XDesktop::Install(mDesktop);
        Platform::HotKeyRegistrar::Install(mRegistrar);
        QDir().mkpath(Folder());
        CopyAllApplications::SetFoldersForTesting(QStringList{Folder()});
        CopyAllApplications::ForgetCacheForTesting();
        for (const char* name : {"Alpha", "Mail", "Safari", "Zed"})
            TestSupport::WriteFile(Path(name), QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=true\n")
                                                   .arg(QString::fromLatin1(name))
                                                   .toUtf8());
        mAlpha = mDesktop->Launch(App("Alpha"));
        mSafari = mDesktop->LaunchInFront(App("Safari"));
        mMail = mDesktop->LaunchInFront(App("Mail"));
        TTriggerManagerDomain::CreateTriggerManagers();
        XRunningApplicationsList::Start();
        XRunningApplicationsList::UpdateNow();
        ALClock().Advance(100);
    }
    void TearDown() override
    {
        ALHUDController::CloseAllNow();
        Settle();
        TTriggerManagerDomain::Terminate();
        XRunningApplicationsList::Stop();
        Platform::HotKeyRegistrar::Install(nullptr);
        Platform::XDesktop::Install(nullptr);
        Platform::KeyboardLayout::Install(nullptr);
        SystemDefinedKeys::ResetForTesting();
        CopyAllApplications::SetFoldersForTesting(std::nullopt);
        CopyAllApplications::ForgetCacheForTesting();
        QDir(Folder()).removeRecursively();
    }

    static QString Folder() { return Platform::DataHomeFolder() + QStringLiteral("/applications"); }
    static QString Path(const char* name)
    {
        return Folder() + QStringLiteral("/qvlaunch") + QString::fromLatin1(name).toLower() + QStringLiteral(".desktop");
    }
    static DesktopApplication App(const char* name)
    {
        DesktopApplication application;
        application.name = QString::fromLatin1(name);
        application.path = Path(name);
        application.bundleIdentifier = QStringLiteral("qvlaunch") + QString::fromLatin1(name).toLower();
        return application;
    }
    std::unique_ptr<AApplicationLauncher> Action(QVariantMap keys = {})
    {
        keys.insert(QStringLiteral("MacroActionType"), QStringLiteral("ApplicationLauncher"));
        // The installed applications only: the test's own entries, not the machine's.
        if (!keys.contains(QStringLiteral("ApplicationMask")))
            keys.insert(QStringLiteral("ApplicationMask"), 1);
        std::unique_ptr<HBaseAction> action = HBaseAction::CreateFromPropertyList(keys);
        return std::unique_ptr<AApplicationLauncher>(static_cast<AApplicationLauncher*>(action.release()));
    }
    ALHUDController* Open(const AApplicationLauncher& action, uint32_t modifiers = kALCommand)
    {
        const QString uuid = action.GetUUID().toString(QUuid::WithoutBraces).toUpper();
        const QVResult<bool> opened = ALHUDController::TriggerFired(action, uuid, modifiers);
        EXPECT_TRUE(opened && *opened);
        return ALHUDController::Current();
    }
    void Settle()
    {
        for (int i = 0; i < 100 && !qvr::windowControllersWithClass(ALHUDController::staticMetaObject).empty(); ++i)
        {
            ALClock().Advance(0.01);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    void Key(const QString& characters, uint32_t modifiers = kALCommand, bool repeat = false)
    {
        ASSERT_TRUE(mRegistrar->SendGrabbedKey(GrabbedKey{GrabbedKey::Press, characters, characters.toLower(),
                                                          modifiers, repeat}));
    }
    void Modifiers(uint32_t modifiers)
    {
        ASSERT_TRUE(mRegistrar->SendGrabbedKey(GrabbedKey{GrabbedKey::ModifiersChanged, {}, {}, modifiers, false}));
    }
    QStringList Names(ALHUDController& launcher)
    {
        QStringList names;
        for (size_t i = 0; i < launcher.coverFlow()->count(); ++i)
            names << launcher.coverFlow()->nameAt(i);
        return names;
    }
    std::vector<QString> LogSince(size_t start) const
    {
        std::vector<QString> lines;
        const std::vector<QString> log = mDesktop->EventLog();
        for (size_t i = start; i < log.size(); ++i)
            lines.push_back(log[i].section(QStringLiteral(": "), 1));
        return lines;
    }
    bool Logged(size_t start, const QString& line) const
    {
        const std::vector<QString> lines = LogSince(start);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    std::shared_ptr<Platform::SimulatedDesktop> mDesktop = std::make_shared<Platform::SimulatedDesktop>();
    std::shared_ptr<Platform::SimulatedHotKeyRegistrar> mRegistrar =
        std::make_shared<Platform::SimulatedHotKeyRegistrar>();
    qint64 mAlpha = 0, mSafari = 0, mMail = 0;
};

TEST_F(LauncherTest, OpensOnTheApplicationUsedBeforeTheFrontOne)
{
    const auto action = Action();
    ALHUDController* launcher = Open(*action);
    ASSERT_TRUE(launcher);
    EXPECT_EQ(Names(*launcher), (QStringList{"Alpha", "Mail", "Safari", "Zed"}));
    EXPECT_EQ(launcher->selectedName(), QStringLiteral("Safari"));
    EXPECT_TRUE(launcher->HoldsKeyboardGrab());
    EXPECT_EQ(launcher->hudPanel()->windowTitle(), QStringLiteral("Quavrel Application Launcher"));
    EXPECT_EQ(launcher->hudPanel()->level(), 25);
}

TEST_F(LauncherTest, OpensOnTheApplicationQuitLast)
{
    XRecentApplicationsList::ClearRecentlyQuitApplications();
    const auto clearRecent = qScopeGuard([] { XRecentApplicationsList::ClearRecentlyQuitApplications(); });
    // Zed comes to the front and quits: it heads the recently quit list.
    const qint64 zed = mDesktop->LaunchInFront(App("Zed"));
    XRunningApplicationsList::UpdateNow();
    mDesktop->Quit(zed);
    XRunningApplicationsList::UpdateNow();
    XApplicationList recent;
    XRecentApplicationsList::GetRecentlyQuitApplications(recent, 1);
    ASSERT_EQ(recent.Count(), 1u);
    const auto action = Action();
    ALHUDController* launcher = Open(*action);
    ASSERT_TRUE(launcher);
    EXPECT_EQ(launcher->selectedName(), QStringLiteral("Zed")) << "rather than the one used before the front one";
}

TEST_F(LauncherTest, ANextKeyThatIsALetterIsTyped)
{
    QVPreferences::PreferenceID next;
    QVPreferences::GetUnifiedCharPreferenceID(&next, QVSwitcherWindowKeys::PreferenceKey(kSwitcherNext));
    QVPreferences::Set(QVPreferences::kResetUnifiedCharPreferencesID, qint64(5));
    QVPreferences::Set(next, QStringLiteral("m"));
    QVSwitcherWindowKeys::ResetForTesting();
    const auto restore = qScopeGuard([next] {
        QVPreferences::Remove(next);
        QVSwitcherWindowKeys::ResetForTesting();
    });
    ASSERT_TRUE(QVSwitcherWindowKeys::IsNextUniChar(u'm'));
    const auto action = Action();
    ALHUDController* launcher = Open(*action);
    ASSERT_TRUE(launcher);
    ASSERT_EQ(launcher->selectedName(), QStringLiteral("Safari"));
    Key("m", 0);
    EXPECT_EQ(launcher->selectedName(), QStringLiteral("Mail")) << "typed, not a step to Zed";
    EXPECT_EQ(launcher->typeAheadText(), QStringLiteral("m"));
}

TEST_F(LauncherTest, ExcludedApplicationsAreLeftOut)
{
    XApplicationList excluded;
    excluded.AppendValue(XApplicationIdentifier::FromProcessIdentifier(mAlpha));
    const auto action = Action({{QStringLiteral("ExcludedApplications"), excluded.CopyToPropertyList()}});
    ALHUDController* launcher = Open(*action);
    ASSERT_TRUE(launcher);
    EXPECT_EQ(Names(*launcher), (QStringList{"Mail", "Safari", "Zed"}));
}

// Keys with Command (the desktop's Ctrl) tripped; the strip is Alpha, Mail, Safari, Zed and opens
// on Safari.
struct ALKeyCase
{
    const char* name;
    std::vector<std::pair<QString, uint32_t>> keys;
    const char* selected; // "" once closed
};

void PrintTo(const ALKeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class LauncherKeys : public LauncherTest, public ::testing::WithParamInterface<ALKeyCase>
{
};

TEST_P(LauncherKeys, Move)
{
    const ALKeyCase& c = GetParam();
    const auto action = Action();
    ALHUDController* launcher = Open(*action);
    ASSERT_TRUE(launcher);
    QPointer<ALHUDController> guard(launcher);
    const size_t log = mDesktop->EventLog().size();
    for (const auto& [characters, modifiers] : c.keys)
        Key(characters, modifiers);
    if (*c.selected)
    {
        ASSERT_TRUE(guard);
        EXPECT_EQ(launcher->selectedName(), QString::fromLatin1(c.selected));
        return;
    }
    Settle();
    EXPECT_FALSE(guard);
    EXPECT_FALSE(mRegistrar->KeyboardGrabbed());
    for (const QString& line : LogSince(log))
        EXPECT_FALSE(line.startsWith(QLatin1String("launch"))) << line.toStdString();
}

const QString kALLeft(QChar(0xF702));
const QString kALRight(QChar(0xF703));

INSTANTIATE_TEST_SUITE_P(
    Keys, LauncherKeys,
    ::testing::Values(ALKeyCase{"TabAdvances", {{"\t", kALCommand}}, "Zed"},
                      ALKeyCase{"ShiftTabRetreats", {{"\t", kALCommand | kALShift}}, "Mail"},
                      ALKeyCase{"BackTabRetreats", {{QString(QChar(25)), kALCommand}}, "Mail"},
                      ALKeyCase{"RightAdvances", {{kALRight, kALCommand}}, "Zed"},
                      ALKeyCase{"RightAtTheEndStays", {{kALRight, kALCommand}, {kALRight, kALCommand}}, "Zed"},
                      ALKeyCase{"LeftRetreats", {{kALLeft, kALCommand}}, "Mail"},
                      // Command opened it: Command-left moves one until Command was let go.
                      ALKeyCase{"TrippedCommandArrowMovesOne", {{kALLeft, kALCommand}, {kALLeft, kALCommand}}, "Alpha"},
                      ALKeyCase{"GraveRetreats", {{"`", kALCommand}}, "Mail"},
                      ALKeyCase{"EscapeLaunchesNothing", {{QString(QChar(27)), kALCommand}}, ""},
                      ALKeyCase{"PeriodCloses", {{".", kALCommand}}, ""},
                      ALKeyCase{"CommandWCloses", {{"w", kALCommand}}, ""},
                      ALKeyCase{"PlainWIsTyped", {{"w", 0}}, "Zed"},
                      ALKeyCase{"TypingSelectsByName", {{"z", 0}}, "Zed"}),
    [](const ::testing::TestParamInfo<ALKeyCase>& info) { return std::string(info.param.name); });

TEST_F(LauncherTest, ArrowJumpsWaitUntilTheOpeningModifierWasLetGo)
{
    const auto action = Action();
    ALHUDController* launcher = Open(*action, kALCommand | kALOption);
    ASSERT_TRUE(launcher);
    Key(kALRight, kALCommand | kALOption);
    EXPECT_EQ(launcher->selectedName(), QStringLiteral("Zed"));
    Key(kALLeft, kALCommand | kALOption);
    Key(kALLeft, kALCommand | kALOption);
    EXPECT_EQ(launcher->selectedName(), QStringLiteral("Mail")) << "one item at a time";
    Modifiers(kALCommand);
    Modifiers(kALCommand | kALOption);
    Key(kALRight, kALCommand | kALOption);
    EXPECT_EQ(launcher->selectedName(), QStringLiteral("Zed")) << "the last item";
    Key(kALLeft, kALOption);
    EXPECT_EQ(launcher->selectedName(), QStringLiteral("Alpha")) << "the first item";
    EXPECT_TRUE(launcher->hudPanel()->isVisible()) << "letting go does not commit";
}

TEST_F(LauncherTest, ShiftGoingDownStepsBack)
{
    const auto action = Action();
    ALHUDController* launcher = Open(*action);
    ASSERT_TRUE(launcher);
    Modifiers(kALCommand | kALShift);
    EXPECT_EQ(launcher->selectedName(), QStringLiteral("Mail"));
    Modifiers(kALCommand | kALShift | kALOption);
    EXPECT_EQ(launcher->selectedName(), QStringLiteral("Mail")) << "Shift was already down";
    Modifiers(0);
    EXPECT_TRUE(launcher->hudPanel()->isVisible());
}

TEST_F(LauncherTest, TypedTextStartsAfreshAfterAPause)
{
    struct Case
    {
        const char* name;
        double pause;
        const char* selected;
        const char* typed;
    };
    const Case cases[] = {{"quickly", 0.2, "Safari", "sa"}, {"after two seconds", 2, "Alpha", "a"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto action = Action();
        ALHUDController* launcher = Open(*action);
        ASSERT_TRUE(launcher);
        Key("\t", 0); // away from Safari first
        Key("s", 0);
        ALClock().Advance(c.pause);
        Key("a", 0);
        EXPECT_EQ(launcher->selectedName(), QString::fromLatin1(c.selected));
        EXPECT_EQ(launcher->typeAheadText(), QString::fromLatin1(c.typed));
        Key(kALRight, kALCommand);
        EXPECT_EQ(launcher->typeAheadText(), QString()) << "a move clears it";
        Key(QString(QChar(27)));
        Settle();
    }
}

TEST_F(LauncherTest, CommittingSwitchesOrLaunches)
{
    struct Case
    {
        const char* name;
        std::vector<QString> keys;
        QString logged;
    };
    const Case cases[] = {
        {"running: switched to with all its windows", {"\r"}, QStringLiteral("activate Safari (%1) all windows").arg(mSafari)},
        {"not running: launched", {"z", "\r"}, QStringLiteral("launch qvlaunchzed.desktop")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto action = Action();
        ASSERT_TRUE(Open(*action));
        const size_t log = mDesktop->EventLog().size();
        for (const QString& key : c.keys)
            Key(key, 0);
        Settle();
        bool found = false;
        for (const QString& line : LogSince(log))
            found = found || line.startsWith(c.logged);
        EXPECT_TRUE(found) << c.logged.toStdString();
        EXPECT_FALSE(mRegistrar->KeyboardGrabbed());
    }
}

TEST_F(LauncherTest, HideOthersHidesTheOthersOnceTheChosenOneIsInFront)
{
    const auto action = Action({{QStringLiteral("HideOthers"), true}});
    ASSERT_TRUE(Open(*action));
    const size_t log = mDesktop->EventLog().size();
    Key("\r");
    Settle();
    // The running list notices Safari in front.
    XRunningApplicationsList::UpdateNow();
    ALClock().Advance(0.25);
    EXPECT_TRUE(Logged(log, QStringLiteral("hide Mail (%1)").arg(mMail)));
    EXPECT_TRUE(Logged(log, QStringLiteral("hide Alpha (%1)").arg(mAlpha)));
    EXPECT_FALSE(Logged(log, QStringLiteral("hide Safari (%1)").arg(mSafari)));
}

TEST_F(LauncherTest, QuitItemsNeedARunningApplication)
{
    const auto action = Action();
    ALHUDController* launcher = Open(*action);
    ASSERT_TRUE(launcher);
    EXPECT_TRUE(launcher->validateAction("popupQuitRelaunch:"));
    EXPECT_TRUE(launcher->validateAction("popupQuit:"));
    Key("z", 0);
    ASSERT_EQ(launcher->selectedName(), QStringLiteral("Zed"));
    EXPECT_FALSE(launcher->validateAction("popupQuitRelaunch:"));
    EXPECT_FALSE(launcher->validateAction("popupQuit:"));
    EXPECT_TRUE(launcher->validateAction("popupLaunch:"));
}

TEST_F(LauncherTest, SameActionAgainAdvances)
{
    const auto action = Action();
    ALHUDController* launcher = Open(*action);
    ASSERT_TRUE(launcher);
    const QString uuid = action->GetUUID().toString(QUuid::WithoutBraces).toUpper();
    const QVResult<bool> again = ALHUDController::TriggerFired(*action, uuid, kALCommand);
    ASSERT_TRUE(again);
    EXPECT_FALSE(*again);
    EXPECT_EQ(launcher->selectedName(), QStringLiteral("Zed"));
}

TEST_F(LauncherTest, ClickingTheSelectedItemOpensItsMenu)
{
    const auto action = Action();
    ALHUDController* launcher = Open(*action);
    ASSERT_TRUE(launcher);
    auto clickSelected = [&]
    {
        QVCoverFlowView* strip = launcher->coverFlow();
        const QPointF at = strip->ItemRect(launcher->selectionIndex()).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, strip->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(strip, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, strip->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(strip, &release);
    };
    auto titled = [&](const QString& title) -> QVMenuItem*
    {
        for (QVMenuItem* item : launcher->contextualMenu()->items())
            if (item->title() == title)
                return item;
        return nullptr;
    };
    struct Case
    {
        const char* key; // typed first, to choose the application
        const char* name;
        const char* launch;
        const char* launchAndHide;
        bool quits;
    };
    const Case cases[] = {
        {nullptr, "Safari", "Switch to Application", "Switch and Hide Others", true},
        {"z", "Zed", "Launch Application", "Launch and Hide Others", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.key)
            Key(QString::fromLatin1(c.key), 0);
        ASSERT_EQ(launcher->selectedName(), QString::fromLatin1(c.name));
        clickSelected();
        ASSERT_TRUE(launcher->contextualMenu()) << "the selected item's click opens the menu";
        EXPECT_TRUE(titled(QString::fromLatin1(c.name))) << "the application's name heads the menu";
        ASSERT_TRUE(titled(QString::fromLatin1(c.launch)));
        ASSERT_TRUE(titled(QString::fromLatin1(c.launchAndHide)));
        EXPECT_EQ(QVMenu::ValidateItem(titled(QStringLiteral("Quit"))), c.quits);
        EXPECT_EQ(QVMenu::ValidateItem(titled(QStringLiteral("Quit and Relaunch"))), c.quits);
        EXPECT_TRUE(QVMenu::ValidateItem(titled(QStringLiteral("Get Info"))));
        launcher->contextualMenu()->hide();
    }
    // Launch and Hide Others launches Zed and hides the rest once it is in front.
    const size_t log = mDesktop->EventLog().size();
    titled(QStringLiteral("Launch and Hide Others"))->trigger();
    Settle();
    bool launched = false;
    for (const QString& line : LogSince(log))
        launched = launched || line.startsWith(QLatin1String("launch qvlaunchzed.desktop"));
    EXPECT_TRUE(launched) << QStringList(LogSince(log).begin(), LogSince(log).end()).join(" | ").toStdString();
    EXPECT_FALSE(mRegistrar->KeyboardGrabbed());
}

TEST(LauncherMenus, EveryItemNamesAnActionOfTheLauncher)
{
    const QByteArray json = QVMenuLoader::Read(QStringLiteral("ALContextualMenu"));
    ASSERT_FALSE(json.isEmpty());
    EXPECT_EQ(QVMenuLoader::Lint(QStringLiteral("ALContextualMenu"), json,
                                 [](const QByteArray& action)
                                 { return QVSelector::FindInClass(&ALHUDController::staticMetaObject, action).isValid(); }),
              QStringList());
}

} // namespace LauncherTests
