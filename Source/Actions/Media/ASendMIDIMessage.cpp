#include "Actions/Media/ASendMIDIMessage.h"

#include <cmath>
#include <limits>

#include "Actions/Media/LeadingInteger.h"
#include "Platform/QVFormat.h"
#include "Utility/Devices/MIDISender.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVRegexExtension.h"
#include "Utility/Tokens/Calculate.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XPropertyList.h"

namespace
{

const QString kTypeKey = QStringLiteral("MIDIMessageType");
const QString kPacketKey = QStringLiteral("Packet");
const QString kDefaultPacket = QStringLiteral("90 3C 3F");
constexpr qsizetype kMaxPacketBytes = 65000;
// How far from a whole number a value may be and still count as one.
constexpr double kIntegerTolerance = 0.001;

// Blanks as the packet pattern's \s has them: tab, line feed, form feed, return and the
// separators.
bool IsBlank(QChar c)
{
    switch (c.category())
    {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
    }
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The text under `number` as decimal text, the number read as a signed 32-bit integer.
std::optional<QString> NumberText(const QVariant& number)
{
    if (const std::optional<qint64> integer = PlistInteger(number))
        return QString::number(int32_t(*integer));
    if (const std::optional<double> real = PlistReal(number); real && std::isfinite(*real))
        return QString::number(
            int32_t(std::clamp(std::trunc(*real), double(std::numeric_limits<int32_t>::min()),
                               double(std::numeric_limits<int32_t>::max()))));
    return std::nullopt;
}

QString ExpressionOrNumber(const QVariantMap& dictionary, const QString& expressionKey,
                           const QString& numberKey, const QString& fallback)
{
    if (const std::optional<QString> expression = PlistString(dictionary.value(expressionKey)))
        return *expression;
    return NumberText(dictionary.value(numberKey)).value_or(fallback);
}

// An integer for a message text: one that is outside any range is shown at the limit.
qint64 Shown(double value)
{
    return qint64(std::clamp(value, -9.0e18, 9.0e18));
}

} // namespace

QV_DEFINE_ACTION_MAKER(ASendMIDIMessage)
{
    Q_UNUSED(kind);
    return std::make_unique<ASendMIDIMessage>();
}

ASendMIDIMessage::ASendMIDIMessage()
{
    TakeFieldDefaults();
    MIDISender::Start();
}

ASendMIDIMessage::ASendMIDIMessage(MIDIMessageType type) : ASendMIDIMessage()
{
    TakeFieldDefaults();
    mType = type;
    mChannel = QStringLiteral("1");
    mNote = QStringLiteral("60");
    mValue = QStringLiteral("63");
    mPacket = QStringLiteral("90 3C 3F");
}

bool ASendMIDIMessage::PacketIsValid(const QString& text, bool final) const
{
    // A field that long is no packet; refusing it keeps the expansion and the match bounded.
    constexpr qsizetype kMaxPacketText = 64 * 1024;
    if (text.size() > kMaxPacketText)
        return false;
    const QString packet = TokenText::GetResult(text, {.conceal = kYes});
    if (packet.size() > kMaxPacketText)
        return false;
    if (qvr::isMatchedByRegex(packet, QStringLiteral("\\A\\s*(?:[A-Fa-f0-9][A-Fa-f0-9]\\s*)+\\z")))
        return true;
    return !final &&
           qvr::isMatchedByRegex(packet,
                                 QStringLiteral("\\A\\s*(?:[A-Fa-f0-9][A-Fa-f0-9]\\s*)*(?:[A-Fa-f0-9]\\s*)\\z"));
}

const PlistFields<ASendMIDIMessage>& ASendMIDIMessage::Fields()
{
    static const PlistFields<ASendMIDIMessage> fields{
        PlistKey<&ASendMIDIMessage::mType>(kTypeKey, kMIDIMessageTypes, PlistWrite::Always),
    };
    return fields;
}

void ASendMIDIMessage::LoadOtherKeys(const QVariantMap& dictionary)
{
    mPacket = PlistString(dictionary.value(kPacketKey)).value_or(kDefaultPacket);
    mChannel = ExpressionOrNumber(dictionary, QStringLiteral("ChannelExpression"), QStringLiteral("Channel"),
                                  QStringLiteral("1"));
    mNote = ExpressionOrNumber(dictionary, QStringLiteral("NoteExpression"), QStringLiteral("Note"),
                               QStringLiteral("60"));
    mValue = ExpressionOrNumber(dictionary, QStringLiteral("ValueExpression"), QStringLiteral("Value"),
                                QStringLiteral("63"));
}

void ASendMIDIMessage::SaveOtherKeys(QVariantMap& dictionary) const
{
    if (mType == kMIDIMessagePacket)
    {
        dictionary.insert(kPacketKey, mPacket);
        return;
    }
    // The plain numbers beside the expressions are for readers that know only numbers.
    dictionary.insert(QStringLiteral("ChannelExpression"), mChannel);
    dictionary.insert(QStringLiteral("Channel"), qint64(LeadingInt32(mChannel)));
    dictionary.insert(QStringLiteral("NoteExpression"), mNote);
    dictionary.insert(QStringLiteral("Note"), qint64(LeadingInt32(mNote)));
    if (mType == kMIDIMessageNoteOff)
        return;
    dictionary.insert(QStringLiteral("ValueExpression"), mValue);
    dictionary.insert(QStringLiteral("Value"), qint64(LeadingInt32(mValue)));
}

void ASendMIDIMessage::CopyOtherMembers(const ASendMIDIMessage& from)
{
    mChannel = from.mChannel;
    mNote = from.mNote;
    mValue = from.mValue;
    mPacket = from.mPacket;
}

QString ASendMIDIMessage::InternalGetActionDescriptionString() const
{
    const QString typeName = kMIDIMessageTypes.StoredName(mType);
    const QString format =
        qvr::localized(QVFormat(QStringLiteral("hkSendMIDIMessage%@TitleFormat"), typeName));
    switch (mType)
    {
    case kMIDIMessageNoteOff:
        return QVFormat(format, mChannel, mNote);
    case kMIDIMessagePacket:
        return QVFormat(format, mPacket);
    default:
        return QVFormat(format, mChannel, mNote, mValue);
    }
}

QString ASendMIDIMessage::GetNewActionTitle() const
{
    return qvr::localized(
        QVFormat(QStringLiteral("hkSendMIDIMessage%@Title"), kMIDIMessageTypes.StoredName(mType)));
}

std::optional<QByteArray> ASendMIDIMessage::PacketBytes(const QString& text)
{
    QByteArray bytes;
    qsizetype at = 0;
    const qsizetype length = text.size();
    const auto skipBlanks = [&]
    {
        while (at < length && IsBlank(text.at(at)))
            ++at;
    };
    skipBlanks();
    if (at == length)
        return std::nullopt;
    while (at < length)
    {
        if (at + 1 >= length)
            return std::nullopt;
        const int high = HexDigit(text.at(at));
        const int low = HexDigit(text.at(at + 1));
        if (high < 0 || low < 0)
            return std::nullopt;
        // Bytes past the limit are still checked, so a too-long text that is no packet says so.
        if (bytes.size() <= kMaxPacketBytes)
            bytes.append(char((high << 4) | low));
        at += 2;
        skipBlanks();
    }
    return bytes;
}

float ASendMIDIMessage::DoAction()
{
    if (mType == kMIDIMessagePacket)
        SendPacket();
    else
        SendChannelMessage();
    return 2;
}

void ASendMIDIMessage::SendPacket()
{
    float expansion = 0;
    const QString expanded = TokenText::GetResult(mPacket, {.timeSaved = &expansion});
    const std::optional<QByteArray> bytes = PacketBytes(expanded);
    if (!bytes)
    {
        ThisActionFailed(QVFormat(
            "Send MIDI failed because packet string is not a sequence of hex characters (%@)", expanded));
        return;
    }
    if (bytes->size() > kMaxPacketBytes)
    {
        ThisActionFailed(
            QVFormat("Send MIDI failed because packet is too long (max %d bytes)", qint64(kMaxPacketBytes)));
        return;
    }
    const auto* data = reinterpret_cast<const uint8_t*>(bytes->constData());
    const auto size = uint32_t(bytes->size());
    if (const QVResult<void> carried = MIDISender::CheckPacket(data, size); !carried)
    {
        ThisActionFailed(QVFormat("Send MIDI failed because the packet is not MIDI (%@)", carried.error()));
        return;
    }
    if (const QVResult<void> sent = MIDISender::SendPacket(data, size); !sent)
        ThisActionFailed(QVFormat("Send MIDI failed: %@", sent.error()));
}

void ASendMIDIMessage::SendChannelMessage()
{
    struct Part
    {
        const QString& expression;
        const char* name;
        double value = 0;
    };
    Part parts[] = {{mChannel, "channel"}, {mNote, "note/controller"}, {mValue, "velocity/value"}};
    // A note off has no velocity to send, so its text is never looked at.
    const size_t count = mType == kMIDIMessageNoteOff ? 2 : 3;
    for (size_t i = 0; i < count; ++i)
    {
        Part& part = parts[i];
        if (!Calculate::CalculateValue(part.expression, part.value))
        {
            ThisActionFailed(QVFormat("Send MIDI failed to evaluate %@ %@", QString::fromLatin1(part.name),
                                      part.expression));
            return;
        }
        if (!std::isfinite(part.value) || std::fabs(part.value - std::round(part.value)) >= kIntegerTolerance)
        {
            ThisActionFailed(QVFormat("Send MIDI failed because %@ %f is not an integer",
                                      QString::fromLatin1(part.name), part.value));
            return;
        }
        part.value = std::round(part.value);
    }
    const double low[] = {1, 0, 0};
    const double high[] = {16, 127, 127};
    for (size_t i = 0; i < count; ++i)
        if (parts[i].value < low[i] || parts[i].value > high[i])
        {
            ThisActionFailed(QVFormat("Send MIDI failed because %@ %d is out of range",
                                      QString::fromLatin1(parts[i].name), Shown(parts[i].value)));
            return;
        }
    const auto channel = uint32_t(parts[0].value);
    const auto data1 = uint32_t(parts[1].value);
    const auto data2 = uint32_t(parts[2].value);
    const QVResult<void> sent = [&]
    {
        switch (mType)
        {
        case kMIDIMessageNoteOn:
            return MIDISender::SendNoteOn(channel, data1, data2);
        case kMIDIMessageNoteOff:
            return MIDISender::SendNoteOff(channel, data1);
        default:
            return MIDISender::SendControlChange(channel, data1, data2);
        }
    }();
    if (!sent)
        ThisActionFailed(QVFormat("Send MIDI failed: %@", sent.error()));
}
