#include "Utility/Devices/MIDIMonitor.h"

#include <algorithm>

#include "Platform/MIDIInterface.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

struct MIDIMonitor::State
{
    std::atomic<bool> killed{false};
    // Written on the main thread, read on the reader thread.
    std::atomic<int32_t> firstByteLo{0};
    std::atomic<int32_t> firstByteHi{255};
    std::atomic<int32_t> minLength{1};
    std::atomic<int32_t> maxLength{65535};
    MIDIMonitorInterface* interfaceReceiver = nullptr;
    std::shared_ptr<MIDIMonitorProtocol> protocolReceiver;
    std::shared_ptr<Platform::MIDIInterface> midi;

    void Deliver(const MIDINote& note) const
    {
        if (killed.load())
            return;
        const long length = long(note.packet.size());
        if (note.isNote)
            QVLog("MIDIMonitor",
                  "Got MIDI note packet length %ld from device %@ channel %d note %d velocitiy %d", length,
                  note.device, int(note.channel), int(note.note), int(note.velocity));
        else if (note.isCC)
            QVLog("MIDIMonitor",
                  "Got MIDI CC packet length %ld from device %@ channel %d controller %d value %d", length,
                  note.device, int(note.channel), int(note.note), int(note.velocity));
        else
            QVLog("MIDIMonitor", "Got MIDI raw packet length %ld from device %@", length, note.device);
        if (interfaceReceiver)
        {
            if (note.isCC)
                interfaceReceiver->PerformControlChange(note.device, note.channel, note.note, note.velocity);
            if (note.isNote)
                interfaceReceiver->PerformNote(note.device, note.channel, note.note, note.velocity);
            // A receiver may kill the monitor while handling the message.
            if (killed.load())
                return;
            interfaceReceiver->PerformPacket(note.device, note.packet);
        }
        if (protocolReceiver && !killed.load())
        {
            if (note.isCC)
                protocolReceiver->performControlChangeWithDevice(note.device, note.channel, note.note,
                                                                 note.velocity);
            if (note.isNote)
                protocolReceiver->performNoteWithDevice(note.device, note.channel, note.note, note.velocity);
            protocolReceiver->performPacketWithDevice(note.device, note.packet);
        }
    }
};

MIDIMonitor::MIDIMonitor(MIDIMonitorInterface* receiver) : mState(std::make_shared<State>())
{
    mState->interfaceReceiver = receiver;
    Open();
}

MIDIMonitor::MIDIMonitor(std::shared_ptr<MIDIMonitorProtocol> receiver) : mState(std::make_shared<State>())
{
    mState->protocolReceiver = std::move(receiver);
    Open();
}

MIDIMonitor::~MIDIMonitor()
{
    Kill();
    if (mInputToken != 0)
        mState->midi->CloseInput(mInputToken);
}

void MIDIMonitor::Open()
{
    mState->midi = Platform::MIDIInterface::CurrentShared();
    // The handler holds the state alone, not the monitor: a packet still on its way after the
    // monitor went finds it killed.
    std::weak_ptr<State> weak = mState;
    const QVResult<int> token = mState->midi->OpenInput(
        [this, weak](const QString& source, const uint8_t* bytes, size_t length)
        {
            if (const std::shared_ptr<State> state = weak.lock(); state && !state->killed.load())
                ReceivePacket(source, bytes, length);
        });
    if (token)
        mInputToken = token.value();
    else
        QVLog("MIDIMonitor", "MIDI input could not be opened: %@", token.error());
}

void MIDIMonitor::reportOnlyFirstByteBetween(int32_t lo, int32_t hi)
{
    QVLog("MIDIMonitor", "reportOnlyFirstByteBetween %d and %d", int(lo), int(hi));
    mState->firstByteLo.store(lo);
    mState->firstByteHi.store(hi);
}

void MIDIMonitor::reportOnlyLengthBetween(int32_t lo, int32_t hi)
{
    QVLog("MIDIMonitor", "reportOnlyLengthBetween %d and %d", int(lo), int(hi));
    mState->minLength.store(lo);
    mState->maxLength.store(hi);
}

void MIDIMonitor::Kill()
{
    mState->killed.store(true);
}

bool MIDIMonitor::IsKilled() const
{
    return mState->killed.load();
}

QStringList MIDIMonitor::allSources()
{
    QStringList names = Platform::MIDIInterface::Current().SourceNames();
    names.removeAll(QString());
    return names;
}

size_t MIDIMonitor::MessageLength(const uint8_t* data, size_t remaining)
{
    if (remaining == 0)
        return 0;
    const uint8_t status = data[0];
    size_t length = 1;
    if (status == 0xF0)
    {
        // Up to and including the first end marker after the status, else the rest of the packet.
        length = remaining;
        for (size_t i = 1; i < remaining; ++i)
            if (data[i] == 0xF7)
            {
                length = i + 1;
                break;
            }
    }
    else if ((status >= 0x80 && status <= 0xBF) || (status >= 0xE0 && status <= 0xEF) || status == 0xF2)
        length = 3;
    else if ((status >= 0xC0 && status <= 0xDF) || status == 0xF1 || status == 0xF3)
        length = 2;
    return std::min(length, remaining);
}

void MIDIMonitor::SplitPacket(const uint8_t* data, size_t length,
                              const std::function<void(const uint8_t*, size_t)>& message)
{
    size_t at = 0;
    while (at < length)
    {
        const size_t size = MessageLength(data + at, length - at);
        message(data + at, size);
        at += size;
    }
}

std::optional<MIDINote> MIDIMonitor::Recognise(const QString& device, const uint8_t* data, size_t length,
                                               int32_t firstByteLo, int32_t firstByteHi, int32_t minLength,
                                               int32_t maxLength)
{
    if (length == 0)
        return std::nullopt;
    const int64_t size = int64_t(length);
    if (size < minLength || size > maxLength || data[0] < firstByteLo || data[0] > firstByteHi)
        return std::nullopt;
    MIDINote note;
    note.device = device;
    const uint8_t status = data[0];
    if (length == 3 && ((status >= 0x80 && status <= 0x9F) || (status >= 0xB0 && status <= 0xBF)))
    {
        note.channel = (status & 0x0F) + 1u;
        note.note = data[1];
        note.velocity = status <= 0x8F ? 0u : data[2];
        note.isCC = status >= 0xB0;
        note.isNote = !note.isCC;
    }
    note.packet = QByteArray(reinterpret_cast<const char*>(data), qsizetype(length));
    return note;
}

void MIDIMonitor::ReceivePacket(const QString& device, const uint8_t* data, size_t length)
{
    const std::shared_ptr<State> state = mState;
    const int32_t firstByteLo = state->firstByteLo.load();
    const int32_t firstByteHi = state->firstByteHi.load();
    const int32_t minLength = state->minLength.load();
    const int32_t maxLength = state->maxLength.load();
    SplitPacket(data, length,
                [&](const uint8_t* message, size_t size)
                {
                    std::optional<MIDINote> note =
                        Recognise(device, message, size, firstByteLo, firstByteHi, minLength, maxLength);
                    if (!note)
                        return;
                    Platform::RunOnMainThread([state, note = std::move(*note)] { state->Deliver(note); });
                });
}
