#include "Utility/Text/QVRTFWriter.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Utility/Text/QVStyledText.h"

namespace
{

void AppendNumber(QByteArray& out, long long value)
{
    char buffer[24];
    const int length = std::snprintf(buffer, sizeof buffer, "%lld", value);
    out.append(buffer, length);
}

void AppendControl(QByteArray& out, const char* word, long long value)
{
    out.append(word);
    AppendNumber(out, value);
}

// A font name in the font table: the name ends at ";" and braces would end the group, so those
// characters are left out.
void AppendFontName(QByteArray& out, const QString& name)
{
    for (const QChar c : name)
    {
        const char16_t u = c.unicode();
        if (u == u';' || u == u'{' || u == u'}' || u == u'\\')
            continue;
        if (u >= 0x20 && u < 0x7f)
            out.append(char(u));
        else
        {
            AppendControl(out, "\\u", int16_t(u));
            out.append('?');
        }
    }
}

bool StartsWith(const QByteArray& data, const char* magic, qsizetype length)
{
    return data.size() >= length && std::memcmp(data.constData(), magic, size_t(length)) == 0;
}

const char* BlipKeyword(const QByteArray& bytes)
{
    if (StartsWith(bytes, "\x89PNG", 4))
        return "\\pngblip";
    if (StartsWith(bytes, "\xff\xd8", 2))
        return "\\jpegblip";
    return ""; // our reader takes any encoded image; others skip an unknown picture
}

void AppendPicture(QByteArray& out, const QVImage& image)
{
    static const char kHex[] = "0123456789abcdef";
    const QByteArray bytes = image.EncodedData();
    const QSize size = image.PixelSize();
    out.append("{\\pict");
    out.append(BlipKeyword(bytes));
    AppendControl(out, "\\picw", size.width());
    AppendControl(out, "\\pich", size.height());
    out.append('\n');
    out.reserve(out.size() + bytes.size() * 2 + bytes.size() / 64 + 2);
    for (qsizetype i = 0; i < bytes.size(); ++i)
    {
        const auto byte = uint8_t(bytes[i]);
        out.append(kHex[byte >> 4]);
        out.append(kHex[byte & 15]);
        if (i % 64 == 63)
            out.append('\n');
    }
    out.append('}');
}

// "N NAME" for a named file, "N.ext" for an unnamed image or data: the number keeps equal
// names apart and the reader takes the file name back from after the space.
QString AttachmentName(const QVTextAttachment& attachment, size_t number)
{
    QString name = attachment.fileName;
    for (const char16_t c : {u'/', u';', u'{', u'}', u'\\'})
        name.remove(QChar(c));
    // The reader trims names and the container bounds them.
    name = name.left(200).trimmed();
    if (!name.isEmpty())
        return QStringLiteral("%1 %2").arg(number).arg(name);
    const QByteArray bytes = attachment.image ? attachment.image->EncodedData() : QByteArray();
    const char* extension = StartsWith(bytes, "\x89PNG", 4)   ? "png"
                            : StartsWith(bytes, "\xff\xd8", 2) ? "jpg"
                            : attachment.image                 ? "tiff"
                                                               : "data";
    return QStringLiteral("%1.%2").arg(number).arg(QLatin1StringView(extension));
}

bool IsPlainCharacter(char16_t u)
{
    return u >= 0x20 && u < 0x7f && u != u'\\' && u != u'{' && u != u'}';
}

int ColourIndex(std::vector<QVTextColor>& table, const QVTextColor& colour)
{
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].red == colour.red && table[i].green == colour.green && table[i].blue == colour.blue)
            return int(i) + 1;
    table.push_back(colour);
    return int(table.size());
}

} // namespace

QByteArray QVRTFWriter::Write(const QVStyledText& text, Attachments* attachments)
{
    const std::vector<QVTextRun>& runs = text.Runs();
    std::vector<QString> fonts;
    std::vector<QVTextColor> colours;
    struct Codes
    {
        int font = -1;
        int foreground = 0;
        int background = 0;
    };
    std::vector<Codes> codes(runs.size());
    for (size_t r = 0; r < runs.size(); ++r)
    {
        const QVTextAttributes& a = runs[r].attributes;
        if (!a.fontFamily.isEmpty())
        {
            const auto found = std::find(fonts.begin(), fonts.end(), a.fontFamily);
            codes[r].font = int(found - fonts.begin());
            if (found == fonts.end())
                fonts.push_back(a.fontFamily);
        }
        if (a.foreground)
            codes[r].foreground = ColourIndex(colours, *a.foreground);
        if (a.background)
            codes[r].background = ColourIndex(colours, *a.background);
    }

    QByteArray out;
    out.reserve(text.Length() + text.Length() / 8 + 256 + qsizetype(runs.size()) * 24);
    out.append("{\\rtf1\\ansi\\ansicpg1252\\uc1\n{\\fonttbl");
    for (size_t f = 0; f < fonts.size(); ++f)
    {
        AppendControl(out, "\\f", static_cast<long long>(f));
        out.append("\\fnil ");
        AppendFontName(out, fonts[f]);
        out.append(';');
    }
    out.append("}\n{\\colortbl;");
    for (const QVTextColor& c : colours)
    {
        AppendControl(out, "\\red", c.red);
        AppendControl(out, "\\green", c.green);
        AppendControl(out, "\\blue", c.blue);
        out.append(';');
    }
    out.append("}\n\\pard");

    const QString& string = text.String();
    const char16_t* characters = reinterpret_cast<const char16_t*>(string.constData());
    size_t attachmentNumber = 0;
    for (size_t r = 0; r < runs.size(); ++r)
    {
        const QVTextAttributes& a = runs[r].attributes;
        out.append("\\plain");
        if (codes[r].font >= 0)
            AppendControl(out, "\\f", codes[r].font);
        if (a.fontSize > 0)
            AppendControl(out, "\\fs", std::llround(a.fontSize * 2));
        if (a.bold)
            out.append("\\b");
        if (a.italic)
            out.append("\\i");
        if (a.underline)
            out.append("\\ul");
        if (codes[r].foreground)
            AppendControl(out, "\\cf", codes[r].foreground);
        if (codes[r].background)
            AppendControl(out, "\\cb", codes[r].background);
        out.append(' ');

        const qsizetype end = runs[r].location + runs[r].length;
        for (qsizetype i = runs[r].location; i < end; ++i)
        {
            const char16_t u = characters[i];
            if (IsPlainCharacter(u))
            {
                // Copy the whole stretch of characters that need no escape at once.
                qsizetype stretch = i + 1;
                while (stretch < end && IsPlainCharacter(characters[stretch]))
                    ++stretch;
                const qsizetype old = out.size();
                out.resize(old + (stretch - i));
                char* to = out.data() + old;
                for (qsizetype k = i; k < stretch; ++k)
                    *to++ = char(characters[k]);
                i = stretch - 1;
                continue;
            }
            if (u >= 0x20 && u < 0x7f)
            {
                out.append('\\');
                out.append(char(u));
                continue;
            }
            switch (u)
            {
            case u'\n':
                out.append("\\par\n");
                break;
            case u'\t':
                out.append("\\tab ");
                break;
            case 0x2028:
                out.append("\\line ");
                break;
            case kQVAttachmentCharacter:
                if (a.attachment)
                {
                    if (attachments)
                    {
                        const QString name = AttachmentName(*a.attachment, ++attachmentNumber);
                        attachments->emplace_back(name, a.attachment->image
                                                            ? a.attachment->image->EncodedData()
                                                            : a.attachment->fileContents);
                        out.append(a.attachment->image ? "{\\*\\qvimage " : "{\\*\\qvfile ");
                        AppendFontName(out, name);
                        out.append('}');
                    }
                    else if (a.attachment->image)
                        AppendPicture(out, *a.attachment->image);
                    break;
                }
                [[fallthrough]];
            default:
                AppendControl(out, "\\u", int16_t(u));
                out.append('?');
                break;
            }
        }
    }
    out.append("}\n");
    return out;
}
