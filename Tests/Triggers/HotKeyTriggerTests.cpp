// The hot-key trigger's saved form and texts, and its manager's timing of taps and long presses
// on the test clock, with the simulated hot-key registrar standing in for the system.
#include <gtest/gtest.h>

#include "Macros/MacroGroupDisplays.h"
#include "Platform/HotKeyRegistrar.h"
#include "Platform/KeyboardLayout.h"
#include "TestSupport.h"
#include "TriggerTestSupport.h"
#include "Triggers/THotKeyTriggerManager.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Text/StringSearcher.h"
#include "XCAF/XErrorHandler.h"

namespace
{

QVariantMap HotKeyEntry(qint64 keyCode, qint64 modifiers, const QVariantMap& more = {})
{
    QVariantMap entry{{QStringLiteral("MacroTriggerType"), QStringLiteral("HotKey")},
                      {QStringLiteral("KeyCode"), keyCode},
                      {QStringLiteral("Modifiers"), modifiers}};
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        entry.insert(it.key(), it.value());
    return entry;
}

std::unique_ptr<THotKeyTrigger> LoadInHotKeyTrigger(const QVariantMap& entry)
{
    std::unique_ptr<TBaseTrigger> trigger = TBaseTrigger::CreateFromPropertyList(entry);
    return std::unique_ptr<THotKeyTrigger>(trigger.release()->GetAsHotKeyTrigger());
}

class UsKeyboard
{
public:
    UsKeyboard()
    {
        Platform::KeyboardLayout::Install(*Platform::FixedKeyboardLayout::Compile(QStringLiteral("us")));
        SystemDefinedKeys::ResetForTesting();
    }
    ~UsKeyboard()
    {
        Platform::KeyboardLayout::Install(nullptr);
        SystemDefinedKeys::ResetForTesting();
    }
};

TEST(HotKeyTrigger, LoadingTable)
{
    struct Case
    {
        const char* name;
        QVariantMap entry;
        uint32_t modifiers;
        HotKeyTriggerFireType fireType;
        uint32_t tapCount;
    };
    const QString fireType = QStringLiteral("FireType");
    const QString tapCount = QStringLiteral("TapCount");
    const QString repeat = QStringLiteral("TriggerRepeat");
    const Case cases[] = {
        {"caps lock dropped", HotKeyEntry(49, 0x0F00), 0x0B00, kHotKeyTriggerFirePressed, 0},
        {"command and caps lock", HotKeyEntry(49, 0x0500), 0x0100, kHotKeyTriggerFirePressed, 0},
        {"legacy repeat", HotKeyEntry(49, 0, {{repeat, true}}), 0, kHotKeyTriggerFireWhileDown, 0},
        {"fire type wins over legacy",
         HotKeyEntry(49, 0, {{repeat, true}, {fireType, QStringLiteral("Released")}}), 0,
         kHotKeyTriggerFireReleased, 0},
        {"tapped only without count", HotKeyEntry(49, 0, {{fireType, QStringLiteral("TappedOnly")}}), 0,
         kHotKeyTriggerFireTapped, 0},
        {"tapped twice", HotKeyEntry(49, 0, {{fireType, QStringLiteral("Tapped")}, {tapCount, qint64(2)}}), 0,
         kHotKeyTriggerFireTapped, 2},
        {"unknown name", HotKeyEntry(49, 0, {{fireType, QStringLiteral("pressed")}}), 0,
         kHotKeyTriggerFirePressed, 0},
        {"tap count out of range",
         HotKeyEntry(49, 0, {{fireType, QStringLiteral("Tapped")}, {tapCount, qint64(1) << 33}}), 0,
         kHotKeyTriggerFireTapped, 0},
        {"tap count not a number",
         HotKeyEntry(49, 0, {{fireType, QStringLiteral("Tapped")}, {tapCount, QStringLiteral("2")}}), 0,
         kHotKeyTriggerFireTapped, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<THotKeyTrigger> trigger = LoadInHotKeyTrigger(c.entry);
        ASSERT_TRUE(trigger);
        EXPECT_EQ(trigger->GetKeyCode(), 49u);
        EXPECT_EQ(trigger->GetModifiers(), c.modifiers);
        EXPECT_EQ(trigger->GetFireType(), c.fireType);
        EXPECT_EQ(trigger->GetTapCount(), c.tapCount);
    }
    EXPECT_TRUE(LoadInHotKeyTrigger(HotKeyEntry(32767, 0))->TriggerIsUseless());

    struct Failure
    {
        QVariantMap entry;
        const char* message;
    };
    QVariantMap noModifiers = HotKeyEntry(49, 0);
    noModifiers.remove(QStringLiteral("Modifiers"));
    const Failure failures[] = {
        {noModifiers, "dictionary->Get( CFSTR(\"Modifiers\"), mModifiers )"},
        {HotKeyEntry(-1, 0), "dictionary->Get( CFSTR(\"KeyCode\"), mKeyCode )"},
        {HotKeyEntry(1, qint64(1) << 32), "dictionary->Get( CFSTR(\"Modifiers\"), mModifiers )"},
    };
    for (const Failure& f : failures)
    {
        try
        {
            LoadInHotKeyTrigger(f.entry);
            ADD_FAILURE() << "loaded " << f.message;
        }
        catch (const XException& exception)
        {
            EXPECT_EQ(exception.Message().toStdString(), std::string(f.message));
        }
    }
}

TEST(HotKeyTrigger, SavingWritesTapCountOnlyForTappedTypes)
{
    std::unique_ptr<THotKeyTrigger> pressed = LoadInHotKeyTrigger(HotKeyEntry(12, 0x0100));
    pressed->SetTapCount(3);
    QVariantMap saved = pressed->CopyToPropertyList();
    EXPECT_FALSE(saved.contains(QStringLiteral("TapCount")));
    EXPECT_EQ(saved.value(QStringLiteral("FireType")).toString(), QStringLiteral("Pressed"));
    EXPECT_EQ(saved.value(QStringLiteral("KeyCode")), QVariant(qint64(12)));
    EXPECT_EQ(saved.value(QStringLiteral("Modifiers")), QVariant(qint64(0x100)));

    pressed->SetFireType(kHotKeyTriggerFireTapped);
    pressed->SetTapCount(2);
    saved = pressed->CopyToPropertyList();
    EXPECT_EQ(saved.value(QStringLiteral("TapCount")), QVariant(qint64(2)));
    // The saved form loads back to the same settings.
    std::unique_ptr<THotKeyTrigger> again = LoadInHotKeyTrigger(saved);
    EXPECT_EQ(again->CopyToPropertyList(), saved);
    EXPECT_EQ(again->CompareWith(*pressed), 0);

    pressed->SetReenableKey(7);
    std::unique_ptr<TBaseTrigger> clone = pressed->Clone();
    EXPECT_EQ(clone->GetAsHotKeyTrigger()->GetReenableKey(), 0);
    EXPECT_EQ(clone->GetAsHotKeyTrigger()->GetTapCount(), 2u);
    EXPECT_NE(clone->GetSerialNumber(), pressed->GetSerialNumber());
}

TEST(HotKeyTrigger, DescriptionsAndOrder)
{
    UsKeyboard keyboard;
    struct Case
    {
        HotKeyTriggerFireType fireType;
        uint32_t tapCount;
        const char* description;
    };
    const Case cases[] = {
        {kHotKeyTriggerFirePressed, 4, "The Hot Key ⇧⌘F1 is pressed"},
        {kHotKeyTriggerFireWhileDown, 0, "The Hot Key ⇧⌘F1 is down (repeats while held)"},
        {kHotKeyTriggerFireReleased, 0, "The Hot Key ⇧⌘F1 is released"},
        {kHotKeyTriggerFireTapped, 0, "The Hot Key ⇧⌘F1 is tapped"},
        {kHotKeyTriggerFireTapped, 1, "The Hot Key ⇧⌘F1 is tapped once"},
        {kHotKeyTriggerFireTapped, 2, "The Hot Key ⇧⌘F1 is tapped twice"},
        {kHotKeyTriggerFireTapped, 5, "The Hot Key ⇧⌘F1 is tapped 5 times"},
        {kHotKeyTriggerFireTappedOnly, 1, "The Hot Key ⇧⌘F1 is tapped once only"},
        {kHotKeyTriggerFireTappedOnly, 2, "The Hot Key ⇧⌘F1 is tapped twice only"},
        {kHotKeyTriggerFireTappedOnly, 3, "The Hot Key ⇧⌘F1 is tapped 3 times only"},
        {kHotKeyTriggerFireTappedOnly, 0, "The Hot Key ⇧⌘F1 is tapped"},
        {kHotKeyTriggerFireLongPressed, 0, "The Hot Key ⇧⌘F1 is long pressed"},
    };
    THotKeyTrigger trigger;
    trigger.SetKeystroke(0x0700, 122);
    EXPECT_EQ(trigger.GetModifiers(), 0x0300u);
    EXPECT_EQ(trigger.GetShortDescription(), QString::fromUtf8("⇧⌘F1"));
    for (const Case& c : cases)
    {
        trigger.SetFireType(c.fireType);
        trigger.SetTapCount(c.tapCount);
        EXPECT_EQ(trigger.GetDescription().toStdString(), std::string(c.description));
    }

    // Ordered by the key's name, then key code, modifiers and fire type.
    auto make = [](uint32_t modifiers, uint32_t keyCode, HotKeyTriggerFireType fireType)
    {
        auto made = std::make_unique<THotKeyTrigger>();
        made->SetKeystroke(modifiers, keyCode);
        made->SetFireType(fireType);
        return made;
    };
    const auto shiftA = make(0x0200, 0, kHotKeyTriggerFirePressed);
    const auto commandA = make(0x0100, 0, kHotKeyTriggerFirePressed);
    const auto commandAReleased = make(0x0100, 0, kHotKeyTriggerFireReleased);
    const auto b = make(0, 11, kHotKeyTriggerFirePressed);
    EXPECT_LT(commandA->CompareWith(*shiftA), 0);
    EXPECT_LT(shiftA->CompareWith(*b), 0);
    EXPECT_LT(commandA->CompareWith(*commandAReleased), 0);
    EXPECT_GT(b->CompareWith(*commandA), 0);
}

// A search finds a hot key by its description, by either form of its keystroke as a hot key,
// and by the modifiers typed (the others optional).
TEST(HotKeyTrigger, SearchRecordHoldsTheKeystrokeInBothForms)
{
    UsKeyboard keyboard;
    THotKeyTrigger trigger;
    trigger.SetKeystroke(0x0300, 122);
    trigger.SetFireType(kHotKeyTriggerFireTapped);
    trigger.SetTapCount(2);
    StringSearchee record;
    trigger.AddMatchStrings(record);
    const QString longForm = trigger.GetKeystrokeText(KeyTextFormatLong);
    EXPECT_EQ(record.Elements(),
              (std::vector<StringSearchee::Element>{
                  {StringSearchee::kTrigger, trigger.GetTriggerTypeDescription()},
                  {StringSearchee::kTrigger, QString::fromUtf8("The Hot Key ⇧⌘F1 is tapped twice")},
                  {StringSearchee::kTrigger, QString::fromUtf8("⇧⌘F1")},
                  {StringSearchee::kHotKey, QString::fromUtf8("⇧⌘F1")},
                  {StringSearchee::kHotKey, longForm},
              }));
    for (const char* query : {"h:⌘F1", "tapped twice", "t:⇧⌘F1"})
    {
        SCOPED_TRACE(query);
        double nextChange = StringSearcher::kNextChangeNever;
        EXPECT_TRUE(record.PrivateMatches(StringSearcher(QString::fromUtf8(query)).Elements(), nextChange));
    }
    double nextChange = StringSearcher::kNextChangeNever;
    EXPECT_FALSE(record.PrivateMatches(StringSearcher(QString::fromUtf8("h:⌥⌘F1")).Elements(), nextChange));
}

// A hot-key trigger that records its runs instead of running a macro.
class RecordingHotKey final : public THotKeyTrigger
{
public:
    RecordingHotKey(QStringList* log, QString name, uint32_t modifiers, uint32_t keyCode,
                    HotKeyTriggerFireType fireType, uint32_t tapCount = 0)
        : mLog(log), mName(std::move(name))
    {
        SetKeystroke(modifiers, keyCode);
        SetFireType(fireType);
        SetTapCount(tapCount);
    }
    void DoActionList(const QString& value) override
    {
        mLog->append(
            QStringLiteral("%1 %2 at %3").arg(mName, value).arg(Platform::Clock::Get().EventTime() - sStart));
    }
    static inline double sStart = 0;

private:
    QStringList* mLog;
    QString mName;
};

class RecordingDisplaysInHotKeyTrigger final : public MacroGroupDisplays
{
public:
    void DisplayDuplicateMacroPalette(const std::vector<MMacro*>&, const QString& title) override
    {
        conflicts.append(title);
    }
    QStringList conflicts;
};

class HotKeyManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        Platform::HotKeyRegistrar::Install(mRegistrar);
        MacroGroupDisplays::Install(mDisplays);
        TTriggerManagerDomain::CreateTriggerManagers();
        mManager = THotKeyTriggerManager::GetManager();
        ASSERT_TRUE(mManager);
        // Far from time 0, so the first press is never "soon after" an earlier one.
        mClock.Advance(100);
        RecordingHotKey::sStart = Platform::Clock::Get().EventTime();
    }
    void TearDown() override
    {
        for (auto& trigger : mTriggers)
            TTriggerManagerDomain::RemoveTrigger(trigger.get());
        mTriggers.clear();
        TTriggerManagerDomain::Terminate();
        TTriggerManagerDomain::CreateTriggerManagers();
        Platform::HotKeyRegistrar::Install(nullptr);
        MacroGroupDisplays::Install(nullptr);
    }
    RecordingHotKey* Add(const QString& name, uint32_t modifiers, uint32_t keyCode,
                         HotKeyTriggerFireType fireType, uint32_t tapCount = 0)
    {
        mTriggers.push_back(
            std::make_unique<RecordingHotKey>(&mLog, name, modifiers, keyCode, fireType, tapCount));
        RecordingHotKey* trigger = mTriggers.back().get();
        TTriggerManagerDomain::InsertTrigger(trigger);
        trigger->Register();
        return trigger;
    }
    // Holds the key for 0.1 s.
    void Tap(uint32_t modifiers, uint32_t keyCode)
    {
        EXPECT_TRUE(mRegistrar->Press(modifiers, keyCode));
        mClock.Advance(0.1);
        EXPECT_TRUE(mRegistrar->Release(modifiers, keyCode));
    }

    UsKeyboard mKeyboard;
    TestSupport::ScopedTestClock mClock;
    std::shared_ptr<Platform::SimulatedHotKeyRegistrar> mRegistrar =
        std::make_shared<Platform::SimulatedHotKeyRegistrar>();
    std::shared_ptr<RecordingDisplaysInHotKeyTrigger> mDisplays = std::make_shared<RecordingDisplaysInHotKeyTrigger>();
    THotKeyTriggerManager* mManager = nullptr;
    std::vector<std::unique_ptr<RecordingHotKey>> mTriggers;
    QStringList mLog;
};

constexpr uint32_t kCommand = 0x100;
constexpr uint32_t kF1 = 122;

TEST_F(HotKeyManagerTest, OneSystemHotKeyPerKeystroke)
{
    RecordingHotKey* first = Add(QStringLiteral("first"), kCommand, kF1, kHotKeyTriggerFirePressed);
    RecordingHotKey* second = Add(QStringLiteral("second"), kCommand, kF1, kHotKeyTriggerFirePressed);
    EXPECT_EQ(mRegistrar->RegisteredCount(), 1u);
    EXPECT_EQ(mManager->GetHotKeyTriggerSerialSet(kCommand, kF1).Count(), 2u);

    // Two macros on one keystroke reach the conflict palette; neither runs.
    Tap(kCommand, kF1);
    EXPECT_EQ(mDisplays->conflicts, QStringList{QString::fromUtf8("⌘F1")});
    EXPECT_TRUE(mLog.isEmpty());

    second->UnRegister();
    EXPECT_TRUE(mRegistrar->IsRegistered(kCommand, kF1));
    mClock.Advance(5);
    Tap(kCommand, kF1);
    EXPECT_EQ(mLog, QStringList{QString::fromUtf8("first ⌘F1 at 5.1")});
    first->UnRegister();
    EXPECT_EQ(mRegistrar->RegisteredCount(), 0u);
    EXPECT_TRUE(mManager->GetHotKeyTriggerSerialSet(kCommand, kF1).IsEmpty());
}

TEST_F(HotKeyManagerTest, TapTimingTable)
{
    // Defaults: a tap is down at most 0.5 s, taps are at most 1 s apart.
    ASSERT_EQ(THotKeyTriggerManager::MaxTapDownTime(), 0.5);
    ASSERT_EQ(THotKeyTriggerManager::MaxTapUpTime(), 1.0);
    struct Press
    {
        double down;
        double up;
        bool otherInputAfter = false;
    };
    struct Setting
    {
        const char* name;
        HotKeyTriggerFireType fireType;
        uint32_t tapCount;
    };
    struct Scenario
    {
        const char* title;
        std::vector<Setting> triggers;
        std::vector<Press> presses;
        QStringList expected;
    };
    const Scenario scenarios[] = {
        {"pressed", {{"p", kHotKeyTriggerFirePressed, 0}}, {{0.1, 2}}, {"p F1 at 0"}},
        {"released", {{"r", kHotKeyTriggerFireReleased, 0}}, {{0.7, 2}}, {"r F1 at 0.7"}},
        {"tap count 2", {{"t", kHotKeyTriggerFireTapped, 2}}, {{0.1, 0.3}, {0.1, 2}}, {"t F1 at 0.5"}},
        {"too long up restarts the count", {{"t", kHotKeyTriggerFireTapped, 2}}, {{0.1, 1.5}, {0.1, 2}}, {}},
        {"restarted count reaches 2 again",
         {{"t", kHotKeyTriggerFireTapped, 2}},
         {{0.1, 1.5}, {0.1, 0.3}, {0.1, 2}},
         {"t F1 at 2.1"}},
        {"any count",
         {{"t", kHotKeyTriggerFireTapped, 0}},
         {{0.1, 0.3}, {0.1, 2}},
         {"t F1 at 0.1", "t F1 at 0.5"}},
        {"too long down is no tap", {{"t", kHotKeyTriggerFireTapped, 0}}, {{0.8, 2}}, {}},
        {"other input ends the sequence",
         {{"t", kHotKeyTriggerFireTapped, 2}},
         {{0.1, 0.3, true}, {0.1, 2}},
         {}},
        {"long press", {{"l", kHotKeyTriggerFireLongPressed, 0}}, {{0.1, 0.3}, {0.8, 2}}, {"l F1 at 1.2"}},
        {"tapped only, one tap",
         {{"one", kHotKeyTriggerFireTappedOnly, 1}, {"two", kHotKeyTriggerFireTappedOnly, 2}},
         {{0.1, 2}},
         {"one F1 at 1.1"}},
        {"tapped only, two taps",
         {{"one", kHotKeyTriggerFireTappedOnly, 1}, {"two", kHotKeyTriggerFireTappedOnly, 2}},
         {{0.1, 0.2}, {0.1, 2}},
         {"two F1 at 1.4"}},
        {"tapped only, three taps",
         {{"one", kHotKeyTriggerFireTappedOnly, 1}, {"two", kHotKeyTriggerFireTappedOnly, 2}},
         {{0.1, 0.2}, {0.1, 0.2}, {0.1, 2}},
         {}},
    };
    for (const Scenario& scenario : scenarios)
    {
        SCOPED_TRACE(scenario.title);
        std::vector<RecordingHotKey*> added;
        for (const Setting& setting : scenario.triggers)
            added.push_back(Add(QLatin1String(setting.name), 0, kF1, setting.fireType, setting.tapCount));
        mClock.Advance(10);
        mLog.clear();
        RecordingHotKey::sStart = Platform::Clock::Get().EventTime();
        for (const Press& press : scenario.presses)
        {
            EXPECT_TRUE(mRegistrar->Press(0, kF1));
            mClock.Advance(press.down);
            EXPECT_TRUE(mRegistrar->Release(0, kF1));
            if (press.otherInputAfter)
                mRegistrar->OtherInput();
            mClock.Advance(press.up);
        }
        EXPECT_EQ(mLog, scenario.expected);
        EXPECT_TRUE(mDisplays->conflicts.isEmpty());
        for (RecordingHotKey* trigger : added)
            trigger->UnRegister();
    }
}

TEST_F(HotKeyManagerTest, WhileDownRepeatsUntilReleased)
{
    Add(QStringLiteral("held"), 0, kF1, kHotKeyTriggerFireWhileDown);
    EXPECT_TRUE(mRegistrar->Press(0, kF1));
    mClock.Advance(0);
    EXPECT_EQ(mLog, QStringList{QStringLiteral("held Repeat at 0")});
    mClock.Advance(2);
    EXPECT_GT(mLog.size(), 2);
    EXPECT_TRUE(mLog.last().startsWith(QStringLiteral("held Repeat")));
    EXPECT_TRUE(mRegistrar->Release(0, kF1));
    const qsizetype runs = mLog.size();
    mClock.Advance(2);
    EXPECT_EQ(mLog.size(), runs);
}

TEST_F(HotKeyManagerTest, TriggerByHotKeyKeepsPressLikeTriggers)
{
    Add(QStringLiteral("released"), kCommand, kF1, kHotKeyTriggerFireReleased);
    Add(QStringLiteral("held"), kCommand, kF1, kHotKeyTriggerFireWhileDown);
    Add(QStringLiteral("long"), kCommand, kF1, kHotKeyTriggerFireLongPressed);
    Add(QStringLiteral("twice"), kCommand, kF1, kHotKeyTriggerFireTapped, 2);
    EXPECT_EQ(mManager->TriggerByHotKey(kCommand, kF1), 0);
    Add(QStringLiteral("pressed"), kCommand, kF1, kHotKeyTriggerFirePressed);
    EXPECT_EQ(mManager->TriggerByHotKey(kCommand, kF1), 1);
    EXPECT_TRUE(mDisplays->conflicts.isEmpty());
    Add(QStringLiteral("once"), kCommand, kF1, kHotKeyTriggerFireTappedOnly, 1);
    EXPECT_EQ(mManager->TriggerByHotKey(kCommand, kF1), 2);
    EXPECT_EQ(mDisplays->conflicts.size(), 1);
    EXPECT_EQ(mManager->TriggerByHotKey(kCommand, 0), 0);
}

TEST_F(HotKeyManagerTest, TemporaryDisableAndReenable)
{
    RecordingHotKey* kept = Add(QStringLiteral("kept"), kCommand, kF1, kHotKeyTriggerFirePressed);
    RecordingHotKey* deactivated =
        Add(QStringLiteral("deactivated"), kCommand | 0x400, kF1, kHotKeyTriggerFirePressed);
    RecordingHotKey* other = Add(QStringLiteral("other"), 0, kF1, kHotKeyTriggerFirePressed);
    // Caps Lock never counts in the comparison (and never reaches a trigger anyway).
    const int64_t key = mManager->TempDisableMatchingHotKeys(kCommand | 0x400, kF1);
    EXPECT_GE(key, 2);
    EXPECT_FALSE(kept->IsTriggerRegistered());
    EXPECT_FALSE(deactivated->IsTriggerRegistered());
    EXPECT_TRUE(other->IsTriggerRegistered());
    EXPECT_FALSE(mRegistrar->IsRegistered(kCommand, kF1));
    EXPECT_EQ(kept->GetReenableKey(), key);

    // Meanwhile one macro is deactivated (its group, say): it stays off.
    deactivated->Register();
    deactivated->UnRegister();
    EXPECT_EQ(deactivated->GetReenableKey(), 0);

    mManager->ThreadSafeTempReenableMatchingHotKeysAfter(key, 300'000'000);
    mClock.Advance(0.2);
    EXPECT_FALSE(kept->IsTriggerRegistered());
    mClock.Advance(0.2);
    EXPECT_TRUE(kept->IsTriggerRegistered());
    EXPECT_EQ(kept->GetReenableKey(), 0);
    EXPECT_FALSE(deactivated->IsTriggerRegistered());
    EXPECT_TRUE(mRegistrar->IsRegistered(kCommand, kF1));

    // Keys are never reused at once, and never 0.
    EXPECT_NE(mManager->TempDisableMatchingHotKeys(0, kF1), key);
    mManager->ThreadSafeTempReenableMatchingHotKeysAfter(key + 1, 0);
    EXPECT_TRUE(other->IsTriggerRegistered());
}

TEST_F(HotKeyManagerTest, RefusedKeystrokeStaysInTheTablesButNeverFires)
{
    mRegistrar->Refuse(kCommand, 0);
    Add(QStringLiteral("refused"), kCommand, 0, kHotKeyTriggerFirePressed);
    EXPECT_FALSE(mManager->IsHotKeyRegistered(kCommand, 0));
    EXPECT_EQ(mManager->GetHotKeyTriggerSerialSet(kCommand, 0).Count(), 1u);
    EXPECT_FALSE(mRegistrar->Press(kCommand, 0));
    EXPECT_TRUE(mLog.isEmpty());
}

} // namespace
