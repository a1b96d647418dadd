// MIDI triggers with their manager: what each kind fires on, the previous values of
// controllers, what the manager tells the monitor, loading and descriptions. Messages reach the
// manager as the monitor hands them on, or from the simulated MIDI interface through the monitor.
#include <QStringList>

#include "LogTestSupport.h"
#include "Platform/MIDIInterface.h"
#include "Platform/QVFormat.h"
#include "Platform/Simulated/SimulatedMIDIInterface.h"
#include "Platform/SystemInfo.h"
#include "TestSupport.h"
#include "TriggerTestSupport.h"
#include "Triggers/TMIDITriggerManager.h"
#include "Utility/Devices/MIDIMonitor.h"
#include "XCAF/XErrorHandler.h"

namespace
{

using TriggerTests::RecordingMacro;
using TriggerTests::TriggerTest;
using CC = MIDITriggerCCFireType;

QByteArray Bytes(const char* hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

class MIDITriggerTest : public TriggerTest
{
protected:
    void SetUp() override
    {
        Platform::MIDIInterface::Install(mMIDI);
        TriggerTest::SetUp();
        TMIDITriggerManager::ResetValuesForTesting();
    }
    void TearDown() override
    {
        for (auto& trigger : mTriggers)
            TTriggerManagerDomain::RemoveTrigger(trigger.get());
        TriggerTest::TearDown();
        Platform::MIDIInterface::Install(nullptr);
    }

    TMIDITrigger& Add(const std::function<void(TMIDITrigger&)>& configure, RecordingMacro* macro = nullptr)
    {
        auto trigger = std::make_unique<TMIDITrigger>();
        configure(*trigger);
        trigger->SetMacro(macro ? macro : &mMacro);
        TTriggerManagerDomain::InsertTrigger(trigger.get());
        trigger->Register();
        mTriggers.push_back(std::move(trigger));
        return *mTriggers.back();
    }
    static TMIDITriggerManager& Manager() { return *TMIDITriggerManager::GetManager(); }

    std::shared_ptr<Platform::SimulatedMIDIInterface> mMIDI =
        std::make_shared<Platform::SimulatedMIDIInterface>();
    RecordingMacro mMacro;
    std::vector<std::unique_ptr<TMIDITrigger>> mTriggers;
};

// Each fire type with threshold 64, after each previous value (none, below, equal, above) and for
// each new value (below, equal, above): '1' where the second message fires.
TEST_F(MIDITriggerTest, ControlChangeFireTypesCompareWithTheThresholdAndThePreviousValue)
{
    const struct
    {
        CC type;
        const char* fires; // previous none, 60, 64, 70; each with new 60, 64, 70
    } cases[] = {
        {CC::kChanges, "111 111 111 111"},
        {CC::kLessThan, "100 100 100 100"},
        {CC::kLessThanOrEqual, "110 110 110 110"},
        {CC::kEqual, "010 010 010 010"},
        {CC::kGreaterThanOrEqual, "011 011 011 011"},
        {CC::kGreaterThan, "001 001 001 001"},
        {CC::kChanged, "111 011 101 110"},
        {CC::kLessThanOnce, "100 000 100 100"},
        {CC::kLessThanOrEqualOnce, "110 000 000 110"},
        {CC::kEqualOnce, "010 010 000 010"},
        {CC::kGreaterThanOrEqualOnce, "011 011 000 000"},
        {CC::kGreaterThanOnce, "001 001 001 000"},
        {CC::kDecreases, "000 000 100 110"},
        {CC::kIncreases, "000 011 001 000"},
    };
    const int previous[] = {-1, 60, 64, 70};
    const uint32_t values[] = {60, 64, 70};
    for (const auto& c : cases)
    {
        TMIDITrigger& trigger = Add(
            [&](TMIDITrigger& t)
            {
                t.SetKind(MIDITriggerKindType::kControlChange);
                t.SetCCFireType(c.type);
                t.SetCCValue(64);
                t.SetNote(7);
            });
        QString got;
        for (const int p : previous)
        {
            if (!got.isEmpty())
                got += QLatin1Char(' ');
            for (const uint32_t v : values)
            {
                TMIDITriggerManager::ResetValuesForTesting();
                if (p >= 0)
                    Manager().PerformControlChange(QStringLiteral("Keys"), 1, 7, uint32_t(p));
                mMacro.values.clear();
                Manager().PerformControlChange(QStringLiteral("Keys"), 1, 7, v);
                got += mMacro.values.isEmpty() ? QLatin1Char('0') : QLatin1Char('1');
            }
        }
        SCOPED_TRACE(int(c.type));
        EXPECT_EQ(got, QLatin1String(c.fires));
        TTriggerManagerDomain::RemoveTrigger(&trigger);
        mTriggers.pop_back();
    }
}

TEST_F(MIDITriggerTest, PreviousValuesAreKeptPerMatchKeyAndSharedByOneMessage)
{
    RecordingMacro once, decreases, any, named;
    Add(
        [](TMIDITrigger& t)
        {
            t.SetKind(MIDITriggerKindType::kControlChange);
            t.SetCCFireType(CC::kGreaterThanOnce);
            t.SetCCValue(64);
            t.SetNote(1);
        },
        &once);
    Add(
        [](TMIDITrigger& t)
        {
            t.SetKind(MIDITriggerKindType::kControlChange);
            t.SetCCFireType(CC::kDecreases);
            t.SetNote(1);
        },
        &decreases);
    for (const uint32_t value : {70u, 60u, 70u, 80u})
        Manager().PerformControlChange(QStringLiteral("Keys"), 3, 1, value);
    // The very first 70 has no previous value; 80 after 70 is no crossing.
    EXPECT_EQ(once.values, (QStringList{"3,1,70,Keys", "3,1,70,Keys"}));
    // Never on the first message of the controller.
    EXPECT_EQ(decreases.values, QStringList{"3,1,60,Keys"});

    Add(
        [](TMIDITrigger& t)
        {
            t.SetKind(MIDITriggerKindType::kControlChange);
            t.SetCCFireType(CC::kChanged);
            t.SetNote(2);
        },
        &any);
    Add(
        [](TMIDITrigger& t)
        {
            t.SetKind(MIDITriggerKindType::kControlChange);
            t.SetCCFireType(CC::kChanged);
            t.SetNote(2);
            t.SetDevice(QStringLiteral("Pads"));
        },
        &named);
    Manager().PerformControlChange(QStringLiteral("Keys"), 1, 2, 10);
    Manager().PerformControlChange(QStringLiteral("Pads"), 1, 2, 10);
    // "Any MIDI Device" saw 10 from Keys; the Pads trigger has no previous value yet.
    EXPECT_EQ(any.values, QStringList{"1,2,10,Keys"});
    EXPECT_EQ(named.values, QStringList{"1,2,10,Pads"});
    Manager().PerformControlChange(QStringLiteral("pads"), 1, 2, 10);
    EXPECT_EQ(named.values.size(), 1);
}

TEST_F(MIDITriggerTest, NotesFireOnTheirChannelAndSourceAndVelocityZeroReleases)
{
    RecordingMacro pressed, released, down;
    Add([](TMIDITrigger& t) { t.SetNote(60); }, &pressed);
    Add(
        [](TMIDITrigger& t)
        {
            t.SetNote(60);
            t.SetChannel(2);
            t.SetFireType(MIDITriggerFireType::kReleased);
        },
        &released);
    TMIDITrigger& whileDown = Add(
        [](TMIDITrigger& t)
        {
            t.SetNote(61);
            t.SetDevice(QStringLiteral("Keys"));
            t.SetFireType(MIDITriggerFireType::kWhileDown);
        },
        &down);

    TestSupport::ScopedTestClock clock;
    Manager().PerformNote(QStringLiteral("Keys"), 2, 60, 100);
    Manager().PerformNote(QStringLiteral("Keys"), 1, 60, 0);
    Manager().PerformNote(QStringLiteral("Keys"), 2, 60, 0);
    Manager().PerformNote(QStringLiteral("Keys"), 2, 59, 0);
    EXPECT_EQ(pressed.values, QStringList{"2,60,100,Keys"});
    EXPECT_EQ(released.values, QStringList{"2,60,0,Keys"});

    Manager().PerformNote(QStringLiteral("Pads"), 1, 61, 90);
    EXPECT_FALSE(whileDown.IsTriggerEngaged());
    Manager().PerformNote(QStringLiteral("Keys"), 1, 61, 90);
    EXPECT_TRUE(whileDown.IsTriggerEngaged());
    const double delay = Platform::SystemInfo::Current().KeyRepeatDelay();
    const double interval = Platform::SystemInfo::Current().KeyRepeatInterval();
    clock.Advance(delay + interval / 2);
    EXPECT_EQ(down.values.size(), 2);
    EXPECT_EQ(down.values.value(1), QStringLiteral("Repeat"));
    // A note on with velocity 0 is a release like a note off.
    Manager().PerformNote(QStringLiteral("Keys"), 1, 61, 0);
    EXPECT_FALSE(whileDown.IsTriggerEngaged());
    clock.Advance(10 * (delay + interval));
    EXPECT_EQ(down.values.size(), 2);
}

TEST_F(MIDITriggerTest, PacketTriggersCheckLengthBytesAndTheHexadecimalText)
{
    RecordingMacro clock, sysex;
    Add(
        [](TMIDITrigger& t)
        {
            t.SetKind(MIDITriggerKindType::kPacket);
            t.SetLengthRange(1, 1);
            t.SetByte1Range(0xF8, 0xF8);
        },
        &clock);
    Add(
        [](TMIDITrigger& t)
        {
            t.SetKind(MIDITriggerKindType::kPacket);
            t.SetLengthRange(2, 5);
            t.SetByte1Range(0xF0, 0xF0);
            t.SetByte2Range(0x7E, 0x7F);
            t.SetPacketMatch(QStringLiteral("F7$"));
            t.SetDevice(QStringLiteral("Pads"));
        },
        &sysex);
    for (const char* packet :
         {"F8", "F8 00", "FA", "F0 7E 01 F7", "F0 7D 01 F7", "F0 7E 01", "F0 7E 01 02 03 F7"})
        for (const char* source : {"Keys", "Pads"})
            Manager().PerformPacket(QString::fromLatin1(source), Bytes(packet));
    EXPECT_EQ(clock.values, (QStringList{"F8,Keys", "F8,Pads"}));
    EXPECT_EQ(sysex.values, QStringList{"F0 7E 01 F7,Pads"});
    EXPECT_EQ(TMIDITrigger::PacketToString(Bytes("90 3c 0a")), QStringLiteral("90 3C 0A"));
}

TEST_F(MIDITriggerTest, TheMonitorIsToldTheRangesOfTheRegisteredTriggersAndNothingWithoutThem)
{
    TMIDITrigger& note = Add([](TMIDITrigger& t) { t.SetNote(60); });
    ASSERT_NE(TMIDITriggerManager::GetMonitor(), nullptr);
    auto told = TMIDITriggerManager::GetToldRanges();
    EXPECT_EQ((std::array{told.firstByteLo, told.firstByteHi, told.minLength, told.maxLength}),
              (std::array{0x80, 0x9F, 3, 3}));
    TMIDITrigger& packet = Add(
        [](TMIDITrigger& t)
        {
            t.SetKind(MIDITriggerKindType::kPacket);
            t.SetByte1Range(0xF8, 0xFF);
            t.SetLengthRange(1, 4000000000u);
        });
    told = TMIDITriggerManager::GetToldRanges();
    EXPECT_EQ((std::array{told.firstByteLo, told.firstByteHi, told.minLength, told.maxLength}),
              (std::array{0x80, 0xFF, 1, INT32_MAX}));
    note.UnRegister();
    packet.UnRegister();
    told = TMIDITriggerManager::GetToldRanges();
    EXPECT_EQ((std::array{told.firstByteLo, told.firstByteHi, told.minLength, told.maxLength}),
              (std::array{-1, -1, 0, 0}));
    // It stays open until termination.
    EXPECT_NE(TMIDITriggerManager::GetMonitor(), nullptr);
    EXPECT_EQ(mMIDI->OpenInputCount(), 1);
    TTriggerManagerDomain::Terminate();
    EXPECT_EQ(TMIDITriggerManager::GetMonitor(), nullptr);
    EXPECT_EQ(mMIDI->OpenInputCount(), 0);
    TTriggerManagerDomain::CreateTriggerManagers();
}

TEST_F(MIDITriggerTest, AClockByteFromASimulatedSourceRunsAPacketTriggerThroughTheMonitor)
{
    Add(
        [](TMIDITrigger& t)
        {
            t.SetKind(MIDITriggerKindType::kPacket);
            t.SetLengthRange(1, 1);
            t.SetByte1Range(0xF8, 0xF8);
        });
    mMIDI->Deliver(QStringLiteral("Drum Machine"), Bytes("90 3C 64 F8"));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !mMacro.values.isEmpty(); }));
    EXPECT_EQ(mMacro.values, QStringList{"F8,Drum Machine"});
}

QVariantMap Entry(QVariantMap keys)
{
    keys.insert(QStringLiteral("MacroTriggerType"), QStringLiteral("MIDI"));
    return keys;
}

TEST(MIDITriggerLoading, RequiredKeysThrowAndOptionalOnesTakeTheirLoadingDefaults)
{
    const QString device = QStringLiteral("Device");
    const struct
    {
        QVariantMap entry;
        const char* thrown;
    } refused[] = {
        {Entry({}), "dictionary->Get( CFSTR(\"Device\"), device )"},
        {Entry({{device, 5}}), "dictionary->Get( CFSTR(\"Device\"), device )"},
        {Entry({{device, "Keys"}, {"Note", 60}}), "dictionary->Get( CFSTR(\"Channel\"), mChannel )"},
        {Entry({{device, "Keys"}, {"Channel", 1}}), "dictionary->Get( CFSTR(\"Note\"), mNote )"},
        {Entry({{device, "Keys"}, {"Channel", -1}, {"Note", 60}}),
         "dictionary->Get( CFSTR(\"Channel\"), mChannel )"},
        {Entry({{device, "Keys"}, {"Kind", "ControlChange"}, {"Channel", 1}, {"Note", 7}}),
         "dictionary->Get( CFSTR(\"Controller\"), mNote )"},
        {Entry({{device, "Keys"},
                {"Kind", "ControlChange"},
                {"Channel", 1},
                {"Controller", 7},
                {"CCFireType", "Equal"}}),
         "dictionary->Get( CFSTR(\"Value\"), mCCValue )"},
        {Entry(
             {{device, "Keys"}, {"Kind", "ControlChange"}, {"Channel", 1}, {"Controller", qint64(1) << 32}}),
         "dictionary->Get( CFSTR(\"Controller\"), mNote )"},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.thrown);
        try
        {
            TBaseTrigger::CreateFromPropertyList(c.entry);
            ADD_FAILURE() << "loaded";
        }
        catch (const XException& e)
        {
            EXPECT_EQ(e.Message(), QLatin1String(c.thrown));
        }
    }

    // A CC fire type without a threshold needs no "Value"; an unknown kind is a note.
    EXPECT_NO_THROW(TBaseTrigger::CreateFromPropertyList(Entry({{device, "Keys"},
                                                                {"Kind", "ControlChange"},
                                                                {"Channel", 1},
                                                                {"Controller", 7},
                                                                {"CCFireType", "Increases"}})));
    const auto note = TBaseTrigger::CreateFromPropertyList(
        Entry({{device, "Keys"}, {"Kind", "note"}, {"Channel", 0}, {"Note", 60}}));
    EXPECT_EQ(dynamic_cast<TMIDITrigger&>(*note).GetKind(), MIDITriggerKindType::kNote);

    const auto packet = TBaseTrigger::CreateFromPropertyList(Entry(
        {{device, "Keys"}, {"Kind", "Packet"}, {"Byte1Lo", "x"}, {"MaxLength", -3}, {"PacketMatch", 7}}));
    const QVariantMap saved = packet->CopyToPropertyList();
    const QVariantMap expected = Entry({{device, "Keys"},
                                        {"Kind", "Packet"},
                                        {"Byte1Lo", 0},
                                        {"Byte1Hi", 255},
                                        {"Byte2Lo", 0},
                                        {"Byte2Hi", 255},
                                        {"MinLength", 1},
                                        {"MaxLength", 65535},
                                        {"PacketMatch", ".*"}});
    EXPECT_TRUE(PlistEqual(saved, expected)) << QVFormat("%@", QVariant(saved)).toStdString();

    // A new trigger's ranges are narrower than a loaded one's.
    TMIDITrigger fresh;
    fresh.SetKind(MIDITriggerKindType::kPacket);
    QVariantMap freshKeys;
    fresh.SaveSubclassToDictionary(freshKeys);
    EXPECT_EQ(freshKeys.value("Byte1Hi").toLongLong(), 247);
    EXPECT_EQ(freshKeys.value("MaxLength").toLongLong(), 6);
    EXPECT_EQ(freshKeys.value("PacketMatch").toString(), QStringLiteral("^.*$"));
}

TEST(MIDITriggerLoading, EachKindSavesOnlyItsOwnKeysAndRoundTrips)
{
    const QVariantMap entries[] = {
        Entry(
            {{"Device", "Keys"}, {"Kind", "Note"}, {"FireType", "WhileDown"}, {"Channel", 3}, {"Note", 61}}),
        Entry({{"Device", "Any MIDI Device"},
               {"Kind", "ControlChange"},
               {"Channel", 0},
               {"Controller", 7},
               {"CCFireType", "GreaterThanOnce"},
               {"Value", 64}}),
        Entry({{"Device", "Any MIDI Device"},
               {"Kind", "ControlChange"},
               {"Channel", 0},
               {"Controller", 7},
               {"CCFireType", "Decreases"}}),
        Entry({{"Device", "Pads"},
               {"Kind", "Packet"},
               {"Byte1Lo", 240},
               {"Byte1Hi", 240},
               {"Byte2Lo", 0},
               {"Byte2Hi", 127},
               {"MinLength", 2},
               {"MaxLength", 9},
               {"PacketMatch", "F7$"}}),
    };
    for (const QVariantMap& entry : entries)
    {
        const QVariantMap saved = TBaseTrigger::CreateFromPropertyList(entry)->CopyToPropertyList();
        EXPECT_TRUE(PlistEqual(saved, entry)) << QVFormat("%@", QVariant(saved)).toStdString();
    }
}

TEST(MIDITriggerDescriptions, EachKindDescribesItselfWithChannelAndSourceWhereSet)
{
    const struct
    {
        QVariantMap entry;
        const char* description;
        const char* shortDescription;
    } cases[] = {
        {Entry({{"Device", "Any MIDI Device"}, {"Channel", 0}, {"Note", 60}}), "MIDI note 60 is pressed",
         "MIDI Note 60"},
        {Entry({{"Device", "Keys"}, {"FireType", "Released"}, {"Channel", 2}, {"Note", 60}}),
         "MIDI note 60 is released on channel 2 from Keys", "MIDI Note 60"},
        {Entry({{"Device", "Any MIDI Device"},
                {"Kind", "ControlChange"},
                {"Channel", 16},
                {"Controller", 7},
                {"CCFireType", "GreaterThanOnce"},
                {"Value", 64}}),
         "MIDI controller 7 goes above 64 on channel 16", "MIDI Controller 7"},
        {Entry({{"Device", "Any MIDI Device"},
                {"Kind", "ControlChange"},
                {"Channel", 0},
                {"Controller", 7},
                {"CCFireType", "Increases"}}),
         "MIDI controller 7 increases", "MIDI Controller 7"},
        {Entry({{"Device", "Pads"},
                {"Kind", "Packet"},
                {"Byte1Lo", 248},
                {"Byte1Hi", 248},
                {"MinLength", 1},
                {"MaxLength", 1}}),
         "A MIDI message of 1 to 1 bytes, first byte 248 to 248, second byte 0 to 255, matching .* from Pads",
         "MIDI Packet"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.description);
        const auto trigger = TBaseTrigger::CreateFromPropertyList(c.entry);
        EXPECT_EQ(trigger->GetDescription(), QLatin1String(c.description));
        EXPECT_EQ(trigger->GetShortDescription(), QLatin1String(c.shortDescription));
        EXPECT_EQ(trigger->GetTriggerTypeDescription(), QStringLiteral("MIDI Trigger"));
    }
}

TEST(MIDITriggerOrdering, SourceThenKindChannelAndNoteThenTheKindsOwnSettings)
{
    // In ascending order.
    const QVariantMap entries[] = {
        Entry({{"Device", "Any MIDI Device"}, {"Channel", 0}, {"Note", 60}}),
        Entry({{"Device", "Any MIDI Device"}, {"FireType", "Released"}, {"Channel", 0}, {"Note", 60}}),
        Entry({{"Device", "Any MIDI Device"}, {"Channel", 0}, {"Note", 61}}),
        Entry({{"Device", "Any MIDI Device"}, {"Channel", 1}, {"Note", 0}}),
        Entry({{"Device", "Any MIDI Device"},
               {"Kind", "ControlChange"},
               {"Channel", 0},
               {"Controller", 7},
               {"CCFireType", "Equal"},
               {"Value", 1}}),
        Entry({{"Device", "Any MIDI Device"},
               {"Kind", "ControlChange"},
               {"Channel", 0},
               {"Controller", 7},
               {"CCFireType", "Equal"},
               {"Value", 2}}),
        Entry({{"Device", "Any MIDI Device"}, {"Kind", "Packet"}, {"MinLength", 1}, {"PacketMatch", "A"}}),
        Entry({{"Device", "Any MIDI Device"}, {"Kind", "Packet"}, {"MinLength", 1}, {"PacketMatch", "B"}}),
        Entry({{"Device", "Any MIDI Device"}, {"Kind", "Packet"}, {"MinLength", 2}, {"PacketMatch", "A"}}),
        Entry({{"Device", "Keys 2"}, {"Channel", 0}, {"Note", 60}}),
        Entry({{"Device", "Keys 10"}, {"Channel", 0}, {"Note", 60}}),
    };
    for (size_t i = 0; i + 1 < std::size(entries); ++i)
    {
        SCOPED_TRACE(i);
        const auto a = TBaseTrigger::CreateFromPropertyList(entries[i]);
        const auto b = TBaseTrigger::CreateFromPropertyList(entries[i + 1]);
        EXPECT_LT(a->CompareWith(*b), 0);
        EXPECT_GT(b->CompareWith(*a), 0);
        EXPECT_EQ(a->CompareWith(*a->Clone()), 0);
    }
}

} // namespace
