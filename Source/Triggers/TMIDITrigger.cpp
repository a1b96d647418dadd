#include "Triggers/TMIDITrigger.h"

#include <cmath>
#include <iterator>
#include <optional>

#include "Platform/QVFormat.h"
#include "Platform/SystemInfo.h"
#include "Triggers/TTriggerFactory.h"
#include "Triggers/TTriggerOrder.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVRegexExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

const QString TMIDITrigger::kAnyMIDIDevice = QStringLiteral("Any MIDI Device");

namespace
{
const char* const kMIDITriggerKindNames[] = {"Note", "ControlChange", "Packet"};
const char* const kMIDITriggerFireNames[] = {"Pressed", "WhileDown", "Released"};
const char* const kMIDITriggerCCFireNames[] = {
    "Changes",
    "LessThan",
    "LessThanOrEqual",
    "Equal",
    "GreaterThanOrEqual",
    "GreaterThan",
    "Changed",
    "LessThanOnce",
    "LessThanOrEqualOnce",
    "EqualOnce",
    "GreaterThanOrEqualOnce",
    "GreaterThanOnce",
    "Decreases",
    "Increases",
};
static_assert(std::size(kMIDITriggerCCFireNames) == 14);

const QString kDeviceKey = QStringLiteral("Device");
const QString kKindKey = QStringLiteral("Kind");
const QString kMIDIFireTypeKey = QStringLiteral("FireType");
const QString kChannelKey = QStringLiteral("Channel");
const QString kNoteKey = QStringLiteral("Note");
const QString kControllerKey = QStringLiteral("Controller");
const QString kCCFireTypeKey = QStringLiteral("CCFireType");
const QString kValueKey = QStringLiteral("Value");
const QString kByte1LoKey = QStringLiteral("Byte1Lo");
const QString kByte1HiKey = QStringLiteral("Byte1Hi");
const QString kByte2LoKey = QStringLiteral("Byte2Lo");
const QString kByte2HiKey = QStringLiteral("Byte2Hi");
const QString kMinLengthKey = QStringLiteral("MinLength");
const QString kMaxLengthKey = QStringLiteral("MaxLength");
const QString kPacketMatchKey = QStringLiteral("PacketMatch");

// The index of `name` in `names` (compared exactly), or `fallback`.
template <size_t N>
int32_t IndexOfName(const QVariant& stored, const char* const (&names)[N], int32_t fallback)
{
    const std::optional<QString> name = PlistString(stored);
    if (!name)
        return fallback;
    for (size_t i = 0; i < N; ++i)
        if (*name == QLatin1String(names[i]))
            return int32_t(i);
    return fallback;
}

uint32_t Required(const QVariantMap& dictionary, const QString& key, const char* message)
{
    const std::optional<uint32_t> value = PlistUnsigned32(dictionary.value(key));
    if (!value)
        QVThrow(QString::fromLatin1(message));
    return *value;
}

QString TriggerValue(uint32_t channel, uint32_t note, uint32_t value, const QString& device)
{
    return QVFormat("%u,%u,%u,%@", channel, note, value, device);
}
} // namespace

TMIDITrigger::TMIDITrigger() : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kTriggerTypeMIDI)) {}

std::unique_ptr<TBaseTrigger> TMIDITrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TMIDITrigger(*this));
}

double TMIDITrigger::GetRepeatFireDelay() const
{
    return Platform::SystemInfo::Current().KeyRepeatDelay();
}

double TMIDITrigger::GetRepeatInterval() const
{
    return Platform::SystemInfo::Current().KeyRepeatInterval();
}

bool TMIDITrigger::CCFireTypeUsesValue(MIDITriggerCCFireType type)
{
    switch (type)
    {
    case MIDITriggerCCFireType::kChanges:
    case MIDITriggerCCFireType::kChanged:
    case MIDITriggerCCFireType::kDecreases:
    case MIDITriggerCCFireType::kIncreases:
        return false;
    default:
        return true;
    }
}

bool TMIDITrigger::CCFireTypeFires(MIDITriggerCCFireType type, uint32_t t, uint32_t p, uint32_t v)
{
    const bool none = p == kNoPreviousValue;
    switch (type)
    {
    case MIDITriggerCCFireType::kChanges:
        return true;
    case MIDITriggerCCFireType::kLessThan:
        return v < t;
    case MIDITriggerCCFireType::kLessThanOrEqual:
        return v <= t;
    case MIDITriggerCCFireType::kEqual:
        return v == t;
    case MIDITriggerCCFireType::kGreaterThanOrEqual:
        return v >= t;
    case MIDITriggerCCFireType::kGreaterThan:
        return v > t;
    case MIDITriggerCCFireType::kChanged:
        return none || v != p;
    case MIDITriggerCCFireType::kLessThanOnce:
        return v < t && (none || p >= t);
    case MIDITriggerCCFireType::kLessThanOrEqualOnce:
        return v <= t && (none || p > t);
    case MIDITriggerCCFireType::kEqualOnce:
        return v == t && (none || p != v);
    case MIDITriggerCCFireType::kGreaterThanOrEqualOnce:
        return v >= t && (none || p < t);
    case MIDITriggerCCFireType::kGreaterThanOnce:
        return v > t && (none || p <= t);
    case MIDITriggerCCFireType::kDecreases:
        return !none && v < p;
    case MIDITriggerCCFireType::kIncreases:
        return !none && v > p;
    }
    return false;
}

QString TMIDITrigger::PacketToString(const QByteArray& packet)
{
    if (packet.isEmpty())
    {
        QVAssertFailed("packet.length > 0");
        return QString();
    }
    static const char kDigits[] = "0123456789ABCDEF";
    QString text;
    text.reserve(packet.size() * 3 - 1);
    for (qsizetype i = 0; i < packet.size(); ++i)
    {
        if (i > 0)
            text.append(QLatin1Char(' '));
        const auto byte = uint8_t(packet[i]);
        text.append(QLatin1Char(kDigits[byte >> 4]));
        text.append(QLatin1Char(kDigits[byte & 0x0F]));
    }
    return text;
}

QString TMIDITrigger::MatchKey() const
{
    return QVFormat("%@,%u,%u", mDevice, mChannel, mNote);
}

void TMIDITrigger::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(kDeviceKey, mDevice);
    dictionary.insert(kKindKey, QString::fromLatin1(kMIDITriggerKindNames[int(mKind)]));
    switch (mKind)
    {
    case MIDITriggerKindType::kNote:
        dictionary.insert(kMIDIFireTypeKey, QString::fromLatin1(kMIDITriggerFireNames[int(mFireType)]));
        dictionary.insert(kChannelKey, qint64(mChannel));
        dictionary.insert(kNoteKey, qint64(mNote));
        break;
    case MIDITriggerKindType::kControlChange:
        dictionary.insert(kChannelKey, qint64(mChannel));
        dictionary.insert(kControllerKey, qint64(mNote));
        dictionary.insert(kCCFireTypeKey, QString::fromLatin1(kMIDITriggerCCFireNames[int(mCCFireType)]));
        if (CCFireTypeUsesValue(mCCFireType))
            dictionary.insert(kValueKey, qint64(mCCValue));
        break;
    case MIDITriggerKindType::kPacket:
        dictionary.insert(kByte1LoKey, qint64(mByte1Lo));
        dictionary.insert(kByte1HiKey, qint64(mByte1Hi));
        dictionary.insert(kByte2LoKey, qint64(mByte2Lo));
        dictionary.insert(kByte2HiKey, qint64(mByte2Hi));
        dictionary.insert(kMinLengthKey, qint64(mMinLength));
        dictionary.insert(kMaxLengthKey, qint64(mMaxLength));
        dictionary.insert(kPacketMatchKey, mPacketMatch);
        break;
    }
}

void TMIDITrigger::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    const std::optional<QString> device = PlistString(dictionary.value(kDeviceKey));
    if (!device)
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"Device\"), device )"));
    mDevice = *device;
    mKind = MIDITriggerKindType(IndexOfName(dictionary.value(kKindKey), kMIDITriggerKindNames, 0));
    switch (mKind)
    {
    case MIDITriggerKindType::kNote:
        mChannel = Required(dictionary, kChannelKey, "dictionary->Get( CFSTR(\"Channel\"), mChannel )");
        mNote = Required(dictionary, kNoteKey, "dictionary->Get( CFSTR(\"Note\"), mNote )");
        mFireType =
            MIDITriggerFireType(IndexOfName(dictionary.value(kMIDIFireTypeKey), kMIDITriggerFireNames, 0));
        break;
    case MIDITriggerKindType::kControlChange:
        mChannel = Required(dictionary, kChannelKey, "dictionary->Get( CFSTR(\"Channel\"), mChannel )");
        mNote = Required(dictionary, kControllerKey, "dictionary->Get( CFSTR(\"Controller\"), mNote )");
        mCCFireType =
            MIDITriggerCCFireType(IndexOfName(dictionary.value(kCCFireTypeKey), kMIDITriggerCCFireNames, 0));
        if (CCFireTypeUsesValue(mCCFireType))
            mCCValue = Required(dictionary, kValueKey, "dictionary->Get( CFSTR(\"Value\"), mCCValue )");
        break;
    case MIDITriggerKindType::kPacket:
        // A saved trigger without its ranges lets every byte and length through, unlike a new
        // one, whose ranges start narrower.
        mByte1Lo = PlistUnsigned32(dictionary.value(kByte1LoKey)).value_or(0);
        mByte1Hi = PlistUnsigned32(dictionary.value(kByte1HiKey)).value_or(255);
        mByte2Lo = PlistUnsigned32(dictionary.value(kByte2LoKey)).value_or(0);
        mByte2Hi = PlistUnsigned32(dictionary.value(kByte2HiKey)).value_or(255);
        mMinLength = PlistUnsigned32(dictionary.value(kMinLengthKey)).value_or(1);
        mMaxLength = PlistUnsigned32(dictionary.value(kMaxLengthKey)).value_or(65535);
        mPacketMatch = PlistString(dictionary.value(kPacketMatchKey)).value_or(QStringLiteral(".*"));
        break;
    }
}

long TMIDITrigger::CompareWithSame(const TBaseTrigger& other) const
{
    const auto* that = dynamic_cast<const TMIDITrigger*>(&other);
    if (!that)
    {
        QVAssertFailed("pTrigger");
        return 0;
    }
    if (const int device = QVLocalizedStandardCompare(mDevice, that->mDevice))
        return device < 0 ? -1 : 1;
    if (const long result = TriggerOrder(int(mKind), int(that->mKind)))
        return result;
    if (const long result = TriggerOrder(mChannel, that->mChannel))
        return result;
    if (const long result = TriggerOrder(mNote, that->mNote))
        return result;
    switch (mKind)
    {
    case MIDITriggerKindType::kNote:
        return TriggerOrder(int(mFireType), int(that->mFireType));
    case MIDITriggerKindType::kControlChange:
        if (const long result = TriggerOrder(int(mCCFireType), int(that->mCCFireType)))
            return result;
        return CCFireTypeUsesValue(mCCFireType) ? TriggerOrder(mCCValue, that->mCCValue) : 0;
    case MIDITriggerKindType::kPacket:
        for (const auto& [a, b] :
             {std::pair{mMinLength, that->mMinLength}, std::pair{mMaxLength, that->mMaxLength},
              std::pair{mByte1Lo, that->mByte1Lo}, std::pair{mByte1Hi, that->mByte1Hi},
              std::pair{mByte2Lo, that->mByte2Lo}, std::pair{mByte2Hi, that->mByte2Hi}})
            if (const long result = TriggerOrder(a, b))
                return result;
        if (const int match = QVLocalizedStandardCompare(mPacketMatch, that->mPacketMatch))
            return match < 0 ? -1 : 1;
        return 0;
    }
    return 0;
}

QString TMIDITrigger::GetTriggerTypeDescription() const
{
    return qvr::localized(QStringLiteral("tMIDITriggerTitle"));
}

QString TMIDITrigger::GetShortDescription() const
{
    switch (mKind)
    {
    case MIDITriggerKindType::kNote:
        return QVFormat(qvr::localized(QStringLiteral("tMIDITriggerShortDescNoteFormat")), mNote);
    case MIDITriggerKindType::kControlChange:
        return QVFormat(qvr::localized(QStringLiteral("tMIDITriggerShortDescCCFormat")), mNote);
    case MIDITriggerKindType::kPacket:
        break;
    }
    return qvr::localized(QStringLiteral("tMIDITriggerShortDescPacket"));
}

QString TMIDITrigger::GetDescription() const
{
    QString description;
    switch (mKind)
    {
    case MIDITriggerKindType::kNote:
        description = QVFormat(qvr::localized(QStringLiteral("tMIDITriggerDesc%1Format")
                                                  .arg(QLatin1String(kMIDITriggerFireNames[int(mFireType)]))),
                               mNote);
        break;
    case MIDITriggerKindType::kControlChange:
        description =
            QVFormat(qvr::localized(QStringLiteral("tMIDITriggerDescCC%1Format")
                                        .arg(QLatin1String(kMIDITriggerCCFireNames[int(mCCFireType)]))),
                     mNote, mCCValue);
        break;
    case MIDITriggerKindType::kPacket:
        description = QVFormat(qvr::localized(QStringLiteral("tMIDITriggerDescPacketFormat")), mMinLength,
                               mMaxLength, mByte1Lo, mByte1Hi, mByte2Lo, mByte2Hi, mPacketMatch);
        break;
    }
    if (mKind != MIDITriggerKindType::kPacket && mChannel != 0)
        description += QVFormat(qvr::localized(QStringLiteral("tMIDITriggerOnChannelFormat")), mChannel);
    if (mDevice != kAnyMIDIDevice)
        description += QVFormat(qvr::localized(QStringLiteral("tMIDITriggerOnDeviceFormat")), mDevice);
    return description;
}

void TMIDITrigger::GetMIDIFirstByteRange(uint32_t& low, uint32_t& high) const
{
    switch (mKind)
    {
    case MIDITriggerKindType::kNote:
        low = 0x80, high = 0x9F;
        return;
    case MIDITriggerKindType::kControlChange:
        low = 0xB0, high = 0xBF;
        return;
    case MIDITriggerKindType::kPacket:
        low = mByte1Lo, high = mByte1Hi;
        return;
    }
}

void TMIDITrigger::GetMIDILengthRange(uint32_t& low, uint32_t& high) const
{
    if (mKind == MIDITriggerKindType::kPacket)
        low = mMinLength, high = mMaxLength;
    else
        low = 3, high = 3;
}

bool TMIDITrigger::SourceMatches(const QString& device) const
{
    return mDevice == kAnyMIDIDevice || QVLocalizedStandardCompare(device, mDevice) == 0;
}

void TMIDITrigger::CheckNoteFire(const QString& device, uint32_t channel, uint32_t note, uint32_t velocity)
{
    if (mKind != MIDITriggerKindType::kNote || !SourceMatches(device) ||
        (mChannel != 0 && mChannel != channel) || mNote != note)
        return;
    const long serial = long(GetSerialNumber());
    switch (mFireType)
    {
    case MIDITriggerFireType::kPressed:
        if (velocity != 0)
        {
            QVLog("MIDI", "Fire MIDI Trigger %ld", serial);
            DoTriggerFire(TriggerValue(channel, note, velocity, device));
        }
        break;
    case MIDITriggerFireType::kReleased:
        if (velocity == 0)
        {
            QVLog("MIDI", "Fire MIDI Trigger %ld", serial);
            DoTriggerFire(TriggerValue(channel, note, 0, device));
        }
        break;
    case MIDITriggerFireType::kWhileDown:
        if (velocity != 0)
        {
            QVLog("MIDI", "Engage MIDI Trigger %ld", serial);
            DoTriggerEngageRepeating(true, kKeyRepeatThreshold, kKeyRepeatInterval, -1);
        }
        else
        {
            QVLog("MIDI", "Release MIDI Trigger %ld", serial);
            DoTriggerReleaseRepeating();
        }
        break;
    }
}

bool TMIDITrigger::CheckCCMatch(const QString& device, uint32_t channel, uint32_t controller) const
{
    return mKind == MIDITriggerKindType::kControlChange && SourceMatches(device) &&
           (mChannel == 0 || mChannel == channel) && mNote == controller;
}

void TMIDITrigger::CheckCCFire(const QString& device, uint32_t channel, uint32_t controller,
                               uint32_t previousValue, uint32_t value)
{
    if (mKind != MIDITriggerKindType::kControlChange)
    {
        QVAssertFailed("mKind == MIDITriggerKindType::kControlChange");
        return;
    }
    if (!CCFireTypeFires(mCCFireType, mCCValue, previousValue, value))
        return;
    QVLog("MIDI", "Fire MIDI CC Trigger %ld", long(GetSerialNumber()));
    DoTriggerFire(TriggerValue(channel, controller, value, device));
}

void TMIDITrigger::CheckPacketFire(const QString& device, const QByteArray& packet)
{
    if (mKind != MIDITriggerKindType::kPacket || !SourceMatches(device))
        return;
    const auto length = uint64_t(packet.size());
    if (length == 0 || length < mMinLength || length > mMaxLength)
        return;
    const auto first = uint8_t(packet[0]);
    if (first < mByte1Lo || first > mByte1Hi)
        return;
    if (length > 1)
    {
        const auto second = uint8_t(packet[1]);
        if (second < mByte2Lo || second > mByte2Hi)
            return;
    }
    const QString text = PacketToString(packet);
    if (!qvr::isMatchedByRegex(text, mPacketMatch))
        return;
    QVLog("MIDI", "Fire MIDI Packet Trigger %ld", long(GetSerialNumber()));
    DoTriggerFire(QVFormat("%@,%@", text, device));
}

bool TMIDITrigger::NeedsValue() const
{
    if (mKind != MIDITriggerKindType::kControlChange)
        return false;
    switch (mCCFireType)
    {
    case MIDITriggerCCFireType::kChanges:
    case MIDITriggerCCFireType::kChanged:
    case MIDITriggerCCFireType::kDecreases:
    case MIDITriggerCCFireType::kIncreases:
        return false;
    default:
        return true;
    }
}
