#include "Utility/Text/QVQuoting.h"

namespace
{

const char16_t kQVQuotingUpperHex[] = u"0123456789ABCDEF";

} // namespace

namespace qvr
{

QString shellQuotedArgument(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1String("'"), QLatin1String("'\"'\"'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString qvr_appleScriptQuotedArgument(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    quoted.replace(QLatin1String("\""), QLatin1String("\\\""));
    quoted.replace(QLatin1String("\n"), QLatin1String("\\n"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString qvr_javaScriptQuotedArgument(const QString& text)
{
    // One buffer sized for the worst case (six units per unit, plus the quotes), filled once.
    const qsizetype n = text.size();
    QString out(6 * n + 2, Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    const char16_t* in = reinterpret_cast<const char16_t*>(text.utf16());
    *o++ = u'"';
    for (qsizetype i = 0; i < n; ++i)
    {
        const char16_t c = in[i];
        if (c < 0x20 || c == u'"' || c == u'\'' || c == u'\\')
        {
            *o++ = u'\\';
            *o++ = u'x';
            *o++ = kQVQuotingUpperHex[(c >> 4) & 15];
            *o++ = kQVQuotingUpperHex[c & 15];
        }
        else if (c > 0x7E)
        {
            *o++ = u'\\';
            *o++ = u'u';
            *o++ = kQVQuotingUpperHex[(c >> 12) & 15];
            *o++ = kQVQuotingUpperHex[(c >> 8) & 15];
            *o++ = kQVQuotingUpperHex[(c >> 4) & 15];
            *o++ = kQVQuotingUpperHex[c & 15];
        }
        else
            *o++ = c;
    }
    *o++ = u'"';
    out.truncate(o - reinterpret_cast<char16_t*>(out.data()));
    return out;
}

QString qvr_JSONQuotedArgument(const QString& text)
{
    const qsizetype n = text.size();
    QString out(6 * n + 2, Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    const char16_t* in = reinterpret_cast<const char16_t*>(text.utf16());
    *o++ = u'"';
    for (qsizetype i = 0; i < n; ++i)
    {
        const char16_t c = in[i];
        if (c >= 0x20 && c <= 0x7E && c != u'"' && c != u'\'' && c != u'\\')
            *o++ = c;
        else
        {
            *o++ = u'\\';
            *o++ = u'u';
            *o++ = kQVQuotingUpperHex[(c >> 12) & 15];
            *o++ = kQVQuotingUpperHex[(c >> 8) & 15];
            *o++ = kQVQuotingUpperHex[(c >> 4) & 15];
            *o++ = kQVQuotingUpperHex[c & 15];
        }
    }
    *o++ = u'"';
    out.truncate(o - reinterpret_cast<char16_t*>(out.data()));
    return out;
}

QString swiftQuotedString(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar ch : text)
    {
        const char16_t c = ch.unicode();
        if (c == u'\\' || c == u'\'' || c == u'"' || c < 0x20)
        {
            out += QLatin1String("\\u{");
            out += QChar(kQVQuotingUpperHex[(c >> 4) & 15]);
            out += QChar(kQVQuotingUpperHex[c & 15]);
            out += QLatin1Char('}');
        }
        else
            out += ch;
    }
    out += QLatin1Char('"');
    return out;
}

} // namespace qvr
