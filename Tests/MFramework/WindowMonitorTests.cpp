// The window monitor on the simulated desktop: what it posts as the front process's focused
// window changes, is renamed, moves and goes away, as the front process changes, and how
// listening starts, stops and retries.
#include <gtest/gtest.h>

#include <utility>

#include "MFramework/WindowMonitor.h"
#include "Platform/Clock.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"
#include "XCAF/XRunningApplicationsList.h"

namespace
{

using Platform::DesktopWindow;

// "<name> <title>", the title "-" when the user info has none.
class Heard final : public XNotificationCenter
{
public:
    Heard()
    {
        for (const char* name : {"QV_FrontWindowChanges", "QV_FrontWindowTitleChanges", "QV_FrontWindowsTitleChanged",
                                 "QV_FrontWindowsFrameChanged"})
            AddObserver(QString::fromLatin1(name));
    }
    ~Heard() override { RemoveEveryObserver(); }
    void NotificationCallback(const QString& name, const std::optional<QVariantMap>& userInfo) override
    {
        const QString shortName = name.mid(3);
        lines << shortName + u' ' +
                     (userInfo ? PlistString(userInfo->value(QStringLiteral("FrontWindowTitle"))).value_or(QStringLiteral("?"))
                               : QStringLiteral("-"));
    }
    QStringList Take()
    {
        EXPECT_TRUE(TestSupport::DrainBus());
        return std::exchange(lines, {});
    }
    QStringList lines;
};

DesktopWindow Window(qint64 number, qint64 process, const QString& title, bool focused,
                     const QRectF& frame = QRectF(10, 10, 400, 300))
{
    DesktopWindow window;
    window.windowNumber = number;
    window.processIdentifier = process;
    window.title = title;
    window.focused = focused;
    window.frame = frame;
    return window;
}

class WindowMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        WindowMonitor::ResetForTesting();
        Platform::XDesktop::Install(mDesktop);
        Platform::DesktopApplication editor;
        editor.name = QStringLiteral("Editor");
        editor.path = QStringLiteral("/usr/bin/env");
        mEditor = mDesktop->LaunchInFront(editor);
        XRunningApplicationsList::Start();
        XRunningApplicationsList::UpdateNow();
        mStarted = true;
        ASSERT_EQ(XRunningApplicationsList::GetApplication(1)->processIdentifier(), mEditor);
    }
    void TearDown() override
    {
        if (!mStarted)
            return;
        WindowMonitor::ResetForTesting();
        XRunningApplicationsList::Stop();
        Platform::XDesktop::Install(nullptr);
        Platform::Clock::Install(nullptr);
    }

    std::shared_ptr<Platform::SimulatedDesktop> mDesktop = std::make_shared<Platform::SimulatedDesktop>();
    qint64 mEditor = 0;
    bool mStarted = false;
};

TEST_F(WindowMonitorTest, FollowsTheFocusedWindowItsTitleAndFrame)
{
    mDesktop->SetWindows({Window(1, mEditor, QStringLiteral("Report"), true), Window(2, mEditor, QStringLiteral("Report"), false)});
    Heard heard;
    WindowMonitor::Listen();
    EXPECT_EQ(heard.Take(), (QStringList{QStringLiteral("FrontWindowChanges Report"), QStringLiteral("FrontWindowTitleChanges Report")}))
        << "what the monitor finds on starting";

    // The other window with the same title takes the focus.
    mDesktop->SetWindows({Window(2, mEditor, QStringLiteral("Report"), true), Window(1, mEditor, QStringLiteral("Report"), false)});
    EXPECT_EQ(heard.Take(), QStringList{QStringLiteral("FrontWindowChanges Report")});

    mDesktop->SetWindows({Window(2, mEditor, QStringLiteral("Report 2"), true), Window(1, mEditor, QStringLiteral("Report"), false)});
    EXPECT_EQ(heard.Take(), (QStringList{QStringLiteral("FrontWindowTitleChanges Report 2"), QStringLiteral("FrontWindowsTitleChanged Report 2")}));
    // The window that lost the focus is no longer watched.
    mDesktop->SetWindows({Window(2, mEditor, QStringLiteral("Report 2"), true), Window(1, mEditor, QStringLiteral("Old"), false)});
    EXPECT_EQ(heard.Take(), QStringList());

    ASSERT_TRUE(mDesktop->SetWindowOrigin(2, QPointF(50, 60)));
    ASSERT_TRUE(mDesktop->SetWindowSize(2, QSizeF(640, 480)));
    EXPECT_EQ(heard.Take(), (QStringList{QStringLiteral("FrontWindowsFrameChanged Report 2"), QStringLiteral("FrontWindowsFrameChanged Report 2")}));

    // A sheet counts as no window.
    DesktopWindow sheet = Window(3, mEditor, QStringLiteral("Save"), true);
    sheet.subrole = QStringLiteral("AXSheet");
    const QRectF moved(50, 60, 640, 480);
    mDesktop->SetWindows({sheet, Window(2, mEditor, QStringLiteral("Report 2"), false, moved)});
    EXPECT_EQ(heard.Take(), (QStringList{QStringLiteral("FrontWindowChanges "), QStringLiteral("FrontWindowTitleChanges -")}));
    EXPECT_FALSE(WindowMonitor::WindowTitle().has_value());

    // The focused window goes away: no window change, the title goes.
    mDesktop->SetWindows({Window(2, mEditor, QStringLiteral("Report 2"), true, moved)});
    EXPECT_EQ(heard.Take(), (QStringList{QStringLiteral("FrontWindowChanges Report 2"), QStringLiteral("FrontWindowTitleChanges Report 2")}));
    ASSERT_TRUE(mDesktop->CloseWindow(2));
    EXPECT_EQ(heard.Take(), QStringList{QStringLiteral("FrontWindowTitleChanges -")});

    WindowMonitor::Unlisten();
    EXPECT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(WindowMonitor::ObservingCount(), 0) << "every notification added was removed";
}

TEST_F(WindowMonitorTest, MovesWithTheFrontProcess)
{
    mDesktop->SetWindows({Window(1, mEditor, QStringLiteral("Notes"), true)});
    Heard heard;
    WindowMonitor::Listen();
    heard.Take();
    const int observing = WindowMonitor::ObservingCount();

    // The same process again changes nothing.
    WindowMonitor::UpdateForApp(XRunningApplicationsList::GetApplication(1));
    EXPECT_EQ(WindowMonitor::ObservingCount(), observing);
    EXPECT_EQ(heard.Take(), QStringList());

    Platform::DesktopApplication empty;
    empty.name = QStringLiteral("Empty");
    empty.path = QStringLiteral("/usr/bin/env");
    const qint64 emptyPid = mDesktop->LaunchInFront(empty);
    XRunningApplicationsList::UpdateNow();
    WindowMonitor::UpdateForApp(XRunningApplicationsList::GetApplication(1));
    EXPECT_EQ(WindowMonitor::CurrentProcessIdentifier(), emptyPid);
    EXPECT_EQ(heard.Take(), (QStringList{QStringLiteral("FrontWindowChanges "), QStringLiteral("FrontWindowTitleChanges -")}));

    // Windows of a process not watched say nothing.
    mDesktop->SetWindows({Window(1, mEditor, QStringLiteral("Notes 2"), true)});
    EXPECT_EQ(heard.Take(), QStringList());
    WindowMonitor::Unlisten();
}

TEST_F(WindowMonitorTest, StopsOnlyWhenNoListenerReturnsBeforeTheMainQueue)
{
    mDesktop->SetWindows({Window(1, mEditor, QStringLiteral("Notes"), true)});
    WindowMonitor::Listen();
    WindowMonitor::Unlisten();
    WindowMonitor::Listen();
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(WindowMonitor::CurrentProcessIdentifier(), mEditor);
    EXPECT_EQ(WindowMonitor::WindowTitle(), QStringLiteral("Notes"));

    WindowMonitor::Unlisten();
    EXPECT_EQ(WindowMonitor::CurrentProcessIdentifier(), mEditor) << "stopped from the main queue";
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(WindowMonitor::CurrentProcessIdentifier(), 0);
    EXPECT_EQ(WindowMonitor::ObservingCount(), 0);
}

TEST_F(WindowMonitorTest, RetriesAProcessThatCannotBeWatchedWhileItStaysInFront)
{
    auto clock = std::make_shared<Platform::TestClock>();
    Platform::Clock::Install(clock);
    Heard heard;
    WindowMonitor::Listen();
    heard.Take();
    // A process the desktop does not list yet refuses the watch; it starts a moment later.
    const qint64 next = mEditor + 1;
    Platform::DesktopApplication late;
    late.processIdentifier = next;
    late.path = QStringLiteral("/usr/bin/env");
    WindowMonitor::UpdateForApp(QVRRunningApplication(late));
    EXPECT_EQ(WindowMonitor::ObservingCount(), 0);
    clock->Advance(0.05);
    EXPECT_EQ(WindowMonitor::ObservingCount(), 0) << "not in front: the retry gives up";

    WindowMonitor::ResetForTesting();
    WindowMonitor::Listen();
    const qint64 after = next + 1;
    late.processIdentifier = after;
    WindowMonitor::UpdateForApp(QVRRunningApplication(late));
    Platform::DesktopApplication app;
    app.name = QStringLiteral("Late");
    app.path = QStringLiteral("/usr/bin/env");
    ASSERT_EQ(mDesktop->LaunchInFront(app), next) << "the desktop numbers processes in turn";
    ASSERT_EQ(mDesktop->LaunchInFront(app), after);
    mDesktop->SetWindows({Window(5, after, QStringLiteral("Late window"), true)});
    XRunningApplicationsList::UpdateNow();
    heard.Take();
    clock->Advance(0.05);
    EXPECT_EQ(WindowMonitor::WindowTitle(), QStringLiteral("Late window"));
    EXPECT_EQ(heard.Take(), (QStringList{QStringLiteral("FrontWindowChanges Late window"), QStringLiteral("FrontWindowTitleChanges Late window")}));
}

} // namespace
