#include "Platform/ALSA/ALSAMIDIInterface.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace Platform
{

namespace
{

// Larger messages are refused by the sender, and the decoder keeps no more of an incoming one.
constexpr size_t kMaxPacket = 65000;
// A system-exclusive message goes out in events of at most this many bytes, as the system's own
// MIDI ports send theirs: the kernel copies an event into each listener's event pool, and one of
// thousands of bytes can need more of it than a client is given, which refuses the event whole.
constexpr size_t kSysexChunk = 256;

QString ALSAError(const char* call, int error)
{
    return QStringLiteral("%1 failed: %2")
        .arg(QLatin1String(call), QString::fromLocal8Bit(snd_strerror(error)));
}

// libasound writes its own complaints to standard error (a machine without /dev/snd/seq gets one
// at every start); our callers report failures themselves.
void QuietALSAErrors(const char*, int, const char*, int, const char*, ...) {}

// The sequencer has one kind of device, so its whole configuration is this line. Opening it
// through the system's configuration instead would read every ALSA file and run their hooks: the
// sound server's hook alone connects to the server (or tries to) at every engine start.
constexpr char kSequencerConfiguration[] = "seq.default { type hw }";

snd_config_t* SequencerConfiguration()
{
    snd_config_t* config = nullptr;
    snd_input_t* input = nullptr;
    if (snd_config_top(&config) < 0)
        return nullptr;
    if (snd_input_buffer_open(&input, kSequencerConfiguration, -1) < 0)
    {
        snd_config_delete(config);
        return nullptr;
    }
    const int loaded = snd_config_load(config, input);
    snd_input_close(input);
    if (loaded < 0)
    {
        snd_config_delete(config);
        return nullptr;
    }
    return config;
}

// One event of a packet to send; a system-exclusive event's bytes are its own, as the encoder
// reuses its buffer for the next one.
struct OutgoingEvent
{
    snd_seq_event_t event;
    std::vector<uint8_t> data;
    // How many of the packet's bytes it carries.
    size_t bytes = 0;
};

QString ByteText(const uint8_t* bytes, size_t at)
{
    return QStringLiteral("byte %1 (%2)")
        .arg(at + 1)
        .arg(QString::number(bytes[at], 16).rightJustified(2, u'0').toUpper());
}

// The sequencer carries MIDI messages, not bytes: the encoder silently swallows whatever forms no
// message it knows (data bytes without a status, undefined status bytes, a message cut short).
// So the whole packet is turned into events before any goes out, and a packet with such bytes is
// refused whole, naming the first of them.
QVResult<std::vector<OutgoingEvent>> EncodePacket(const uint8_t* bytes, size_t length)
{
    if (length > kMaxPacket)
        return QVFailure(QStringLiteral("The MIDI message is too long to send (%1 bytes; at most %2)")
                             .arg(length)
                             .arg(kMaxPacket));
    snd_midi_event_t* encoder = nullptr;
    if (const int error = snd_midi_event_new(kSysexChunk, &encoder); error < 0)
        return QVFailure(ALSAError("snd_midi_event_new", error));
    const std::unique_ptr<snd_midi_event_t, void (*)(snd_midi_event_t*)> held(encoder, snd_midi_event_free);
    const auto notAMessage = [&](size_t at)
    {
        return QVFailure(QStringLiteral("The MIDI bytes cannot be sent: %1 is not part of a complete message")
                             .arg(ByteText(bytes, at)));
    };

    std::vector<OutgoingEvent> events;
    // The bytes given to the encoder since its last event, other than real-time ones.
    size_t pendingFrom = 0;
    size_t pending = 0;
    bool inSysex = false;
    for (size_t at = 0; at < length; ++at)
    {
        const uint8_t byte = bytes[at];
        const bool realTime = byte >= 0xF8;
        const bool status = byte >= 0x80 && !realTime;
        // A status byte starts a new message: what the encoder still holds would be lost.
        if (status && !(byte == 0xF7 && inSysex) && pending > 0)
            return notAMessage(pendingFrom);
        if (status)
            inSysex = byte == 0xF0;
        if (!realTime && pending++ == 0)
            pendingFrom = at;

        OutgoingEvent outgoing;
        snd_seq_ev_clear(&outgoing.event);
        const int made = snd_midi_event_encode_byte(encoder, byte, &outgoing.event);
        if (made < 0)
            return QVFailure(ALSAError("snd_midi_event_encode_byte", made));
        if (made == 0)
        {
            // A real-time byte stands alone: one that makes no event is one the sequencer has
            // no event for (0xF9, 0xFD).
            if (realTime)
                return notAMessage(at);
            continue;
        }
        if (outgoing.event.type == SND_SEQ_EVENT_NONE)
            return notAMessage(realTime ? at : pendingFrom);
        outgoing.bytes = realTime ? 1 : pending;
        if (!realTime)
            pending = 0;
        if (snd_seq_ev_is_variable(&outgoing.event))
        {
            const auto* data = static_cast<const uint8_t*>(outgoing.event.data.ext.ptr);
            outgoing.data.assign(data, data + outgoing.event.data.ext.len);
        }
        events.push_back(std::move(outgoing));
    }
    if (pending > 0)
        return notAMessage(pendingFrom);
    return events;
}

} // namespace

QVResult<size_t> ALSAMIDIInterface::EventCountForPacket(const uint8_t* bytes, size_t length)
{
    QVResult<std::vector<OutgoingEvent>> events = EncodePacket(bytes, length);
    if (!events)
        return QVFailure(events.error());
    return events->size();
}

QVResult<void> ALSAMIDIInterface::CheckPacket(const uint8_t* bytes, size_t length)
{
    const QVResult<std::vector<OutgoingEvent>> events = EncodePacket(bytes, length);
    if (!events)
        return QVFailure(events.error());
    return {};
}

struct ALSAMIDIInterface::Sequencer
{
    struct Address
    {
        int client;
        int port;
        bool operator<(const Address& other) const
        {
            return client != other.client ? client < other.client : port < other.port;
        }
    };

    snd_seq_t* seq = nullptr;
    int client = -1;
    int wake = -1;
    // Everything but reading input: ports, connections, sending, the handlers' list changes.
    std::mutex lock;
    int inPort = -1;
    int outPort = -1;
    std::vector<Address> connected;
    // Handlers run under their own lock, so that closing an input waits for a running call.
    std::mutex handlersLock;
    std::map<int, PacketHandler> handlers;
    int nextToken = 1;

    ~Sequencer()
    {
        if (seq)
            snd_seq_close(seq);
        if (wake >= 0)
            close(wake);
    }

    // Calls `each` for every port other programs can read from and subscribe to, in the
    // sequencer's order, with its name. The system client's timer and announce ports are no
    // sources.
    template <typename Each> void ForEachSource(Each&& each)
    {
        snd_seq_client_info_t* clientInfo;
        snd_seq_port_info_t* portInfo;
        snd_seq_client_info_alloca(&clientInfo);
        snd_seq_port_info_alloca(&portInfo);
        snd_seq_client_info_set_client(clientInfo, -1);
        while (snd_seq_query_next_client(seq, clientInfo) >= 0)
        {
            const int c = snd_seq_client_info_get_client(clientInfo);
            if (c == SND_SEQ_CLIENT_SYSTEM)
                continue;
            snd_seq_port_info_set_client(portInfo, c);
            snd_seq_port_info_set_port(portInfo, -1);
            while (snd_seq_query_next_port(seq, portInfo) >= 0)
            {
                const unsigned caps = snd_seq_port_info_get_capability(portInfo);
                const unsigned wanted = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
                if ((caps & wanted) != wanted || (caps & SND_SEQ_PORT_CAP_NO_EXPORT))
                    continue;
                const int p = snd_seq_port_info_get_port(portInfo);
                if (c == client && p == inPort)
                    continue;
                each(Address{c, p}, QString::fromUtf8(snd_seq_port_info_get_name(portInfo)));
            }
        }
    }

    // Under `lock`, with the input port open.
    void ConnectAll()
    {
        for (const Address& source : connected)
            snd_seq_disconnect_from(seq, inPort, source.client, source.port);
        connected.clear();
        ForEachSource(
            [&](Address source, const QString&)
            {
                if (snd_seq_connect_from(seq, inPort, source.client, source.port) >= 0)
                    connected.push_back(source);
            });
    }
};

std::shared_ptr<ALSAMIDIInterface> ALSAMIDIInterface::Open()
{
    snd_lib_error_set_handler(QuietALSAErrors);
    auto sequencer = std::make_unique<Sequencer>();
    snd_config_t* config = SequencerConfiguration();
    const int opened =
        config ? snd_seq_open_lconf(&sequencer->seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK, config)
               : snd_seq_open(&sequencer->seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
    if (config)
        snd_config_delete(config);
    if (opened < 0)
    {
        sequencer->seq = nullptr;
        return nullptr;
    }
    snd_seq_set_client_name(sequencer->seq, "Quavrel");
    sequencer->client = snd_seq_client_id(sequencer->seq);
    sequencer->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (sequencer->client < 0 || sequencer->wake < 0)
        return nullptr;
    std::shared_ptr<ALSAMIDIInterface> midi(new ALSAMIDIInterface(std::move(sequencer)));
    return midi;
}

ALSAMIDIInterface::ALSAMIDIInterface(std::unique_ptr<Sequencer> sequencer) : mSequencer(std::move(sequencer))
{
    mReader = std::thread([this] { ReadEvents(); });
}

ALSAMIDIInterface::~ALSAMIDIInterface()
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(mSequencer->wake, &one, sizeof one);
    if (mReader.joinable())
        mReader.join();
}

QStringList ALSAMIDIInterface::SourceNames()
{
    QStringList names;
    const std::lock_guard lock(mSequencer->lock);
    mSequencer->ForEachSource(
        [&](Sequencer::Address, const QString& name)
        {
            if (!name.isEmpty())
                names.append(name);
        });
    return names;
}

QVResult<int> ALSAMIDIInterface::OpenInput(PacketHandler handler)
{
    Sequencer& s = *mSequencer;
    const std::lock_guard lock(s.lock);
    if (s.inPort < 0)
    {
        const int port = snd_seq_create_simple_port(
            s.seq, "Input Port", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
            SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (port < 0)
            return QVFailure(ALSAError("snd_seq_create_simple_port", port));
        s.inPort = port;
        // Starts and exits of clients and ports arrive here and reconnect the sources.
        snd_seq_connect_from(s.seq, s.inPort, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
        s.ConnectAll();
    }
    const std::lock_guard handlersLock(s.handlersLock);
    const int token = s.nextToken++;
    s.handlers.emplace(token, std::move(handler));
    return token;
}

void ALSAMIDIInterface::CloseInput(int token)
{
    Sequencer& s = *mSequencer;
    const std::lock_guard lock(s.lock);
    bool last = false;
    {
        const std::lock_guard handlersLock(s.handlersLock);
        s.handlers.erase(token);
        last = s.handlers.empty();
    }
    if (last && s.inPort >= 0)
    {
        for (const Sequencer::Address& source : s.connected)
            snd_seq_disconnect_from(s.seq, s.inPort, source.client, source.port);
        s.connected.clear();
        snd_seq_delete_simple_port(s.seq, s.inPort);
        s.inPort = -1;
    }
}

QVResult<void> ALSAMIDIInterface::OpenVirtualSource()
{
    Sequencer& s = *mSequencer;
    const std::lock_guard lock(s.lock);
    if (s.outPort >= 0)
        return {};
    const int port =
        snd_seq_create_simple_port(s.seq, "Quavrel", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                   SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (port < 0)
        return QVFailure(ALSAError("snd_seq_create_simple_port", port));
    s.outPort = port;
    return {};
}

QVResult<void> ALSAMIDIInterface::SendFromVirtualSource(const uint8_t* bytes, size_t length)
{
    QVResult<std::vector<OutgoingEvent>> events = EncodePacket(bytes, length);
    if (!events)
        return QVFailure(events.error());
    Sequencer& s = *mSequencer;
    const std::lock_guard lock(s.lock);
    if (s.outPort < 0)
        return QVFailure(QStringLiteral("The MIDI source is not open"));
    // Bytes already sent cannot be called back: a failure part way says how far the packet got.
    size_t sent = 0;
    const auto failed = [&](const QString& why)
    {
        if (sent == 0)
            return QVFailure(why);
        return QVFailure(
            QStringLiteral("%1 (after %2 of the %3 bytes were sent)").arg(why).arg(sent).arg(length));
    };
    for (OutgoingEvent& outgoing : *events)
    {
        snd_seq_event_t& event = outgoing.event;
        if (snd_seq_ev_is_variable(&event))
            event.data.ext.ptr = outgoing.data.data();
        snd_seq_ev_set_source(&event, s.outPort);
        snd_seq_ev_set_subs(&event);
        snd_seq_ev_set_direct(&event);
        const ssize_t expected = snd_seq_event_length(&event);
        const int written = snd_seq_event_output_direct(s.seq, &event);
        if (written < 0)
            return failed(ALSAError("snd_seq_event_output_direct", written));
        if (written != expected)
            return failed(QStringLiteral("The sequencer took %1 of the %2 bytes of a MIDI event")
                              .arg(written)
                              .arg(expected));
        sent += outgoing.bytes;
    }
    return {};
}

void ALSAMIDIInterface::ReadEvents()
{
    Sequencer& s = *mSequencer;
    snd_midi_event_t* decoder = nullptr;
    if (snd_midi_event_new(kMaxPacket, &decoder) < 0)
        return;
    // Every message carries its own status byte, so each packet stands alone.
    snd_midi_event_no_status(decoder, 1);
    std::vector<unsigned char> buffer(kMaxPacket);
    std::map<Sequencer::Address, QString> names;

    const int count = snd_seq_poll_descriptors_count(s.seq, POLLIN);
    std::vector<pollfd> fds(size_t(count) + 1);
    snd_seq_poll_descriptors(s.seq, fds.data(), unsigned(count), POLLIN);
    fds[size_t(count)] = pollfd{s.wake, POLLIN, 0};

    for (;;)
    {
        if (poll(fds.data(), fds.size(), -1) < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[size_t(count)].revents & POLLIN)
            break;
        for (;;)
        {
            snd_seq_event_t* event = nullptr;
            const int result = snd_seq_event_input(s.seq, &event);
            if (result == -EAGAIN)
                break;
            if (result == -ENOSPC) // the kernel dropped events while we were slow; go on
                continue;
            if (result < 0 || !event)
                break;
            if (event->source.client == SND_SEQ_CLIENT_SYSTEM)
            {
                switch (event->type)
                {
                case SND_SEQ_EVENT_CLIENT_START:
                case SND_SEQ_EVENT_CLIENT_EXIT:
                case SND_SEQ_EVENT_CLIENT_CHANGE:
                case SND_SEQ_EVENT_PORT_START:
                case SND_SEQ_EVENT_PORT_EXIT:
                case SND_SEQ_EVENT_PORT_CHANGE:
                {
                    names.clear();
                    const std::lock_guard lock(s.lock);
                    if (s.inPort >= 0)
                        s.ConnectAll();
                    break;
                }
                default:
                    break;
                }
                continue;
            }
            snd_midi_event_reset_decode(decoder);
            const long length = snd_midi_event_decode(decoder, buffer.data(), long(buffer.size()), event);
            if (length <= 0)
                continue;
            const Sequencer::Address from{event->source.client, event->source.port};
            auto found = names.find(from);
            if (found == names.end())
            {
                snd_seq_port_info_t* info;
                snd_seq_port_info_alloca(&info);
                QString name;
                if (snd_seq_get_any_port_info(s.seq, from.client, from.port, info) >= 0)
                    name = QString::fromUtf8(snd_seq_port_info_get_name(info));
                found = names.emplace(from, name).first;
            }
            const std::lock_guard handlersLock(s.handlersLock);
            for (const auto& [token, handler] : s.handlers)
                handler(found->second, buffer.data(), size_t(length));
        }
    }
    snd_midi_event_free(decoder);
}

} // namespace Platform
