// Send MIDI Message: a note on, note off or control change, or a packet of bytes written as hex
// pairs, sent from our virtual MIDI source to whatever listens to it. The numbers are
// calculations checked for being whole and in range before any byte is made; a packet the
// system's MIDI cannot carry as it is (the sequencer carries messages, not bytes) fails.
#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

enum MIDIMessageType : uint32_t
{
    kMIDIMessageNoteOn = 0,
    kMIDIMessageNoteOff,
    kMIDIMessageControlChange,
    kMIDIMessagePacket,
};

inline constexpr const char* kMIDIMessageTypeNames[] = {"NoteOn", "NoteOff", "ControlChange", "Packet"};
inline constexpr PlistEnum<MIDIMessageType> kMIDIMessageTypes{kMIDIMessageTypeNames, kMIDIMessageNoteOn};

class ASendMIDIMessage : public HActionOf<ASendMIDIMessage, HActionType::SendMIDIMessage>
{
public:
    // Makes our virtual source, so that listeners can connect to it before the first message.
    ASendMIDIMessage();
    // The catalogue's action of one message type: middle C at a middle value on channel 1.
    explicit ASendMIDIMessage(MIDIMessageType type);

    QString InternalGetActionDescriptionString() const override;
    QString GetNewActionTitle() const override;
    float DoAction() override;

    // The bytes of a packet text: pairs of hex digits, blanks around and between the pairs;
    // nullopt for any other text.
    static std::optional<QByteArray> PacketBytes(const QString& text);

    // Whether a packet text, its tokens expanded, is whole bytes in hexadecimal; while the user
    // is still typing (`final` false) one lone digit may end it.
    bool PacketIsValid(const QString& text, bool final) const;
    MIDIMessageType GetMessageType() const { return mType; }
    void SetMessageType(MIDIMessageType type) { mType = type; }
    const QString& GetChannel() const { return mChannel; }
    void SetChannel(const QString& channel) { mChannel = channel; }
    const QString& GetNote() const { return mNote; }
    void SetNote(const QString& note) { mNote = note; }
    const QString& GetValue() const { return mValue; }
    void SetValue(const QString& value) { mValue = value; }
    const QString& GetPacket() const { return mPacket; }
    void SetPacket(const QString& packet) { mPacket = packet; }

private:
    friend HActionOf;
    static const PlistFields<ASendMIDIMessage>& Fields();
    void LoadOtherKeys(const QVariantMap& dictionary);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void CopyOtherMembers(const ASendMIDIMessage& from);
    void SendPacket();
    void SendChannelMessage();

    MIDIMessageType mType{};
    QString mChannel = QStringLiteral("1");
    QString mNote = QStringLiteral("60");
    QString mValue = QStringLiteral("63");
    QString mPacket = QStringLiteral("90 3C 3F");
};
