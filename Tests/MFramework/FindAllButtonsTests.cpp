// The editor's search for every control of an application's window over a seeded accessibility
// tree: each request answers with its own UUID on the main thread, an application without a
// window answers at once with nothing, and the search holds its waiting entry until it answers.
#include <gtest/gtest.h>

#include "MFramework/FindButton.h"
#include "Platform/Platform.h"
#include "Platform/Simulated/SimulatedAccessibility.h"
#include "TestSupport.h"
#include "XCAF/QVRRunningApplication.h"
#include "XCAF/XNotificationCenter.h"

namespace FindAllButtonsTest
{
struct Result
{
    QString uuid;
    std::vector<FindButtonEntry> buttons;
    bool onMainThread = false;
};

class FindAllButtons : public testing::Test
{
protected:
    void SetUp() override
    {
        mTree = std::make_shared<Platform::SimulatedAccessibility>();
        Platform::Accessibility::Install(mTree);
        mApplication = mTree->AddApplication(4321, {});
        mTree->AddApplication(4322, {});
        XNotificationCenter::AddApplicationInternalObserver(
            this,
            [this](const XNotification& notification) {
                const QVariantMap info = notification.userInfo.value_or(QVariantMap());
                mResults.push_back({info.value(QVNotifications::kFindButtonResultsUUIDKey).toString(),
                                    info.value(QVNotifications::kFindButtonResultsButtonsKey)
                                        .value<std::vector<FindButtonEntry>>(),
                                    Platform::IsMainThread()});
            },
            QVNotifications::kFindButtonResultsNotification);
    }
    void TearDown() override
    {
        XNotificationCenter::RemoveApplicationInternalObserver(this);
        Platform::Accessibility::Install(nullptr);
    }
    static QVRRunningApplication Application(qint64 pid)
    {
        Platform::DesktopApplication application;
        application.processIdentifier = pid;
        application.name = QStringLiteral("Test %1").arg(pid);
        return QVRRunningApplication(application);
    }
    static QStringList Titles(const std::vector<FindButtonEntry>& buttons)
    {
        QStringList titles;
        for (const FindButtonEntry& entry : buttons)
            titles.append(entry.name.value_or(QString()));
        return titles;
    }

    std::shared_ptr<Platform::SimulatedAccessibility> mTree;
    Platform::AccessibleElement mApplication;
    std::vector<Result> mResults;
};

TEST_F(FindAllButtons, EachRequestAnswersWithItsOwnUUIDAndEveryControl)
{
    const auto window = mTree->AddElement(
        mApplication, {{"AXRole", "AXWindow"}, {"AXTitle", "Document"}, {"AXFocused", true}});
    const auto group = mTree->AddElement(window, {{"AXRole", "AXGroup"}});
    mTree->AddElement(group, {{"AXRole", "AXButton"}, {"AXTitle", "OK"}}, {"AXPress"});
    mTree->AddElement(window, {{"AXRole", "AXCheckBox"}, {"AXTitle", "Remember"}}, {"AXPress"});
    mTree->AddElement(window, {{"AXRole", "AXStaticText"}, {"AXTitle", "Not a control"}});

    struct Case
    {
        const char* name;
        std::optional<QVRRunningApplication> application;
        QString uuid;
        QStringList titles;
    };
    const Case cases[] = {
        {"the window's controls", Application(4321), "AAAAAAAA-0000-4000-8000-000000000001", {"OK", "Remember"}},
        {"the same application, another request", Application(4321), "AAAAAAAA-0000-4000-8000-000000000002",
         {"OK", "Remember"}},
        {"an application without a window", Application(4322), "AAAAAAAA-0000-4000-8000-000000000003", {}},
        {"no application", std::nullopt, "AAAAAAAA-0000-4000-8000-000000000004", {}},
    };
    for (const Case& c : cases)
        FindButton::FindAll(c.application, c.uuid);
    // Each held a waiting entry until it answered.
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return mResults.size() == std::size(cases); }));
    EXPECT_EQ(FindButton::PendingCount(), 0u);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto result = std::find_if(mResults.begin(), mResults.end(), [&](const Result& r) { return r.uuid == c.uuid; });
        ASSERT_NE(result, mResults.end());
        EXPECT_TRUE(result->onMainThread);
        EXPECT_EQ(Titles(result->buttons), c.titles);
    }
}

TEST_F(FindAllButtons, AnAbandonedSearchStillAnswers)
{
    const auto window = mTree->AddElement(mApplication, {{"AXRole", "AXWindow"}, {"AXFocused", true}});
    mTree->AddElement(window, {{"AXRole", "AXButton"}, {"AXTitle", "OK"}}, {"AXPress"});
    const QString first = QStringLiteral("BBBBBBBB-0000-4000-8000-000000000001");
    FindButton::FindAll(Application(4321), first);
    // The owner gives up at once: the search ends early, yet its answer still comes.
    FindButton::Abandon(first);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return mResults.size() == 1; }));
    EXPECT_EQ(mResults[0].uuid, first);
    EXPECT_EQ(FindButton::PendingCount(), 0u);
}
} // namespace FindAllButtonsTest
