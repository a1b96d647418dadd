// Device-key triggers: the element's order and equality, the saved form, and the manager's
// presses, releases, taps, watch mode and listener lifetime on the simulated input devices and
// the test clock.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "LogTestSupport.h"
#include "Macros/MacroGroupDisplays.h"
#include "Platform/Simulated/SimulatedInputDevices.h"
#include "TestSupport.h"
#include "TriggerTestSupport.h"
#include "Triggers/THIDTriggerManager.h"
#include "Triggers/THotKeyTriggerManager.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{

using TriggerTests::RecordingMacro;

HIDTriggerElement Element(uint32_t vid, uint32_t pid, uint32_t eusage, uint32_t cookie, uint32_t value)
{
    HIDTriggerElement e;
    e.vid = vid, e.pid = pid, e.dpage = 1, e.dusage = 6, e.epage = 7, e.eusage = eusage, e.cookie = cookie;
    e.value = value;
    return e;
}

HIDTriggerElement StreamDeck(uint32_t row, uint32_t column, uint32_t value = 1)
{
    HIDTriggerElement e;
    e.streamDeck = true, e.eusage = row, e.cookie = column, e.value = value;
    return e;
}

TEST(HIDTriggerElement, OrderAndEqualityTable)
{
    struct Row
    {
        const char* title;
        HIDTriggerElement a, b;
        bool less, greater, equal;
    };
    HIDTriggerElement deckOtherDevice = StreamDeck(1, 2);
    deckOtherDevice.pid = 0, deckOtherDevice.vid = 9, deckOtherDevice.dpage = 3;
    const Row rows[] = {
        {"same element", Element(1, 2, 4, 30, 1), Element(1, 2, 4, 30, 1), false, false, true},
        {"vendor first", Element(1, 9, 9, 99, 9), Element(2, 0, 0, 0, 0), true, false, false},
        {"product before usage", Element(1, 2, 9, 99, 1), Element(1, 3, 0, 0, 1), true, false, false},
        {"value last", Element(1, 2, 4, 30, 1), Element(1, 2, 4, 30, 2), true, false, false},
        {"devices before stream deck keys", Element(0xFFFF, 0xFFFF, 9, 9, 9), StreamDeck(0, 0), true, false,
         false},
        {"stream deck row before column", StreamDeck(1, 9), StreamDeck(2, 0), true, false, false},
        {"stream deck ignores the device fields in the order", deckOtherDevice, StreamDeck(1, 2), false, false,
         false},
        {"stream deck equality ignores the product", StreamDeck(1, 2), [] {
             HIDTriggerElement e = StreamDeck(1, 2);
             e.pid = 0;
             return e;
         }(), false, false, true},
        {"devices compare the product", Element(1, 2, 4, 30, 1), Element(1, 3, 4, 30, 1), true, false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.title);
        EXPECT_EQ(row.a < row.b, row.less);
        EXPECT_EQ(row.b < row.a, row.greater);
        EXPECT_EQ(row.a == row.b, row.equal);
    }
    EXPECT_TRUE(HIDTriggerElement().IsNone());
}

QVariantMap ElementKeys(const QVariantMap& more = {})
{
    QVariantMap d{{QStringLiteral("MacroTriggerType"), QStringLiteral("HID")},
                  {QStringLiteral("ElementName"), QStringLiteral("Pad Button 3")},
                  {QStringLiteral("ElementShortName"), QStringLiteral("Button 3")},
                  {QStringLiteral("ElementVendorID"), qint64(0x1234)},
                  {QStringLiteral("ElementProductID"), qint64(0x5678)},
                  {QStringLiteral("ElementDeviceUsagePage"), qint64(1)},
                  {QStringLiteral("ElementDeviceUsage"), qint64(5)},
                  {QStringLiteral("ElementUsagePage"), qint64(9)},
                  {QStringLiteral("ElementUsage"), qint64(3)},
                  {QStringLiteral("ElementCookie"), qint64(0x122)},
                  {QStringLiteral("ElementValue"), qint64(1)}};
    for (auto i = more.begin(); i != more.end(); ++i)
        if (i.value().isValid())
            d.insert(i.key(), i.value());
        else
            d.remove(i.key());
    return d;
}

std::unique_ptr<THIDTrigger> Load(const QVariantMap& entry)
{
    std::unique_ptr<TBaseTrigger> trigger = TBaseTrigger::CreateFromPropertyList(entry);
    return std::unique_ptr<THIDTrigger>(trigger.release()->GetAsHIDTrigger());
}

TEST(HIDTrigger, LoadingTable)
{
    struct Row
    {
        const char* title;
        QVariantMap more;
        const char* error; // nullptr: loads
        uint32_t modifiers;
        HIDTriggerFireType fireType;
        uint32_t tapCount;
        const char* shortName;
    };
    const QString mods = QStringLiteral("Modifiers"), fire = QStringLiteral("FireType"), tap = QStringLiteral("TapCount");
    const Row rows[] = {
        {"plain", {}, nullptr, 0, HIDTriggerFireType::kPressed, 0, "Button 3"},
        {"caps lock dropped", {{mods, qint64(0x1F00)}}, nullptr, 0x1B00, HIDTriggerFireType::kPressed, 0, "Button 3"},
        {"negative modifiers", {{mods, qint64(-1)}}, nullptr, 0, HIDTriggerFireType::kPressed, 0, "Button 3"},
        {"tapped only without count", {{fire, QStringLiteral("TappedOnly")}}, nullptr, 0, HIDTriggerFireType::kTapped,
         0, "Button 3"},
        {"tapped only twice", {{fire, QStringLiteral("TappedOnly")}, {tap, qint64(2)}}, nullptr, 0,
         HIDTriggerFireType::kTappedOnly, 2, "Button 3"},
        {"unknown fire type", {{fire, QStringLiteral("pressed")}}, nullptr, 0, HIDTriggerFireType::kPressed, 0,
         "Button 3"},
        {"long pressed", {{fire, QStringLiteral("LongPressed")}}, nullptr, 0, HIDTriggerFireType::kLongPressed, 0,
         "Button 3"},
        {"tap count too big", {{fire, QStringLiteral("Tapped")}, {tap, qint64(1) << 33}}, nullptr, 0,
         HIDTriggerFireType::kTapped, 0, "Button 3"},
        {"no short name", {{QStringLiteral("ElementShortName"), QVariant()}}, nullptr, 0, HIDTriggerFireType::kPressed,
         0, "X"},
        {"no cookie", {{QStringLiteral("ElementCookie"), QVariant()}}, "dictionary->Get( CFSTR(\"ElementCookie\"), element.cookie )",
         0, HIDTriggerFireType::kPressed, 0, ""},
        {"vendor as text", {{QStringLiteral("ElementVendorID"), QStringLiteral("4660")}},
         "dictionary->Get( CFSTR(\"ElementVendorID\"), element.vid )", 0, HIDTriggerFireType::kPressed, 0, ""},
        {"value out of range", {{QStringLiteral("ElementValue"), qint64(1) << 32}},
         "dictionary->Get( CFSTR(\"ElementValue\"), element.value )", 0, HIDTriggerFireType::kPressed, 0, ""},
        {"no name", {{QStringLiteral("ElementName"), QVariant()}}, "dictionary->Get( CFSTR(\"ElementName\"), name )", 0,
         HIDTriggerFireType::kPressed, 0, ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.title);
        if (row.error)
        {
            auto trigger = std::make_unique<THIDTrigger>();
            try
            {
                trigger->LoadSubclassFromDictionary(ElementKeys(row.more));
                ADD_FAILURE() << "loaded";
            }
            catch (const XException& e)
            {
                EXPECT_EQ(e.Message(), QString::fromLatin1(row.error));
            }
            continue;
        }
        auto trigger = Load(ElementKeys(row.more));
        ASSERT_TRUE(trigger);
        EXPECT_EQ(trigger->GetModifiers(), row.modifiers);
        EXPECT_EQ(trigger->GetFireType(), row.fireType);
        EXPECT_EQ(trigger->GetTapCount(), row.tapCount);
        EXPECT_EQ(trigger->GetElementShortName(), QString::fromUtf8(row.shortName));
        EXPECT_FALSE(trigger->TriggerIsUseless());
    }
}

TEST(HIDTrigger, StreamDeckSavesProductZeroAndLoadsBackEqual)
{
    auto trigger = std::make_unique<THIDTrigger>();
    EXPECT_TRUE(trigger->TriggerIsUseless());
    HIDTriggerElement deck = StreamDeck(2, 3);
    deck.vid = 0;
    trigger->SetElement(deck, QStringLiteral("Stream Deck R2C3"), QStringLiteral("R2C3"));
    EXPECT_FALSE(trigger->TriggerIsUseless());
    trigger->SetFireType(HIDTriggerFireType::kPressed, 4);
    QVariantMap saved;
    trigger->SaveSubclassToDictionary(saved);
    EXPECT_EQ(saved.value(QStringLiteral("ElementStreamDeck")), QVariant(true));
    EXPECT_EQ(saved.value(QStringLiteral("ElementProductID")), QVariant(qint64(0)));
    EXPECT_FALSE(saved.contains(QStringLiteral("TapCount")));
    saved.insert(QStringLiteral("MacroTriggerType"), QStringLiteral("HID"));
    auto loaded = Load(saved);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetElement().pid, 0x7FFFFFFFu);
    EXPECT_EQ(loaded->GetElement(), deck);
}

TEST(HIDTrigger, ModifiersMatchOnlyTheKeystrokeModifiers)
{
    THIDTrigger trigger;
    trigger.SetModifiers(true, 0);
    EXPECT_TRUE(trigger.ModifiersMatch(0x400 | 0x10000)); // caps lock and extras ignored
    EXPECT_FALSE(trigger.ModifiersMatch(0x100));
    trigger.SetModifiers(true, 0x900);
    EXPECT_TRUE(trigger.ModifiersMatch(0x900 | 0x400));
    EXPECT_FALSE(trigger.ModifiersMatch(0x100));
    trigger.SetModifiers(false, 0x900);
    EXPECT_TRUE(trigger.ModifiersMatch(0x1B00));
}

class RecordingDisplays final : public MacroGroupDisplays
{
public:
    void DisplayDuplicateMacroPalette(const std::vector<MMacro*>&, const QString& title) override
    {
        conflicts.append(title);
    }
    QStringList conflicts;
};

constexpr uint64_t kPad = 7;

class HIDManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDevices->Attach({kPad, QStringLiteral("Test Pad"), 0x1234, 0x5678, 1, 5});
        Platform::InputDevices::Install(mDevices);
        MacroGroupDisplays::Install(mDisplays);
        TTriggerManagerDomain::CreateTriggerManagers();
        mManager = THIDTriggerManager::GetManager();
        ASSERT_TRUE(mManager);
        mClock.Advance(100);
    }
    void TearDown() override
    {
        for (auto& trigger : mTriggers)
            TTriggerManagerDomain::RemoveTrigger(trigger.get());
        mTriggers.clear();
        TTriggerManagerDomain::Terminate();
        TTriggerManagerDomain::CreateTriggerManagers();
        Platform::InputDevices::Install(nullptr);
        MacroGroupDisplays::Install(nullptr);
    }
    THIDTrigger* Add(RecordingMacro* macro, uint32_t value, HIDTriggerFireType type, uint32_t tapCount = 0,
                     const HIDTriggerElement* element = nullptr)
    {
        auto trigger = std::make_unique<THIDTrigger>();
        HIDTriggerElement e = element ? *element : PadButton(value);
        trigger->SetElement(e, QStringLiteral("Test Pad Button"), QStringLiteral("Button"));
        trigger->SetFireType(type, tapCount);
        trigger->SetMacro(macro);
        TTriggerManagerDomain::InsertTrigger(trigger.get());
        trigger->Register();
        mTriggers.push_back(std::move(trigger));
        return mTriggers.back().get();
    }
    static HIDTriggerElement PadButton(uint32_t value)
    {
        HIDTriggerElement e;
        e.vid = 0x1234, e.pid = 0x5678, e.dpage = 1, e.dusage = 5, e.epage = 9, e.eusage = 1, e.cookie = 0x120;
        e.value = value;
        return e;
    }
    // The value reaches the manager, then deferred firing runs.
    void Send(uint32_t value)
    {
        mDevices->SendButton(kPad, 9, 1, 0x120, value);
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return mDevices->Pending() == 0; }));
        mClock.Advance(0);
    }
    void Tap(double down = 0.1)
    {
        Send(1);
        mClock.Advance(down);
        Send(0);
    }

    TestSupport::ScopedTestClock mClock;
    std::shared_ptr<Platform::SimulatedInputDevices> mDevices = std::make_shared<Platform::SimulatedInputDevices>();
    std::shared_ptr<RecordingDisplays> mDisplays = std::make_shared<RecordingDisplays>();
    THIDTriggerManager* mManager = nullptr;
    std::vector<std::unique_ptr<THIDTrigger>> mTriggers;
    RecordingMacro mA{QStringLiteral("0A0B0C0D-0000-4000-8000-00000000000A")};
    RecordingMacro mB{QStringLiteral("0A0B0C0D-0000-4000-8000-00000000000B")};
};

TEST_F(HIDManagerTest, PressedFiresOnOneAndReleasedOnZero)
{
    Add(&mA, 1, HIDTriggerFireType::kPressed);
    Add(&mB, 1, HIDTriggerFireType::kReleased);
    ASSERT_TRUE(THIDTriggerManager::IsListening());
    EXPECT_TRUE(mDevices->IsOpen(kPad));
    Send(1);
    EXPECT_EQ(mA.values, QStringList{QStringLiteral("Button")});
    EXPECT_TRUE(mB.values.isEmpty());
    Send(0);
    EXPECT_EQ(mA.values.size(), 1);
    EXPECT_EQ(mB.values, QStringList{QStringLiteral("Button")});
}

TEST_F(HIDManagerTest, BitsOfOneValuePressAndReleaseSeparately)
{
    RecordingMacro releasedFour;
    Add(&mA, 1, HIDTriggerFireType::kReleased);
    Add(&mB, 4, HIDTriggerFireType::kPressed);
    Add(&releasedFour, 4, HIDTriggerFireType::kReleased);
    Send(0x05);
    EXPECT_EQ(mB.values.size(), 1);
    EXPECT_TRUE(mA.values.isEmpty());
    Send(0x04); // bit 0 goes up, bit 2 stays down
    EXPECT_EQ(mA.values.size(), 1);
    EXPECT_TRUE(releasedFour.values.isEmpty());
    Send(0);
    EXPECT_EQ(releasedFour.values.size(), 1);
    EXPECT_EQ(mA.values.size(), 1);
}

// The event codes of the deferred tapped-only checks that reached the log: the one remembered
// when the check was deferred, and the one current when it ran.
std::vector<std::pair<qulonglong, qulonglong>> TappedOnlyChecks()
{
    static const QRegularExpression line(
        QStringLiteral("^DoPressedReleasedTappedForTriggers tapped only (\\d+) (\\d+)$"));
    std::vector<std::pair<qulonglong, qulonglong>> checks;
    for (const QString& text : TestSupport::LogLines())
        if (const auto match = line.match(text); match.hasMatch())
            checks.emplace_back(match.captured(1).toULongLong(), match.captured(2).toULongLong());
    return checks;
}

TEST_F(HIDManagerTest, TapsCountAndTappedOnlyWaitsForNoFurtherPress)
{
    ScopedLogPreferences log({{QStringLiteral("Debug"), QStringLiteral("HID")}});
    ASSERT_EQ(THotKeyTriggerManager::MaxTapUpTime(), 1.0);
    Add(&mA, 1, HIDTriggerFireType::kTapped, 2);
    Add(&mB, 1, HIDTriggerFireType::kTappedOnly, 1);
    Tap();
    mClock.Advance(0.2); // the second press comes before the tapped-only check
    Tap();
    EXPECT_EQ(mA.values.size(), 1);
    mClock.Advance(2);
    EXPECT_TRUE(mB.values.isEmpty());
    // The cancelled check still says so, with the event code it waited for and the one it found.
    auto checks = TappedOnlyChecks();
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_LT(checks[0].first, checks[0].second);

    // A single tap fires tapped-only once the tap-up time has passed quietly.
    mClock.Advance(5);
    Tap();
    EXPECT_TRUE(mB.values.isEmpty());
    mClock.Advance(1.01);
    EXPECT_EQ(mB.values.size(), 1);
    checks = TappedOnlyChecks();
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[1].first, checks[1].second);
}

TEST_F(HIDManagerTest, TapCountsAboveTenAndBitsAboveSevenAreLimited)
{
    Add(&mA, 1, HIDTriggerFireType::kTappedOnly, 11);
    for (int i = 0; i < 11; ++i)
    {
        Tap();
        mClock.Advance(0.1);
    }
    mClock.Advance(3);
    EXPECT_TRUE(mA.values.isEmpty());

    // Bit 8: never pressed or released, but taps reach it.
    Add(&mB, 0x100, HIDTriggerFireType::kPressed);
    RecordingMacro tapped;
    Add(&tapped, 0x100, HIDTriggerFireType::kTapped);
    mClock.Advance(5);
    Send(0x100);
    mClock.Advance(0.1);
    Send(0);
    EXPECT_TRUE(mB.values.isEmpty());
    EXPECT_EQ(tapped.values.size(), 1);
}

TEST_F(HIDManagerTest, LongPressFiresOnReleaseInsteadOfTapped)
{
    Add(&mA, 1, HIDTriggerFireType::kLongPressed);
    Add(&mB, 1, HIDTriggerFireType::kTapped);
    Tap(0.2);
    EXPECT_TRUE(mA.values.isEmpty());
    EXPECT_EQ(mB.values.size(), 1);
    mClock.Advance(5);
    Tap(0.6);
    EXPECT_EQ(mA.values.size(), 1);
    EXPECT_EQ(mB.values.size(), 1);
}

TEST_F(HIDManagerTest, TwoPressedTriggersOpenTheConflictPalette)
{
    Add(&mA, 1, HIDTriggerFireType::kPressed);
    Add(&mB, 1, HIDTriggerFireType::kPressed);
    Send(1);
    EXPECT_EQ(mDisplays->conflicts, QStringList{QStringLiteral("Button")});
    EXPECT_TRUE(mA.values.isEmpty());
    EXPECT_TRUE(mB.values.isEmpty());
}

TEST_F(HIDManagerTest, WhileDownRepeatsUntilReleased)
{
    ScopedLogPreferences log({{QStringLiteral("Debug"), QStringLiteral("TypedString")}});
    const auto zaps = []
    { return TestSupport::LogLines().filter(QStringLiteral("ZapCurrentTypedSequence because HID Key pressed")).size(); };
    Add(&mA, 1, HIDTriggerFireType::kWhileDown);
    Send(1);
    // Engaging counts as a key used: the typed string so far is dropped, as for a fired key.
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return zaps() == 1; })) << zaps();
    EXPECT_EQ(mA.values.size(), 1);
    mClock.Advance(3);
    const qsizetype held = mA.values.size();
    EXPECT_GT(held, 2);
    EXPECT_EQ(mA.values.last(), QStringLiteral("Repeat"));
    Send(0);
    mClock.Advance(3);
    EXPECT_EQ(mA.values.size(), held);
}

TEST_F(HIDManagerTest, AStreamDeckKeyFiresATriggerLoadedFromItsSavedForm)
{
    auto saved = ElementKeys({{QStringLiteral("ElementStreamDeck"), true},
                              {QStringLiteral("ElementProductID"), qint64(0)},
                              {QStringLiteral("ElementUsage"), qint64(2)},
                              {QStringLiteral("ElementCookie"), qint64(3)}});
    auto trigger = Load(saved);
    ASSERT_TRUE(trigger);
    trigger->SetMacro(&mA);
    TTriggerManagerDomain::InsertTrigger(trigger.get());
    trigger->Register();
    const QVariantMap press{{QStringLiteral("row"), qint64(2)}, {QStringLiteral("column"), qint64(3)},
                            {QStringLiteral("pressed"), true}};
    mManager->NotificationCallback(QStringLiteral("Quavrel Stream Deck Key"), press);
    mClock.Advance(0);
    EXPECT_EQ(mA.values, QStringList{QStringLiteral("Button 3")});
    TTriggerManagerDomain::RemoveTrigger(trigger.get());
}

TEST_F(HIDManagerTest, ListenerStopsFiveSecondsAfterTheLastUnregistration)
{
    QV_REQUIRE_PRIVATE_BUS();
    THIDTrigger* trigger = Add(&mA, 1, HIDTriggerFireType::kPressed);
    ASSERT_TRUE(THIDTriggerManager::IsListening());
    trigger->UnRegister();
    mClock.Advance(4);
    trigger->Register(); // back within 5 s: the devices stay open
    mClock.Advance(2);
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_TRUE(THIDTriggerManager::IsListening());
    EXPECT_TRUE(mDevices->IsOpen(kPad));

    trigger->UnRegister();
    mClock.Advance(4.9);
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_TRUE(THIDTriggerManager::IsListening());
    mClock.Advance(0.2);
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_FALSE(THIDTriggerManager::IsListening());
    EXPECT_FALSE(mDevices->IsOpen(kPad));
}

TEST_F(HIDManagerTest, WatchModeReportsOneKeyAndFailsForTwo)
{
    QV_REQUIRE_PRIVATE_BUS();
    QList<QVariantMap> got;
    int failures = 0;
    auto gotObserver = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_GotHIDTriggers"), [&](const std::optional<QVariantMap>& info) { got.append(info.value_or(QVariantMap())); });
    auto failObserver = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_GotHIDTriggerFailure"), [&](const std::optional<QVariantMap>&) { ++failures; });
    Add(&mA, 1, HIDTriggerFireType::kPressed);
    mManager->WatchForHIDTriggers();
    Send(1);
    Send(0);
    EXPECT_TRUE(mA.values.isEmpty()); // nothing fires in watch mode
    mClock.Advance(0.11);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !got.isEmpty(); }));
    EXPECT_EQ(got.front().value(QStringLiteral("ElementVendorID")), QVariant(qint64(0x1234)));
    EXPECT_EQ(got.front().value(QStringLiteral("ElementCookie")), QVariant(qint64(0x120)));
    EXPECT_EQ(got.front().value(QStringLiteral("ElementValue")), QVariant(qint64(1)));
    EXPECT_EQ(got.front().value(QStringLiteral("ElementShortName")), QVariant(QStringLiteral("B1")));
    EXPECT_EQ(got.front().value(QStringLiteral("ElementName")), QVariant(QStringLiteral("Test Pad Button 1")));

    // Two keys pressed and released within 0.1 s.
    mDevices->SendButton(kPad, 9, 1, 0x120, 1);
    mDevices->SendButton(kPad, 9, 2, 0x121, 1);
    mDevices->SendButton(kPad, 9, 1, 0x120, 0);
    mDevices->SendButton(kPad, 9, 2, 0x121, 0);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return mDevices->Pending() == 0; }));
    mClock.Advance(0.11);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return failures == 1; }));
    EXPECT_EQ(got.size(), 1);

    mManager->StopWatchingForHIDTriggers();
    Send(1);
    EXPECT_EQ(mA.values.size(), 1);
}

TEST_F(HIDManagerTest, NoDeviceOpeningLeavesTheListenerStopped)
{
    auto refusing = std::make_shared<Platform::SimulatedInputDevices>();
    refusing->Attach({1, QStringLiteral("Locked"), 1, 2, 1, 6}, false);
    Platform::InputDevices::Install(refusing);
    Add(&mA, 1, HIDTriggerFireType::kPressed);
    EXPECT_FALSE(THIDTriggerManager::IsListening());

    Platform::InputDevices::Install(nullptr); // none: nothing to list
    Add(&mB, 2, HIDTriggerFireType::kPressed);
    EXPECT_FALSE(THIDTriggerManager::IsListening());
}

} // namespace
