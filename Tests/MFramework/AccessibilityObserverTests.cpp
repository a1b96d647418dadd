// Accessibility observers over the simulated layer: which running applications get an observer,
// what reaches the receiver (and on which thread), names the platform lacks, and that nothing
// reaches a receiver once its observers are removed.
#include <gtest/gtest.h>

#include "LogTestSupport.h"
#include "MFramework/XAXObserver.h"
#include "Platform/Platform.h"
#include "Platform/Simulated/SimulatedAccessibility.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "TestSupport.h"
#include "XCAF/XRunningApplicationsList.h"

using Platform::AccessibleElement;
using TestSupport::RunMainLoopUntil;

namespace
{

const QString kTitleChanged = QStringLiteral("AXTitleChanged");
const QString kWindowMoved = QStringLiteral("AXWindowMoved");

struct Heard final : XAXObserverReceiver
{
    void AXObserverNotification(const XAXUIElement& element, const QString& notification) override
    {
        EXPECT_TRUE(Platform::IsMainThread());
        lines << element.GetTitle(QStringLiteral("?")).value_or(QString()) + u' ' + notification;
    }
    QStringList lines;
};

class AccessibilityObserverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        mStarted = true;
        Platform::XDesktop::Install(mDesktop);
        Platform::Accessibility::Install(mTree);
        XRunningApplicationsList::Start();
    }
    void TearDown() override
    {
        if (!mStarted)
            return;
        XRunningApplicationsList::Stop();
        Platform::Accessibility::Install(nullptr);
        Platform::XDesktop::Install(nullptr);
    }

    // A running application with a seeded tree holding one window.
    AccessibleElement Application(const QString& name, bool background = false, const QString& bundle = {})
    {
        Platform::DesktopApplication application;
        application.name = name;
        application.path = QStringLiteral("/usr/bin/") + name;
        application.bundleIdentifier = bundle;
        application.background = background;
        const qint64 process = mDesktop->Launch(application);
        mTree->AddApplication(process, {{QStringLiteral("AXTitle"), name}});
        const AccessibleElement window = mTree->AddElement(
            mTree->ApplicationElement(process),
            {{QStringLiteral("AXRole"), QStringLiteral("AXWindow")}, {QStringLiteral("AXTitle"), name + QStringLiteral(" window")}});
        XRunningApplicationsList::UpdateNow();
        return window;
    }

    std::shared_ptr<Platform::SimulatedDesktop> mDesktop = std::make_shared<Platform::SimulatedDesktop>();
    std::shared_ptr<Platform::SimulatedAccessibility> mTree = std::make_shared<Platform::SimulatedAccessibility>();
    bool mStarted = false;
};

TEST_F(AccessibilityObserverTest, ObservesForegroundApplicationsAndTheMenuExtrasAgent)
{
    const AccessibleElement ledger = Application(QStringLiteral("Ledger"));
    const AccessibleElement agent = Application(QStringLiteral("Agent"), true, QStringLiteral("org.example.agent"));
    const AccessibleElement extras =
        Application(QStringLiteral("Extras"), true, QStringLiteral("COM.apple.SystemUIServer"));
    Heard heard;
    XAXObserver observer;
    // Installed twice, the second replaces the first: each notification is heard once.
    observer.InstallObservers(&heard, {kTitleChanged});
    observer.InstallObservers(&heard, {kTitleChanged});
    EXPECT_EQ(observer.ObservedProcesses().size(), 2u);

    // The agent is not observed, a name not added is not heard; what is heard comes in order.
    mTree->PostNotification(agent, kTitleChanged);
    mTree->PostNotification(ledger, kWindowMoved);
    mTree->PostNotification(ledger, kTitleChanged);
    mTree->PostNotification(extras, kTitleChanged);
    ASSERT_TRUE(RunMainLoopUntil([&] { return heard.lines.size() >= 2; }));
    // A later notification comes after the earlier ones: nothing more is on its way.
    mTree->PostNotification(extras, kTitleChanged);
    ASSERT_TRUE(RunMainLoopUntil([&] { return heard.lines.size() >= 3; }));
    heard.lines.removeLast();
    EXPECT_EQ(heard.lines, (QStringList{QStringLiteral("Ledger window AXTitleChanged"),
                                        QStringLiteral("Extras window AXTitleChanged")}));
}

TEST_F(AccessibilityObserverTest, NothingArrivesAfterTheObserversAreRemoved)
{
    const AccessibleElement ledger = Application(QStringLiteral("Ledger"));
    Heard removed, kept;
    auto first = std::make_unique<XAXObserver>();
    first->InstallObserver(&removed, kTitleChanged);
    XAXObserver second;
    second.InstallObservers(&kept, {kWindowMoved, kTitleChanged});

    // Sent while both observe, but delivered on the main thread after the first has gone.
    mTree->PostNotification(ledger, kTitleChanged);
    first->RemoveEveryObserver();
    EXPECT_TRUE(first->ObservedProcesses().empty());
    first->RemoveEveryObserver(); // nothing to remove: nothing happens
    ASSERT_TRUE(RunMainLoopUntil([&] { return !kept.lines.isEmpty(); }));
    EXPECT_TRUE(removed.lines.isEmpty());

    // Installed again, it hears; destroyed, it is removed.
    first->InstallObserver(&removed, kTitleChanged);
    mTree->PostNotification(ledger, kTitleChanged);
    ASSERT_TRUE(RunMainLoopUntil([&] { return removed.lines.size() == 1; }));
    first.reset();
    kept.lines.clear();
    mTree->PostNotification(ledger, kTitleChanged);
    ASSERT_TRUE(RunMainLoopUntil([&] { return kept.lines.size() == 1; }));
    EXPECT_EQ(removed.lines.size(), 1);
}

TEST_F(AccessibilityObserverTest, NamesWithoutAnEventAndMissingPermissionInstallNothing)
{
    const ScopedLogPreferences log({});
    Application(QStringLiteral("Ledger"));
    Application(QStringLiteral("Journal"));
    mTree->SetUnsupportedNotifications({QStringLiteral("AXApplicationHidden")});
    Heard heard;
    XAXObserver observer;
    observer.InstallObserver(&heard, QStringLiteral("AXApplicationHidden"));
    EXPECT_TRUE(observer.ObservedProcesses().empty()) << "an observer with no name added is not kept";
    const QStringList lines = TestSupport::LogLines();
    EXPECT_EQ(lines.filter(QStringLiteral("AXApplicationHidden is not available on this system")).size(), 1)
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.filter(QStringLiteral("err2 == 0")).isEmpty()) << lines.join('\n').toStdString();
    // With one name that has an event, the applications are observed for that one.
    observer.InstallObservers(&heard, {QStringLiteral("AXApplicationHidden"), kTitleChanged});
    EXPECT_EQ(observer.ObservedProcesses().size(), 2u);
    observer.RemoveEveryObserver();

    observer.InstallObservers(&heard, {});
    EXPECT_EQ(TestSupport::LogLines().filter(QStringLiteral("notifications && notifications[0]")).size(), 1);

    mTree->SetEnabled(false);
    observer.InstallObserver(&heard, kTitleChanged);
    EXPECT_TRUE(observer.ObservedProcesses().empty()) << "without permission nothing is observed";
}

} // namespace
