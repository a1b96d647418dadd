// The MIDI trigger's pane: what recording learns from each message depending on where the focus
// is, the control-change comparison adjusted to the value heard, the note and packet layouts
// swapping in place, the source menu, and messages reaching the pane from the (simulated) MIDI
// interface on the main thread, a burst coalesced and an oversized packet ignored.
#include <gtest/gtest.h>

#include "HIFramework/QVViewExtensions.h"
#include "Platform/MIDIInterface.h"
#include "Platform/Simulated/SimulatedMIDIInterface.h"
#include "Triggers/TMIDITrigger.h"
#include "TriggerEditors/TMIDITriggerEditor.h"
#include "TriggerPaneTest.h"

using TestSupport::RunMainLoopUntil;

namespace TMIDITriggerEditorTests
{
using P = TMIDITriggerEditor;
using CC = MIDITriggerCCFireType;

QVariant MIDI(MIDITriggerKindType kind, CC ccFireType = CC::kChanges, const QString& device = TMIDITrigger::kAnyMIDIDevice)
{
    TMIDITrigger trigger;
    trigger.SetKind(kind);
    trigger.SetCCFireType(ccFireType);
    trigger.SetCCValue(64);
    trigger.SetDevice(device);
    return trigger.CopyToPropertyList();
}

class MIDIPaneTest : public TriggerPaneTest
{
protected:
    void SetUp() override
    {
        mMIDI->SetSourceNames({u"Alpha Keys"_qs, u"beta pads"_qs});
        Platform::MIDIInterface::Install(mMIDI);
    }
    void TearDown() override
    {
        TriggerPaneTest::TearDown();
        Platform::MIDIInterface::Install(nullptr);
    }
    // The pane of macro `n`, recording, with the focus in `number`.
    P* Recording(int n, std::optional<P::Number> number)
    {
        EXPECT_TRUE(Show(n));
        auto* pane = PaneOf<P>(0);
        if (!pane)
            return nullptr;
        pane->MIDIAllowRecording()->setState(1);
        QWidget* field = number ? static_cast<QWidget*>(pane->numberController(*number)->textField())
                                : pane->MIDIPacketTextField();
        qvr::qvr_makeFirstResponder(field);
        EXPECT_TRUE(RunMainLoopUntil([&] { return qvr::isOrOwnsFirstResponder(field); }, 5));
        return pane;
    }
    static void Hear(P* pane, std::optional<std::pair<bool, std::array<uint32_t, 3>>> message, QByteArray packet)
    {
        if (message && message->first)
            pane->performNoteWithDevice(u"Alpha Keys"_qs, message->second[0], message->second[1], message->second[2]);
        else if (message)
            pane->performControlChangeWithDevice(u"Alpha Keys"_qs, message->second[0], message->second[1],
                                                 message->second[2]);
        pane->performPacketWithDevice(u"Alpha Keys"_qs, packet);
    }
    int Changes() const { return int(mSaved.count(u"Trigger Change"_qs)); }

    std::shared_ptr<Platform::SimulatedMIDIInterface> mMIDI = std::make_shared<Platform::SimulatedMIDIInterface>();
};

TEST_F(MIDIPaneTest, RecordingLearnsWhatTheFocusedFieldAsksFor)
{
    OpenWithMacros({{MIDI(MIDITriggerKindType::kNote)},
                    {MIDI(MIDITriggerKindType::kControlChange, CC::kGreaterThanOrEqual)},
                    {MIDI(MIDITriggerKindType::kPacket)}});

    // Note-offs never record; a note-on does, with its channel and source.
    P* pane = Recording(101, P::kNote);
    ASSERT_NE(pane, nullptr);
    Hear(pane, std::pair{true, std::array<uint32_t, 3>{3, 61, 0}}, QByteArray("\x82\x3D\x00", 3));
    Hear(pane, std::pair{true, std::array<uint32_t, 3>{3, 62, 0}}, QByteArray("\x92\x3E\x00", 3));
    EXPECT_EQ(Changes(), 0) << "a note-off was recorded";
    Hear(pane, std::pair{true, std::array<uint32_t, 3>{3, 60, 100}}, QByteArray("\x92\x3C\x64", 3));
    const TMIDITrigger* saved = Stored<TMIDITrigger>(101);
    EXPECT_EQ(saved->GetNote(), 60u);
    EXPECT_EQ(saved->GetChannel(), 3u);
    EXPECT_EQ(saved->GetDevice(), u"Alpha Keys"_qs);
    EXPECT_EQ(saved->GetKind(), MIDITriggerKindType::kNote);
    EXPECT_EQ(Changes(), 1) << "the packet fields lacked the focus and learned nothing";

    // A control change's comparison becomes "equal" where the value heard would never pass it.
    pane = Recording(102, P::kValue);
    ASSERT_NE(pane, nullptr);
    Hear(pane, std::pair{false, std::array<uint32_t, 3>{1, 7, 64}}, QByteArray("\xB0\x07\x40", 3));
    EXPECT_EQ(Stored<TMIDITrigger>(102)->GetCCFireType(), CC::kGreaterThanOrEqual);
    EXPECT_EQ(Stored<TMIDITrigger>(102)->GetCCValue(), 64u);
    EXPECT_EQ(Stored<TMIDITrigger>(102)->GetNote(), 7u);
    Hear(pane, std::pair{false, std::array<uint32_t, 3>{1, 7, 0}}, QByteArray("\xB0\x07\x00", 3));
    EXPECT_EQ(Stored<TMIDITrigger>(102)->GetCCFireType(), CC::kEqual);
    EXPECT_EQ(Stored<TMIDITrigger>(102)->GetCCValue(), 0u);

    // In a packet field: a control change teaches the packet alone; one clock byte anchors its
    // hex text.
    pane = Recording(103, P::kByte2Lo);
    ASSERT_NE(pane, nullptr);
    Hear(pane, std::pair{false, std::array<uint32_t, 3>{2, 9, 5}}, QByteArray("\xB1\x09\x05", 3));
    saved = Stored<TMIDITrigger>(103);
    EXPECT_EQ(saved->GetKind(), MIDITriggerKindType::kPacket);
    EXPECT_EQ(saved->GetNote(), 0u) << "the note fields learned a control change without the focus";
    EXPECT_EQ(saved->GetByte1Lo(), 0xB1u);
    EXPECT_EQ(saved->GetPacketMatch(), u"^B1 09 05$"_qs);
    Hear(pane, std::nullopt, QByteArray("\xF8", 1));
    saved = Stored<TMIDITrigger>(103);
    EXPECT_EQ(std::pair(saved->GetMinLength(), saved->GetMaxLength()), std::pair(1u, 1u));
    EXPECT_EQ(std::pair(saved->GetByte1Lo(), saved->GetByte1Hi()), std::pair(248u, 248u));
    EXPECT_EQ(std::pair(saved->GetByte2Lo(), saved->GetByte2Hi()), std::pair(0u, 255u));
    EXPECT_EQ(saved->GetPacketMatch(), u"^F8$"_qs);
    EXPECT_EQ(pane->MIDIPacketTextField()->lineEdit()->selectedText(), u"^F8$"_qs);

    // With the box off nothing is learned.
    pane->MIDIAllowRecording()->setState(0);
    const int saves = Changes();
    pane->Hear({.device = u"Alpha Keys"_qs, .packet = QByteArray("\xFA", 1)});
    EXPECT_EQ(Changes(), saves);
}

TEST_F(MIDIPaneTest, NotesFromTheInterfaceReachThePaneOnTheMainThreadCoalescedAndBounded)
{
    OpenWithMacros({{MIDI(MIDITriggerKindType::kPacket)}});
    P* pane = Recording(101, P::kMinLength);
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->monitor(), nullptr);

    // A sweep of a controller: one packet of 100 control changes.
    QByteArray sweep;
    for (int value = 0; value < 100; ++value)
        sweep.append(char(0xB0)).append(char(1)).append(char(value));
    mMIDI->Deliver(u"beta pads"_qs, sweep);
    // The test clock moves only as the test says: each look lets a window pass.
    auto& clock = static_cast<Platform::TestClock&>(*Platform::Clock::Current());
    const auto learned = [&](const QString& pattern)
    {
        return RunMainLoopUntil(
            [&]
            {
                clock.Advance(0.01);
                return Stored<TMIDITrigger>(101)->GetPacketMatch() == pattern;
            },
            5);
    };
    ASSERT_TRUE(learned(u"^B0 01 63$"_qs))
        << Stored<TMIDITrigger>(101)->GetPacketMatch().toStdString();
    EXPECT_LT(Changes(), 10) << "every message of the sweep was written";
    EXPECT_EQ(Stored<TMIDITrigger>(101)->GetDevice(), u"beta pads"_qs);

    // A packet beyond the bound is dropped; the next one is learned.
    const int saves = Changes();
    QByteArray huge(65001, '\x01');
    huge[0] = char(0xF0);
    huge[huge.size() - 1] = char(0xF7);
    mMIDI->Deliver(u"beta pads"_qs, huge);
    mMIDI->Deliver(u"beta pads"_qs, QByteArray("\xFC", 1));
    ASSERT_TRUE(learned(u"^FC$"_qs));
    EXPECT_EQ(Stored<TMIDITrigger>(101)->GetMaxLength(), 1u);
    EXPECT_LE(Changes(), saves + 1);

    // The row lets the pane go: the monitor is killed and closes its input.
    ASSERT_EQ(mMIDI->OpenInputCount(), 1);
    Row(0)->setTrigger(*TTriggerFactory::GetTriggerFactory(kTriggerTypeHotKey)->CreateTrigger());
    EXPECT_EQ(mMIDI->OpenInputCount(), 0);
}

TEST_F(MIDIPaneTest, TheLayoutsSwapInPlaceAndASourceNoLongerThereStaysChosen)
{
    OpenWithMacros({{MIDI(MIDITriggerKindType::kNote, CC::kChanges, u"Old Synth"_qs)}});
    ASSERT_TRUE(Show(101));
    P* pane = PaneOf<P>(0);
    ASSERT_NE(pane, nullptr);
    EXPECT_GT(P::PacketExtraHeight(), 0);
    const double paneHeight = pane->view()->frame().height();
    const double rowHeight = Row(0)->view()->frame().height();
    EXPECT_TRUE(pane->MIDIPacketContainer()->isHidden());
    EXPECT_FALSE(pane->MIDIAllowRecording()->state()) << "an existing trigger opened recording";

    ASSERT_TRUE(Choose(pane->MIDIKind(), u"Packet"_qs));
    EXPECT_FALSE(pane->MIDIPacketContainer()->isHidden());
    EXPECT_TRUE(pane->MIDINoteContainer()->isHidden());
    EXPECT_EQ(pane->view()->frame().height(), paneHeight + P::PacketExtraHeight());
    EXPECT_EQ(Row(0)->view()->frame().height(), rowHeight + P::PacketExtraHeight());
    EXPECT_TRUE(RunMainLoopUntil(
        [&] { return qvr::isOrOwnsFirstResponder(pane->numberController(P::kMinLength)->textField()); }, 5));
    ASSERT_TRUE(Choose(pane->MIDIKind(), u"Note"_qs));
    EXPECT_EQ(pane->view()->frame().height(), paneHeight);
    EXPECT_EQ(Row(0)->view()->frame().height(), rowHeight);
    EXPECT_TRUE(pane->MIDIPacketContainer()->isHidden());

    // Until opened the menu holds the trigger's own source; opened, every source besides.
    EXPECT_EQ(pane->MIDIDevice()->itemTitles(), (QStringList{u"Any MIDI Device"_qs, QString(), u"Old Synth"_qs}));
    EXPECT_EQ(pane->MIDIDevice()->titleOfSelectedItem(), u"Old Synth"_qs);
    ASSERT_TRUE(Choose(pane->MIDIDevice(), u"beta pads"_qs));
    EXPECT_EQ(pane->MIDIDevice()->itemTitles(),
              (QStringList{u"Any MIDI Device"_qs, QString(), u"Alpha Keys"_qs, u"beta pads"_qs, u"Old Synth"_qs}));
    EXPECT_EQ(Stored<TMIDITrigger>(101)->GetDevice(), u"beta pads"_qs);
    ASSERT_TRUE(Choose(pane->MIDIDevice(), u"Any MIDI Device"_qs));
    EXPECT_EQ(Stored<TMIDITrigger>(101)->GetDevice(), TMIDITrigger::kAnyMIDIDevice);
}
} // namespace TMIDITriggerEditorTests
