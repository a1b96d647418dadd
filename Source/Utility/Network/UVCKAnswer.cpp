#include "Utility/Network/UVCKAnswer.h"

#include <QHostAddress>
#include <QStringDecoder>

namespace
{
struct Channel
{
    QLatin1StringView version;
    QLatin1StringView url;
    QLatin1StringView md5;
    QChar noteMark;
};

constexpr QLatin1StringView kChangeStatus("ChangeStatus:");

QString RestOfLine(const QString& line, QLatin1StringView key)
{
    return line.mid(key.size()).trimmed();
}

// Trimmed of white space and of the note mark at either end.
QString NoteText(const QString& line, QChar mark)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    const auto trimmable = [mark](QChar c) { return c == mark || c.isSpace(); };
    while (start < end && trimmable(line[start]))
        ++start;
    while (end > start && trimmable(line[end - 1]))
        --end;
    return line.mid(start, end - start);
}
} // namespace

uint32_t UVCKAnswer::ParseVersion(QStringView text)
{
    if (text.isEmpty() || text.size() > 255)
        return 0;
    uint64_t value = 0;
    for (const QChar c : text)
    {
        const char16_t u = c.unicode();
        int digit;
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        else
            return 0;
        value = value * 16 + uint64_t(digit);
        // A number past 32 bits would otherwise pass for the newest version of all.
        if (value > 0xFFFFFFFFull)
            return 0;
    }
    return uint32_t(value);
}

std::optional<UVCKAnswer> UVCKAnswer::Parse(const QByteArray& body, bool testChannel)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    static const Channel kRelease{QLatin1StringView("ReleaseVersion:"), QLatin1StringView("ReleaseURL:"),
                                  QLatin1StringView("ReleaseMD5:"), QLatin1Char(']')};
    static const Channel kTest{QLatin1StringView("TestVersion:"), QLatin1StringView("TestURL:"),
                               QLatin1StringView("TestMD5:"), QLatin1Char('>')};
    const Channel& channel = testChannel ? kTest : kRelease;

    UVCKAnswer answer;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines)
    {
        if (line.startsWith(channel.version))
            answer.version = ParseVersion(RestOfLine(line, channel.version));
        else if (line.startsWith(channel.url))
            answer.downloadURL = RestOfLine(line, channel.url);
        else if (line.startsWith(channel.md5))
            answer.md5 = RestOfLine(line, channel.md5);
        else if (line.startsWith(kChangeStatus))
            answer.changeStatus = true;
        else if (line.startsWith(channel.noteMark))
            answer.releaseNotes += NoteText(line, channel.noteMark) + QLatin1Char('\r');
    }
    return answer;
}

bool UVCKAnswer::IsSafeAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}
