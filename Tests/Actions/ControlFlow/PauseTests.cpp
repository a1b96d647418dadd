#include <gtest/gtest.h>

#include "Actions/ControlFlow/APause.h"
#include "Actions/ControlFlow/APauseUntil.h"
#include "Actions/ControlFlow/APauseUntilChange.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/ActionTestSupport.h"
#include "Conditions/CBaseCondition.h"
#include "Defines/QVUserNotifications.h"
#include "Actions/AnswerCondition.h"
#include "Actions/ExecutorFixture.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/MemoryPasteboard.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XRunningApplicationsList.h"

namespace PauseTests
{
struct PauseLoadCase
{
    QVariantMap keys;
    QString time;
    PauseUnitType unit;
    QVariantMap saved; // beyond "MacroActionType"
};

QVariantMap WithType(QVariantMap keys)
{
    keys.insert(QStringLiteral("MacroActionType"), QStringLiteral("Pause"));
    return keys;
}

TEST(PauseAction, LoadsAndSavesItsTimeAndUnit)
{
    const PauseLoadCase cases[] = {
        {{}, "1.5", kPauseUnitSeconds, {{"Time", "1.5"}}},
        {{{"Time", "N * 2"}, {"Unit", "Minutes"}}, "N * 2", kPauseUnitMinutes, {{"Time", "N * 2"}, {"Unit", "Minutes"}}},
        {{{"Time", "3"}, {"Unit", "Hundredths"}}, "3", kPauseUnitHundredths, {{"Time", "3"}, {"Unit", "Hundredths"}}},
        {{{"Time", "0.5"}, {"Unit", "Hours"}}, "0.5", kPauseUnitHours, {{"Time", "0.5"}, {"Unit", "Hours"}}},
        // Only the exact unit names count; Seconds is never written.
        {{{"Time", "3"}, {"Unit", "hours"}}, "3", kPauseUnitSeconds, {{"Time", "3"}}},
        {{{"Time", "3"}, {"Unit", "Seconds"}}, "3", kPauseUnitSeconds, {{"Time", "3"}}},
        // Old files kept a number of seconds.
        {{{"Seconds", 2.25}}, "2.25", kPauseUnitSeconds, {{"Time", "2.25"}}},
        {{{"Time", 4}, {"Seconds", 7}}, "7", kPauseUnitSeconds, {{"Time", "7"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QVFormat("%@", c.keys).toStdString());
        const auto action = Load(WithType(c.keys));
        const auto* pause = dynamic_cast<const APause*>(action.get());
        ASSERT_NE(pause, nullptr);
        EXPECT_EQ(pause->GetPauseTime(), c.time);
        EXPECT_EQ(pause->GetPauseUnit(), c.unit);
        QVariantMap saved;
        pause->SaveToDictionary(saved);
        EXPECT_TRUE(PlistEqual(saved, c.saved)) << DescribeDifference(c.saved, saved).toStdString();
        EXPECT_TRUE(pause->HasTimeOut());
        EXPECT_EQ(pause->DefaultTimeOutPeriod(), 356400);
        EXPECT_TRUE(pause->ActionCanFail());
        EXPECT_FALSE(pause->DefaultStopOnFailure());
    }
}

class PauseRun : public ExecutorFixture
{
protected:
    // Starts a one-action list and returns when the pause has begun.
    void Start(const QString& time, PauseUnitType unit)
    {
        auto pause = std::make_unique<APause>();
        pause->SetPauseTime(time);
        pause->SetPauseUnit(unit);
        auto list = std::make_shared<HActionList>();
        list->AppendAction(std::move(pause));
        mStarted = Now();
        Run(list);
    }
    double mStarted = 0;
};

TEST_F(PauseRun, WaitsItsTimeInItsUnitWithoutBlocking)
{
    const struct
    {
        const char* time;
        PauseUnitType unit;
        double seconds;
    } cases[] = {{"3.9", kPauseUnitSeconds, 3.9}, {"50", kPauseUnitHundredths, 0.5}, {"0.01", kPauseUnitMinutes, 0.6}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.time);
        Start(QString::fromLatin1(c.time), c.unit);
        ASSERT_TRUE(TickUntil([] { return HExecuteActionListManager::IsExecuting(); }, 5));
        EXPECT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 100000));
        // Done at the first executor tick after its time.
        EXPECT_GE(Now() - mStarted, c.seconds);
        EXPECT_LT(Now() - mStarted, c.seconds + 0.05);
    }
}

TEST_F(PauseRun, ATimeThatDoesNotCalculateFailsAndEndsAtOnce)
{
    QStringList shown;
    QVUserNotifications::SetPresenterHook(
        [&](QVUserNotificationKind, const QString&, const QString& text) { shown.append(text); });
    Start(QStringLiteral("1 +"), kPauseUnitHours);
    EXPECT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 20));
    QVUserNotifications::SetPresenterHook({});
    EXPECT_LT(Now() - mStarted, 0.1);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("Pause failed to evaluate 1 +"))) << shown[0].toStdString();
}

TEST(PauseAction, RecordedPausesOfOneUnitMerge)
{
    const struct
    {
        const char* first;
        PauseUnitType firstUnit;
        const char* second;
        PauseUnitType secondUnit;
        const char* merged; // nullptr: no merge
    } cases[] = {
        {"1.5", kPauseUnitSeconds, "0.5", kPauseUnitSeconds, "2"},
        {"3", kPauseUnitHundredths, "4.25", kPauseUnitHundredths, "7.25"},
        {"1", kPauseUnitMinutes, "1", kPauseUnitSeconds, nullptr},
        // Only plain numbers merge: a calculation is left as it is.
        {"1 + 1", kPauseUnitSeconds, "1", kPauseUnitSeconds, nullptr},
        {"1", kPauseUnitSeconds, "N", kPauseUnitSeconds, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        APause first, second;
        first.SetPauseTime(QString::fromLatin1(c.first));
        first.SetPauseUnit(c.firstUnit);
        second.SetPauseTime(QString::fromLatin1(c.second));
        second.SetPauseUnit(c.secondUnit);
        const auto merged = first.Merge(second);
        if (!c.merged)
        {
            EXPECT_EQ(merged, nullptr);
            continue;
        }
        const auto* pause = dynamic_cast<const APause*>(merged.get());
        ASSERT_NE(pause, nullptr);
        EXPECT_EQ(pause->GetPauseTime(), QString::fromLatin1(c.merged));
        EXPECT_EQ(pause->GetPauseUnit(), c.firstUnit);
    }
    // Another kind of action never merges into a Pause.
    EXPECT_EQ(APause().Merge(APauseUntilChange()), nullptr);
}

TEST(PauseAction, DescriptionsNameTheUnitInTheRightNumber)
{
    APause pause;
    pause.SetPauseTime(QStringLiteral("1"));
    pause.SetPauseUnit(kPauseUnitMinutes);
    const QString one = pause.InternalGetActionDescriptionString();
    pause.SetPauseTime(QStringLiteral("2"));
    const QString two = pause.InternalGetActionDescriptionString();
    EXPECT_TRUE(one.contains(qvr::localized("PauseUnit1Minutes"))) << one.toStdString();
    EXPECT_TRUE(two.contains(qvr::localized("PauseUnitMinutes"))) << two.toStdString();
    EXPECT_NE(one, two);
    EXPECT_TRUE(two.contains(QStringLiteral("2")));
}

// ---------------------------------------------------------------------------------------------
// Pause Until

class PauseUntilRun : public ExecutorFixture
{
protected:
    // Runs a Pause Until whose condition becomes true `after` seconds from now; returns how late
    // the pause noticed, and counts the evaluations.
    double LatenessAfter(double after, bool reduce)
    {
        const double start = Now();
        auto pause = std::make_unique<APauseUntil>();
        pause->SetReduceCPUUsage(reduce);
        pause->GetConditions().AppendCondition(
            std::make_unique<AnswerCondition>(std::make_shared<std::function<bool()>>(
                [this, start, after]
                {
                    ++mEvaluations;
                    return Now() - start >= after;
                })));
        auto list = std::make_shared<HActionList>();
        list->AppendAction(std::move(pause));
        Run(list);
        EXPECT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 1000000));
        return Now() - start - after;
    }

    int mEvaluations = 0;
};

TEST(PauseUntilAction, StoredFormsAndSchedule)
{
    EXPECT_THROW(Load({{"MacroActionType", "PauseUntil"}}), XException);
    const auto loaded = Load({{"MacroActionType", "PauseUntil"},
                              {"Conditions", QVariantMap{{"ConditionList", QVariantList()}}},
                              {"ReduceCPUUsage", 0}});
    const auto* pause = dynamic_cast<const APauseUntil*>(loaded.get());
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(pause->GetReduceCPUUsage()) << "only a boolean counts";
    APauseUntil fast;
    fast.SetReduceCPUUsage(false);
    QVariantMap saved;
    fast.SaveToDictionary(saved);
    EXPECT_EQ(saved.value("ReduceCPUUsage"), QVariant(false));
    saved.clear();
    APauseUntil().SaveToDictionary(saved);
    EXPECT_FALSE(saved.contains("ReduceCPUUsage"));
    EXPECT_TRUE(saved.contains("Conditions"));

    const struct
    {
        double elapsed;
        bool decided;
        bool reduce;
        double interval;
    } cases[] = {
        {0, true, true, 0.02},  {10, true, true, 0.02},   {10.01, true, true, 0.5}, {60, true, true, 0.5},
        {60.01, true, true, 5}, {600, true, false, 0.02}, {600, false, true, 0.02},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(APauseUntil::NextTestTime(100, c.elapsed, c.decided, c.reduce) - 100, c.interval, 1e-9)
            << c.elapsed << " " << c.decided << " " << c.reduce;
}

TEST_F(PauseUntilRun, NoConditionsCompletesAtOnce)
{
    auto list = std::make_shared<HActionList>();
    list->AppendAction(std::make_unique<APauseUntil>());
    Run(list);
    EXPECT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 5));
}

TEST_F(PauseUntilRun, BacksOffTheLongerItWaits)
{
    // About fifty tests a second for ten seconds, then two a second.
    EXPECT_LE(LatenessAfter(30, true), 0.5 + 0.01);
    EXPECT_GT(mEvaluations, 450);
    EXPECT_LT(mEvaluations, 560);

    // After a minute, every five seconds.
    mEvaluations = 0;
    EXPECT_LE(LatenessAfter(120, true), 5 + 0.01);
    EXPECT_GT(mEvaluations, 560);
    EXPECT_LT(mEvaluations, 650);

    // Without the reduction it stays at fifty a second.
    mEvaluations = 0;
    EXPECT_LE(LatenessAfter(30, false), 0.02 + 0.01);
    EXPECT_GT(mEvaluations, 1400);
}

// ---------------------------------------------------------------------------------------------
// Pause Until Change

class PauseUntilChangeRun : public ExecutorFixture
{
protected:
    void SetUp() override
    {
        ExecutorFixture::SetUp();
        mDesktop = std::make_shared<Platform::SimulatedDesktop>();
        mDesktop->LaunchInFront(
            Platform::DesktopApplication{0, "org.example.first", "/usr/bin/first", "First"});
        mSecond = mDesktop->Launch(
            Platform::DesktopApplication{0, "org.example.second", "/usr/bin/second", "Second"});
        Platform::XDesktop::Install(mDesktop);
        XRunningApplicationsList::Start();
    }
    void TearDown() override
    {
        ExecutorFixture::TearDown();
        XRunningApplicationsList::Stop();
        Platform::XDesktop::Install(nullptr);
    }

    // Starts the pause with a time-out of `timeOut` seconds (0: the default) and returns its
    // tracking ID.
    QUuid Start(PauseUntilChangeActionType kind, double timeOut = 0)
    {
        auto pause = std::make_unique<APauseUntilChange>();
        pause->SetChangeActionType(kind);
        pause->SetTimeOutPeriod(timeOut);
        pause->SetTimeOutAbortsMacro(false);
        pause->SetNotifyOnTimeOut(false);
        auto list = std::make_shared<HActionList>();
        list->AppendAction(std::move(pause));
        const QUuid tracking = QUuid::createUuid();
        Run(list, tracking);
        return tracking;
    }

    // Ticks for `seconds` of clock time.
    void Wait(double seconds)
    {
        const double end = Now() + seconds;
        while (Now() < end && Tick())
        {
        }
    }

public:
    std::shared_ptr<Platform::SimulatedDesktop> mDesktop;
    qint64 mSecond = 0;
};

TEST(PauseUntilChangeAction, StoredKinds)
{
    const struct
    {
        QVariant stored;
        PauseUntilChangeActionType kind;
    } cases[] = {
        {"Clipboard", kPauseUntilChangeClipboard},
        {"Modifiers", kPauseUntilChangeModifiers},
        {"Mouse", kPauseUntilChangeMouse},
        {"Keys", kPauseUntilChangeKeys},
        {"Application", kPauseUntilChangeApplication},
        {"keys", kPauseUntilChangeClipboard},
        {qint64(3), kPauseUntilChangeClipboard},
        {QVariant(), kPauseUntilChangeClipboard},
    };
    for (const auto& c : cases)
    {
        QVariantMap keys{{"MacroActionType", "PauseUntilChange"}};
        if (c.stored.isValid())
            keys.insert("ChangeActionType", c.stored);
        const auto action = Load(keys);
        const auto* pause = dynamic_cast<const APauseUntilChange*>(action.get());
        ASSERT_NE(pause, nullptr);
        EXPECT_EQ(pause->GetChangeActionType(), c.kind) << QVFormat("%@", c.stored).toStdString();
        QVariantMap saved;
        pause->SaveToDictionary(saved);
        EXPECT_EQ(saved.value("ChangeActionType"), QVariant(kPauseUntilChangeActionTypes.StoredName(c.kind)));
    }
}

TEST_F(PauseUntilChangeRun, EachKindEndsAtItsChangeAndNotBefore)
{
    QV_REQUIRE_PRIVATE_BUS();
    Platform::XPasteboard::Install(std::make_shared<Platform::MemoryPasteboard>());
    const struct
    {
        PauseUntilChangeActionType kind;
        std::function<void(PauseUntilChangeRun&)> change;
    } cases[] = {
        {kPauseUntilChangeClipboard,
         [](PauseUntilChangeRun&) {
             EXPECT_TRUE(
                 Platform::XPasteboard::Current().Write({{Platform::Utf8TextMimeType(), "new"}}).ok());
         }},
        {kPauseUntilChangeModifiers,
         [](PauseUntilChangeRun& t) { t.mDesktop->SetModifierFlags(kCocoaShift); }},
        {kPauseUntilChangeModifiers,
         [](PauseUntilChangeRun& t) { t.mDesktop->SetModifierFlags(kCocoaCapsLock); }},
        {kPauseUntilChangeMouse, [](PauseUntilChangeRun& t) { t.mDesktop->SetMouseLocation(QPointF(3, 0)); }},
        {kPauseUntilChangeKeys, [](PauseUntilChangeRun& t) { t.mDesktop->SetKeyPressed(127, true); }},
        {kPauseUntilChangeApplication,
         [](PauseUntilChangeRun& t)
         {
             t.mDesktop->BringToFront(t.mSecond);
             // The running-applications list hears of it through the event loop.
             TestSupport::RunPendingEvents();
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(kPauseUntilChangeActionTypes.StoredName(c.kind).toStdString());
        mDesktop->SetModifierFlags(0);
        mDesktop->SetMouseLocation(QPointF(0, 0));
        mDesktop->SetKeyPressed(127, false);
        const QUuid tracking = Start(c.kind);
        // Changes the kind does not watch, and moves too small to count, do not end it.
        mDesktop->SetMouseLocation(QPointF(0.6, 0.4));
        if (c.kind != kPauseUntilChangeKeys)
            mDesktop->SetKeyPressed(5, true);
        Wait(1);
        ASSERT_TRUE(HExecuteActionListManager::IsExecuting(tracking));
        mDesktop->SetKeyPressed(5, false);

        c.change(*this);
        const double changed = Now();
        ASSERT_TRUE(TickUntil([&] { return !HExecuteActionListManager::IsExecuting(tracking); }, 1000));
        // Read ten times a second.
        EXPECT_LE(Now() - changed, 0.1 + 0.005);
    }
    Platform::XPasteboard::Install(nullptr);
}

TEST_F(PauseUntilChangeRun, AKeyHeldAtTheStartAndReleasedIsAChange)
{
    mDesktop->SetKeyPressed(0, true);
    const QUuid tracking = Start(kPauseUntilChangeKeys);
    Wait(0.5);
    ASSERT_TRUE(HExecuteActionListManager::IsExecuting(tracking));
    mDesktop->SetKeyPressed(0, false);
    EXPECT_TRUE(TickUntil([&] { return !HExecuteActionListManager::IsExecuting(tracking); }, 1000));
}

TEST_F(PauseUntilChangeRun, AStateThatCannotBeReadIsNoChange)
{
    // Without a desktop nothing can be read: the pause waits for its time-out instead of ending
    // as if the user had acted.
    Platform::XDesktop::Install(nullptr);
    for (const auto kind : {kPauseUntilChangeModifiers, kPauseUntilChangeMouse, kPauseUntilChangeKeys})
    {
        SCOPED_TRACE(kPauseUntilChangeActionTypes.StoredName(kind).toStdString());
        const double start = Now();
        const QUuid tracking = Start(kind, 2);
        ASSERT_TRUE(TickUntil([&] { return !HExecuteActionListManager::IsExecuting(tracking); }, 10000));
        EXPECT_GE(Now() - start, 2);
    }

    // A state that becomes readable later is where changes count from.
    const QUuid tracking = Start(kPauseUntilChangeKeys);
    Wait(0.5);
    mDesktop->SetKeyPressed(9, true);
    Platform::XDesktop::Install(mDesktop);
    Wait(0.5);
    ASSERT_TRUE(HExecuteActionListManager::IsExecuting(tracking));
    mDesktop->SetKeyPressed(9, false);
    EXPECT_TRUE(TickUntil([&] { return !HExecuteActionListManager::IsExecuting(tracking); }, 1000));
}

} // namespace PauseTests
