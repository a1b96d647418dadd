// The actions by which a macro controls other macros and groups, the palettes and engine
// windows, and the engine itself: enabling, marking, hot keys and quick macros, palettes
// through a fake set of engine windows, window placement, delays, the debugger and the log.
#include "Actions/ExecutorFixture.h"

#include <QFile>

#include "Actions/ActionTestSupport.h"
#include "Actions/ControlFlow/ACancel.h"
#include "Actions/EngineControl/AApplicationsPaletteToggle.h"
#include "Actions/EngineControl/AConcealMacroPalettes.h"
#include "Actions/EngineControl/ADebuggerAction.h"
#include "Actions/EngineControl/AGetTouchBarSelection.h"
#include "Actions/EngineControl/ALog.h"
#include "Actions/MacroControl/AMacroGroupToggle.h"
#include "Actions/MacroControl/AMarkMacro.h"
#include "Actions/MacroControl/AQuickMacro.h"
#include "Actions/EngineControl/ASearch.h"
#include "Actions/EngineControl/ASendMessageToEditor.h"
#include "Actions/EngineControl/ASetActionDelay.h"
#include "Actions/MacroControl/ASetMacroEnable.h"
#include "Actions/EngineControl/ASetNextEngineWindow.h"
#include "Actions/EngineControl/AShowPaletteOfMacros.h"
#include "Actions/MacroControl/ATriggerByName.h"
#include "Actions/MacroControl/ATriggerMacroByHotKey.h"
#include "Actions/EngineControl/ATypedStringDuplicatePalette.h"
#include "Actions/Executor/HEngineWindows.h"
#include "Actions/Executor/HExecutionEntry.h"
#include "Defines/QVMacroEnableOverrides.h"
#include "Defines/QVPreferences.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "LogTestSupport.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MacroMarks.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "XCAF/XNotificationCenter.h"

using namespace ExecutorTest;
using namespace Platform;

namespace MacroControlActionTests
{
std::unique_ptr<HBaseAction> Probed(const ProbePtr& probe)
{
    return std::make_unique<ScriptedAction>(probe, Settings{});
}

template <typename... A> std::vector<std::unique_ptr<HBaseAction>> Acts(A&&... actions)
{
    std::vector<std::unique_ptr<HBaseAction>> list;
    (list.push_back(std::forward<A>(actions)), ...);
    return list;
}

// Palettes that exist only as numbers, and a conceal flag.
class FakeWindows : public HEngineWindows
{
public:
    QVResult<uint32_t> DisplayDuplicateMacroPalette(const std::vector<MMacro*>& macros, const QString& title,
                                                    std::optional<bool>, const QVariantMap&) override
    {
        shown.push_back({macros.size(), title});
        open = true;
        return ++latest;
    }
    bool DuplicateMacroPaletteIsOpen(uint32_t number) override { return open && number == latest; }
    void CloseDuplicateMacroPalette(uint32_t number) override
    {
        if (number == latest)
            open = false;
    }
    QVResult<std::unique_ptr<HEngineWindowController>> NewTriggerByNameWindow(const MacrosAllowed&,
                                                                              const QString& search) override
    {
        searches << search;
        return std::unique_ptr<HEngineWindowController>(std::make_unique<Window>(window));
    }
    bool IsConcealAll() override { return concealed; }
    QVResult<void> SetConcealAll(bool conceal) override
    {
        concealed = conceal;
        untilSwitch = false;
        return {};
    }
    QVResult<void> SetConcealAllUntilSwitch() override
    {
        concealed = untilSwitch = true;
        return {};
    }
    // A debugger that is only its open flag and checkbox, acting on the executor as the real
    // one does.
    bool IsDebugging() override { return debugging; }
    void StartDebugging() override
    {
        if (!debugging)
            StartDebuggingEvery();
    }
    void StopDebugging() override
    {
        debugging = false;
        HExecuteActionListManager::SetExecutionPausedAll(false, QUuid());
    }
    void SetNewMacrosPaused(bool paused) override
    {
        QVPreferences::SetBoolean(QVPreferences::kNewMacrosPausedID, paused);
    }
    bool PauseNewMacros() override
    {
        return debugging && QVPreferences::GetBoolean(QVPreferences::kNewMacrosPausedID, true);
    }
    void StartDebuggingThis(const QUuid& group) override
    {
        HExecuteActionListManager::SetExecutionDebugState(group, kDebugStatePaused);
        debugging = true;
    }
    void StartDebuggingOthers(const QUuid& group) override
    {
        HExecuteActionListManager::SetExecutionPausedAll(true, group);
        debugging = true;
    }
    void StartDebuggingEvery() override { StartDebuggingOthers(QUuid()); }

    // What a pick-by-name window reports, shared with the test.
    struct WindowState
    {
        bool complete = false;
        bool destroyed = false;
    };
    class Window : public HEngineWindowController
    {
    public:
        explicit Window(std::shared_ptr<WindowState> state) : mState(std::move(state)) {}
        bool IsComplete() override { return mState->complete; }
        void ActionDestroyed() override { mState->destroyed = true; }

    private:
        std::shared_ptr<WindowState> mState;
    };

    std::shared_ptr<WindowState> window = std::make_shared<WindowState>();
    QStringList searches;
    std::vector<std::pair<size_t, QString>> shown;
    uint32_t latest = 0;
    bool open = false;
    bool debugging = false;
    bool concealed = false;
    bool untilSwitch = false;
};

// A window that only has a frame.
class FakeWindow : public EngineWindowPlacementTarget
{
public:
    explicit FakeWindow(QRectF frame, bool resizable = true, QSizeF minimum = QSizeF())
        : frame(frame), resizable(resizable), minimum(minimum)
    {
    }
    QRectF Frame() const override { return frame; }
    bool IsResizable() const override { return resizable; }
    QSizeF MinimumSize() const override { return minimum; }
    void SetFrame(const QRectF& newFrame) override { frame = newFrame; }

    QRectF frame;
    bool resizable;
    QSizeF minimum;
};

class MacroControl : public ExecutorFixture
{
protected:
    void SetUp() override
    {
        ExecutorFixture::SetUp();
        ASSERT_TRUE(TestSupport::PrivateBus());
        QVVariables::Start();
        const QString name =
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        mOverrides = TestSupport::TestRoot() + QStringLiteral("/Overrides-") + name;
        mMarks = TestSupport::TestRoot() + QStringLiteral("/Marks-") + name + QStringLiteral(".plist");
        QVMacroEnableOverrides::SetFilePathForTesting(mOverrides);
        MacroMarks::SetFilePathForTesting(mMarks);
        MacroMarks::Start();
        // As the engine binds it; macros started while the debugger is open run unless asked.
        HExecuteActionListManager::SetMacroDebuggerPauseNewMacrosHook(
            [] { return HEngineWindows::Get().PauseNewMacros(); });
        QVPreferences::SetBoolean(QVPreferences::kNewMacrosPausedID, false);
        for (const char* notification :
             {"QV_SetMacroEnable", "QV_ShowApplicationsPaletteChanged", "QV_MessageResponse"})
            XNotificationCenter::AddCocoaObserver(
                this,
                [this](const XNotification& n) {
                    mPosted.push_back({n.name, n.userInfo.value_or(QVariantMap())});
                },
                QString::fromLatin1(notification));
    }
    void TearDown() override
    {
        ExecutorFixture::TearDown();
        XNotificationCenter::RemoveEveryCocoaObserver(this);
        HEngineWindows::Install(nullptr);
        MacroMarks::Stop();
        MacroMarks::SetFilePathForTesting(QString());
        QVMacroEnableOverrides::SetFilePathForTesting(QString());
        QVVariables::Finish();
    }

    MMacro* AddMacro(const QString& name)
    {
        auto* macro = new MMacro();
        macro->SetName(name);
        mGroup.InsertMacro(macro);
        return macro;
    }

    void RunActions(std::vector<std::unique_ptr<HBaseAction>> actions,
                    const QString& name = QStringLiteral("Test"))
    {
        auto list = std::make_shared<HActionList>();
        for (auto& action : actions)
            list->AppendAction(std::move(action));
        Run(list, QUuid(), kDisplayInList, name);
    }

    bool Finished(int ticks = 500)
    {
        return TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, ticks);
    }

    // A probe that records the running execution's last action result.
    ProbePtr ResultProbe(QString& result)
    {
        auto probe = NewProbe();
        probe->onDo = [&result] { result = HExecuteActionListManager::ExecutingActionResult(); };
        return probe;
    }

    std::shared_ptr<FakeWindows> InstallFakeWindows()
    {
        auto windows = std::make_shared<FakeWindows>();
        HEngineWindows::Install(windows);
        return windows;
    }

    QStringList PostedNames() const
    {
        QStringList names;
        for (const auto& [name, info] : mPosted)
            names << name;
        return names;
    }

    QString mOverrides;
    QString mMarks;
    std::vector<std::pair<QString, QVariantMap>> mPosted;
    MMacroGroup mGroup{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Control")},
                                   {QStringLiteral("Macros"), QVariantList()}}};
};

QString LoadFailureInMacroControlAction(const QVariantMap& dictionary)
{
    try
    {
        Load(dictionary);
    }
    catch (const XException& e)
    {
        return e.Message();
    }
    return QStringLiteral("(loaded)");
}

// ---------------------------------------------------------------------------------------------
// Loading

TEST(MacroControlLoading, RequiredKeysFailWithTheirChecks)
{
    struct Case
    {
        QVariantMap dictionary;
        const char* failure;
    } cases[] = {
        {{{"MacroActionType", "SetMacroEnable"}}, "dictionary->Get( CFSTR(\"MacroUID\"), macroUID )"},
        {{{"MacroActionType", "SetMacroEnable"}, {"MacroUID", "U"}, {"Action", "Sideways"}}, "(loaded)"},
        {{{"MacroActionType", "MarkMacro"}, {"MacroUID", "U"}}, "good"},
        {{{"MacroActionType", "MarkMacro"}, {"MacroAction", "Mark"}},
         "dictionary->Get( CFSTR(\"MacroUID\"), macroUID )"},
        {{{"MacroActionType", "TriggerMacroByHotKey"}, {"KeyCode", qint64(70000)}},
         "dictionary->Get( CFSTR(\"Modifiers\"), mModifiers )"},
        {{{"MacroActionType", "TriggerMacroByHotKey"}, {"KeyCode", qint64(70000)}, {"Modifiers", qint64(0)}},
         "dictionary->Get( CFSTR(\"KeyCode\"), mKeyCode )"},
        {{{"MacroActionType", "QuickMacro"}, {"Modifiers", "x"}},
         "dictionary->Get( CFSTR(\"KeyCode\"), mKeyCode )"},
        {{{"MacroActionType", "QuickMacro"}, {"KeyCode", qint64(5)}, {"Modifiers", qint64(1) << 32}},
         "dictionary->Get( CFSTR(\"Modifiers\"), mModifiers )"},
        {{{"MacroActionType", "SetNextEngineWindow"}, {"Action", "Maximise"}}, "good"},
        {{{"MacroActionType", "SetActionDelay"}}, "good"},
        {{{"MacroActionType", "Log"}, {"Text", qint64(3)}}, "dictionary->Get( CFSTR(\"Text\"), newText )"},
        {{{"MacroActionType", "DebuggerAction"}, {"DebuggerAction", "Explode"}}, "(loaded)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadFailureInMacroControlAction(c.dictionary).toStdString(), c.failure)
            << DescribeDifference({}, c.dictionary).toStdString();
}

TEST(MacroControlLoading, FallbacksOfMissingAndUnknownSettings)
{
    ScopedLogPreferences logging({});
    struct Case
    {
        QVariantMap dictionary;
        QVariantMap saved; // keys the reloaded action writes
    } cases[] = {
        // The automatic mode belongs to the engine's own toggle macros.
        {{{"MacroActionType", "MacroGroupToggle"}, {"ToggleMode", "InternalAutomatic"}},
         {{"ToggleMode", "OnceWithPalette"}, {"DisplayToggle", true}, {"MacroGroupUID", ""}}},
        {{{"MacroActionType", "MacroGroupToggle"}, {"ToggleMode", "HidePalette"}, {"DisplayToggle", "no"}},
         {{"ToggleMode", "HidePalette"}, {"DisplayToggle", true}}},
        {{{"MacroActionType", "SetMacroEnable"}, {"MacroUID", "U"}, {"Action", "Sideways"}},
         {{"Action", "Enable"}}},
        {{{"MacroActionType", "DebuggerAction"}, {"DebuggerAction", "Explode"}},
         {{"DebuggerAction", "Start"}}},
        {{{"MacroActionType", "ConcealMacroPalettes"}}, {{"Action", "Conceal"}}},
        {{{"MacroActionType", "ApplicationsPaletteToggle"}, {"Action", "Flip"}}, {{"Action", "Show"}}},
        // Older quick macros repeated; a new one does not.
        {{{"MacroActionType", "QuickMacro"}, {"KeyCode", qint64(122)}, {"Modifiers", qint64(0)}},
         {{"EnableRepeat", true}, {"AddToMacroPalette", false}, {"AddToStatusMenu", false}}},
        {{{"MacroActionType", "GetTouchBarSelection"}}, {{"Buttons", "none"}, {"DisplayKind", "Variable"}}},
        {{{"MacroActionType", "SetNextEngineWindow"}, {"Action", "CenterWindow"}},
         {{"HorizontalExpression", "125"}, {"WidthExpression", "300"}}},
        {{{"MacroActionType", "SetActionDelay"}, {"Preference", "Drag"}, {"Value", qint64(2)}},
         {{"Value", "0.02"}, {"Reset", false}, {"Permanent", false}}},
        {{{"MacroActionType", "TriggerByName"}}, {}},
        {{{"MacroActionType", "ShowPaletteOfMacros"}}, {}},
    };
    for (const Case& c : cases)
    {
        const QVariantMap saved = Load(c.dictionary)->CopyToPropertyList(false);
        for (auto it = c.saved.begin(); it != c.saved.end(); ++it)
            EXPECT_TRUE(PlistEqual(saved.value(it.key()), it.value()))
                << c.dictionary.value("MacroActionType").toString().toStdString() << " "
                << it.key().toStdString();
    }
    // Keys written only when they say something.
    for (const char* type : {"TriggerByName", "ShowPaletteOfMacros"})
    {
        const QVariantMap saved = Load({{"MacroActionType", type}})->CopyToPropertyList(false);
        for (const char* key : {"InitialSearch", "IncludeInTouchBar", "Theme", "Macros", "Allowed"})
            EXPECT_FALSE(saved.contains(key)) << type << " " << key;
    }
    const QStringList lines = ScopedLogPreferences::Lines();
    EXPECT_EQ(lines.filter(QStringLiteral("mToggleMode != MacroGroupToggleMode::kInternalAutomatic")).size(),
              1)
        << lines.join('\n').toStdString();
}

TEST(MacroControlLoading, QuickMacroIdentity)
{
    const QVariantMap stored{{"MacroActionType", "QuickMacro"},
                             {"KeyCode", qint64(122)},
                             {"Modifiers", qint64(2048)},
                             {"QuickMacroUID", "1D2C3B4A-5F6E-4D7C-8B9A-0A1B2C3D4E5F"}};
    const auto first = Load(stored);
    const auto& quick = static_cast<const AQuickMacro&>(*first);
    EXPECT_EQ(quick.GetQuickMacroUID(), QStringLiteral("1D2C3B4A-5F6E-4D7C-8B9A-0A1B2C3D4E5F"));
    // A clone is the same quick macro; a second load of the same UID is another one.
    EXPECT_EQ(static_cast<const AQuickMacro&>(*first->Clone()).GetQuickMacroUID(), quick.GetQuickMacroUID());
    const auto second = Load(stored);
    EXPECT_NE(static_cast<const AQuickMacro&>(*second).GetQuickMacroUID(), quick.GetQuickMacroUID());
    EXPECT_EQ(static_cast<const AQuickMacro&>(*second).GetQuickMacroUID().size(), 36);

    AQuickMacro fresh;
    EXPECT_FALSE(fresh.GetEnableRepeat());
    EXPECT_EQ(fresh.GetModifiers(), 2048u);
}

// ---------------------------------------------------------------------------------------------
// Macro and group control

TEST_F(MacroControl, SetMacroEnableWritesAnOverrideForEachChange)
{
    MMacro* macro = AddMacro(QStringLiteral("Target"));
    ASetMacroEnable action;
    action.SetMacroUID(macro->GetUID());

    // Already in the asked state: no override, no notice.
    action.DoAction();
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_FALSE(QVMacroEnableOverrides::Get());
    EXPECT_TRUE(mPosted.empty());

    action.SetTargetAction(kSetMacroEnableToggle);
    action.DoAction();
    EXPECT_FALSE(macro->IsActive());
    EXPECT_TRUE(PlistEqual(QVMacroEnableOverrides::Get().value_or(QVariantMap()),
                           QVariantMap{{macro->GetUID(), false}}));
    action.DoAction();
    EXPECT_TRUE(macro->IsActive());
    EXPECT_TRUE(PlistEqual(QVMacroEnableOverrides::Get().value_or(QVariantMap()),
                           QVariantMap{{macro->GetUID(), true}}));
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(PostedNames(), (QStringList{"QV_SetMacroEnable", "QV_SetMacroEnable"}));

    // A UID that names nothing changes nothing.
    action.SetMacroUID(QStringLiteral("NOT-A-MACRO"));
    action.DoAction();
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(mPosted.size(), 2u);
}

TEST_F(MacroControl, MacroGroupToggleDescribesItsGroupAndMode)
{
    AMacroGroupToggle action(kMacroGroupToggleShowPalette);
    action.SetMacroGroupUID(mGroup.GetUID());
    EXPECT_EQ(action.InternalGetActionDescriptionString(),
              QStringLiteral("Show Palette of Macro Group “Control”"));
    action.SetMacroGroupUID(QStringLiteral("GONE"));
    EXPECT_EQ(action.InternalGetActionDescriptionString(),
              QStringLiteral("Show Palette of Macro Group “(no macro group selected)”"));
    EXPECT_EQ(action.GetNewActionTitle(), QStringLiteral("Show Macro Group Palette"));
}

TEST_F(MacroControl, MarkMacroNeedsAUidButNotAMacro)
{
    QString empty, deleted;
    auto mark = [](const char* uid, MarkMacroActionType kind)
    {
        auto action = std::make_unique<AMarkMacro>();
        action->SetMacroUID(QString::fromLatin1(uid));
        action->SetMarkAction(kind);
        return action;
    };
    RunActions(Acts(mark("", kMarkMacroMark), Probed(ResultProbe(empty)),
                    mark("DELETED-UID", kMarkMacroToggle), Probed(ResultProbe(deleted))));
    ASSERT_TRUE(Finished());
    EXPECT_EQ(empty, QStringLiteral("No macro specified"));
    EXPECT_EQ(deleted, QStringLiteral("OK"));
    EXPECT_TRUE(MacroMarks::GetMarked(QStringLiteral("DELETED-UID")));
}

TEST_F(MacroControl, TriggerByHotKeyWithoutAMacroFailsAndStops)
{
    auto after = NewProbe();
    auto action = std::make_unique<ATriggerMacroByHotKey>();
    action->SetKeystroke(0x1100, 0);
    RunActions(Acts(std::move(action), Probed(after)));
    ASSERT_TRUE(Finished());
    EXPECT_EQ(after->started, 0);
}

TEST_F(MacroControl, WindowsThatDoNotExistYetFailClearly)
{
    QString triggerByName, conceal, search;
    RunActions(Acts(std::make_unique<ATriggerByName>(), Probed(ResultProbe(triggerByName)),
                    std::make_unique<AConcealMacroPalettes>(kConcealActionToggle),
                    Probed(ResultProbe(conceal)), std::make_unique<ASearch>(), Probed(ResultProbe(search))));
    ASSERT_TRUE(Finished());
    EXPECT_EQ(triggerByName,
              QStringLiteral("The Trigger Macro By Name window is not available on this system"));
    EXPECT_EQ(conceal, QStringLiteral("The macro palette is not available on this system"));
    EXPECT_EQ(search, QStringLiteral("The search window is not available on this system"));
}

TEST_F(MacroControl, SendMessageToEditorRepliesWithItsTextsAsStored)
{
    ASendMessageToEditor reply;
    reply.SetMessage(QStringLiteral("REQUEST-1"), QStringLiteral("%Variable%Not Expanded%"));
    reply.DoAction();
    ASSERT_TRUE(TestSupport::DrainBus());
    ASSERT_EQ(mPosted.size(), 1u);
    EXPECT_EQ(mPosted[0].first, QStringLiteral("QV_MessageResponse"));
    EXPECT_TRUE(PlistEqual(mPosted[0].second, QVariantMap{{"MessageUID", "REQUEST-1"},
                                                          {"MessageResult", "%Variable%Not Expanded%"}}));
}

// ---------------------------------------------------------------------------------------------
// Palettes

TEST_F(MacroControl, ShowPaletteWaitsForItsPaletteUntilAnotherReplacesIt)
{
    auto windows = InstallFakeWindows();
    MMacro* macro = AddMacro(QStringLiteral("Shown"));
    auto palette = [&](bool withMacro)
    {
        auto action = std::make_unique<AShowPaletteOfMacros>();
        // The group is in no domain, so it is never active: take its macros regardless.
        action->GetMacrosAllowed().mAllowed = kMacrosAllowedIncludeDisabled;
        if (withMacro)
            action->GetMacrosAllowed().mUIDs = {macro->GetUID()};
        return action;
    };

    // Selecting nothing shows nothing and is done at once.
    auto after = NewProbe();
    RunActions(Acts(palette(false), Probed(after)));
    ASSERT_TRUE(Finished());
    EXPECT_EQ(after->started, 1);
    EXPECT_TRUE(windows->shown.empty());

    auto firstDone = NewProbe(), secondDone = NewProbe();
    RunActions(Acts(palette(true), Probed(firstDone)), QStringLiteral("First"));
    Ticks(5);
    EXPECT_EQ(firstDone->started, 0);
    RunActions(Acts(palette(true), Probed(secondDone)), QStringLiteral("Second"));
    ASSERT_TRUE(TickUntil([&] { return firstDone->started == 1; }, 50));
    EXPECT_EQ(secondDone->started, 0);
    ASSERT_EQ(windows->shown.size(), 2u);
    EXPECT_EQ(windows->shown[1], std::make_pair(size_t(1), QStringLiteral("Macros")));
    windows->CloseDuplicateMacroPalette(windows->latest);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(secondDone->started, 1);
}

TEST_F(MacroControl, TriggerByNameWaitsForItsWindowAndClosesItWhenAbandoned)
{
    auto windows = InstallFakeWindows();
    auto pick = [](double timeOut)
    {
        auto action = std::make_unique<ATriggerByName>();
        action->SetInitialSearch(QStringLiteral("%Calculate%1+1%"));
        action->SetTimeOutPeriod(timeOut);
        return action;
    };
    auto after = NewProbe();
    RunActions(Acts(pick(0), Probed(after)));
    Ticks(20);
    EXPECT_EQ(after->started, 0);
    EXPECT_EQ(windows->searches, QStringList{"2"});
    windows->window->complete = true;
    ASSERT_TRUE(Finished());
    EXPECT_EQ(after->started, 1);
    EXPECT_FALSE(windows->window->destroyed);

    // Timed out: the window is told to close without choosing, and the macro stops.
    windows->window = std::make_shared<FakeWindows::WindowState>();
    RunActions(Acts(pick(0.5), Probed(after)));
    ASSERT_TRUE(Finished(2000));
    EXPECT_TRUE(windows->window->destroyed);
    EXPECT_EQ(after->started, 1);
}

TEST_F(MacroControl, TypedStringPaletteShowsOnlyWhenEveryMacroRemains)
{
    ScopedLogPreferences logging({});
    auto windows = InstallFakeWindows();
    MMacro* kept = AddMacro(QStringLiteral("Kept"));
    auto gone = std::make_unique<MMacro>();
    ATypedStringDuplicatePalette palette;
    palette.SetMacros({kept, AddMacro(QStringLiteral("Second"))});
    palette.DoAction();
    ASSERT_EQ(windows->shown.size(), 1u);
    EXPECT_EQ(windows->shown[0], std::make_pair(size_t(2), QStringLiteral("Typed String")));

    palette.SetMacros({kept, gone.get()});
    gone.reset();
    palette.DoAction();
    EXPECT_EQ(windows->shown.size(), 1u);
    EXPECT_EQ(ScopedLogPreferences::Lines()
                  .filter(QStringLiteral("Macros lost between Typed String and Duplicate Palette"))
                  .size(),
              1);
}

TEST_F(MacroControl, ConcealPalettesAndTheApplicationsPalette)
{
    auto windows = InstallFakeWindows();
    AConcealMacroPalettes until(kConcealActionConcealUntilAppSwitchOrReveal);
    until.DoAction();
    EXPECT_TRUE(windows->concealed && windows->untilSwitch);
    until.DoAction();
    EXPECT_FALSE(windows->concealed);
    AConcealMacroPalettes toggle(kConcealActionToggle);
    toggle.DoAction();
    EXPECT_TRUE(windows->concealed && !windows->untilSwitch);

    // With nothing stored the palette counts as shown, so toggling hides it.
    QVPreferences::Remove(QVPreferences::kShowApplicationsPaletteID);
    AApplicationsPaletteToggle(kApplicationsPaletteToggle).DoAction();
    EXPECT_FALSE(QVPreferences::Get(QVPreferences::kShowApplicationsPaletteID));
    AApplicationsPaletteToggle(kApplicationsPaletteToggle).DoAction();
    EXPECT_TRUE(QVPreferences::Get(QVPreferences::kShowApplicationsPaletteID));
    ASSERT_TRUE(TestSupport::DrainBus());
    ASSERT_EQ(mPosted.size(), 2u);
    EXPECT_TRUE(PlistEqual(mPosted[0].second, QVariantMap{{"Show", false}, {"From", "Action"}}));
    EXPECT_TRUE(PlistEqual(mPosted[1].second, QVariantMap{{"Show", true}, {"From", "Action"}}));
}

// ---------------------------------------------------------------------------------------------
// Placing the next engine window

TEST(SetNextEngineWindow, NewFrames)
{
    const QRectF visible(0, 25, 1920, 1055);
    struct Case
    {
        SetNextEngineWindowActionType action;
        std::array<double, 4> values;
        QRectF frame;
        QRectF expected;
    } cases[] = {
        {kSetNextEngineWindowMoveWindowTo, {10.5, -3.5, 0, 0}, {5, 5, 200, 100}, {11, -4, 200, 100}},
        {kSetNextEngineWindowResizeWindowTo, {300.4, 150.5, 0, 0}, {5, 5, 200, 100}, {5, 5, 300, 151}},
        // Move and resize takes its values as they are.
        {kSetNextEngineWindowMoveAndResize, {1.25, 2.5, 3.75, 4.5}, {5, 5, 200, 100}, {1.25, 2.5, 3.75, 4.5}},
        // 960 - 100 - 0.1 and 552.5 - 50 - 0.1: the visible frame, not the screen.
        {kSetNextEngineWindowCenterWindow, {0, 0, 0, 0}, {5, 5, 200, 100}, {860, 502, 200, 100}},
        // An odd size would land on a half point: the 0.1 rounds it up and left.
        {kSetNextEngineWindowCenterWindow, {0, 0, 0, 0}, {5, 5, 201, 101}, {859, 502, 201, 101}},
        {kSetNextEngineWindowCenterWindowAt, {500, 400, 0, 0}, {5, 5, 201, 100}, {399, 350, 201, 100}},
        {kSetNextEngineWindowCenterWindowAt, {-500, -400, 0, 0}, {5, 5, 201, 100}, {-601, -450, 201, 100}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ASetNextEngineWindow::NewFrame(c.action, c.values, c.frame, visible), c.expected)
            << kSetNextEngineWindowActionTypeNames[c.action];

    const QRectF frame(5, 5, 400, 300);
    EXPECT_EQ(ASetNextEngineWindow::Constrain({1, 2, 100, 50}, frame, true, {200, 100}),
              QRectF(1, 2, 200, 100));
    EXPECT_EQ(ASetNextEngineWindow::Constrain({1, 2, 500, 50}, frame, true, {200, 100}),
              QRectF(1, 2, 500, 100));
    EXPECT_EQ(ASetNextEngineWindow::Constrain({1, 2, 100, 50}, frame, false, {200, 100}),
              QRectF(1, 2, 400, 300));
}

TEST_F(MacroControl, NextEngineWindowPlacesOneWindowOnly)
{
    auto desktop = std::make_shared<SimulatedDesktop>();
    desktop->SetScreens({DesktopScreen{QRectF(0, 0, 1920, 1080), true, QRectF(0, 25, 1920, 1055)},
                         DesktopScreen{QRectF(1920, 0, 1280, 1024), false}});
    XDesktop::Install(desktop);

    auto place = [](SetNextEngineWindowActionType kind, const char* h, const char* v)
    {
        auto action = std::make_unique<ASetNextEngineWindow>();
        SetNextEngineWindowInfo info = action->GetInfo();
        info.mAction = kind;
        info.mHorizontalNumber = QString::fromLatin1(h);
        info.mVerticalNumber = QString::fromLatin1(v);
        action->SetInfo(info);
        return action;
    };
    FakeWindow first(QRectF(2000, 10, 200, 100)), second(QRectF(2000, 10, 200, 100));
    FakeWindow third(QRectF(0, 0, 300, 300), true, QSizeF(200, 100));
    QString failed;
    QVariant pendingAfterFailure;
    auto open = NewProbe(), failedProbe = NewProbe(), resize = NewProbe();
    open->onDo = [&]
    {
        ASetNextEngineWindow::ExecuteActionOnWindow(first);
        ASetNextEngineWindow::ExecuteActionOnWindow(second);
    };
    failedProbe->onDo = [&]
    {
        failed = HExecuteActionListManager::ExecutingActionResult();
        pendingAfterFailure = HExecuteActionListManager::ExecutingNextEngineWindow();
    };
    resize->onDo = [&] { ASetNextEngineWindow::ExecuteActionOnWindow(third); };
    RunActions(Acts(place(kSetNextEngineWindowCenterWindow, "", ""), Probed(open),
                    place(kSetNextEngineWindowMoveWindowTo, "WINDOW(Left)+", "1"), Probed(failedProbe),
                    place(kSetNextEngineWindowResizeWindowTo, "WINDOW(Width)+1", "50"), Probed(resize)));
    ASSERT_TRUE(Finished());
    XDesktop::Install(nullptr);

    // Centred on the screen holding it (which has no panel), and only the first window.
    EXPECT_EQ(first.frame, QRectF(2460, 462, 200, 100));
    EXPECT_EQ(second.frame, QRectF(2000, 10, 200, 100));
    EXPECT_EQ(failed, QStringLiteral("Manipulate Window failed to evaluate WINDOW(Left)+"));
    EXPECT_FALSE(pendingAfterFailure.isValid());
    // The calculation sees the window being placed; the minimum size holds.
    EXPECT_EQ(third.frame, QRectF(0, 0, 301, 100));

    // A placement given by the window itself, and one of the wrong kind.
    FakeWindow given(QRectF(0, 0, 50, 50), false);
    SetNextEngineWindowInfo info{kSetNextEngineWindowMoveAndResize, "10", "20", "30", "40"};
    ASetNextEngineWindow::ExecuteActionOnWindow(given, QVariant::fromValue(info));
    EXPECT_EQ(given.frame, QRectF(10, 20, 50, 50));
    ASetNextEngineWindow::ExecuteActionOnWindow(given, QVariant(QStringLiteral("elsewhere")));
    EXPECT_EQ(given.frame, QRectF(10, 20, 50, 50));
}

// ---------------------------------------------------------------------------------------------
// Delays, the debugger, the log and the editor

TEST_F(MacroControl, ActionDelayForTheGroupOrForGood)
{
    const auto delay = []
    {
        return HDelayPreference::Get(HDelayPreference::InterAction,
                                     HExecuteActionListManager::GetThisExecutionGroup());
    };
    auto setDelay = [](const char* value, bool permanent, bool reset = false)
    {
        auto action = std::make_unique<ASetActionDelay>();
        action->SetDelay(HDelayPreference::InterAction);
        action->SetValue(QString::fromLatin1(value));
        action->SetPermanent(permanent);
        action->SetReset(reset);
        return action;
    };
    QVPreferences::Set(QVPreferences::kInterActionDelayID, 0.01);

    // One macro slows itself; another running at the same time keeps the stored delay.
    double own = -1, other = -1;
    auto gate = NewProbe(Behaviour::Hang), readOther = NewProbe(), readOwn = NewProbe();
    readOther->onDo = [&] { other = delay(); };
    readOwn->onDo = [&] { own = delay(); };
    RunActions(Acts(Probed(gate), Probed(readOther)), QStringLiteral("Other"));
    RunActions(Acts(setDelay("0.25*2", false), Probed(readOwn)), QStringLiteral("Own"));
    ASSERT_TRUE(TickUntil([&] { return readOwn->started == 1; }, 5000));
    gate->released = true;
    ASSERT_TRUE(Finished(5000));
    EXPECT_EQ(own, 0.5);
    EXPECT_EQ(other, 0.01);
    EXPECT_EQ(QVPreferences::Get(QVPreferences::kInterActionDelayID), 0.01);

    // A value that does not calculate fails and changes nothing; permanent sets and resets the
    // preference.
    QString failure;
    RunActions(Acts(setDelay("0.1+", true), Probed(ResultProbe(failure)), setDelay("0.125", true)));
    ASSERT_TRUE(Finished(5000));
    EXPECT_EQ(failure, QStringLiteral("Set Action Delay failed to evaluate 0.1+"));
    EXPECT_EQ(QVPreferences::Get(QVPreferences::kInterActionDelayID), 0.125);
    RunActions(Acts(setDelay("", true, true)));
    ASSERT_TRUE(Finished(5000));
    EXPECT_FALSE(QVPreferences::Exists(QVPreferences::kInterActionDelayID));
}

TEST_F(MacroControl, DebuggerCommandsPauseStepAndContinue)
{
    using M = HExecuteActionListManager;
    InstallFakeWindows();
    auto stepped = NewProbe(), last = NewProbe();
    RunActions(
        Acts(std::make_unique<ADebuggerAction>(kDebuggerActionBreakpoint), Probed(stepped), Probed(last)),
        QStringLiteral("Debugged"));
    Ticks(20);
    EXPECT_EQ(stepped->started, 0);
    ASSERT_EQ(M::ExecutingList(kSortByOrder).size(), 1u);
    EXPECT_EQ(M::ExecutingList(kSortByOrder)[0].debugState, kDebugStatePaused);
    EXPECT_TRUE(HEngineWindows::Get().IsDebugging());

    // Another macro steps it by one action, then lets it run.
    RunActions(Acts(std::make_unique<ADebuggerAction>(kDebuggerActionStepOverOthers)),
               QStringLiteral("Stepper"));
    ASSERT_TRUE(TickUntil([&] { return stepped->started == 1; }, 50));
    Ticks(20);
    EXPECT_EQ(last->started, 0);
    RunActions(Acts(std::make_unique<ADebuggerAction>(kDebuggerActionContinueEvery)),
               QStringLiteral("Continuer"));
    ASSERT_TRUE(Finished());
    EXPECT_EQ(last->started, 1);

    // Toggle twice leaves the debugger as it was; Start when open changes nothing; finishing
    // lets paused macros run.
    ADebuggerAction toggle(kDebuggerActionToggle);
    toggle.DoAction();
    EXPECT_FALSE(HEngineWindows::Get().IsDebugging());
    toggle.DoAction();
    EXPECT_TRUE(HEngineWindows::Get().IsDebugging());
    auto waiting = NewProbe();
    ADebuggerAction(kDebuggerActionNewMacrosPaused).DoAction();
    RunActions(Acts(Probed(waiting)), QStringLiteral("Late"));
    Ticks(20);
    EXPECT_EQ(waiting->started, 0);
    ADebuggerAction(kDebuggerActionStart).DoAction();
    EXPECT_TRUE(HEngineWindows::Get().IsDebugging());
    ADebuggerAction(kDebuggerActionFinish).DoAction();
    ASSERT_TRUE(Finished());
    EXPECT_EQ(waiting->started, 1);
}

TEST_F(MacroControl, WithoutADebuggerWindowDebuggerActionsPauseNothing)
{
    ScopedLogPreferences log({});
    QVPreferences::SetBoolean(QVPreferences::kNewMacrosPausedID, true);
    for (DebuggerActionType kind : {kDebuggerActionStart, kDebuggerActionToggle, kDebuggerActionBreakpoint,
                                    kDebuggerActionBreakpointOthers, kDebuggerActionBreakpointEvery})
    {
        SCOPED_TRACE(kDebuggerActions.StoredName(kind).toStdString());
        auto after = NewProbe(), other = NewProbe();
        RunActions(Acts(Probed(other)), QStringLiteral("Other"));
        RunActions(Acts(std::make_unique<ADebuggerAction>(kind), Probed(after)), QStringLiteral("Debugged"));
        ASSERT_TRUE(Finished());
        EXPECT_EQ(after->started, 1);
        EXPECT_EQ(other->started, 1);
        EXPECT_FALSE(HEngineWindows::Get().IsDebugging());
    }
    EXPECT_EQ(log.Lines().count(QStringLiteral("The macro debugger window is not available on this system")), 1);
    // The one setting still reaches the preference the window will start from.
    ADebuggerAction(kDebuggerActionNewMacrosRun).DoAction();
    EXPECT_FALSE(QVPreferences::GetBoolean(QVPreferences::kNewMacrosPausedID, true));
    EXPECT_FALSE(HEngineWindows::Get().PauseNewMacros());
}

TEST_F(MacroControl, CancelAllMacrosRunsWhilePausedAndEndsEveryPausedMacro)
{
    InstallFakeWindows();
    QVPreferences::SetBoolean(QVPreferences::kNewMacrosPausedID, true);
    auto held = NewProbe();
    RunActions(Acts(std::make_unique<ADebuggerAction>(kDebuggerActionStart), Probed(held)), QStringLiteral("Held"));
    Ticks(20);
    ASSERT_TRUE(HEngineWindows::Get().IsDebugging());
    EXPECT_EQ(held->started, 0);
    // Started paused, like every macro while the debugger is open; its one action still runs.
    auto never = NewProbe();
    RunActions(Acts(std::make_unique<ACancel>(kCancelAllMacros), Probed(never)), QStringLiteral("Canceller"));
    ASSERT_TRUE(Finished());
    EXPECT_EQ(held->started, 0);
    EXPECT_EQ(never->started, 0);
    // Other ways out still wait for the debugger.
    RunActions(Acts(std::make_unique<ACancel>(kCancelThisMacro)), QStringLiteral("Paused"));
    Ticks(20);
    EXPECT_TRUE(HExecuteActionListManager::IsExecuting());
    HEngineWindows::Get().StopDebugging();
    ASSERT_TRUE(Finished());
}

TEST_F(MacroControl, LogWritesTheExpandedTextWithPasswordsConcealed)
{
    ScopedLogPreferences logging({});
    auto set = NewProbe();
    set->onDo = []
    {
        const auto scope = VariableInstanceInformation::FromCurrent();
        QVVariables::Set(scope, QStringLiteral("MailPassword"), QStringLiteral("hunter2"),
                         QVVariables::kFromEngineAction);
        QVVariables::Set(scope, QStringLiteral("Local Who"), QStringLiteral("world"),
                         QVVariables::kFromEngineAction);
    };
    auto log = std::make_unique<ALog>();
    log->SetText(QStringLiteral("hello %Variable%Local Who% %Calculate%6*7% pw=%Variable%MailPassword%"));
    RunActions(Acts(Probed(set), std::move(log)));
    ASSERT_TRUE(Finished());
    const QStringList lines = ScopedLogPreferences::Lines().filter(QStringLiteral("Log: hello"));
    ASSERT_EQ(lines.size(), 1) << ScopedLogPreferences::Lines().join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Log: hello world 42 pw="))) << lines[0].toStdString();
    EXPECT_FALSE(lines[0].contains(QStringLiteral("hunter2"))) << lines[0].toStdString();
}

TEST_F(MacroControl, TouchBarSelectionAnswersNotAvailable)
{
    QString choice;
    auto read = NewProbe();
    read->onDo = [&]
    {
        choice = QVVariables::GetWithPassword(VariableInstanceInformation::FromCurrent(),
                                              QStringLiteral("Local Choice"), QVVariables::AllowNil::No)
                     .value_or(QString());
    };
    auto bar = std::make_unique<AGetTouchBarSelection>();
    bar->SetVariable(QStringLiteral("Local Choice"));
    RunActions(Acts(std::move(bar), Probed(read)));
    ASSERT_TRUE(Finished());
    EXPECT_EQ(choice, QStringLiteral("Touch Bar Not Available"));
}

} // namespace MacroControlActionTests
