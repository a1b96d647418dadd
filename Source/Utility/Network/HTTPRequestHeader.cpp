#include "Utility/Network/HTTPRequestHeader.h"

#include <QStringDecoder>

#include "Utility/Text/QVBasicStringExtension.h"

namespace
{

// RFC 9110 token characters, which method and field names are made of.
bool IsHTTPTokenCharacter(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c)
    {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
    case '-': case '.': case '^': case '_': case '`': case '|': case '~':
        return true;
    default:
        return false;
    }
}

bool IsHTTPToken(const QByteArray& text)
{
    if (text.isEmpty())
        return false;
    for (char c : text)
        if (!IsHTTPTokenCharacter(c))
            return false;
    return true;
}

// Visible ASCII only: a target with blanks, controls or bytes above 127 is not one we wrote.
bool IsRequestTargetText(const QByteArray& text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            return false;
    return true;
}

QByteArray TrimFieldBlanks(const QByteArray& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return text.mid(start, end - start);
}

QVFailure BadHeader(const char* why)
{
    return QVFailure(QString::fromLatin1(why));
}

} // namespace

QVResult<HTTPRequestHeader> HTTPRequestHeader::Parse(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return BadHeader("empty request");
    if (bytes.size() > kMaximumSize)
        return BadHeader("request header too long");
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (end < 0)
        return BadHeader("request header not complete");
    if (end + 4 != bytes.size())
        return BadHeader("bytes after the request header");

    HTTPRequestHeader header;
    qsizetype lineStart = 0;
    bool first = true;
    while (lineStart < end)
    {
        qsizetype lineEnd = bytes.indexOf("\r\n", lineStart);
        const QByteArray line = bytes.mid(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 2;
        // A bare CR or LF, or a NUL, would let a line mean one thing here and another to a proxy.
        if (line.contains('\r') || line.contains('\n') || line.contains('\0'))
            return BadHeader("control character in the request header");
        if (first)
        {
            first = false;
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() != 3)
                return BadHeader("malformed request line");
            if (!IsHTTPToken(parts[0]))
                return BadHeader("malformed method");
            const QByteArray& target = parts[1];
            if (target.isEmpty() || !IsRequestTargetText(target))
                return BadHeader("malformed request target");
            if (!parts[2].startsWith("HTTP/1."))
                return BadHeader("not HTTP/1.x");
            header.mMethod = parts[0];
            header.mVersion = parts[2];

            QByteArray rest = target;
            if (const qsizetype hash = rest.indexOf('#'); hash >= 0)
                rest.truncate(hash);
            // The absolute form a proxy sends: only its path and query count.
            if (rest.startsWith("http://") || rest.startsWith("https://"))
            {
                const qsizetype authority = rest.indexOf("//") + 2;
                qsizetype pathStart = authority;
                while (pathStart < rest.size() && rest[pathStart] != '/' && rest[pathStart] != '?')
                    ++pathStart;
                rest = rest.mid(pathStart);
                if (rest.isEmpty() || rest.startsWith('?'))
                    rest.prepend('/');
            }
            if (!rest.startsWith('/'))
                return BadHeader("no request path");
            if (const qsizetype question = rest.indexOf('?'); question >= 0)
            {
                header.mQuery = rest.mid(question + 1);
                rest.truncate(question);
            }
            header.mPath = rest;
            continue;
        }
        if (line.startsWith(' ') || line.startsWith('\t'))
            return BadHeader("folded header field");
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return BadHeader("malformed header field");
        const QByteArray name = line.left(colon);
        if (!IsHTTPToken(name))
            return BadHeader("malformed header field name");
        header.mFields.emplace_back(name.toLower(), QString::fromLatin1(TrimFieldBlanks(line.mid(colon + 1))));
    }
    if (first)
        return BadHeader("no request line");
    return header;
}

// Field names are kept in lower case; the name asked for is compared without a lowered copy.
std::optional<QString> HTTPRequestHeader::Field(const QByteArray& name) const
{
    for (const auto& [fieldName, value] : mFields)
        if (fieldName.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

int HTTPRequestHeader::FieldCount(const QByteArray& name) const
{
    int count = 0;
    for (const auto& field : mFields)
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            ++count;
    return count;
}

QString HTTPRequestHeader::DecodedPath() const
{
    return qvr::decodeURLField(QString::fromLatin1(mPath));
}

std::optional<QString> HTTPRequestHeader::DecodedQuery() const
{
    if (!mQuery)
        return std::nullopt;
    const QByteArray& query = *mQuery;
    QByteArray decoded;
    decoded.reserve(query.size());
    for (qsizetype i = 0; i < query.size(); ++i)
    {
        const char c = query[i];
        if (c == '%' && i + 2 < query.size())
        {
            const int high = qvr::HexDigitValue(char32_t(static_cast<unsigned char>(query[i + 1])));
            const int low = qvr::HexDigitValue(char32_t(static_cast<unsigned char>(query[i + 2])));
            if (high >= 0 && low >= 0)
            {
                const char byte = char(high * 16 + low);
                if (byte == '%' || byte == '=' || byte == '&' || byte == '+')
                    decoded += query.mid(i, 3);
                else
                    decoded += byte;
                i += 2;
                continue;
            }
        }
        decoded += c;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(decoded);
    if (utf8.hasError())
        return QString::fromLatin1(query);
    return text;
}
