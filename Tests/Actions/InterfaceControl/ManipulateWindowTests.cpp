#include <gtest/gtest.h>

#include <algorithm>

#include "Actions/ActionTestSupport.h"
#include "Actions/ExecutorFixture.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/InterfaceControl/AManipulateWindow.h"
#include "Defines/QVPreferences.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XRunningApplicationsList.h"

using namespace ExecutorTest;
using namespace Platform;

namespace ManipulateWindowTests
{
QVariantMap Stored(QVariantMap keys)
{
    keys.insert(QStringLiteral("MacroActionType"), QStringLiteral("ManipulateWindow"));
    return keys;
}

QString LoadFailureInManipulateWindow(const QVariantMap& dictionary)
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

std::unique_ptr<AManipulateWindow> Make(ManipulateWindowActionType action, ManipulateWindowTargetType targeting,
                                        const QString& h = QStringLiteral("0"),
                                        const QString& v = QStringLiteral("0"))
{
    auto made = std::make_unique<AManipulateWindow>();
    made->SetAction(action);
    made->SetTargeting(targeting);
    made->SetHorizontal(h);
    made->SetVertical(v);
    return made;
}

TEST(ManipulateWindowAction, LoadsOldAndNewKeysAndRefusesMissingChoices)
{
    EXPECT_EQ(LoadFailureInManipulateWindow(Stored({{"Action", "CloseWindow"}})), QStringLiteral("good"));
    EXPECT_EQ(LoadFailureInManipulateWindow(Stored({{"Targeting", "FrontWindow"}})), QStringLiteral("good"));
    EXPECT_EQ(LoadFailureInManipulateWindow(Stored({{"Targeting", "Sideways"}, {"Action", "CloseWindow"}})), QStringLiteral("good"));

    // Older files kept integers; an empty window number means the last engine window.
    const auto loaded = Load(Stored({{"Targeting", "QVLastWindow"},
                                     {"Action", "MoveWindowBy"},
                                     {"Horizontal", qint64(-4)},
                                     {"Vertical", qint64(9)},
                                     {"WindowIndex", qint64(3)},
                                     {"WindowID", ""}}));
    QVariantMap saved;
    loaded->SaveToDictionary(saved);
    const QVariantMap expected{{"Targeting", "QVLastWindow"},  {"Action", "MoveWindowBy"},
                               {"WindowName", ""},             {"HorizontalExpression", "-4"},
                               {"VerticalExpression", "9"},    {"WidthExpression", "300"},
                               {"HeightExpression", "300"},    {"WindowIndexExpression", "3"}};
    EXPECT_TRUE(PlistEqual(saved, expected)) << DescribeDifference(expected, saved).toStdString();

    const auto front = Load(Stored({{"Targeting", "FrontWindow"}, {"Action", "ZoomWindow"}, {"WindowID", "77"}}));
    saved.clear();
    front->SaveToDictionary(saved);
    EXPECT_EQ(saved.value("WindowID"), QVariant("77"));
    EXPECT_TRUE(saved.contains("TargetingType"));
    EXPECT_EQ(saved.value("HorizontalExpression"), QVariant("125"));
}

TEST(ManipulateWindowAction, MergesRecordedMovesAndResizesOfTheFrontWindow)
{
    struct Case
    {
        ManipulateWindowActionType first;
        const char *h1, *v1;
        ManipulateWindowActionType second;
        const char *h2, *v2;
        bool merges;
        ManipulateWindowActionType action;
        const char *h, *v;
    } cases[] = {
        {kManipulateWindowMoveWindowTo, "10", "20", kManipulateWindowMoveWindowTo, "30", "40", true,
         kManipulateWindowMoveWindowTo, "30", "40"},
        {kManipulateWindowMoveWindowBy, "10", "5", kManipulateWindowMoveWindowBy, "-3", "1", true,
         kManipulateWindowMoveWindowBy, "7", "6"},
        {kManipulateWindowMoveWindowTo, "10", "5", kManipulateWindowMoveWindowBy, "-3", "1", true,
         kManipulateWindowMoveWindowTo, "7", "6"},
        {kManipulateWindowResizeWindowBy, "1", "1", kManipulateWindowResizeWindowTo, "300", "200", true,
         kManipulateWindowResizeWindowTo, "300", "200"},
        // Sums need plain integers on both sides.
        {kManipulateWindowMoveWindowBy, "10", "N", kManipulateWindowMoveWindowBy, "-3", "1", false, {}, "", ""},
        {kManipulateWindowMoveWindowBy, "10", "5", kManipulateWindowResizeWindowBy, "1", "1", false, {}, "", ""},
        {kManipulateWindowCenterWindow, "0", "0", kManipulateWindowMoveWindowTo, "1", "1", false, {}, "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QVFormat("%@ %@ then %@ %@", c.h1, c.v1, c.h2, c.v2).toStdString());
        const auto first = Make(c.first, kManipulateWindowFrontWindow, c.h1, c.v1);
        const auto second = Make(c.second, kManipulateWindowFrontWindow, c.h2, c.v2);
        const auto merged = first->Merge(*second);
        ASSERT_EQ(bool(merged), c.merges);
        if (!merged)
            continue;
        const auto* result = dynamic_cast<const AManipulateWindow*>(merged.get());
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->GetAction(), c.action);
        EXPECT_EQ(result->GetHorizontal(), QString::fromLatin1(c.h));
        EXPECT_EQ(result->GetVertical(), QString::fromLatin1(c.v));
    }
    // Only front-window actions merge.
    EXPECT_FALSE(Make(kManipulateWindowMoveWindowTo, kManipulateWindowWindowIndex)
                     ->Merge(*Make(kManipulateWindowMoveWindowTo, kManipulateWindowWindowIndex)));
}

TEST(ManipulateWindowAction, CentringShiftsHalvesUpAndLeft)
{
    EXPECT_EQ(AManipulateWindow::CentredOrigin(QRectF(0, 0, 201, 201), QSizeF(0, 0)), QPointF(100, 100));
    EXPECT_EQ(AManipulateWindow::CentredOrigin(QRectF(0, 0, 200, 100), QSizeF(100, 50)), QPointF(50, 25));
}

class ManipulateWindowRun : public ExecutorFixture
{
protected:
    void SetUp() override
    {
        ExecutorFixture::SetUp();
        mDesktop = std::make_shared<SimulatedDesktop>();
        mProcess = mDesktop->LaunchInFront(DesktopApplication{0, "org.example.editor", "/usr/bin/editor", "Editor"});
        mDesktop->SetScreens({DesktopScreen{QRectF(0, 0, 1920, 1080), true},
                              DesktopScreen{QRectF(1920, 0, 1280, 1024), false}});
        XDesktop::Install(mDesktop);
        XRunningApplicationsList::Start();
        QVPreferences::Set(QVPreferences::kWindowSetFrameAnimationTimeID, 0.3f);
    }
    void TearDown() override
    {
        ExecutorFixture::TearDown();
        XRunningApplicationsList::Stop();
        XDesktop::Install(nullptr);
    }

    void ThreeWindows()
    {
        mDesktop->SetWindows({
            DesktopWindow{11, mProcess, QStringLiteral("Report - Google Chrome"), "AXStandardWindow",
                          QRectF(10, 10, 400, 300), true, true},
            DesktopWindow{12, mProcess, QStringLiteral("Notes"), "AXStandardWindow", QRectF(1800, 100, 400, 300)},
            DesktopWindow{13, mProcess, QStringLiteral("Other"), "AXStandardWindow", QRectF(50, 60, 200, 100)},
        });
    }

    // Runs the action and returns the execution's action result after it, and the clock time
    // the action took.
    QString Run(std::unique_ptr<HBaseAction> action, double* took = nullptr)
    {
        QString result;
        double started = 0, ended = 0;
        auto before = NewProbe(), after = NewProbe();
        before->onDo = [&] { started = Platform::Clock::Get().EventTime(); };
        after->onDo = [&]
        {
            ended = Platform::Clock::Get().EventTime();
            result = HExecuteActionListManager::ExecutingActionResult();
        };
        auto list = std::make_shared<HActionList>();
        list->AppendAction(std::make_unique<ScriptedAction>(before, Settings{}));
        list->AppendAction(std::move(action));
        list->AppendAction(std::make_unique<ScriptedAction>(after, Settings{}));
        ExecutorFixture::Run(list);
        EXPECT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }));
        if (took)
            *took = ended - started;
        return result;
    }

    QRectF Frame(qint64 number)
    {
        for (const DesktopWindow& window : *mDesktop->Windows())
            if (window.windowNumber == number)
                return window.frame;
        return {};
    }

    std::shared_ptr<SimulatedDesktop> mDesktop;
    qint64 mProcess = 0;
};

TEST_F(ManipulateWindowRun, ChoosesWindowsByIndexAndName)
{
    struct Case
    {
        ManipulateWindowTargetType targeting;
        const char* choice;
        qint64 moved; // 0: none
        const char* failure;
    } cases[] = {
        {kManipulateWindowWindowIndex, "-1", 13, nullptr},
        {kManipulateWindowWindowIndex, "1.5", 12, nullptr},
        {kManipulateWindowWindowIndex, "0", 0, "Manipulate Window failed to find window with index 0"},
        {kManipulateWindowWindowIndex, "-4", 0, "Manipulate Window failed to find window with index -4"},
        {kManipulateWindowWindowIndex, "x+", 0, "Manipulate Window Image failed to evaluate x+"},
        {kManipulateWindowNamedWindow, "rEPORT", 11, nullptr},
        {kManipulateWindowWindowNameContaining, "OTE", 12, nullptr},
        {kManipulateWindowWindowNameMatching, "^oth", 13, nullptr},
        {kManipulateWindowNamedWindow, "Repo", 0, "Manipulate Window could not find any matching windows"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.choice);
        ThreeWindows();
        auto action = Make(kManipulateWindowMoveWindowTo, c.targeting, QStringLiteral("WINDOW(Left)+5"),
                           QStringLiteral("7"));
        action->SetWindowIndex(QString::fromLatin1(c.choice));
        action->SetWindowName(QString::fromLatin1(c.choice));
        const QString result = Run(std::move(action));
        if (c.failure)
        {
            EXPECT_EQ(result, QString::fromLatin1(c.failure));
        }
        for (qint64 number : {11, 12, 13})
        {
            const bool moved = Frame(number).top() == 7;
            EXPECT_EQ(moved, number == c.moved) << number;
        }
        if (c.moved == 13)
        {
            EXPECT_EQ(Frame(13).topLeft(), QPointF(55, 7)); // the calculation sees the window's frame
        }
    }
}

TEST_F(ManipulateWindowRun, MoveAndResizeTakesFourFramePauses)
{
    ThreeWindows();
    auto action = Make(kManipulateWindowMoveAndResize, kManipulateWindowFrontWindow, QStringLiteral("100"),
                       QStringLiteral("200"));
    action->SetWidth(QStringLiteral("640"));
    action->SetHeight(QStringLiteral("480"));
    double took = 0;
    Run(std::move(action), &took);
    EXPECT_EQ(Frame(11), QRectF(100, 200, 640, 480));
    EXPECT_GE(took, 1.2);
    EXPECT_LT(took, 1.3);
    std::vector<QString> log = mDesktop->EventLog();
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const QString& l) { return l.contains("window 11"); }), 4);
}

TEST_F(ManipulateWindowRun, CentresOnTheScreenHoldingMostOfTheWindow)
{
    ThreeWindows();
    Run(Make(kManipulateWindowCenterWindow, kManipulateWindowWindowIndex));
    // Window 2 lies mostly on the second screen: 1920 + (1280 - 400) / 2, (1024 - 300) / 2.
    EXPECT_EQ(Frame(12), QRectF(2360, 362, 400, 300));
}

TEST_F(ManipulateWindowRun, ImmediateOperationsAndTheFrontWindowWithoutWindows)
{
    // No front window: nothing happens, nothing fails, nothing is credited.
    mDesktop->SetWindows({});
    auto lonely = Make(kManipulateWindowCloseWindow, kManipulateWindowFrontWindow);
    EXPECT_EQ(lonely->DoAction(), 0);
    EXPECT_FALSE(lonely->ThisActionHasFailed());
    EXPECT_TRUE(lonely->IsActionCompleted());

    ThreeWindows();
    auto minimise = Make(kManipulateWindowMinimizeWindow, kManipulateWindowWindowIndex);
    minimise->SetWindowIndex(QStringLiteral("3"));
    Run(std::move(minimise));
    EXPECT_TRUE(*mDesktop->IsWindowMinimized(13));
    auto toggle = Make(kManipulateWindowMinimizeWindow, kManipulateWindowWindowIndex);
    toggle->SetWindowIndex(QStringLiteral("3"));
    Run(std::move(toggle));
    EXPECT_FALSE(*mDesktop->IsWindowMinimized(13));

    auto close = Make(kManipulateWindowCloseWindow, kManipulateWindowNamedWindow);
    close->SetWindowName(QStringLiteral("notes"));
    Run(std::move(close));
    EXPECT_TRUE(Frame(12).isNull());
}

TEST_F(ManipulateWindowRun, EngineWindowTargetsNeedAnEngineWindow)
{
    EXPECT_EQ(Run(Make(kManipulateWindowCloseWindow, kManipulateWindowQVLastWindow)),
              QStringLiteral("Manipulate Window failed to find engine window with id “”"));
    mDesktop->SetPermissions(false, true);
    EXPECT_EQ(Run(Make(kManipulateWindowCloseWindow, kManipulateWindowFrontWindow)),
              QStringLiteral("Manipulate Window action required Accessibility which is disabled"));
}

} // namespace ManipulateWindowTests
