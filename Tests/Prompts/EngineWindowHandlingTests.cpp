// The list of engine windows that take the keyboard: closing the newer of two makes the older
// key, closing the last gives the front back once, a window reported closed twice resets once,
// windows that have gone drop out, the lists empty when the engine stops being active, and the
// keyboard goes back to the window the user was in.
// (On a real X server the engine's alert is driven from outside in Tests/PlatformX11; the
// windows that join these lists have no macro that shows them yet.)
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <QApplication>
#include <QScopeGuard>

#include "HIFramework/EngineWindowHandling.h"
#include "HIFramework/QVWindow.h"
#include "LogTestSupport.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "TestSupport.h"
#include "XCAF/XRunningApplicationsList.h"

using TestSupport::RunMainLoopUntil;

namespace
{
class EngineWindowHandlingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EngineWindowHandling::Clear();
        EngineWindowHandling::SetResetFrontHook([this] { ++mResets; });
    }
    void TearDown() override
    {
        for (auto& window : mWindows)
            window.reset();
        EngineWindowHandling::Clear();
        EngineWindowHandling::SetResetFrontHook({});
    }

    QVWindow* NewEngineWindow(const QString& title)
    {
        auto& window = mWindows.emplace_back(std::make_unique<QVWindow>(QRectF(100, 100, 200, 120)));
        window->setWindowTitle(title);
        return window.get();
    }

    static qsizetype LinesWith(const QString& text)
    {
        qsizetype count = 0;
        for (const QString& line : TestSupport::LogLines())
            count += line.contains(text) ? 1 : 0;
        return count;
    }

    int mResets = 0;
    std::vector<std::unique_ptr<QVWindow>> mWindows;
    ScopedLogPreferences mLog{{{QStringLiteral("Debug"), QStringLiteral("EngineWindowHandling")}}};
};
} // namespace

TEST_F(EngineWindowHandlingTest, ClosingTheNewerMakesTheOlderKeyAndTheLastGivesTheFrontBackOnce)
{
    QVWindow* older = NewEngineWindow(QStringLiteral("Older"));
    QVWindow* newer = NewEngineWindow(QStringLiteral("Newer"));
    EngineWindowHandling::ActivateAndMakeKey(older);
    EngineWindowHandling::ActivateAndMakeKey(newer);
    ASSERT_TRUE(RunMainLoopUntil([&] { return QApplication::activeWindow() == newer; }, 5));
    EXPECT_EQ(EngineWindowHandling::WindowCount(), 2u);

    newer->hide();
    EngineWindowHandling::RemoveAndResetFrontWindow(newer);
    EXPECT_TRUE(RunMainLoopUntil([&] { return QApplication::activeWindow() == older; }, 5));
    EXPECT_EQ(mResets, 0);
    EXPECT_EQ(LinesWith(QStringLiteral("RemoveAndResetFrontWindow found a new front window Older")), 1);

    older->hide();
    EngineWindowHandling::RemoveAndResetFrontWindow(older);
    EXPECT_EQ(mResets, 1);
    EXPECT_EQ(EngineWindowHandling::WindowCount(), 0u);
    EXPECT_EQ(EngineWindowHandling::RemovedCount(), 2u);
    EXPECT_EQ(LinesWith(QStringLiteral("found no windows, resetting the front application")), 1);
    EXPECT_TRUE(TestSupport::LogLines().contains(QStringLiteral("EngineWindowHandling list 0")));
}

TEST_F(EngineWindowHandlingTest, AWindowReportedClosedTwiceOrAlreadyRemovedResetsOnce)
{
    struct Case
    {
        const char* name;
        bool justRemovedFirst;
        int resets;
    } cases[] = {
        {"close button, then will-close", false, 1},
        {"removed quietly, then will-close", true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EngineWindowHandling::Clear();
        mResets = 0;
        QVWindow* window = NewEngineWindow(QStringLiteral("Twice"));
        EngineWindowHandling::ActivateAndMakeKey(window);
        const qsizetype before = LinesWith(QStringLiteral("already removed and reset window Twice"));
        if (c.justRemovedFirst)
            EngineWindowHandling::JustRemove(window);
        else
            EngineWindowHandling::RemoveAndResetFrontWindow(window);
        EngineWindowHandling::RemoveAndResetFrontWindow(window);
        EXPECT_EQ(mResets, c.resets);
        EXPECT_EQ(LinesWith(QStringLiteral("already removed and reset window Twice")), before + 1);
        // Shown again, it counts again.
        EngineWindowHandling::ActivateAndMakeKey(window);
        EXPECT_EQ(EngineWindowHandling::RemovedCount(), 0u);
        EngineWindowHandling::RemoveAndResetFrontWindow(window);
        EXPECT_EQ(mResets, c.resets + 1);
    }
}

TEST_F(EngineWindowHandlingTest, WindowsThatHaveGoneAreSkippedAndDropped)
{
    QVWindow* kept = NewEngineWindow(QStringLiteral("Kept"));
    QVWindow* gone = NewEngineWindow(QStringLiteral("Gone"));
    QVWindow* closing = NewEngineWindow(QStringLiteral("Closing"));
    EngineWindowHandling::AddWindow(kept);
    EngineWindowHandling::AddWindow(gone);
    EngineWindowHandling::AddWindow(closing);
    EngineWindowHandling::AddWindow(kept); // moves to the end
    EXPECT_EQ(EngineWindowHandling::FrontWindow(), EngineWindowEntry(kept));
    EngineWindowHandling::JustRemove(kept);
    mWindows[1].reset();
    EXPECT_EQ(EngineWindowHandling::WindowCount(), 1u);

    // The gone window is never made key: with it dropped, "Closing" was the only one left.
    EngineWindowHandling::RemoveAndResetFrontWindow(closing);
    EXPECT_EQ(mResets, 1);
    EXPECT_EQ(EngineWindowHandling::RemovedCount(), 2u);
    EXPECT_TRUE(TestSupport::LogLines().contains(
        QStringLiteral("EngineWindowHandling Clean list 1, removed list 1")));
}

TEST_F(EngineWindowHandlingTest, TheListsEmptyWhenTheEngineStopsBeingActive)
{
    EngineWindowHandling::Install();
    QVWindow* window = NewEngineWindow(QStringLiteral("Prompt"));
    EngineWindowHandling::ActivateAndMakeKey(window);
    ASSERT_TRUE(RunMainLoopUntil([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }, 5));
    EXPECT_EQ(EngineWindowHandling::WindowCount(), 1u);
    // Another program's window was clicked: the application says it is no longer active.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(EngineWindowHandling::WindowCount(), 1u); // not before the events queued meanwhile
    EXPECT_TRUE(RunMainLoopUntil([] { return EngineWindowHandling::WindowCount() == 0; }, 5));
    EXPECT_TRUE(TestSupport::LogLines().contains(
        QStringLiteral("EngineWindowHandling:Clear, clear active window list")));
}

// The desktop says which window had the keyboard as the first engine window opened: the last one
// to close gives the keyboard back to exactly that window, even after another window of the same
// program became its main one (a window switcher's choice); once that window has gone, the
// program used before gets the front back instead.
TEST_F(EngineWindowHandlingTest, TheLastToCloseGivesTheKeyboardBackToTheWindowTheUserWasIn)
{
    auto desktop = std::make_shared<Platform::SimulatedDesktop>();
    Platform::XDesktop::Install(desktop);
    // A running-applications list that is not running (the engine quitting) gives nothing back.
    XRunningApplicationsList::Start();
    const auto uninstall = qScopeGuard(
        []
        {
            XRunningApplicationsList::Stop();
            Platform::XDesktop::Install(nullptr);
        });
    const qint64 notes = desktop->LaunchInFront({.name = QStringLiteral("Notes")});
    const auto notesWindow = [&](qint64 number, bool focused)
    {
        Platform::DesktopWindow window;
        window.windowNumber = number;
        window.processIdentifier = notes;
        window.title = QStringLiteral("Notes %1").arg(number);
        window.frame = QRectF(40, 40, 300, 200);
        window.focused = window.main = focused;
        return window;
    };
    // Numbers far from the offscreen windows' own.
    constexpr qint64 kClicked = 0x5A0001;
    constexpr qint64 kOther = 0x5A0002;
    desktop->SetWindows({notesWindow(kClicked, true), notesWindow(kOther, false)});
    const auto selections = [&](qint64 number)
    {
        const std::vector<QString> log = desktop->EventLog();
        return std::count(log.begin(), log.end(), QStringLiteral("SimulatedDesktop: select window %1").arg(number));
    };

    QVWindow* prompt = NewEngineWindow(QStringLiteral("Prompt"));
    EngineWindowHandling::ActivateAndMakeKey(prompt);
    QVWindow* second = NewEngineWindow(QStringLiteral("Second"));
    EngineWindowHandling::ActivateAndMakeKey(second);
    ASSERT_TRUE(desktop->MakeWindowMain(kOther));
    second->hide();
    EngineWindowHandling::RemoveAndResetFrontWindow(second);
    EXPECT_EQ(selections(kClicked), 0) << "an engine window is still showing";
    prompt->hide();
    EngineWindowHandling::RemoveAndResetFrontWindow(prompt);
    EXPECT_EQ(selections(kClicked), 1);
    EXPECT_EQ(mResets, 0);

    // Noted again at the next first window (the one given back), and gone before it closes.
    EngineWindowHandling::ActivateAndMakeKey(prompt);
    desktop->SetWindows({notesWindow(kOther, true)});
    EngineWindowHandling::RemoveAndResetFrontWindow(prompt);
    EXPECT_EQ(selections(kClicked), 1);
    EXPECT_EQ(mResets, 1);
}
