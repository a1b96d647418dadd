// An action's failure: whether its execution stops, what the following action reads, and what
// the user is told, for each stop-on-failure and notify setting, inside and outside a try block.
#include "Actions/ExecutorFixture.h"

#include "Defines/QVUserNotifications.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "LogTestSupport.h"

using namespace ExecutorTest;
using M = HExecuteActionListManager;

namespace ExecutorFailureTests
{
struct Shown
{
    QVUserNotificationKind kind;
    QString title;
    QString text;
};

class ExecutorFailure : public ExecutorFixture
{
protected:
    void SetUp() override
    {
        ExecutorFixture::SetUp();
        QVUserNotifications::SetPresenterHook(
            [this](QVUserNotificationKind kind, const QString& title, const QString& text) {
                mShown.push_back({kind, title, text});
            });
        QVPreferences::Set(QVPreferences::kLastAbortedActionID, qint64(0));
    }
    void TearDown() override
    {
        QVUserNotifications::SetPresenterHook({});
        ExecutorFixture::TearDown();
    }

    static qint64 LastAbortedAction() { return QVPreferences::Get(QVPreferences::kLastAbortedActionID); }

    std::vector<Shown> mShown;
};

std::unique_ptr<HBaseAction> Failing(const ProbePtr& probe, int32_t stop, bool notify, bool defaultStop)
{
    Settings settings;
    settings.defaultStopOnFailure = defaultStop;
    settings.description = QStringLiteral("Failing Step");
    auto action = std::make_unique<ScriptedAction>(probe, settings);
    action->SetStopOnFailure(stop);
    action->SetNotifyOnFailure(notify);
    action->UseActionUID(515);
    return action;
}

TEST_F(ExecutorFailure, StopAndNotifySettingsInsideAndOutsideATryBlock)
{
    enum Outcome
    {
        kContinues, // the next action runs and reads the failure
        kCancelled, // nothing after the failure runs
        kCaught,    // the catch actions run and read the failure
    };
    struct Case
    {
        const char* name;
        int32_t stop;
        bool defaultStop;
        bool notify;
        bool inTry;
        Outcome outcome;
        std::optional<QVUserNotificationKind> shown;
    } cases[] = {
        {"no stop, notify", kStopOnFailureNo, true, true, false, kContinues, kQVUserNotificationActionFailed},
        {"stop, notify", kStopOnFailureYes, false, true, false, kCancelled, kQVUserNotificationMacroCancelled},
        {"stop in try", kStopOnFailureYes, false, true, true, kCaught, std::nullopt},
        {"no stop in try still shown", kStopOnFailureNo, false, true, true, kContinues,
         kQVUserNotificationActionFailed},
        {"class default stops", kStopOnFailureClassDefault, true, true, false, kCancelled,
         kQVUserNotificationMacroCancelled},
        {"class default goes on", kStopOnFailureClassDefault, false, true, false, kContinues,
         kQVUserNotificationActionFailed},
        {"stop, silent", kStopOnFailureYes, false, false, false, kCancelled, std::nullopt},
        {"no stop, silent", kStopOnFailureNo, false, false, false, kContinues, std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mShown.clear();
        QVPreferences::Set(QVPreferences::kLastAbortedActionID, qint64(0));
        auto failing = NewProbe(Behaviour::Fail);
        QString readAfter;
        auto after = NewProbe();
        after->onDo = [&] { readAfter = M::ExecutingActionResult(); };
        QString readInCatch;
        auto caught = NewProbe();
        caught->onDo = [&] { readInCatch = M::ExecutingActionResult(); };
        auto outer = NewProbe();

        auto failingList = ListBuilder().Add(Failing(failing, c.stop, c.notify, c.defaultStop)).Scripted(after).Build();
        if (c.inTry)
            Run(ListBuilder()
                    .Add(std::make_unique<ScriptedTryCatch>(failingList, ListBuilder().Scripted(caught).Build(),
                                                            NewProbe()))
                    .Scripted(outer)
                    .Build(),
                QUuid(), kDisplayInList, QStringLiteral("Failing Macro"));
        else
            Run(failingList, QUuid(), kDisplayInList, QStringLiteral("Failing Macro"));
        ASSERT_TRUE(TickUntil([] { return !M::IsExecuting(); }, 50));

        ASSERT_EQ(failing->started, 1);
        EXPECT_EQ(after->started, c.outcome == kContinues ? 1 : 0);
        if (c.outcome == kContinues)
        {
            EXPECT_EQ(readAfter, QStringLiteral("scripted failure"));
        }
        EXPECT_EQ(caught->started, c.outcome == kCaught ? 1 : 0);
        if (c.outcome == kCaught)
        {
            EXPECT_EQ(readInCatch, QStringLiteral("scripted failure"));
            EXPECT_EQ(outer->started, 1);
        }
        // A stopping failure names its action for the editor, caught or not.
        EXPECT_EQ(LastAbortedAction(), c.outcome == kContinues ? 0 : 515);

        ASSERT_EQ(mShown.size(), c.shown ? 1u : 0u);
        if (c.shown)
        {
            const bool cancelled = *c.shown == kQVUserNotificationMacroCancelled;
            EXPECT_EQ(mShown[0].kind, *c.shown);
            EXPECT_EQ(mShown[0].title, cancelled ? QStringLiteral("Macro Cancelled") : QStringLiteral("Action Failed"));
            // The format's arguments: the message, the macro, the action.
            EXPECT_EQ(mShown[0].text,
                      QVFormat(qvr::localized(cancelled ? QStringLiteral("MacroCancelledFormat")
                                                        : QStringLiteral("ActionFailedFormat")),
                               QStringLiteral("scripted failure"), QStringLiteral("Failing Macro"),
                               QStringLiteral("Failing Step")));
        }
    }
}

TEST_F(ExecutorFailure, AbsentMessageDoesNothingAndNoExecutionStillNotifies)
{
    auto probe = NewProbe();
    auto action = Failing(probe, kStopOnFailureYes, true, false);
    action->ThisActionFailed(QString());
    EXPECT_FALSE(action->ThisActionHasFailed());
    EXPECT_TRUE(mShown.empty());

    // Outside any execution the failure is still marked and the user still told.
    action->ThisActionFailed(QStringLiteral("no execution"));
    EXPECT_TRUE(action->ThisActionHasFailed());
    ASSERT_EQ(mShown.size(), 1u);
    EXPECT_EQ(mShown[0].kind, kQVUserNotificationMacroCancelled);
    EXPECT_TRUE(mShown[0].text.startsWith(QStringLiteral("no execution")));
}

TEST_F(ExecutorFailure, TimeOutNotifiesWithItsOwnText)
{
    Settings settings;
    settings.timeOut = 0.05;
    auto hang = NewProbe(Behaviour::Hang);
    auto action = std::make_unique<ScriptedAction>(hang, settings);
    action->UseActionUID(99);
    action->SetTimeOutAbortsMacro(false);
    Run(ListBuilder().Add(std::move(action)).Build());
    ASSERT_TRUE(TickUntil([] { return !M::IsExecuting(); }, 500));
    ASSERT_EQ(mShown.size(), 1u);
    EXPECT_EQ(mShown[0].kind, kQVUserNotificationActionFailed);
    EXPECT_TRUE(mShown[0].text.startsWith(QVFormat(qvr::localized(QStringLiteral("TimeoutExceeded")), 99LL)));
}

TEST_F(ExecutorFailure, FullStopAndCannotFailAreLoggedAndTheFailureStillHandled)
{
    const QString message = QStringLiteral("Could not do it.");
    for (const bool zany : {false, true})
    {
        SCOPED_TRACE(zany ? "zany" : "quiet");
        ScopedLogPreferences logs(zany ? QVariantMap{{QStringLiteral("Zany"), true}} : QVariantMap{});
        mShown.clear();
        // A class that declares it cannot fail.
        auto action = HBaseAction::CreateActionOfType(HActionType::SetVariableToText);
        ASSERT_FALSE(action->ActionCanFail());
        action->UseActionUID(42);
        action->SetStopOnFailure(kStopOnFailureNo);
        action->SetNotifyOnFailure(true);
        action->ThisActionFailed(message);

        EXPECT_TRUE(action->ThisActionHasFailed());
        const QStringList lines = ScopedLogPreferences::Lines();
        EXPECT_EQ(lines.contains(QStringLiteral("ALERT: Cancel Message “Could not do it.” ends in “.”")), zany);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
            return line.startsWith(QStringLiteral("!ActionCanFail() for Action ")) &&
                   line.endsWith(QStringLiteral(" with failure Could not do it."));
        }));
        EXPECT_TRUE(lines.contains(QStringLiteral("Action 42 failed: Could not do it.")));
        // The message itself is used as it is.
        ASSERT_EQ(mShown.size(), 1u);
        EXPECT_EQ(mShown[0].kind, kQVUserNotificationActionFailed);
        EXPECT_TRUE(mShown[0].text.startsWith(message));
    }
}

} // namespace ExecutorFailureTests
