// The MIDI trigger: fires its macro on MIDI input from any source or one named source — a note
// (pressed, held or released), a control change compared one of fourteen ways with a threshold
// or with the controller's previous value, or any message whose bytes lie in given ranges and
// whose hexadecimal text matches a regular expression. The trigger holds the settings and
// decides; its manager receives the messages and keeps the controllers' previous values.
#pragma once

#include <cstdint>

#include <QByteArray>

#include "Triggers/TBaseTrigger.h"

enum class MIDITriggerKindType : int32_t
{
    kNote = 0,
    kControlChange = 1,
    kPacket = 2,
};

enum class MIDITriggerFireType : int32_t
{
    kPressed = 0,
    kWhileDown = 1,
    kReleased = 2,
};

enum class MIDITriggerCCFireType : int32_t
{
    kChanges = 0,
    kLessThan,
    kLessThanOrEqual,
    kEqual,
    kGreaterThanOrEqual,
    kGreaterThan,
    kChanged,
    kLessThanOnce,
    kLessThanOrEqualOnce,
    kEqualOnce,
    kGreaterThanOrEqualOnce,
    kGreaterThanOnce,
    kDecreases,
    kIncreases,
};

class TMIDITrigger final : public TBaseTrigger
{
public:
    // The source name that matches every source.
    static const QString kAnyMIDIDevice;
    // The previous value of a controller that has none yet.
    static constexpr uint32_t kNoPreviousValue = 0xFFFF;

    TMIDITrigger();

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    // Throws XException when "Device" is not a text, or a required number of the kind is
    // missing or outside 0 to 4294967295.
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    long CompareWithSame(const TBaseTrigger& other) const override;
    std::unique_ptr<TBaseTrigger> Clone() const override;
    TriggerType GetTriggerType() const override { return kTriggerTypeMIDI; }
    double GetRepeatFireDelay() const override;
    double GetRepeatInterval() const override;
    QString GetTriggerTypeDescription() const override;
    QString GetDescription() const override;
    QString GetShortDescription() const override;

    // The first bytes and message lengths this trigger needs the monitor to report.
    void GetMIDIFirstByteRange(uint32_t& low, uint32_t& high) const;
    void GetMIDILengthRange(uint32_t& low, uint32_t& high) const;

    // Each checks the trigger's kind and source, and fires the trigger when the message does.
    void CheckNoteFire(const QString& device, uint32_t channel, uint32_t note, uint32_t velocity);
    bool CheckCCMatch(const QString& device, uint32_t channel, uint32_t controller) const;
    void CheckCCFire(const QString& device, uint32_t channel, uint32_t controller, uint32_t previousValue,
                     uint32_t value);
    void CheckPacketFire(const QString& device, const QByteArray& packet);

    // Whether a control change to `value` fires the fire type with threshold `threshold`, after
    // `previous` (kNoPreviousValue for none).
    static bool CCFireTypeFires(MIDITriggerCCFireType type, uint32_t threshold, uint32_t previous,
                                uint32_t value);
    static bool CCFireTypeUsesValue(MIDITriggerCCFireType type);
    // "90 3C 64": two upper-case hexadecimal digits a byte, one space between bytes.
    static QString PacketToString(const QByteArray& packet);
    // The key of the controller's previous value: the source, channel and controller as set.
    QString MatchKey() const;

    MIDITriggerKindType GetKind() const { return mKind; }
    const QString& GetDevice() const { return mDevice; }
    void SetKind(MIDITriggerKindType kind) { mKind = kind; }
    // A new trigger starts recording what the pane hears; an existing one opened for editing
    // does not, so opening it never overwrites its setting. Not saved.
    void UpdateForNew() override { mAllowRecording = true; }
    void UpdateForStartingEdit() override { mAllowRecording = false; }
    bool GetAllowRecording() const { return mAllowRecording; }
    // A control change compared with a number needs the number; a change of any size does not.
    bool NeedsValue() const;
    uint32_t GetChannel() const { return mChannel; }
    uint32_t GetNote() const { return mNote; }
    uint32_t GetCCValue() const { return mCCValue; }
    MIDITriggerFireType GetFireType() const { return mFireType; }
    MIDITriggerCCFireType GetCCFireType() const { return mCCFireType; }
    uint32_t GetByte1Lo() const { return mByte1Lo; }
    uint32_t GetByte1Hi() const { return mByte1Hi; }
    uint32_t GetByte2Lo() const { return mByte2Lo; }
    uint32_t GetByte2Hi() const { return mByte2Hi; }
    uint32_t GetMinLength() const { return mMinLength; }
    uint32_t GetMaxLength() const { return mMaxLength; }
    const QString& GetPacketMatch() const { return mPacketMatch; }
    void SetDevice(const QString& device) { mDevice = device; }
    void SetChannel(uint32_t channel) { mChannel = channel; }
    void SetNote(uint32_t note) { mNote = note; }
    void SetCCValue(uint32_t value) { mCCValue = value; }
    void SetFireType(MIDITriggerFireType type) { mFireType = type; }
    void SetCCFireType(MIDITriggerCCFireType type) { mCCFireType = type; }
    void SetByte1Range(uint32_t lo, uint32_t hi) { mByte1Lo = lo, mByte1Hi = hi; }
    void SetByte2Range(uint32_t lo, uint32_t hi) { mByte2Lo = lo, mByte2Hi = hi; }
    void SetLengthRange(uint32_t lo, uint32_t hi) { mMinLength = lo, mMaxLength = hi; }
    void SetPacketMatch(const QString& pattern) { mPacketMatch = pattern; }

private:
    TMIDITrigger(const TMIDITrigger& other) = default;
    bool SourceMatches(const QString& device) const;

    MIDITriggerKindType mKind = MIDITriggerKindType::kNote;
    QString mDevice = kAnyMIDIDevice;
    uint32_t mChannel = 0;
    uint32_t mNote = 0;
    uint32_t mCCValue = 0;
    MIDITriggerFireType mFireType = MIDITriggerFireType::kPressed;
    MIDITriggerCCFireType mCCFireType = MIDITriggerCCFireType::kChanges;
    bool mAllowRecording = false;
    uint32_t mByte1Lo = 0;
    uint32_t mByte1Hi = 247;
    uint32_t mByte2Lo = 0;
    uint32_t mByte2Hi = 255;
    uint32_t mMinLength = 1;
    uint32_t mMaxLength = 6;
    QString mPacketMatch = QStringLiteral("^.*$");
};
