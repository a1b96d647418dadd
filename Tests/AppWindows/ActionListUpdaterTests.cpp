// The action list updater on the test clock: rows whose panes show live state are refreshed one
// per 0.1 s with a pause that makes a short pass last a second, a long pass is followed by 0.1 s,
// a list with nothing to refresh ends a pass once a second, and rows out of sight (scrolled away,
// or the window hidden) are not refreshed; a hidden window is looked at once a second and the
// walk starts from the top when it shows again.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <QWindow>

#include "ActionRowsTestPane.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVWindow.h"
#include "LogTestSupport.h"
#include "MacroEditWindowTest.h"
#include "Macros/MMacro.h"
#include "MacrosWindow/ActionListUpdater.h"
#include "MacrosWindow/ActionList/ActionViewListController.h"
#include "Platform/Clock.h"
#include "TestSupport.h"
#include "UITestSupport.h"

namespace
{
QString UpdaterUID(int n)
{
    return QStringLiteral("7E2F0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

class UpdaterSource : public ActionViewListSource
{
public:
    void actionViewListChange(ActionViewListController*, const QString&) override {}
};

struct Refresh
{
    double time;
    int64_t uid;
};

class ActionListUpdaterTest : public MacroEditWindowTest
{
protected:
    void TearDown() override
    {
        mUpdater.reset();
        mController.reset();
        delete mListWindow.data();
        ActionRowsTestPane::Unregister();
        MacroEditWindowTest::TearDown();
    }

    // `count` comment rows, open (their panes refresh) or closed, in a window `height` tall.
    void Open(int count, bool open, double height)
    {
        mClock = dynamic_cast<Platform::TestClock*>(Platform::Clock::Current().get());
        ASSERT_NE(mClock, nullptr);
        ActionRowsTestPane::Register([this](ActionRowsTestPane* pane) {
            mRefreshes.push_back({mClock->EventTime(), pane->macroAction()->GetActionUID()});
        });
        QVariantList actions;
        for (int i = 1; i <= count; ++i)
            actions << QVariantMap{{u"MacroActionType"_qs, u"Comment"_qs}, {u"Title"_qs, QString::number(i)},
                                   {u"Text"_qs, u"t"_qs}, {u"ActionUID"_qs, i}, {u"IsDisclosed"_qs, open}};
        OpenOver(QVariantList{QVariantMap{
            {u"UID"_qs, UpdaterUID(1)},
            {u"Name"_qs, u"Work"_qs},
            {u"Macros"_qs, QVariantList{QVariantMap{{u"UID"_qs, UpdaterUID(101)},
                                                    {u"Name"_qs, u"Live"_qs},
                                                    {u"Triggers"_qs, QVariantList()},
                                                    {u"Actions"_qs, actions}}}}}});
        // The window's own list shows its placeholder and so has an updater of its own; only the
        // list made here is measured.
        mPane->viewWillHide();
        mListWindow = new QVWindow(QRectF(100, 100, 420, height));
        mScroll = new QVScrollView(QRectF(0, 0, 420, height));
        mListWindow->contentView()->addSubview(mScroll);
        auto* list = new ViewList(QRectF(0, 0, 420, 30 * count));
        mScroll->setDocumentView(list);
        mController = std::make_unique<ActionViewListController>(list, &mSource);
        mController->setActions(MMacroSerializedObject::FindMacroByUID(UpdaterUID(101))->GetActionList());
        ASSERT_TRUE(TestSupport::ActivateForTest(mListWindow));
        mUpdater = ActionListUpdater::start(list);
        mStart = mClock->EventTime();
    }
    // Moves the clock on in steps of 0.05 s for `seconds`.
    void Run(double seconds)
    {
        for (int i = 0; i < int(std::lround(seconds / 0.05)); ++i)
            mClock->Advance(0.05);
    }
    std::vector<double> TimesOf(int64_t uid) const
    {
        std::vector<double> times;
        for (const Refresh& r : mRefreshes)
            if (r.uid == uid)
                times.push_back(r.time - mStart);
        return times;
    }

    Platform::TestClock* mClock = nullptr;
    QPointer<QVWindow> mListWindow;
    QVScrollView* mScroll = nullptr;
    UpdaterSource mSource;
    std::unique_ptr<ActionViewListController> mController;
    std::unique_ptr<ActionListUpdater> mUpdater;
    std::vector<Refresh> mRefreshes;
    double mStart = 0;
};

TEST_F(ActionListUpdaterTest, AShortPassLastsASecondAndALongOneIsFollowedByATenth)
{
    struct Case
    {
        int rows;
        double period;
    };
    // Each row refreshed `period` apart, row n of a pass at 0.1 × n s.
    for (const Case& c : {Case{3, 1.0}, Case{25, 2.6}})
    {
        SCOPED_TRACE(c.rows);
        if (mListWindow)
        {
            // Each case over a list and domain of its own.
            mUpdater.reset();
            mController.reset();
            delete mListWindow.data();
            mRefreshes.clear();
            ActionRowsTestPane::Unregister();
            MacroEditWindowTest::TearDown();
        }
        Open(c.rows, true, 30 * c.rows + 10);
        Run(3 * c.period + 0.05);
        for (int uid = 1; uid <= c.rows; ++uid)
        {
            SCOPED_TRACE(uid);
            const std::vector<double> times = TimesOf(uid);
            ASSERT_EQ(times.size(), 3u);
            EXPECT_NEAR(times[0], 0.1 * uid, 1e-6);
            for (size_t i = 1; i < times.size(); ++i)
                EXPECT_NEAR(times[i] - times[i - 1], c.period, 1e-6);
        }
    }
}

TEST_F(ActionListUpdaterTest, NothingToRefreshEndsAPassOnceASecond)
{
    const ScopedLogPreferences log({{u"Debug"_qs, u"ActionListUpdater"_qs}});
    // Each end of a pass as a line of its own, not folded into a repeat count.
    XErrorHandler::AddNeverFoldedPrefix(u"Finished Scan"_qs);
    Open(3, false, 200);
    Run(3.05);
    EXPECT_TRUE(mRefreshes.empty());
    EXPECT_EQ(ScopedLogPreferences::Lines().filter(u"Finished Scan"_qs).size(), 3);
}

TEST_F(ActionListUpdaterTest, RowsOutOfSightAreNotRefreshed)
{
    // Five rows of 30 in a window 100 tall: the fifth is below the visible part.
    Open(5, true, 100);
    Run(2.05);
    EXPECT_TRUE(TimesOf(5).empty());
    EXPECT_EQ(TimesOf(1).size(), 2u);

    mScroll->scrollToPoint(QPointF(0, 50));
    mRefreshes.clear();
    Run(2.05);
    EXPECT_TRUE(TimesOf(1).empty());
    EXPECT_FALSE(TimesOf(5).empty());
}

TEST_F(ActionListUpdaterTest, AHiddenWindowIsLookedAtOnceASecondAndTheWalkStartsAgain)
{
    Open(3, true, 120);
    Run(0.15); // the first row refreshed, the second due next
    ASSERT_EQ(mRefreshes.size(), 1u);
    mListWindow->hide();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !mListWindow->windowHandle()->isExposed(); }, 5));
    mRefreshes.clear();
    Run(3.0);
    EXPECT_TRUE(mRefreshes.empty());
    EXPECT_TRUE(mUpdater->running());

    mListWindow->show();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return mListWindow->windowHandle()->isExposed(); }, 5));
    Run(1.05);
    ASSERT_FALSE(mRefreshes.empty());
    EXPECT_EQ(mRefreshes.front().uid, 1);

    mUpdater->stop();
    mRefreshes.clear();
    Run(2.0);
    EXPECT_TRUE(mRefreshes.empty());
}

TEST(ActionListUpdaterWalk, ADeepNestingStopsDescendingWithoutWritingPastTheIndexes)
{
    ActionListUpdater::ViewIndex walk;
    walk.SetIndex(ActionListUpdater::ViewIndex::kMaxDepth - 1, 4);
    EXPECT_EQ(walk.mDepth, ActionListUpdater::ViewIndex::kMaxDepth);
    walk.SetIndex(ActionListUpdater::ViewIndex::kMaxDepth, 1); // refused
    EXPECT_EQ(walk.mDepth, ActionListUpdater::ViewIndex::kMaxDepth);
    EXPECT_EQ(walk.mIndecies[ActionListUpdater::ViewIndex::kMaxDepth - 1], 4);
    walk.SetIndex(2, 7);
    EXPECT_EQ(walk.mDepth, 3);

    // A chain of views deeper than the walk keeps: visited without reading past its end.
    QVWindow window(QRectF(100, 100, 200, 200));
    QVView* at = window.contentView();
    for (int i = 0; i < ActionListUpdater::ViewIndex::kMaxDepth + 5; ++i)
    {
        auto* child = new QVView(QRectF(0, 0, 10, 10));
        at->addSubview(child);
        at = child;
    }
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    ActionListUpdater::ViewIndex deep;
    EXPECT_EQ(deep.Next(window.contentView()), nullptr);
    EXPECT_EQ(deep.mDepth, 1);
}
} // namespace
