// Sending from our virtual source through the ALSA sequencer: a packet goes out whole or fails
// with the reason, never with some of its bytes quietly left out. How a packet becomes events
// needs no sequencer and is tested everywhere; the sending itself where /dev/snd/seq opens.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <mutex>
#include <vector>

#include <QByteArray>

#include "Platform/ALSA/ALSAMIDIInterface.h"
#include "TestSupport.h"

namespace
{

QByteArray Bytes(const char* hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

const uint8_t* Data(const QByteArray& bytes)
{
    return reinterpret_cast<const uint8_t*>(bytes.constData());
}

QByteArray Sysex(qsizetype length)
{
    QByteArray message(length, char(0x11));
    message[0] = char(0xF0);
    message[length - 1] = char(0xF7);
    return message;
}

} // namespace

TEST(ALSAMIDIPacket, EveryByteIsInAnEventOrThePacketIsRefusedNamingTheFirstLeftOut)
{
    const struct
    {
        QByteArray packet;
        size_t events; // 0 with a refusal
        const char* refusal;
    } cases[] = {
        {Bytes(""), 0, nullptr},
        {Bytes("90 3C 64"), 1, nullptr},
        {Bytes("90 3C 64 80 3C 00 B1 07 7F"), 3, nullptr},
        // Running status: data bytes after a channel message are another message of its kind.
        {Bytes("90 3C 64 3E 64"), 2, nullptr},
        {Bytes("C5 10 D0 7F E0 00 40"), 3, nullptr},
        {Bytes("F1 05 F2 01 02 F3 04 F6"), 4, nullptr},
        {Bytes("F8 FA FB FC FE FF"), 6, nullptr},
        // A real-time byte may stand inside another message.
        {Bytes("90 F8 3C 64"), 2, nullptr},
        {Bytes("F0 7E 01 F7"), 1, nullptr},
        // Long system-exclusive messages go out in pieces, none of them lost.
        {Sysex(256), 1, nullptr},
        {Sysex(600), 3, nullptr},
        {Sysex(65000), 254, nullptr},
        {Bytes("3C 90 3C 64"), 0, "byte 1 (3C)"},
        {Bytes("90 3C 64 F4 01"), 0, "byte 4 (F4)"},
        {Bytes("90 3C 64 F5"), 0, "byte 4 (F5)"},
        {Bytes("F9"), 0, "byte 1 (F9)"},
        {Bytes("90 3C FD 64"), 0, "byte 3 (FD)"},
        {Bytes("F7 90 3C 64"), 0, "byte 1 (F7)"},
        {Bytes("90 3C"), 0, "byte 1 (90)"},
        {Bytes("90 3C 64 B0 07"), 0, "byte 4 (B0)"},
        {Bytes("F0 7E 01"), 0, "byte 1 (F0)"},
        {Bytes("F0 7E 90 3C 64"), 0, "byte 1 (F0)"},
        {Bytes("F3 01 3C"), 0, "byte 3 (3C)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.packet.left(12).toHex(' ').toStdString());
        const QVResult<size_t> events =
            Platform::ALSAMIDIInterface::EventCountForPacket(Data(c.packet), size_t(c.packet.size()));
        if (!c.refusal)
        {
            ASSERT_TRUE(events) << events.error().toStdString();
            EXPECT_EQ(*events, c.events);
            continue;
        }
        ASSERT_FALSE(events);
        EXPECT_EQ(events.error().toStdString(),
                  QStringLiteral("The MIDI bytes cannot be sent: %1 is not part of a complete message")
                      .arg(QLatin1String(c.refusal))
                      .toStdString());
    }
}

TEST(ALSAMIDIPacket, APacketLongerThanTheSequencerTakesIsRefused)
{
    const QByteArray packet = Sysex(65001);
    const QVResult<size_t> events =
        Platform::ALSAMIDIInterface::EventCountForPacket(Data(packet), size_t(packet.size()));
    ASSERT_FALSE(events);
    EXPECT_EQ(events.error().toStdString(),
              "The MIDI message is too long to send (65001 bytes; at most 65000)");
}

TEST(ALSAMIDIInterface, ARefusedPacketSendsNothingAndAWholeOneArrivesAsSent)
{
    const int seq = open("/dev/snd/seq", O_RDWR | O_CLOEXEC);
    if (seq < 0)
        GTEST_SKIP() << "the ALSA sequencer (/dev/snd/seq) does not open here";
    close(seq);
    const std::shared_ptr<Platform::ALSAMIDIInterface> midi = Platform::ALSAMIDIInterface::Open();
    ASSERT_TRUE(midi);
    const uint8_t note[] = {0x90, 0x3C, 0x64};
    const QVResult<void> unopened = midi->SendFromVirtualSource(note, sizeof note);
    ASSERT_FALSE(unopened);
    EXPECT_EQ(unopened.error(), QStringLiteral("The MIDI source is not open"));
    ASSERT_TRUE(midi->OpenVirtualSource());

    // Our input hears our own source, as every other listener does.
    std::mutex mutex;
    QByteArray heard;
    const QVResult<int> input = midi->OpenInput(
        [&](const QString& source, const uint8_t* bytes, size_t length)
        {
            if (source != QLatin1String("Quavrel"))
                return;
            const std::lock_guard lock(mutex);
            heard.append(reinterpret_cast<const char*>(bytes), qsizetype(length));
        });
    ASSERT_TRUE(input) << input.error().toStdString();

    // Each holds a message the sequencer could carry beside bytes it could not.
    for (const char* refused : {"3C 90 3C 64", "90 3C 64 F4", "90 3C 64 B0 07"})
    {
        SCOPED_TRACE(refused);
        const QByteArray packet = Bytes(refused);
        const QVResult<void> sent = midi->SendFromVirtualSource(Data(packet), size_t(packet.size()));
        ASSERT_FALSE(sent);
        EXPECT_TRUE(sent.error().startsWith(QStringLiteral("The MIDI bytes cannot be sent: ")))
            << sent.error().toStdString();
    }
    // Sent after the refused ones, so anything of theirs would have arrived before it.
    const QByteArray whole = Bytes("80 3D 00") + Sysex(600) + Bytes("F8");
    ASSERT_TRUE(midi->SendFromVirtualSource(Data(whole), size_t(whole.size())));
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&]
        {
            const std::lock_guard lock(mutex);
            return heard.size() >= whole.size();
        },
        10));
    midi->CloseInput(*input);
    EXPECT_EQ(heard.toHex(' '), whole.toHex(' '));
}
