#include "Utility/Text/QVHTMLWriter.h"

#include "Utility/Text/QVStyledText.h"

namespace
{

QString ColourText(const QVTextColor& colour)
{
    if (colour.alpha >= 1.0f)
        return QStringLiteral("#%1%2%3")
            .arg(colour.red, 2, 16, QLatin1Char('0'))
            .arg(colour.green, 2, 16, QLatin1Char('0'))
            .arg(colour.blue, 2, 16, QLatin1Char('0'));
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red)
        .arg(colour.green)
        .arg(colour.blue)
        .arg(double(colour.alpha), 0, 'g', 3);
}

QString Style(const QVTextAttributes& a)
{
    QStringList parts;
    if (!a.fontFamily.isEmpty())
    {
        QString family = a.fontFamily;
        family.remove(u'\'').remove(u'"').remove(u'<').remove(u'>').remove(u'&');
        parts << QStringLiteral("font-family: '%1'").arg(family);
    }
    if (a.fontSize > 0)
        parts << QStringLiteral("font-size: %1pt").arg(a.fontSize);
    if (a.bold)
        parts << QStringLiteral("font-weight: bold");
    if (a.italic)
        parts << QStringLiteral("font-style: italic");
    if (a.underline)
        parts << QStringLiteral("text-decoration: underline");
    if (a.foreground)
        parts << QStringLiteral("color: %1").arg(ColourText(*a.foreground));
    if (a.background)
        parts << QStringLiteral("background-color: %1").arg(ColourText(*a.background));
    return parts.join(QStringLiteral("; "));
}

void AppendEscaped(QString& out, QChar c)
{
    switch (c.unicode())
    {
    case u'&':
        out += QStringLiteral("&amp;");
        break;
    case u'<':
        out += QStringLiteral("&lt;");
        break;
    case u'>':
        out += QStringLiteral("&gt;");
        break;
    case u'"':
        out += QStringLiteral("&quot;");
        break;
    case 0x2028:
        out += QStringLiteral("<br>");
        break;
    default:
        out += c;
    }
}

} // namespace

QString QVHTMLWriter::Write(const QVStyledText& text)
{
    QString out;
    out.reserve(text.Length() * 2 + 64);
    bool paragraphOpen = false;
    bool paragraphEmpty = true;
    for (const QVTextRun& run : text.Runs())
    {
        const QString style = Style(run.attributes);
        bool spanOpen = false;
        for (qsizetype i = run.location; i < run.location + run.length; ++i)
        {
            const QChar c = text.String().at(i);
            if (c == u'\n')
            {
                if (spanOpen)
                    out += QStringLiteral("</span>");
                spanOpen = false;
                if (!paragraphOpen)
                    out += QStringLiteral("<p>");
                out += paragraphEmpty ? QStringLiteral("<br></p>\n") : QStringLiteral("</p>\n");
                paragraphOpen = false;
                paragraphEmpty = true;
                continue;
            }
            if (!paragraphOpen)
            {
                out += QStringLiteral("<p>");
                paragraphOpen = true;
            }
            paragraphEmpty = false;
            if (!spanOpen && !style.isEmpty())
            {
                out += QStringLiteral("<span style=\"%1\">").arg(style);
                spanOpen = true;
            }
            if (c == QChar(kQVAttachmentCharacter) && run.attributes.attachment)
            {
                const QVTextAttachment& attachment = *run.attributes.attachment;
                if (attachment.image)
                    out += QStringLiteral("<img src=\"data:image;base64,%1\">")
                               .arg(QString::fromLatin1(attachment.image->EncodedData().toBase64()));
                else
                    for (const QChar n : attachment.fileName)
                        AppendEscaped(out, n);
            }
            else
                AppendEscaped(out, c);
        }
        if (spanOpen)
            out += QStringLiteral("</span>");
    }
    if (paragraphOpen)
        out += QStringLiteral("</p>\n");
    return out;
}
