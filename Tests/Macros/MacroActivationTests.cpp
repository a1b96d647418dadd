#include <gtest/gtest.h>

#include "XCAF/HandleAppLaunchQuitReceiver.h"
#include "XCAF/HandleFrontAppChangedReceiver.h"
#include "MFramework/WindowMonitor.h"
#include "MacroTestSupport.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroPreferenceFile.h"
#include "Macros/MacroGroupDisplays.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "Triggers/TBaseTrigger.h"
#include "XCAF/XRunningApplicationsList.h"

namespace
{

using MacroTests::ModelTest;

// Records registrations by macro name: "+Name" and "-Name".
class NamedRecordingManager : public TStandInTriggerManager
{
public:
    explicit NamedRecordingManager(QStringList* log) : TStandInTriggerManager(kTriggerTypeHotKey), mLog(log) {}
    void RegisterTrigger(TBaseTrigger* trigger) override { mLog->append(u'+' + Name(trigger)); }
    void UnregisterTrigger(TBaseTrigger* trigger) override { mLog->append(u'-' + Name(trigger)); }

private:
    static QString Name(TBaseTrigger* trigger) { return trigger->GetMacro() ? trigger->GetMacro()->GetName() : QString(); }
    QStringList* mLog;
};

// Palettes and on/off windows as a list of events, so that what the group shows can be checked.
class RecordingDisplays : public MacroGroupDisplays
{
public:
    class Controller : public MacroGroupDisplayController
    {
    public:
        Controller(QStringList* log, QString name) : mLog(log), mName(std::move(name)) {}
        void Kill() override { mLog->append(QStringLiteral("kill ") + mName); }
        void Resetup() override {}

    private:
        QStringList* mLog;
        QString mName;
    };

    explicit RecordingDisplays(QStringList* log) : mLog(log) {}
    std::unique_ptr<MacroGroupDisplayController> NewMacroGroupPalette(MMacroGroup& group) override
    {
        mLog->append(QStringLiteral("palette ") + group.GetName());
        return std::make_unique<Controller>(mLog, QStringLiteral("palette ") + group.GetName());
    }
    void ShowToggle(const MMacroGroup& group, bool enabled) override
    {
        mLog->append(QStringLiteral("show ") + group.GetName() + (enabled ? QStringLiteral(" on") : QStringLiteral(" off")));
    }

private:
    QStringList* mLog;
};

Platform::DesktopApplication App(const QString& name)
{
    return MacroTests::App(name, QStringLiteral("org.example.") + name);
}

using MacroTests::Identity;

QVariantMap MacroInMacroActivation(const QString& name, int keyCode)
{
    return {{QStringLiteral("Name"), name},
            {QStringLiteral("UID"), QStringLiteral("M-") + name},
            {QStringLiteral("Triggers"),
             QVariantList{QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("HotKey")},
                                      {QStringLiteral("KeyCode"), qint64(keyCode)},
                                      {QStringLiteral("Modifiers"), qint64(256)}}}},
            {QStringLiteral("Actions"), QVariantList()}};
}

QVariantMap GroupInMacroActivation(const QString& name, const QVariantMap& settings)
{
    QVariantMap group{{QStringLiteral("Name"), name},
                      {QStringLiteral("UID"), QStringLiteral("G-") + name},
                      {QStringLiteral("ToggleMacroUID"), QStringLiteral("T-") + name},
                      {QStringLiteral("Macros"), QVariantList{MacroInMacroActivation(name + QStringLiteral(" Macro"), 7)}}};
    group.insert(settings);
    return group;
}

QByteArray File(const QVariantList& groups)
{
    return *PlistToData(QVariantMap{{QStringLiteral("MacroGroups"), groups}});
}

class ActivationTest : public ModelTest
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        ModelTest::SetUp();
        WindowMonitor::ResetForTesting();
        mDesktop = std::make_shared<Platform::SimulatedDesktop>();
        Platform::XDesktop::Install(mDesktop);
        mFilesPid = mDesktop->LaunchInFront(App(QStringLiteral("Files")));
        TTriggerManagerDomain::SetTriggerManagerOfType(kTriggerTypeHotKey, std::make_unique<NamedRecordingManager>(&mLog));
        MacroGroupDisplays::Install(std::make_shared<RecordingDisplays>(&mShown));
    }
    void TearDown() override
    {
        if (!mDesktop)
            return;
        ModelTest::TearDown();
        MacroGroupDisplays::Install(nullptr);
        Platform::XDesktop::Install(nullptr);
        WindowMonitor::ResetForTesting();
    }

    // Gives the front application one focused window titled `title`, renamed when it has one,
    // and lets the window monitor's announcement arrive.
    void FrontWindowTitled(const QString& title)
    {
        Platform::DesktopWindow window;
        window.windowNumber = 7;
        window.processIdentifier = mFilesPid;
        window.title = title;
        window.focused = true;
        mDesktop->SetWindows({window});
        ASSERT_TRUE(TestSupport::DrainBus());
    }
    // Loads as the engine reloads and lets the announcements of the load arrive.
    void Reload(const QByteArray& bytes)
    {
        MMacroPreferenceFile::LoadOrReloadAllMacros(&bytes);
        ASSERT_TRUE(TestSupport::DrainBus());
    }
    static bool Registered(const QString& uid)
    {
        const MMacro* macro = MMacroSerializedObject::FindMacroByUID(uid);
        return macro && macro->TriggersRegistered();
    }
    static MMacroGroup* GroupNamed(const QString& name)
    {
        return MMacroSerializedObject::FindMacroGroupByUID(QStringLiteral("G-") + name);
    }
    void FrontAppChanged(qint64 pid)
    {
        const auto previous = XRunningApplicationsList::GetApplication(0);
        mDesktop->BringToFront(pid);
        const auto current = XRunningApplicationsList::GetApplication(0);
        HandleFrontAppChangedReceiver::NotifyFrontAppChanged(*current, previous.value_or(QVRRunningApplication()));
    }

    std::shared_ptr<Platform::SimulatedDesktop> mDesktop;
    qint64 mFilesPid = 0;
    QStringList mLog;
    QStringList mShown;
};

TEST_F(ActivationTest, ToggleWithTriggerStaysOnAcrossAppSwitchAndReloadButNotAConfigurationChange)
{
    const QVariantMap tools = GroupInMacroActivation(QStringLiteral("Tools"), {{QStringLiteral("Activate"), QStringLiteral("ToggleWithTrigger")},
                                                              {QStringLiteral("KeyCode"), qint64(5)}});
    const QByteArray file = File({tools});
    Reload(file);
    // Off: only the toggle macro listens.
    EXPECT_FALSE(Registered(QStringLiteral("M-Tools Macro")));
    EXPECT_TRUE(Registered(QStringLiteral("T-Tools")));

    GroupNamed(QStringLiteral("Tools"))->DoMacroGroupToggle(kMacroGroupToggleInternalAutomatic, true);
    EXPECT_TRUE(Registered(QStringLiteral("M-Tools Macro")));
    EXPECT_EQ(mShown, QStringList{QStringLiteral("show Tools on")});

    const qint64 editor = mDesktop->Launch(App(QStringLiteral("Editor")));
    mLog.clear();
    FrontAppChanged(editor);
    FrontAppChanged(mFilesPid);
    EXPECT_TRUE(Registered(QStringLiteral("M-Tools Macro")));
    EXPECT_FALSE(mLog.contains(QStringLiteral("-Tools Macro"))) << mLog.join(u' ').toStdString();

    Reload(file);
    EXPECT_TRUE(Registered(QStringLiteral("M-Tools Macro")));

    // Each part of the activation configuration resets the record when it changes.
    const QVariantMap changes[] = {
        {{QStringLiteral("Targeting"),
          QVariantMap{{QStringLiteral("Targeting"), QStringLiteral("Excluded")},
                      {QStringLiteral("TargetingApps"), QVariantList{Identity(App(QStringLiteral("Editor")))}}}}},
        {{QStringLiteral("FocussedWindowConditionType"), QStringLiteral("DoesNotExist")}},
    };
    for (const QVariantMap& change : changes)
    {
        Reload(file);
        GroupNamed(QStringLiteral("Tools"))->DoMacroGroupToggle(kMacroGroupToggleActivate, false);
        ASSERT_TRUE(Registered(QStringLiteral("M-Tools Macro")));
        QVariantMap changed = tools;
        changed.insert(change);
        Reload(File({changed}));
        EXPECT_FALSE(Registered(QStringLiteral("M-Tools Macro"))) << change.firstKey().toStdString();
    }
}

TEST_F(ActivationTest, OnceAfterTriggerEndsAtTheGroupsNextExecutionAndAfterAReload)
{
    const QByteArray file = File({GroupInMacroActivation(QStringLiteral("Once"), {{QStringLiteral("Activate"), QStringLiteral("OnceAfterTrigger")},
                                                                 {QStringLiteral("KeyCode"), qint64(5)}}),
                                  GroupInMacroActivation(QStringLiteral("Other"), {})});
    Reload(file);
    MMacroGroup* group = GroupNamed(QStringLiteral("Once"));
    group->DoMacroGroupToggle(kMacroGroupToggleInternalAutomatic, false);
    ASSERT_TRUE(Registered(QStringLiteral("M-Once Macro")));
    EXPECT_TRUE(group->IsDeactivatorListening());

    // A macro of another group leaves the activation alone.
    XNotificationCenter::PostNotification(QStringLiteral("QV_MacroWillExecute"),
                                          QVariantMap{{QStringLiteral("GroupUID"), QStringLiteral("G-Other")}});
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_TRUE(Registered(QStringLiteral("M-Once Macro")));

    XNotificationCenter::PostNotification(QStringLiteral("QV_MacroWillExecute"),
                                          QVariantMap{{QStringLiteral("GroupUID"), QStringLiteral("G-Once")}});
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([] { return !Registered(QStringLiteral("M-Once Macro")); }));
    EXPECT_FALSE(group->IsDeactivatorListening());
    EXPECT_TRUE(Registered(QStringLiteral("T-Once")));

    group->DoMacroGroupToggle(kMacroGroupToggleActivate, false);
    ASSERT_TRUE(Registered(QStringLiteral("M-Once Macro")));
    Reload(file);
    EXPECT_FALSE(Registered(QStringLiteral("M-Once Macro")));
}

TEST_F(ActivationTest, RunningNotActiveFollowsLaunchesAndTheFrontApplication)
{
    const auto editor = App(QStringLiteral("Editor"));
    Reload(File({GroupInMacroActivation(QStringLiteral("Aside"),
                       {{QStringLiteral("Targeting"),
                         QVariantMap{{QStringLiteral("Targeting"), QStringLiteral("RunningNotActive")},
                                     {QStringLiteral("TargetingApps"), QVariantList{Identity(editor)}}}}})}));
    EXPECT_FALSE(Registered(QStringLiteral("M-Aside Macro")));

    const qint64 pid = mDesktop->Launch(editor);
    HandleAppLaunchQuitReceiver::NotifyAppLaunched(*XRunningApplicationsList::FindApplicationsWithBundleID(editor.bundleIdentifier).begin());
    EXPECT_TRUE(Registered(QStringLiteral("M-Aside Macro")));

    FrontAppChanged(pid);
    EXPECT_FALSE(Registered(QStringLiteral("M-Aside Macro")));

    FrontAppChanged(mFilesPid);
    EXPECT_TRUE(Registered(QStringLiteral("M-Aside Macro")));

    // A background application coming forward changes nothing.
    auto helper = App(QStringLiteral("Helper"));
    helper.background = true;
    mDesktop->Launch(helper);
    mLog.clear();
    const auto background = XRunningApplicationsList::FindApplicationsWithBundleID(helper.bundleIdentifier);
    ASSERT_FALSE(background.empty());
    HandleFrontAppChangedReceiver::NotifyFrontAppChanged(background.front(), *XRunningApplicationsList::GetApplication(0));
    EXPECT_TRUE(mLog.isEmpty()) << mLog.join(u' ').toStdString();
}

TEST_F(ActivationTest, WindowTitleConditionsFollowTheFrontWindow)
{
    Reload(File({GroupInMacroActivation(QStringLiteral("Reports"), {{QStringLiteral("FocussedWindowConditionType"), QStringLiteral("TitleContains")},
                                                   {QStringLiteral("FocussedWindowTitle"), QStringLiteral("Report")}}),
                 GroupInMacroActivation(QStringLiteral("Plain"), {})}));
    EXPECT_FALSE(Registered(QStringLiteral("M-Reports Macro")));
    EXPECT_TRUE(Registered(QStringLiteral("M-Plain Macro")));
    EXPECT_TRUE(mDomain->IsListeningToWindowMonitor());

    mLog.clear();
    FrontWindowTitled(QStringLiteral("Monthly Report"));
    EXPECT_TRUE(Registered(QStringLiteral("M-Reports Macro")));
    FrontWindowTitled(QStringLiteral("Inbox"));
    EXPECT_FALSE(Registered(QStringLiteral("M-Reports Macro")));
    EXPECT_EQ(mLog, (QStringList{QStringLiteral("+Reports Macro"), QStringLiteral("-Reports Macro")}));

    // A reload evaluates the condition against the current title.
    FrontWindowTitled(QStringLiteral("Report 3"));
    Reload(File({GroupInMacroActivation(QStringLiteral("Reports"), {{QStringLiteral("FocussedWindowConditionType"), QStringLiteral("TitleContains")},
                                                   {QStringLiteral("FocussedWindowTitle"), QStringLiteral("Report")}})}));
    EXPECT_TRUE(Registered(QStringLiteral("M-Reports Macro")));
    EXPECT_EQ(WindowMonitor::ListenerCount(), 1);
}

TEST_F(ActivationTest, PaletteKindsOpenAndCloseTheirPaletteAndKeepActiveAndMacros)
{
    Reload(File({GroupInMacroActivation(QStringLiteral("Pal"), {{QStringLiteral("Activate"), QStringLiteral("ActiveAndWithPalette")}})}));
    MMacroGroup* group = GroupNamed(QStringLiteral("Pal"));
    // "ActiveAnd" kinds have their macros whether or not the palette shows.
    EXPECT_TRUE(Registered(QStringLiteral("M-Pal Macro")));
    EXPECT_FALSE(group->HasMacroPalette());

    group->DoMacroGroupToggle(kMacroGroupToggleInternalAutomatic, true);
    EXPECT_TRUE(group->HasMacroPalette());
    group->DoMacroGroupToggle(kMacroGroupToggleInternalAutomatic, true);
    EXPECT_FALSE(group->HasMacroPalette());
    EXPECT_TRUE(Registered(QStringLiteral("M-Pal Macro")));
    EXPECT_EQ(mShown, (QStringList{QStringLiteral("palette Pal"), QStringLiteral("kill palette Pal")}));

    // Closing the palette window by hand ends the activation the same way.
    group->DoMacroGroupToggle(kMacroGroupToggleShowPalette, false);
    group->MacroGroupPaletteClosed();
    EXPECT_FALSE(group->HasMacroPalette());
    EXPECT_FALSE(group->IsActivateEnabled());
}

TEST_F(ActivationTest, NormalGroupsIgnoreTheToggleAndTerminateUnregistersEverything)
{
    Reload(File({GroupInMacroActivation(QStringLiteral("Plain"), {})}));
    MMacroGroup* group = GroupNamed(QStringLiteral("Plain"));
    EXPECT_EQ(group->GetToggleMacroSerial(), 0u);
    ASSERT_TRUE(TestSupport::DrainBus());
    int updates = 0;
    const auto observer = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_UpdateActiveMacrosPalette"), [&] { ++updates; });
    mLog.clear();
    group->DoMacroGroupToggle(kMacroGroupToggleInternalAutomatic, true);
    EXPECT_TRUE(Registered(QStringLiteral("M-Plain Macro")));
    EXPECT_TRUE(mShown.isEmpty());
    EXPECT_TRUE(mLog.isEmpty()) << mLog.join(u' ').toStdString();
    // All it does is tell the palettes of active macros to look again.
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return updates == 1; }));

    // Disabling one macro takes only its triggers away.
    MMacro* macro = MMacroSerializedObject::FindMacroByUID(QStringLiteral("M-Plain Macro"));
    macro->SetIsActive(false);
    mDomain->AdjustMacroForEnableToggle(macro);
    EXPECT_FALSE(macro->TriggersRegistered());

    macro->SetIsActive(true);
    mDomain->AdjustMacroForEnableToggle(macro);
    EXPECT_TRUE(macro->TriggersRegistered());

    // And the group's own flag takes all of them.
    group->SetIsActive(false);
    mDomain->AdjustMacroGroupForEnableToggle(group);
    EXPECT_FALSE(macro->TriggersRegistered());
    group->SetIsActive(true);
    mDomain->AdjustMacroGroupForEnableToggle(group);
    EXPECT_TRUE(macro->TriggersRegistered());
    MMacroDomain::Terminate();
    EXPECT_FALSE(macro->TriggersRegistered());
    EXPECT_FALSE(group->IsActiveForApplicationAndWindow());
}

} // namespace
