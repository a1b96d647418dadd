// Send MIDI Message through the real executor: on the simulated interface checking packets as
// the ALSA sequencer does, and on the sequencer itself where /dev/snd/seq opens, read back by a
// sequencer client of the test's own subscribed to our source.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <mutex>

#include "Actions/Media/ASendMIDIMessage.h"
#include "Actions/Variables/VariableActionFixture.h"
#include "Platform/ALSA/ALSAMIDIInterface.h"
#include "Platform/Simulated/SimulatedMIDIInterface.h"
#include "Utility/Devices/MIDISender.h"

using TestSupport::RunMainLoopUntil;

namespace
{

QVariantMap Note(const char* type, const QString& channel, const QString& note,
                 const QString& value = QStringLiteral("63"))
{
    return {{"MacroActionType", "SendMIDIMessage"},
            {"MIDIMessageType", type},
            {"ChannelExpression", channel},
            {"NoteExpression", note},
            {"ValueExpression", value}};
}

QVariantMap Packet(const QString& packet)
{
    return {{"MacroActionType", "SendMIDIMessage"}, {"MIDIMessageType", "Packet"}, {"Packet", packet}};
}

// A system-exclusive message written as `digits` hex digits.
QString SysexDigits(qsizetype digits)
{
    return QStringLiteral("F0") + QString(digits - 4, u'1') + QStringLiteral("F7");
}

struct SendCase
{
    QVariantMap action;
    QString sent; // the packet's bytes as "90 3C 3F", or empty for none
    const char* failure;
};

// The cases both interfaces must agree on.
std::vector<SendCase> Cases()
{
    const QString sysex = SysexDigits(130000);
    const QByteArray sysexBytes = QByteArray::fromHex(sysex.toLatin1());
    return {
        {Packet("90 3C 3F"), "90 3C 3F", nullptr},
        {Packet("903C3F"), "90 3C 3F", nullptr},
        {Packet(" \t90\n3c 3f "), "90 3C 3F", nullptr},
        {Packet("9 03C3F"),
         {},
         "Send MIDI failed because packet string is not a sequence of hex characters (9 03C3F)"},
        {Packet("90 3C 3"),
         {},
         "Send MIDI failed because packet string is not a sequence of hex characters (90 3C 3)"},
        {Packet("   "),
         {},
         "Send MIDI failed because packet string is not a sequence of hex characters (   )"},
        {Packet("%Variable%MIDI Packet%"), "B0 07 7F", nullptr},
        {Packet(sysex), QString::fromLatin1(sysexBytes.toHex(' ').toUpper()), nullptr},
        {Packet(sysex + "00"), {}, "Send MIDI failed because packet is too long (max 65000 bytes)"},
        // Data bytes without a status: the sequencer has no event for them.
        {Packet("3C 3F"),
         {},
         "Send MIDI failed because the packet is not MIDI (The MIDI bytes cannot be sent: byte 1 (3C) is not "
         "part of a complete message)"},
        {Note("NoteOn", "16", "60", "63"), "9F 3C 3F", nullptr},
        {Note("NoteOn", "17", "60"), {}, "Send MIDI failed because channel 17 is out of range"},
        {Note("NoteOn", "0", "60"), {}, "Send MIDI failed because channel 0 is out of range"},
        {Note("NoteOn", "1+0.0005", "60"), "90 3C 3F", nullptr},
        {Note("NoteOn", "1.002", "60"), {}, "Send MIDI failed because channel 1.002000 is not an integer"},
        {Note("NoteOn", "abc", "60"), {}, "Send MIDI failed to evaluate channel abc"},
        {Note("NoteOn", "1", "x"), {}, "Send MIDI failed to evaluate note/controller x"},
        {Note("NoteOn", "1", "60", "y"), {}, "Send MIDI failed to evaluate velocity/value y"},
        {Note("NoteOn", "1", "60", "128"), {}, "Send MIDI failed because velocity/value 128 is out of range"},
        {Note("NoteOn", "1", "-1", "0"), {}, "Send MIDI failed because note/controller -1 is out of range"},
        // Every value is evaluated before any range is checked, and the channel comes first.
        {Note("NoteOn", "17", "300", "1.5"),
         {},
         "Send MIDI failed because velocity/value 1.500000 is not an integer"},
        {Note("NoteOn", "17", "300", "300"), {}, "Send MIDI failed because channel 17 is out of range"},
        // A note off has no velocity: its text is never evaluated or checked.
        {Note("NoteOff", "2", "61", "junk"), "81 3D 00", nullptr},
        {Note("NoteOff", "2", "61", "128"), "81 3D 00", nullptr},
        {Note("ControlChange", "3", "7", "100"), "B2 07 64", nullptr},
        {Note("ControlChange", "3", "7*2", "127"), "B2 0E 7F", nullptr},
    };
}

class SendMIDIMessageRun : public VariableActionFixture
{
protected:
    void SetUp() override
    {
        VariableActionFixture::SetUp();
        MIDISender::ResetForTesting();
    }
    void TearDown() override
    {
        Platform::MIDIInterface::Install(nullptr);
        MIDISender::ResetForTesting();
        VariableActionFixture::TearDown();
    }

    // Runs each case; `sent` gives the bytes that went out since the last call, as text.
    void RunCases(const std::function<QStringList()>& sent)
    {
        Put(QStringLiteral("MIDI Packet"), QStringLiteral("B0 07 7F"));
        for (const SendCase& c : Cases())
        {
            SCOPED_TRACE(QVFormat("%@", c.action).left(200).toStdString());
            const std::optional<QString> failure = RunAction(c.action);
            EXPECT_EQ(failure.value_or(QString()).toStdString(), c.failure ? c.failure : "");
            const QStringList packets = sent();
            EXPECT_EQ(packets.join(u'|').left(100).toStdString(), c.sent.left(100).toStdString());
            EXPECT_EQ(packets.join(u'|').size(), c.sent.size());
        }
    }
};

TEST_F(SendMIDIMessageRun, EveryMessageOnTheSimulatedInterface)
{
    auto midi = std::make_shared<Platform::SimulatedMIDIInterface>();
    midi->CarryMessagesOnly(true);
    Platform::MIDIInterface::Install(midi);
    // Constructing the action makes our source, before anything is sent.
    ASendMIDIMessage made;
    EXPECT_TRUE(midi->HasVirtualSource());
    size_t seen = 0;
    RunCases(
        [&]
        {
            QStringList packets;
            const std::vector<QByteArray> all = midi->SentPackets();
            for (; seen < all.size(); ++seen)
                packets << QString::fromLatin1(all[seen].toHex(' ').toUpper());
            return packets;
        });
}

TEST_F(SendMIDIMessageRun, EveryMessageThroughTheSequencerToAListeningClient)
{
    const int seq = open("/dev/snd/seq", O_RDWR | O_CLOEXEC);
    if (seq < 0)
    {
        if (qEnvironmentVariable("QV_REQUIRE_ALSA_SEQ") == u"1")
            FAIL() << "QV_REQUIRE_ALSA_SEQ=1, but the ALSA sequencer (/dev/snd/seq) does not open";
        GTEST_SKIP() << "the ALSA sequencer (/dev/snd/seq) does not open here";
    }
    close(seq);
    const std::shared_ptr<Platform::ALSAMIDIInterface> midi = Platform::ALSAMIDIInterface::Open();
    ASSERT_TRUE(midi);
    Platform::MIDIInterface::Install(midi);
    ASendMIDIMessage made;
    // A client of its own, which the sequencer connects to every source, ours included.
    const std::shared_ptr<Platform::ALSAMIDIInterface> listener = Platform::ALSAMIDIInterface::Open();
    ASSERT_TRUE(listener);
    std::mutex mutex;
    QByteArray heard;
    const QVResult<int> input = listener->OpenInput(
        [&](const QString& source, const uint8_t* bytes, size_t length)
        {
            if (source != QLatin1String("Quavrel"))
                return;
            const std::lock_guard lock(mutex);
            heard.append(reinterpret_cast<const char*>(bytes), qsizetype(length));
        });
    ASSERT_TRUE(input) << input.error().toStdString();
    // Each case ends with a marker note sent straight from the source, so the bytes before it
    // are the case's own.
    const QByteArray marker = QByteArray::fromHex("8F7F00");
    RunCases(
        [&]
        {
            EXPECT_TRUE(midi->SendFromVirtualSource(reinterpret_cast<const uint8_t*>(marker.constData()), 3));
            EXPECT_TRUE(RunMainLoopUntil(
                [&]
                {
                    const std::lock_guard lock(mutex);
                    return heard.endsWith(marker);
                },
                10));
            const std::lock_guard lock(mutex);
            const QByteArray bytes = heard.left(heard.size() - marker.size());
            heard.clear();
            return bytes.isEmpty() ? QStringList()
                                   : QStringList{QString::fromLatin1(bytes.toHex(' ').toUpper())};
        });
    listener->CloseInput(*input);
}

TEST(SendMIDIMessage, KeysKeepTheirExpressionsAndWriteThePlainNumbersBeside)
{
    Platform::MIDIInterface::Install(std::make_shared<Platform::SimulatedMIDIInterface>());
    const struct
    {
        QVariantMap stored;
        QVariantMap saved; // the keys after MacroActionType and the base keys
    } cases[] = {
        {{{"MIDIMessageType", "NoteOn"}, {"Channel", qint64(5)}},
         {{"MIDIMessageType", "NoteOn"},
          {"ChannelExpression", "5"},
          {"Channel", qint64(5)},
          {"NoteExpression", "60"},
          {"Note", qint64(60)},
          {"ValueExpression", "63"},
          {"Value", qint64(63)}}},
        // An expression wins over its number.
        {{{"MIDIMessageType", "ControlChange"},
          {"ChannelExpression", "2+1"},
          {"Channel", qint64(9)},
          {"Note", qint64(7)},
          {"ValueExpression", "%Variable%V%"}},
         {{"MIDIMessageType", "ControlChange"},
          {"ChannelExpression", "2+1"},
          {"Channel", qint64(2)},
          {"NoteExpression", "7"},
          {"Note", qint64(7)},
          {"ValueExpression", "%Variable%V%"},
          {"Value", qint64(0)}}},
        {{{"MIDIMessageType", "NoteOff"}, {"ValueExpression", "99"}},
         {{"MIDIMessageType", "NoteOff"},
          {"ChannelExpression", "1"},
          {"Channel", qint64(1)},
          {"NoteExpression", "60"},
          {"Note", qint64(60)}}},
        {{{"MIDIMessageType", "Packet"}, {"ChannelExpression", "4"}},
         {{"MIDIMessageType", "Packet"}, {"Packet", "90 3C 3F"}}},
        {{{"MIDIMessageType", "Packet"}, {"Packet", "F8"}},
         {{"MIDIMessageType", "Packet"}, {"Packet", "F8"}}},
        // An unknown or mistyped type is a note on; a number that is not a string gives the default.
        {{{"MIDIMessageType", "noteoff"}, {"NoteExpression", qint64(3)}},
         {{"MIDIMessageType", "NoteOn"},
          {"ChannelExpression", "1"},
          {"Channel", qint64(1)},
          {"NoteExpression", "60"},
          {"Note", qint64(60)},
          {"ValueExpression", "63"},
          {"Value", qint64(63)}}},
        {{{"Channel", 7.9}, {"Note", qint64(4294967297)}},
         {{"MIDIMessageType", "NoteOn"},
          {"ChannelExpression", "7"},
          {"Channel", qint64(7)},
          {"NoteExpression", "1"},
          {"Note", qint64(1)},
          {"ValueExpression", "63"},
          {"Value", qint64(63)}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QVFormat("%@", c.stored).toStdString());
        QVariantMap stored = c.stored;
        stored.insert("MacroActionType", "SendMIDIMessage");
        const std::unique_ptr<HBaseAction> action = Load(stored);
        ASSERT_TRUE(action);
        const std::unique_ptr<HBaseAction> copies[] = {action->Clone(), Load(action->CopyToPropertyList())};
        for (const std::unique_ptr<HBaseAction>& each : copies)
        {
            QVariantMap saved;
            each->SaveToDictionary(saved);
            QVariantMap own;
            for (const char* key : {"MIDIMessageType", "Packet", "ChannelExpression", "Channel",
                                    "NoteExpression", "Note", "ValueExpression", "Value"})
                if (saved.contains(key))
                    own.insert(key, saved.value(key));
            EXPECT_TRUE(PlistEqual(own, c.saved)) << DescribeDifference(c.saved, own).toStdString();
        }
    }
    Platform::MIDIInterface::Install(nullptr);
}

TEST(SendMIDIMessage, TitlesNameTheKindAndShowTheTextsAsWritten)
{
    Platform::MIDIInterface::Install(std::make_shared<Platform::SimulatedMIDIInterface>());
    const struct
    {
        QVariantMap stored;
        const char* description;
        const char* title;
    } cases[] = {
        {Note("NoteOn", "1+1", "60", "%Variable%V%"),
         "Send MIDI Note On (channel 1+1, note 60, velocity %Variable%V%)", "Send MIDI Note On"},
        {Note("NoteOff", "3", "61", "junk"), "Send MIDI Note Off (channel 3, note 61)", "Send MIDI Note Off"},
        {Note("ControlChange", "4", "7", "9"), "Send MIDI Control Change (channel 4, controller 7, value 9)",
         "Send MIDI Control Change"},
        {Packet("F0 7E F7"), "Send MIDI Packet “F0 7E F7”", "Send MIDI Packet"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.description);
        const std::unique_ptr<HBaseAction> action = Load(c.stored);
        ASSERT_TRUE(action);
        EXPECT_EQ(action->InternalGetActionDescriptionString().toStdString(), c.description);
        EXPECT_EQ(action->GetNewActionTitle().toStdString(), c.title);
    }
    Platform::MIDIInterface::Install(nullptr);
}

} // namespace
