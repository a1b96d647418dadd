// The MIDI monitor splits other programs' packets into messages, filters and recognises them on
// the reader thread and delivers them on the main thread; the sender makes our virtual source and
// sends from it. Both run here on the simulated interface.
#include <gtest/gtest.h>

#include <functional>

#include <QByteArray>
#include <QStringList>

#include "LogTestSupport.h"
#include "Platform/MIDIInterface.h"
#include "Platform/Simulated/SimulatedMIDIInterface.h"
#include "TestSupport.h"
#include "Utility/Devices/MIDIMonitor.h"
#include "Utility/Devices/MIDISender.h"

namespace
{

QByteArray Bytes(const char* hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

QStringList Split(const QByteArray& packet)
{
    QStringList messages;
    MIDIMonitor::SplitPacket(
        reinterpret_cast<const uint8_t*>(packet.constData()), size_t(packet.size()),
        [&](const uint8_t* message, size_t length)
        {
            messages << QString::fromLatin1(
                QByteArray(reinterpret_cast<const char*>(message), qsizetype(length)).toHex(' ').toUpper());
        });
    return messages;
}

TEST(MIDIMonitorSplitting, EachFirstByteTakesItsLengthAndNoMessageReadsPastThePacket)
{
    const struct
    {
        const char* packet;
        QStringList messages;
    } cases[] = {
        {"90 3C 64 80 3C 00", {"90 3C 64", "80 3C 00"}},
        {"B1 07 7F", {"B1 07 7F"}},
        {"E0 00 40 C5 10 D0 7F", {"E0 00 40", "C5 10", "D0 7F"}},
        {"F1 05 F2 01 02 F3 04", {"F1 05", "F2 01 02", "F3 04"}},
        {"F4 F5 F6 F8 FE FF", {"F4", "F5", "F6", "F8", "FE", "FF"}},
        // A data byte where a status byte belongs stands alone: there is no running status.
        {"3C 64 90 3C 64", {"3C", "64", "90 3C 64"}},
        // System exclusive ends at its first end marker, else with the packet.
        {"F0 7E 01 F7 F8", {"F0 7E 01 F7", "F8"}},
        {"F0 F7", {"F0 F7"}},
        {"F0 7E 01 02", {"F0 7E 01 02"}},
        {"F0 7E 90 3C 64", {"F0 7E 90 3C 64"}},
        {"F0", {"F0"}},
        // A status byte that asks for more than remains makes a message of what remains.
        {"90 3C", {"90 3C"}},
        {"F8 B0", {"F8", "B0"}},
        {"C0", {"C0"}},
        {"F2 01", {"F2 01"}},
        {"", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.packet);
        EXPECT_EQ(Split(Bytes(c.packet)), c.messages);
    }
}

// Records what reaches each receiver, in order, as text.
class RecordingReceiver final : public MIDIMonitorInterface, public MIDIMonitorProtocol
{
public:
    void PerformNote(const QString& device, uint32_t channel, uint32_t note, uint32_t velocity) override
    {
        log << QStringLiteral("note %1 %2 %3 %4").arg(device).arg(channel).arg(note).arg(velocity);
    }
    void PerformControlChange(const QString& device, uint32_t channel, uint32_t controller,
                              uint32_t value) override
    {
        log << QStringLiteral("cc %1 %2 %3 %4").arg(device).arg(channel).arg(controller).arg(value);
    }
    void PerformPacket(const QString& device, const QByteArray& packet) override
    {
        log << QStringLiteral("packet %1 %2").arg(device, QString::fromLatin1(packet.toHex(' ').toUpper()));
    }
    void performNoteWithDevice(const QString& device, uint32_t channel, uint32_t note,
                               uint32_t velocity) override
    {
        log << QStringLiteral("protocol note %1 %2 %3 %4").arg(device).arg(channel).arg(note).arg(velocity);
    }
    void performControlChangeWithDevice(const QString& device, uint32_t channel, uint32_t controller,
                                        uint32_t value) override
    {
        log << QStringLiteral("protocol cc %1 %2 %3 %4").arg(device).arg(channel).arg(controller).arg(value);
    }
    void performPacketWithDevice(const QString& device, const QByteArray& packet) override
    {
        log << QStringLiteral("protocol packet %1 %2")
                   .arg(device, QString::fromLatin1(packet.toHex(' ').toUpper()));
    }
    QStringList log;
};

class MIDIMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mMIDI = std::make_shared<Platform::SimulatedMIDIInterface>();
        mMIDI->SetSourceNames({QStringLiteral("Keys"), QString(), QStringLiteral("Pads")});
        Platform::MIDIInterface::Install(mMIDI);
        MIDISender::ResetForTesting();
    }
    void TearDown() override
    {
        Platform::MIDIInterface::Install(nullptr);
        MIDISender::ResetForTesting();
    }
    // Delivers the packet and waits until the receiver has `lines` lines.
    ::testing::AssertionResult DeliverAndWait(const RecordingReceiver& receiver, const char* hex,
                                              qsizetype lines)
    {
        mMIDI->Deliver(QStringLiteral("Keys"), Bytes(hex));
        if (TestSupport::RunMainLoopUntil([&] { return receiver.log.size() >= lines; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "got " << receiver.log.join(" | ").toStdString();
    }
    // Every packet delivered so far has been split, and whatever it posted has been delivered.
    void Settle()
    {
        mMIDI->Flush();
        bool posted = false;
        Platform::RunOnMainThread([&] { posted = true; });
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return posted; }));
    }

    std::shared_ptr<Platform::SimulatedMIDIInterface> mMIDI;
};

TEST_F(MIDIMonitorTest, NotesAndControlChangesReachTheInterfaceThenTheProtocolReceiverInOrder)
{
    RecordingReceiver interface;
    auto protocol = std::make_shared<RecordingReceiver>();
    MIDIMonitor engine(&interface);
    MIDIMonitor pane(std::static_pointer_cast<MIDIMonitorProtocol>(protocol));

    ASSERT_TRUE(DeliverAndWait(interface, "90 3C 64 80 3C 40", 4));
    ASSERT_TRUE(DeliverAndWait(interface, "B1 07 7F C0 05", 7));
    EXPECT_EQ(interface.log, (QStringList{
                                 "note Keys 1 60 100",
                                 "packet Keys 90 3C 64",
                                 "note Keys 1 60 0", // note off: velocity 0 whatever it carries
                                 "packet Keys 80 3C 40",
                                 "cc Keys 2 7 127",
                                 "packet Keys B1 07 7F",
                                 "packet Keys C0 05",
                             }));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return protocol->log.size() >= 7; }));
    EXPECT_EQ(protocol->log.at(4), QStringLiteral("protocol cc Keys 2 7 127"));
    EXPECT_EQ(protocol->log.at(6), QStringLiteral("protocol packet Keys C0 05"));
}

TEST_F(MIDIMonitorTest, TheFiltersDropAMessageEntirelyAndAKilledMonitorDeliversNothing)
{
    RecordingReceiver receiver;
    MIDIMonitor monitor(&receiver);
    monitor.reportOnlyFirstByteBetween(0x90, 0x9F);
    ASSERT_TRUE(DeliverAndWait(receiver, "B0 07 7F 91 3C 01", 2));
    Settle();
    EXPECT_EQ(receiver.log, (QStringList{"note Keys 2 60 1", "packet Keys 91 3C 01"}));

    receiver.log.clear();
    monitor.reportOnlyFirstByteBetween(0, 255);
    monitor.reportOnlyLengthBetween(1, 1);
    ASSERT_TRUE(DeliverAndWait(receiver, "90 3C 64 F8", 1));
    Settle();
    EXPECT_EQ(receiver.log, QStringList{"packet Keys F8"});

    // What a trigger manager tells the monitor when no trigger is left.
    receiver.log.clear();
    monitor.reportOnlyFirstByteBetween(-1, -1);
    monitor.reportOnlyLengthBetween(0, 0);
    mMIDI->Deliver(QStringLiteral("Keys"), Bytes("90 3C 64 F8 F0 01 F7"));
    Settle();
    EXPECT_TRUE(receiver.log.isEmpty());

    monitor.reportOnlyFirstByteBetween(0, 255);
    monitor.reportOnlyLengthBetween(1, 65535);
    monitor.Kill();
    mMIDI->Deliver(QStringLiteral("Keys"), Bytes("90 3C 64"));
    Settle();
    EXPECT_TRUE(receiver.log.isEmpty());
}

TEST_F(MIDIMonitorTest, AReleasedMonitorStopsListening)
{
    RecordingReceiver receiver;
    {
        MIDIMonitor monitor(&receiver);
        EXPECT_EQ(mMIDI->OpenInputCount(), 1);
        mMIDI->Deliver(QStringLiteral("Keys"), Bytes("90 3C 64"));
    }
    EXPECT_EQ(mMIDI->OpenInputCount(), 0);
    Settle();
    // Released before its message reached the main thread: the message is dropped.
    EXPECT_TRUE(receiver.log.isEmpty());
}

TEST_F(MIDIMonitorTest, SourcesAreListedInOrderWithoutNamelessOnesAndWithOurOwnOnceMade)
{
    EXPECT_EQ(MIDIMonitor::allSources(), (QStringList{"Keys", "Pads"}));
    MIDISender::Start();
    EXPECT_EQ(MIDIMonitor::allSources(), (QStringList{"Keys", "Pads", "Quavrel"}));
}

TEST_F(MIDIMonitorTest, TheSenderMasksTheChannelCapsTheDataAndReachesListenersAsQuavrel)
{
    RecordingReceiver receiver;
    MIDIMonitor monitor(&receiver);
    QFile::remove(LogFilePath());
    EXPECT_TRUE(MIDISender::SendNoteOn(17, 60, 200));
    EXPECT_TRUE(MIDISender::SendNoteOff(2, 61));
    EXPECT_TRUE(MIDISender::SendControlChange(16, 7, 127));
    const uint8_t clock = 0xF8;
    EXPECT_TRUE(MIDISender::SendPacket(&clock, 1));
    const QByteArray huge(65001, char(0xF8));
    const QVResult<void> tooLong =
        MIDISender::SendPacket(reinterpret_cast<const uint8_t*>(huge.constData()), uint32_t(huge.size()));
    ASSERT_FALSE(tooLong);
    EXPECT_EQ(tooLong.error(),
              QStringLiteral("The MIDI message is too long to send (65001 bytes; at most 65000)"));

    QStringList sent;
    for (const QByteArray& packet : mMIDI->SentPackets())
        sent << QString::fromLatin1(packet.toHex(' ').toUpper());
    EXPECT_EQ(sent, (QStringList{"90 3C 7F", "81 3D 00", "BF 07 7F", "F8"}));
    const QString log = TestSupport::LogLines().join('\n');
    EXPECT_TRUE(log.contains(QStringLiteral("1 <= channel && channel <= 16")));
    EXPECT_TRUE(log.contains(QStringLiteral("data2 <= 127")));
    EXPECT_FALSE(log.contains(QStringLiteral("data1 <= 127")));
    EXPECT_TRUE(log.contains(QStringLiteral("len < kMIDIPacketMaxSize")));

    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return receiver.log.size() >= 7; }));
    EXPECT_EQ(receiver.log.first(), QStringLiteral("note Quavrel 1 60 127"));
    EXPECT_EQ(receiver.log.at(2), QStringLiteral("note Quavrel 2 61 0"));
}

TEST_F(MIDIMonitorTest, ASendTheInterfaceRefusesFailsWithItsReasonAndReachesNoListener)
{
    RecordingReceiver receiver;
    MIDIMonitor monitor(&receiver);
    const QString reason =
        QStringLiteral("The MIDI bytes cannot be sent: byte 1 (3C) is not part of a complete message");
    mMIDI->RefuseSends(reason);
    const uint8_t stray[] = {0x3C, 0x90, 0x3C, 0x64};
    const struct
    {
        const char* name;
        std::function<QVResult<void>()> send;
    } sends[] = {
        {"packet", [&] { return MIDISender::SendPacket(stray, sizeof stray); }},
        {"note on", [] { return MIDISender::SendNoteOn(1, 60, 100); }},
        {"note off", [] { return MIDISender::SendNoteOff(1, 60); }},
        {"control change", [] { return MIDISender::SendControlChange(1, 7, 1); }},
    };
    for (const auto& each : sends)
    {
        SCOPED_TRACE(each.name);
        const QVResult<void> sent = each.send();
        ASSERT_FALSE(sent);
        EXPECT_EQ(sent.error(), reason);
    }
    EXPECT_TRUE(mMIDI->SentPackets().empty());

    // Refusing is no lasting state of the source: the next send that is taken goes out.
    mMIDI->RefuseSends(std::nullopt);
    EXPECT_TRUE(MIDISender::SendNoteOn(2, 61, 1));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return receiver.log.size() >= 2; }));
    Settle();
    EXPECT_EQ(receiver.log, (QStringList{"note Quavrel 2 61 1", "packet Quavrel 91 3D 01"}));
}

TEST(MIDIMonitorWithoutMIDI, NothingIsListedOpenedOrSentAndThatIsLoggedOnce)
{
    Platform::MIDIInterface::Install(nullptr);
    MIDISender::ResetForTesting();
    QFile::remove(LogFilePath());
    RecordingReceiver receiver;
    MIDIMonitor monitor(&receiver);
    EXPECT_TRUE(MIDIMonitor::allSources().isEmpty());
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        const QVResult<void> sent = MIDISender::SendNoteOn(1, 60, 100);
        ASSERT_FALSE(sent);
        EXPECT_EQ(sent.error(), QStringLiteral("MIDI is not available on this system"));
    }
    EXPECT_FALSE(MIDISender::IsStarted());
    // Logged once per process, so an earlier test may have taken it; never twice.
    EXPECT_LE(TestSupport::LogLines().filter(QStringLiteral("MIDI is not available on this system")).size(),
              1);
    EXPECT_TRUE(TestSupport::LogLines().join('\n').contains(QStringLiteral("OpenVirtualSource() == 0")));
}

} // namespace
