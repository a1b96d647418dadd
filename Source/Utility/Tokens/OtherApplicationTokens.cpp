#include "Utility/Tokens/OtherApplicationTokens.h"

#include <cmath>

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

#include "Platform/MusicPlayer.h"
#include "Platform/SystemInfo.h"
#include "Utility/Text/QVDisplayText.h"
#include "Utility/Tokens/GenericiTunes.h"
#include "XCAF/XErrorHandler.h"

namespace OtherApplicationTokens
{

namespace
{

enum class Provider
{
    Contacts,
    FileManager,
    FrontDocument,
    Mail,
    Browser,
    Count,
};

// Said once per process and provider: a macro that reads these in a loop would otherwise fill
// the log.
void LogNotAvailable(Provider provider)
{
    static bool logged[int(Provider::Count)] = {};
    if (logged[int(provider)])
        return;
    logged[int(provider)] = true;
    static const char* const kNames[] = {"Contacts", "The file manager's selection",
                                         "The front document's path", "Mail", "Web browser scripting"};
    QVLog("always", "%@ is not available on this system", QString::fromLatin1(kNames[int(provider)]));
}

// The argument after the token up to the next "%", when `pattern` (anchored) accepts it with
// its "%"; extends the range over both.
std::optional<QString> Argument(const QString& text, QVRange& range, const QRegularExpression& pattern)
{
    const QRegularExpressionMatch match = pattern.match(text, range.end(), QRegularExpression::NormalMatch,
                                                        QRegularExpression::AnchorAtOffsetMatchOption);
    if (!match.hasMatch())
        return std::nullopt;
    const qsizetype length = match.capturedLength(0);
    range.length += length;
    return text.mid(range.end() - length, length - 1);
}

std::optional<QString> AddressBook(const QString& text, QVRange& range, float& timeSaved)
{
    static const QRegularExpression kField(QStringLiteral("\\p{L}*%"));
    const std::optional<QString> field = Argument(text, range, kField);
    if (!field)
        return std::nullopt;
    timeSaved += 5;
    static const QStringList kFields = {QStringLiteral("Name"),     QStringLiteral("Email"),
                                        QStringLiteral("First"),    QStringLiteral("Last"),
                                        QStringLiteral("Nickname"), QStringLiteral("Organization"),
                                        QStringLiteral("Note")};
    if (!kFields.contains(*field))
        return QStringLiteral("Bad AddressBook Token");
    // No contact store here: there is no own card, so every field is missing.
    LogNotAvailable(Provider::Contacts);
    const QString unknown = QStringLiteral("Unknown");
    if (*field == u"Name")
        QVLog("AddressBook", "AddressBookName is %@", unknown);
    else if (*field == u"Email")
        QVLog("AddressBook", "AddressBookEmail is %@", unknown);
    else
        QVLog("AddressBook", "AddressBookToken is %@", *field);
    return unknown;
}

QString MetadataText(const QVariant& value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.canConvert<double>())
    {
        const double number = value.toDouble();
        return number == std::trunc(number) ? QString::number(qint64(number)) : QString::number(number);
    }
    return QString();
}

// The track properties a script would ask the player for, by the player's own metadata key.
std::optional<QString> TrackProperty(const QVariantMap& metadata, const QString& property)
{
    const QString key = property.toLower();
    static const QHash<QString, QString> kKeys = {
        {QStringLiteral("name"), QStringLiteral("xesam:title")},
        {QStringLiteral("artist"), QStringLiteral("xesam:artist")},
        {QStringLiteral("album"), QStringLiteral("xesam:album")},
        {QStringLiteral("album artist"), QStringLiteral("xesam:albumArtist")},
        {QStringLiteral("composer"), QStringLiteral("xesam:composer")},
        {QStringLiteral("genre"), QStringLiteral("xesam:genre")},
        {QStringLiteral("comment"), QStringLiteral("xesam:comment")},
        {QStringLiteral("track number"), QStringLiteral("xesam:trackNumber")},
        {QStringLiteral("disc number"), QStringLiteral("xesam:discNumber")},
        {QStringLiteral("played count"), QStringLiteral("xesam:useCount")},
        {QStringLiteral("bpm"), QStringLiteral("xesam:audioBPM")},
        {QStringLiteral("persistent id"), QStringLiteral("mpris:trackid")},
    };
    if (key == u"rating" || key == u"ratingstars")
    {
        // Players rate 0 to 1; the token's scale is 0 to 100.
        const auto found = metadata.constFind(QStringLiteral("xesam:userRating"));
        if (found == metadata.cend() || !found->canConvert<double>())
            return std::nullopt;
        const double rating = std::clamp(found->toDouble(), 0.0, 1.0) * 100;
        const unsigned whole = unsigned(std::lround(rating));
        return key == u"rating" ? QString::number(whole) : qvr::stringWithRatingStars(whole, false);
    }
    if (key == u"duration")
    {
        const auto found = metadata.constFind(QStringLiteral("mpris:length"));
        if (found == metadata.cend() || !found->canConvert<double>())
            return std::nullopt;
        return QString::number(found->toDouble() / 1e6);
    }
    if (key == u"year")
    {
        const QString date = metadata.value(QStringLiteral("xesam:contentCreated")).toString();
        const QDateTime when = QDateTime::fromString(date, Qt::ISODate);
        if (when.isValid())
            return QString::number(when.date().year());
        return date.size() >= 4 ? std::optional<QString>(date.left(4)) : std::nullopt;
    }
    const QString metadataKey = kKeys.value(key);
    if (metadataKey.isEmpty())
        return std::nullopt;
    const auto found = metadata.constFind(metadataKey);
    if (found == metadata.cend())
        return std::nullopt;
    const QString value = MetadataText(*found);
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

std::optional<QString> CurrentTrack(const QString& text, QVRange& range, float& timeSaved)
{
    static const QRegularExpression kProperty(QStringLiteral("[a-zA-Z0-9 _]*%"));
    const std::optional<QString> property = Argument(text, range, kProperty);
    if (!property)
        return std::nullopt;
    timeSaved += 5;
    Platform::MusicPlayer& player = Platform::MusicPlayer::Current();
    if (!player.IsRunning())
        return GenericiTunes::ReplaceiTunesWithiTunesApplicationName(QStringLiteral("iTunes Not Running"));
    const std::optional<QVariantMap> metadata = player.Metadata();
    const std::optional<QString> value = metadata ? TrackProperty(*metadata, *property) : std::nullopt;
    if (!value)
        return GenericiTunes::ReplaceiTunesWithiTunesApplicationName(QStringLiteral("iTunes No Result"));
    return value;
}

QString MusicPlayerState()
{
    Platform::MusicPlayer& player = Platform::MusicPlayer::Current();
    if (!player.IsRunning())
        return QStringLiteral("not running");
    const std::optional<QString> status = player.PlaybackStatus();
    if (!status || status->isEmpty())
        return QStringLiteral("no result");
    return status->toLower();
}

} // namespace

QString JavaScriptStringLiteral(const QString& text)
{
    QString literal;
    literal.reserve(text.size() + 2);
    literal.append(u'"');
    for (qsizetype i = 0; i < text.size(); ++i)
    {
        const char16_t c = text.at(i).unicode();
        switch (c)
        {
        case u'"':
            literal.append(QLatin1String("\\\""));
            break;
        case u'\\':
            literal.append(QLatin1String("\\\\"));
            break;
        case u'\n':
            literal.append(QLatin1String("\\n"));
            break;
        case u'\r':
            literal.append(QLatin1String("\\r"));
            break;
        case u'/':
            // "</script>" inside a literal would still end a script element.
            literal.append(i > 0 && text.at(i - 1) == u'<' ? QLatin1String("\\/") : QLatin1String("/"));
            break;
        default:
            if (c < 0x20 || c == 0x7F || c == 0x2028 || c == 0x2029 || QChar::isSurrogate(c))
            {
                // A lone surrogate would make the script text invalid; a pair survives escaped.
                literal.append(QStringLiteral("\\u%1").arg(unsigned(c), 4, 16, QLatin1Char('0')));
            }
            else
                literal.append(QChar(c));
        }
    }
    literal.append(u'"');
    return literal;
}

QString FieldValueScript(const QString& field)
{
    return QStringLiteral("(function(n){var f=document.getElementsByName(n);"
                          "if(!f.length){var e=document.getElementById(n);f=e?[e]:[];}"
                          "if(!f.length)return '';var e=f[0];"
                          "if(e.type==='checkbox'||e.type==='radio')return e.checked?'1':'0';"
                          "return e.value===undefined?'':String(e.value);})(") +
           JavaScriptStringLiteral(field) + u')';
}

std::optional<QString> Value(const QString& name, const QString& text, QVRange& range, float& timeSaved)
{
    if (name == u"MacIPAddress")
    {
        const QStringList addresses = Platform::SystemInfo::Current().IPv4Addresses();
        return addresses.isEmpty() ? QStringLiteral("127.0.0.1") : addresses.join(u',');
    }
    if (name == u"AddressBook")
        return AddressBook(text, range, timeSaved);
    if (name == u"MusicPlayerState")
        return MusicPlayerState();
    if (name == u"CurrentTrack")
        return CurrentTrack(text, range, timeSaved);
    if (name.startsWith(u"Finder") || name == u"FrontDocumentPath")
    {
        // Counted before the value is fetched, as asking the other program is the work saved.
        timeSaved += 2;
        LogNotAvailable(name == u"FrontDocumentPath" ? Provider::FrontDocument : Provider::FileManager);
        return QString();
    }
    if (name.startsWith(u"Mail"))
    {
        timeSaved += 3;
        LogNotAvailable(Provider::Mail);
        return QString();
    }
    // The browsers: Safari…, Chrome…, FrontBrowser… with Field, JavaScript, Title, WindowName,
    // URL or ReadyState.
    if (name.endsWith(u"Field") || name.endsWith(u"JavaScript"))
    {
        static const QRegularExpression kAnything(QStringLiteral("[^%]*%"));
        const std::optional<QString> argument = Argument(text, range, kAnything);
        if (!argument)
            return std::nullopt;
        timeSaved += 5;
    }
    LogNotAvailable(Provider::Browser);
    return QString();
}

} // namespace OtherApplicationTokens
