// Alert and Display Progress run by the executor on the test clock: Stop cancels the group and
// leaves the Stop text in "Alert Button", Continue leaves its own text, an alert left open
// past its 180 seconds is closed by the time-out; Display Progress drives the one panel and
// fails with its text when the calculation does not evaluate.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "Actions/ExecutorFixture.h"
#include "Actions/ActionTestSupport.h"
#include "Actions/Prompts/AAlert.h"
#include "Actions/Prompts/ADisplayProgress.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "LogTestSupport.h"
#include "Prompts/DisplayProgressPanelController.h"
#include "Prompts/QVAlertController.h"
#include "Defines/QVVariables.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"

using namespace ExecutorTest;

namespace
{
// Notes what "Alert Button" holds once the alert is done, while its execution still exists.
class RecordingAlertAction : public AAlert
{
public:
    explicit RecordingAlertAction(QString* seen) : mSeen(seen) {}
    bool IsActionCompleted() override
    {
        const bool done = AAlert::IsActionCompleted();
        if (done)
            *mSeen = TokenText::GetResult(QStringLiteral("%AlertButton%"));
        return done;
    }

private:
    QString* mSeen;
};

class PromptActions : public ExecutorFixture
{
protected:
    void SetUp() override
    {
        ExecutorFixture::SetUp();
        // "Alert Button" lives in the variable store.
        QVVariables::Finish();
        QVVariables::Start();
    }
    void TearDown() override
    {
        if (QPointer<QVAlertController> open = qvr::windowControllerWithClass<QVAlertController>())
        {
            open->Kill();
            TestSupport::RunMainLoopUntil([&] { return open.isNull(); }, 5);
        }
        if (QPointer<DisplayProgressPanelController> panel = DisplayProgressPanelController::Current())
        {
            panel->doClose(nullptr);
            TestSupport::RunMainLoopUntil([&] { return panel.isNull(); }, 5);
        }
        ExecutorFixture::TearDown();
        QVVariables::ExecutionAllFinished();
        QVVariables::Finish();
    }

    static QVAlertController* OpenAlert()
    {
        return qvr::windowControllerWithClass<QVAlertController>();
    }

    std::unique_ptr<AAlert> NewAlert(QString* seen)
    {
        auto alert = std::make_unique<RecordingAlertAction>(seen);
        alert->InitializeFromDictionary({{QStringLiteral("MacroActionType"), QStringLiteral("Alert")},
                                         {QStringLiteral("Title"), QStringLiteral("Careful")},
                                         {QStringLiteral("Text"), QStringLiteral("About to go on")}});
        return alert;
    }
};

std::unique_ptr<HBaseAction> DisplayProgressAction(const QString& progress)
{
    return Load(QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("DisplayProgress")},
                                         {QStringLiteral("Title"), QStringLiteral("Working")},
                                         {QStringLiteral("Progress"), progress}});
}
} // namespace

TEST_F(PromptActions, StopCancelsTheGroupAndContinueGoesOnEachLeavingItsButtonText)
{
    struct Case
    {
        const char* name;
        Qt::Key key;
        QString button;
        int afterRuns;
    } cases[] = {
        {"Stop", Qt::Key_Escape, QStringLiteral("Stop"), 0},
        {"Continue", Qt::Key_Return, QStringLiteral("Continue"), 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QString seen = QStringLiteral("(not set)");
        auto after = NewProbe();
        after->onDo = [&seen] { seen = TokenText::GetResult(QStringLiteral("%AlertButton%")); };
        const ScopedLogPreferences log({});
        Run(ListBuilder().Add(NewAlert(&seen)).Scripted(after).Build());
        ASSERT_TRUE(TickUntil([] { return OpenAlert() != nullptr; }, 50));
        QVAlertController* alert = OpenAlert();
        EXPECT_EQ(alert->title(), QStringLiteral("Careful"));
        EXPECT_EQ(alert->explanation(), QStringLiteral("About to go on"));
        Ticks(5);
        EXPECT_TRUE(HExecuteActionListManager::IsExecuting());
        // The alert takes the keyboard when it shows.
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return QApplication::activeWindow() == alert->window(); }, 5));
        QTest::keyClick(alert->window(), c.key);
        ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 200));
        EXPECT_EQ(after->started, c.afterRuns);
        if (c.afterRuns)
            EXPECT_EQ(seen, c.button);
    }
}

TEST_F(PromptActions, AnAlertLeftOpenIsClosedByItsTimeOut)
{
    QString seen;
    auto alert = NewAlert(&seen);
    EXPECT_TRUE(alert->HasTimeOut());
    EXPECT_EQ(alert->DefaultTimeOutPeriod(), 180);
    Run(ListBuilder().Add(std::move(alert)).Build());
    ASSERT_TRUE(TickUntil([] { return OpenAlert() != nullptr; }, 50));
    QPointer<QVAlertController> open = OpenAlert();
    mClock.Advance(179);
    Tick();
    EXPECT_FALSE(open->IsComplete());
    mClock.Advance(2);
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 200));
    EXPECT_TRUE(open.isNull() || open->IsComplete());
}

TEST_F(PromptActions, DisplayProgressDrivesTheOnePanelAndFailsOnABadCalculation)
{
    const ScopedLogPreferences log({});
    Run(ListBuilder().Add(DisplayProgressAction(QStringLiteral("-1"))).Build());
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 200));
    QPointer<DisplayProgressPanelController> panel = DisplayProgressPanelController::Current();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->indeterminateProgressIndicator()->isHidden());
    EXPECT_EQ(panel->titleField()->stringValue(), QStringLiteral("Working"));

    Run(ListBuilder().Add(DisplayProgressAction(QStringLiteral("25*2"))).Build());
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 200));
    EXPECT_EQ(DisplayProgressPanelController::Current(), panel);
    EXPECT_EQ(panel->progressIndicator()->doubleValue(), 50);

    Run(ListBuilder().Add(DisplayProgressAction(QStringLiteral("100"))).Build());
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 200));
    EXPECT_EQ(DisplayProgressPanelController::Current(), nullptr);
    TestSupport::RunMainLoopUntil([&] { return panel.isNull(); }, 5);

    auto after = NewProbe();
    Run(ListBuilder().Add(DisplayProgressAction(QStringLiteral("abc"))).Scripted(after).Build());
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 200));
    EXPECT_EQ(DisplayProgressPanelController::Current(), nullptr);
    EXPECT_EQ(after->started, 1); // does not stop the macro by default
    bool logged = false;
    for (const QString& line : ScopedLogPreferences::Lines())
        logged = logged || line.contains(QStringLiteral("Display Progress failed to calculate abc"));
    EXPECT_TRUE(logged);

    Run(ListBuilder().Add(DisplayProgressAction(QStringLiteral("10"))).Build());
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 200));
    ASSERT_TRUE(DisplayProgressPanelController::Current());
    EXPECT_NE(DisplayProgressPanelController::Current(), panel.data());
}

TEST(PromptActionLoading, AlertNeedsItsTextAndKeepsItsTitleAndDisplayProgressTakesDefaults)
{
    const auto loadFailure = [](const QVariantMap& dictionary) -> QString
    {
        try
        {
            HBaseAction::CreateFromPropertyList(dictionary);
        }
        catch (const XException& e)
        {
            return e.Message();
        }
        return QStringLiteral("(loaded)");
    };
    EXPECT_EQ(loadFailure({{"MacroActionType", "Alert"}, {"Title", "T"}}),
              QStringLiteral("dictionary->Get( CFSTR(\"Text\"), newString )"));
    EXPECT_EQ(loadFailure({{"MacroActionType", "Alert"}, {"Text", qint64(3)}}),
              QStringLiteral("dictionary->Get( CFSTR(\"Text\"), newString )"));

    auto alert = Load(QVariantMap{{"MacroActionType", "Alert"}, {"Title", qint64(1)}, {"Text", "x"}});
    auto* typed = dynamic_cast<AAlert*>(alert.get());
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->GetTitle(), QString());
    EXPECT_EQ(typed->GetSoundPath(), QString());
    EXPECT_EQ(alert->GetAddActionByNameExtraSearchString(), (QStringList{"dialog", "window"}));
    auto clone = alert->Clone();
    EXPECT_EQ(clone->CopyToPropertyList(), alert->CopyToPropertyList());

    auto progress = Load(QVariantMap{{"MacroActionType", "DisplayProgress"}, {"Progress", qint64(5)}});
    auto* shown = dynamic_cast<ADisplayProgress*>(progress.get());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->GetTitle(), QStringLiteral("Quavrel Progress"));
    EXPECT_EQ(shown->GetProgress(), QStringLiteral("50"));
    EXPECT_TRUE(progress->ActionCanFail());
    EXPECT_FALSE(progress->DefaultStopOnFailure());
}
