// Finding a control by name over a seeded front window: the selection types, "[n]", prefixed
// names, quick naming, disabled matches, search fields and the walk's bounds as one table; then
// the search as owners start it: delivered on the main thread, never after Abandon, and started
// again when the front window changes while it walks.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>

#include "MFramework/FindButton.h"
#include "Platform/Platform.h"
#include "Platform/Simulated/SimulatedAccessibility.h"
#include "TestSupport.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "MFramework/XAXWindowElement.h"

using Platform::AccessibleElement;
using Platform::SimulatedAccessibility;
using TestSupport::RunMainLoopUntil;

namespace
{

const QString kRole = QStringLiteral("AXRole");
const QString kTitle = QStringLiteral("AXTitle");
const QString kDescription = QStringLiteral("AXDescription");
const QString kIdentifier = QStringLiteral("AXIdentifier");
const QString kButton = QStringLiteral("AXButton");

class FindButtonTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mTree = std::make_shared<SimulatedAccessibility>();
        Platform::Accessibility::Install(mTree);
        mApplication = mTree->AddApplication(4321, {});
        mTree->SetFrontProcessIdentifier(4321);
    }
    void TearDown() override
    {
        mTree->SetReadHook({});
        Platform::Accessibility::Install(nullptr);
    }

    AccessibleElement Window(const QString& title, bool focused)
    {
        return mTree->AddElement(mApplication,
                                 {{kRole, QStringLiteral("AXWindow")}, {kTitle, title}, {QStringLiteral("AXFocused"), focused}});
    }
    // A control known to the test by `label`.
    AccessibleElement Add(const AccessibleElement& parent, const QString& label, QVariantMap attributes)
    {
        if (!attributes.contains(kRole))
            attributes.insert(kRole, kButton);
        const AccessibleElement element = mTree->AddElement(parent, attributes, {QStringLiteral("AXPress")});
        mLabels[element.path] = label;
        return element;
    }
    QString Label(const std::optional<AccessibleElement>& element)
    {
        return element ? mLabels.value(element->path, QStringLiteral("(unlabelled)")) : QStringLiteral("none");
    }

    std::shared_ptr<SimulatedAccessibility> mTree;
    AccessibleElement mApplication;
    QMap<QString, QString> mLabels;
};

TEST_F(FindButtonTest, SelectionTypesAndNamesByTheTable)
{
    const AccessibleElement window = Window(QStringLiteral("Document"), true);
    const AccessibleElement group = mTree->AddElement(window, {{kRole, QStringLiteral("AXGroup")}});
    Add(group, QStringLiteral("ok1"), {{kTitle, QStringLiteral("OK")}});
    Add(window, QStringLiteral("ok2"), {{kTitle, QStringLiteral("OK")}});
    Add(window, QStringLiteral("save…"), {{kTitle, QStringLiteral("Save…")}});
    Add(window, QStringLiteral("described save"), {{kTitle, QString()}, {kDescription, QStringLiteral("Save")}});
    Add(window, QStringLiteral("titled save"), {{kTitle, QStringLiteral("Save")}});
    const QString longText(250, QLatin1Char('x'));
    Add(window, QStringLiteral("long with id"), {{kDescription, longText}, {kIdentifier, QStringLiteral("longOne")}});
    Add(window, QStringLiteral("long nameless"), {{kDescription, longText}});
    Add(window, QStringLiteral("two lines"), {{kDescription, QStringLiteral("Two\nLines")}});
    Add(window, QStringLiteral("revert off"), {{kTitle, QStringLiteral("Revert")}, {QStringLiteral("AXEnabled"), false}});
    Add(window, QStringLiteral("revert on"), {{kTitle, QStringLiteral("Revert")}, {QStringLiteral("AXEnabled"), true}});
    const AccessibleElement search = mTree->AddElement(
        window, {{kRole, QStringLiteral("AXTextField")}, {QStringLiteral("AXSubrole"), QStringLiteral("AXSearchField")}});
    Add(search, QStringLiteral("clear"), {{kTitle, QStringLiteral("Clear")}});
    const AccessibleElement popUp = Add(window, QStringLiteral("style"), {{kRole, QStringLiteral("AXPopUpButton")}, {kTitle, QStringLiteral("Style")}});
    Add(popUp, QStringLiteral("inner"), {{kTitle, QStringLiteral("Inner")}});
    const AccessibleElement label = mTree->AddElement(window, {{kRole, QStringLiteral("AXStaticText")}, {kTitle, QStringLiteral("Labelled")}});
    Add(window, QStringLiteral("labelled"), {{QStringLiteral("AXTitleUIElement"), QVariant::fromValue(label)}});
    Add(window, QStringLiteral("static"), {{kRole, QStringLiteral("AXStaticText")}, {kTitle, QStringLiteral("Plain")}});
    const AccessibleElement crowd = mTree->AddElement(window, {{kRole, QStringLiteral("AXGroup")}});
    for (int i = 1; i <= 150; ++i)
        Add(crowd, QStringLiteral("B %1").arg(i), {{kTitle, QStringLiteral("B %1").arg(i)}});

    // A window where a button is literally titled "OK[2]".
    const AccessibleElement literal = mTree->AddElement(mApplication, {{kRole, QStringLiteral("AXWindow")}});
    Add(literal, QStringLiteral("first OK"), {{kTitle, QStringLiteral("OK")}});
    Add(literal, QStringLiteral("literal"), {{kTitle, QStringLiteral("OK[2]")}});
    Add(literal, QStringLiteral("second OK"), {{kTitle, QStringLiteral("OK")}});

    using F = FindButton;
    const struct
    {
        F::Selection selection;
        const char* name;
        bool requireEnabled;
        const char* expected;
        bool sawDisabled;
        bool inLiteral = false;
    } cases[] = {
        {F::kVaguelyEqual, "OK", false, "ok1", false},
        // Case counts.
        {F::kVaguelyEqual, "ok", false, "none", false},
        {F::kVaguelyEqual, "OK[2]", false, "ok2", false},
        {F::kVaguelyEqual, "OK[3]", false, "none", false},
        {F::kVaguelyEqual, "OK[1]", false, "ok1", false},
        {F::kVaguelyEqual, "OK[0]", false, "ok1", false},
        {F::kVaguelyEqual, "OK[2]", false, "literal", false, true},
        {F::kVaguelyEqual, "OK[3]", false, "none", false, true},
        {F::kContains, "Sav", false, "save…", false},
        {F::kIs, "Save...", false, "save…", false},
        // Quick naming names a control by its description when it has no title.
        {F::kIs, "Save", false, "described save", false},
        {F::kIs, "Title:Save", false, "titled save", false},
        {F::kIs, "Description:Save", false, "described save", false},
        {F::kVaguelyEqual, "Title:Save…", false, "save…", false},
        // A description of 201 characters or more, or of two lines, is no name.
        {F::kIs, "longOne", false, "long with id", false},
        {F::kVaguelyEqual, "ID:longOne", false, "long with id", false},
        {F::kContains, "xxxxxxxxxx", false, "none", false},
        {F::kContains, "Two", false, "none", false},
        {F::kVaguelyEqual, "Revert", true, "revert on", true},
        {F::kVaguelyEqual, "Revert", false, "revert off", false},
        {F::kMatches, "^Rev", false, "revert off", false},
        {F::kMatches, "ert$", true, "revert on", true},
        {F::kIs, "Clear", false, "none", false},
        {F::kIs, "Inner", false, "inner", false},
        {F::kIs, "Labelled", false, "labelled", false},
        {F::kIs, "Plain", false, "none", false},
        // At most 100 children of an element are visited.
        {F::kIs, "B 100", false, "B 100", false},
        {F::kIs, "B 101", false, "none", false},
        {F::kPrivateAll, "OK", false, "none", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(int(c.selection)).arg(QString::fromUtf8(c.name)).arg(c.requireEnabled).toStdString());
        bool sawDisabled = !c.sawDisabled;
        const auto found = FindButton::SearchWindow(XAXWindowElement(c.inLiteral ? literal : window), c.selection,
                                                    QString::fromUtf8(c.name), c.requireEnabled, &sawDisabled);
        EXPECT_EQ(Label(found), QString::fromUtf8(c.expected));
        EXPECT_EQ(sawDisabled, c.sawDisabled);
    }

    std::vector<FindButtonEntry> all;
    EXPECT_FALSE(FindButton::SearchWindow(XAXWindowElement(literal), F::kPrivateAll, QString(), false, nullptr, &all));
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].description(),
              QStringLiteral("<FindButtonEntry named OK[2] with role AXButton and actions AXPress "
                             "(Title:OK[2],(null),(null),Title:OK[2])>"));
}

// Records results on the main thread.
struct Receiver : FindButton::ResultReceiver
{
    void FindButtonResult(const std::optional<AccessibleElement>& element, bool disabled) override
    {
        EXPECT_TRUE(Platform::IsMainThread());
        results.push_back(element);
        sawDisabled = disabled;
    }
    std::vector<std::optional<AccessibleElement>> results;
    bool sawDisabled = false;
};

// Everything queued on the accessibility thread so far has run and delivered.
bool SearchesDone()
{
    std::atomic<bool> done{false};
    Platform::Accessibility::Current().Async([&] { Platform::RunOnMainThread([&] { done = true; }); });
    return RunMainLoopUntil([&] { return done.load(); });
}

// Holds the walk at its first read of `attribute` of `element` until released.
class Gate
{
public:
    Gate(SimulatedAccessibility& tree, AccessibleElement element, QString attribute)
    {
        tree.SetReadHook(
            [this, element, attribute](const AccessibleElement& read, const QString& name)
            {
                if (read != element || name != attribute || mUsed.exchange(true))
                    return;
                std::unique_lock lock(mMutex);
                mReached = true;
                mChanged.notify_all();
                mChanged.wait(lock, [this] { return mReleased; });
            });
    }
    bool WaitReached()
    {
        std::unique_lock lock(mMutex);
        return mChanged.wait_for(lock, std::chrono::seconds(10), [this] { return mReached; });
    }
    void Release()
    {
        std::lock_guard lock(mMutex);
        mReleased = true;
        mChanged.notify_all();
    }

private:
    std::atomic<bool> mUsed{false};
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mReached = false;
    bool mReleased = false;
};

TEST_F(FindButtonTest, ResultsArriveOnTheMainThreadAndNeverAfterAbandon)
{
    const AccessibleElement window = Window(QStringLiteral("Document"), true);
    const AccessibleElement off = Add(window, QStringLiteral("off"), {{kTitle, QStringLiteral("OK")}, {QStringLiteral("AXEnabled"), false}});
    const AccessibleElement on = Add(window, QStringLiteral("on"), {{kTitle, QStringLiteral("OK")}});

    Receiver receiver;
    unsigned long long token = ThreadFinished::GetNewToken();
    FindButton::Find(token, QStringLiteral("key-1"), FindButton::kVaguelyEqual, QStringLiteral("OK"), true, &receiver);
    EXPECT_EQ(FindButton::PendingCount(), 1u);
    ASSERT_TRUE(RunMainLoopUntil([&] { return !receiver.results.empty(); }));
    EXPECT_EQ(receiver.results[0], on);
    EXPECT_TRUE(receiver.sawDisabled);
    EXPECT_EQ(FindButton::PendingCount(), 0u);
    ThreadFinished::Abandon(token);

    // Abandoned while the walk runs: no result.
    {
        Gate gate(*mTree, window, QStringLiteral("AXChildren"));
        Receiver abandoned;
        token = ThreadFinished::GetNewToken();
        FindButton::Find(token, QStringLiteral("key-2"), FindButton::kIs, QStringLiteral("OK"), false, &abandoned);
        ASSERT_TRUE(gate.WaitReached());
        FindButton::Abandon(QStringLiteral("key-2"));
        gate.Release();
        ASSERT_TRUE(SearchesDone());
        EXPECT_TRUE(abandoned.results.empty());
        ThreadFinished::Abandon(token);
    }
    // A finished token: no result either, and the entry is freed.
    Receiver late;
    token = ThreadFinished::GetNewToken();
    ThreadFinished::Abandon(token);
    FindButton::Find(token, QStringLiteral("key-3"), FindButton::kIs, QStringLiteral("OK"), false, &late);
    ASSERT_TRUE(SearchesDone());
    EXPECT_TRUE(late.results.empty());
    EXPECT_EQ(FindButton::PendingCount(), 0u);
    (void)off;
}

// With all 256 waiting entries taken, a further search finds no entry in its 512 tries and
// reports nothing; its owner's own time-out decides.
TEST_F(FindButtonTest, AFullWaitingTableLeavesAFurtherSearchUnanswered)
{
    const AccessibleElement window = Window(QStringLiteral("Document"), true);
    Add(window, QStringLiteral("ok"), {{kTitle, QStringLiteral("OK")}});
    std::vector<Receiver> receivers(257);
    std::vector<unsigned long long> tokens;
    {
        Gate gate(*mTree, window, QStringLiteral("AXChildren"));
        for (int i = 0; i < 257; ++i)
        {
            tokens.push_back(ThreadFinished::GetNewToken());
            FindButton::Find(tokens.back(), QStringLiteral("key-%1").arg(i), FindButton::kIs, QStringLiteral("OK"), false,
                             &receivers[size_t(i)]);
        }
        EXPECT_EQ(FindButton::PendingCount(), 256u);
        ASSERT_TRUE(gate.WaitReached());
        gate.Release();
        ASSERT_TRUE(SearchesDone());
    }
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(receivers[size_t(i)].results.size(), 1u) << i;
    EXPECT_TRUE(receivers[256].results.empty());
    EXPECT_EQ(FindButton::PendingCount(), 0u);
    for (const unsigned long long token : tokens)
        ThreadFinished::Abandon(token);
}

TEST_F(FindButtonTest, AFrontWindowSwitchStartsTheSearchAgainOnTheNewWindow)
{
    TestSupport::ScopedTestClock clock;
    const AccessibleElement first = Window(QStringLiteral("First"), true);
    const AccessibleElement crowd = mTree->AddElement(first, {{kRole, QStringLiteral("AXGroup")}});
    for (int i = 0; i < 5; ++i)
        Add(crowd, QStringLiteral("other"), {{kTitle, QStringLiteral("Other")}});
    Add(first, QStringLiteral("late"), {{kTitle, QStringLiteral("Later")}});
    const AccessibleElement second = Window(QStringLiteral("Second"), false);
    Add(second, QStringLiteral("target"), {{kTitle, QStringLiteral("Target")}});
    Add(second, QStringLiteral("second late"), {{kTitle, QStringLiteral("Later")}});

    Gate gate(*mTree, crowd, QStringLiteral("AXChildren"));
    Receiver receiver;
    const unsigned long long token = ThreadFinished::GetNewToken();
    FindButton::Find(token, QStringLiteral("switch"), FindButton::kIs, QStringLiteral("Later"), false, &receiver);
    ASSERT_TRUE(gate.WaitReached());
    // The user brings the second window forward while the walk is inside the first, and more
    // than a second passes.
    mTree->SetAttribute(first, QStringLiteral("AXFocused"), false);
    mTree->SetAttribute(second, QStringLiteral("AXFocused"), true);
    clock.Advance(1.5);
    gate.Release();
    ASSERT_TRUE(RunMainLoopUntil([&] { return !receiver.results.empty(); }));
    EXPECT_EQ(Label(receiver.results[0]), QStringLiteral("second late"));
    ThreadFinished::Abandon(token);
}

} // namespace
