// The focused-window trigger: its saved change kind, and its manager fed by the window monitor's
// notifications on the bus, which fire only the triggers of the matching kind and only once the
// manager's own listening marker has come back.
#include <gtest/gtest.h>

#include <cctype>
#include <list>

#include "MFramework/WindowMonitor.h"
#include "TestSupport.h"
#include "TriggerTestSupport.h"
#include "Triggers/TFocusedWindowTrigger.h"
#include "Triggers/TFocusedWindowTriggerManager.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
using TriggerTests::RecordingMacro;

struct LoadCase
{
    const char* what;
    QVariant stored; // invalid: no "ChangeType" key
    FocusedWindowChangeType expected;
};

const LoadCase kLoadCases[] = {
    {"missing", QVariant(), kFocusedWindowTitleChanges},
    {"not a string", QVariant(0), kFocusedWindowTitleChanges},
    {"no such kind", QVariant(QStringLiteral("FocusedWindowChanges")), kFocusedWindowTitleChanges},
    {"kind 0", QVariant(QStringLiteral("FocussedWindowChanges")), kFocusedWindowChanges},
    {"kind 2", QVariant(QStringLiteral("FocussedWindowsTitleChanged")), kFocusedWindowsTitleChanged},
    {"kind 3", QVariant(QStringLiteral("FocussedWindowsFrameChanged")), kFocusedWindowsFrameChanged},
};

class FocusedWindowLoad : public ::testing::TestWithParam<LoadCase>
{
};

TEST_P(FocusedWindowLoad, ReadsTheChangeKindByName)
{
    const LoadCase& test = GetParam();
    TFocusedWindowTrigger trigger;
    trigger.SetChangeType(kFocusedWindowsFrameChanged);
    QVariantMap stored;
    if (test.stored.isValid())
        stored.insert(QStringLiteral("ChangeType"), test.stored);
    trigger.LoadSubclassFromDictionary(stored);
    EXPECT_EQ(trigger.GetChangeType(), test.expected);

    QVariantMap saved;
    trigger.SaveSubclassToDictionary(saved);
    TFocusedWindowTrigger reloaded;
    reloaded.LoadSubclassFromDictionary(saved);
    EXPECT_EQ(reloaded.GetChangeType(), test.expected) << "saved as " << saved.value(QStringLiteral("ChangeType")).toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, FocusedWindowLoad, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info)
                         {
                             std::string name = info.param.what;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST(FocusedWindowTrigger, OrdersByKindAndDescribesItsKind)
{
    TFocusedWindowTrigger moved;
    moved.SetChangeType(kFocusedWindowsFrameChanged);
    TFocusedWindowTrigger focus;
    focus.SetChangeType(kFocusedWindowChanges);
    EXPECT_LT(focus.CompareWith(moved), 0);
    EXPECT_GT(moved.CompareWith(focus), 0);
    EXPECT_EQ(moved.CompareWith(*moved.Clone()), 0);
    EXPECT_EQ(focus.GetDescription(), QStringLiteral("The focused window changes"));
    EXPECT_EQ(moved.GetDescription(), QStringLiteral("The focused window moves or resizes"));
}

class FocusedWindowManagerTest : public TriggerTests::TriggerTest
{
protected:
    void SetUp() override
    {
        // The private bus before the managers: they connect to the session bus as they are made,
        // and the outer one is shared with the other test programs running at the same time.
        QV_REQUIRE_PRIVATE_BUS();
        WindowMonitor::ResetForTesting();
        TriggerTest::SetUp();
    }
    RecordingMacro& Add(FocusedWindowChangeType kind)
    {
        auto trigger = std::make_unique<TFocusedWindowTrigger>();
        trigger->SetChangeType(kind);
        RecordingMacro& macro = mMacros.emplace_back();
        trigger->SetMacro(&macro);
        TTriggerManagerDomain::InsertTrigger(trigger.get());
        trigger->Register();
        mTriggers.push_back(std::move(trigger));
        return macro;
    }
    void RemoveAll()
    {
        for (auto& trigger : mTriggers)
            TTriggerManagerDomain::RemoveTrigger(trigger.get());
        mTriggers.clear();
    }
    void TearDown() override
    {
        RemoveAll();
        TriggerTest::TearDown();
        WindowMonitor::ResetForTesting();
    }
    static void Post(const char* name, const std::optional<QString>& title)
    {
        std::optional<QVariantMap> info;
        if (title)
            info = QVariantMap{{QStringLiteral("FrontWindowTitle"), *title}};
        XNotificationCenter::PostNotification(QString::fromLatin1(name), info);
    }

    std::list<RecordingMacro> mMacros;
    std::vector<std::unique_ptr<TBaseTrigger>> mTriggers;
};

TEST_F(FocusedWindowManagerTest, FiresTheTriggersOfTheMatchingKindOnceListening)
{
    QV_REQUIRE_PRIVATE_BUS();
    // Markers that earlier managers of the process posted arrive first.
    ASSERT_TRUE(TestSupport::DrainBus());
    // Posted before the first registration, as the monitor does about the window it finds on
    // starting: it arrives before the manager's marker and fires nothing.
    Post("QV_FrontWindowChanges", QStringLiteral("At start"));
    RecordingMacro& focus = Add(kFocusedWindowChanges);
    EXPECT_EQ(WindowMonitor::ListenerCount(), 1);
    RecordingMacro& title = Add(kFocusedWindowTitleChanges);
    RecordingMacro& own = Add(kFocusedWindowsTitleChanged);
    RecordingMacro& frame = Add(kFocusedWindowsFrameChanged);
    EXPECT_EQ(WindowMonitor::ListenerCount(), 1) << "one listener for all the triggers";
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_TRUE(focus.values.isEmpty());

    // Another window takes the focus: kinds 0 and 1, not 2.
    Post("QV_FrontWindowChanges", QStringLiteral("Inbox"));
    Post("QV_FrontWindowTitleChanges", QStringLiteral("Inbox"));
    // Its own title changes: kinds 1 and 2.
    Post("QV_FrontWindowTitleChanges", QStringLiteral("Inbox (3)"));
    Post("QV_FrontWindowsTitleChanged", QStringLiteral("Inbox (3)"));
    // Moved twice.
    Post("QV_FrontWindowsFrameChanged", QStringLiteral("Inbox (3)"));
    Post("QV_FrontWindowsFrameChanged", QStringLiteral("Inbox (3)"));
    // No window any more: a title change without a title.
    Post("QV_FrontWindowTitleChanges", std::nullopt);
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(focus.values, QStringList{QStringLiteral("Inbox")});
    EXPECT_EQ(title.values, (QStringList{QStringLiteral("Inbox"), QStringLiteral("Inbox (3)"),
                                         QStringLiteral("Focused window changes")}))
        << "no title: the short description";
    EXPECT_EQ(own.values, QStringList{QStringLiteral("Inbox (3)")});
    EXPECT_EQ(frame.values, (QStringList{QStringLiteral("Inbox (3)"), QStringLiteral("Inbox (3)")}));
}

TEST_F(FocusedWindowManagerTest, TheLastRemovalStopsListeningAndTheNextStartWaitsAgain)
{
    QV_REQUIRE_PRIVATE_BUS();
    ASSERT_TRUE(TestSupport::DrainBus());
    Add(kFocusedWindowChanges);
    ASSERT_TRUE(TestSupport::DrainBus());
    RemoveAll();
    EXPECT_EQ(WindowMonitor::ListenerCount(), 0);
    TFocusedWindowTriggerManager* manager = TFocusedWindowTriggerManager::GetManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->IsWaiting());

    Post("QV_FrontWindowChanges", QStringLiteral("Before"));
    RecordingMacro& again = Add(kFocusedWindowChanges);
    Post("QV_FrontWindowChanges", QStringLiteral("After"));
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(again.values, QStringList{QStringLiteral("After")});

    // Another listener keeps the monitor listening when the triggers go.
    WindowMonitor::Listen();
    RemoveAll();
    EXPECT_EQ(WindowMonitor::ListenerCount(), 1);
    WindowMonitor::Unlisten();
    manager->Terminate();
    Post("QV_FrontWindowChanges", QStringLiteral("Terminated"));
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(again.values, QStringList{QStringLiteral("After")});
}

} // namespace
