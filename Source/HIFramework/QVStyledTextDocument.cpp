#include "HIFramework/QVStyledTextDocument.h"

#include <cmath>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

namespace
{
// Where a format keeps what its visible properties cannot say exactly: the colour as it was
// stored (its kind and alpha) and the attachment behind a U+FFFC.
enum : int
{
    kForegroundProperty = QTextFormat::UserProperty + 0x5156,
    kBackgroundProperty,
    kAttachmentProperty,
};

// Both compare by value: the document keeps one format for each distinct look, and it can only
// find the one it has when the formats' properties compare equal (Qt finds no equality of its
// own for these types, so without these every run of a long text became a format of its own,
// each looked up against all the others).
struct StoredColor
{
    QVTextColor color;
    bool operator==(const StoredColor&) const = default;
};

struct StoredAttachment
{
    std::shared_ptr<const QVTextAttachment> attachment;
    bool operator==(const StoredAttachment&) const = default;
};
} // namespace

Q_DECLARE_METATYPE(StoredColor)
Q_DECLARE_METATYPE(StoredAttachment)

namespace QVStyledTextDocument
{
namespace
{
QColor ToQColor(const QVTextColor& color)
{
    QColor result(color.red, color.green, color.blue);
    result.setAlphaF(std::clamp(color.alpha, 0.0f, 1.0f));
    return result;
}

// The stored colour when the format still shows it, else the colour the format shows.
std::optional<QVTextColor> ColorFrom(const QTextCharFormat& format, int property, const QBrush& brush,
                                     bool set)
{
    if (!set || brush.style() == Qt::NoBrush)
        return std::nullopt;
    const QColor shown = brush.color();
    const QVariant stored = format.property(property);
    if (stored.canConvert<StoredColor>())
    {
        const QVTextColor color = stored.value<StoredColor>().color;
        if (ToQColor(color) == shown)
            return color;
    }
    return QVTextColor::RGB(uint8_t(shown.red()), uint8_t(shown.green()), uint8_t(shown.blue()),
                            float(shown.alphaF()));
}
} // namespace

QTextCharFormat CharFormatFor(const QVTextAttributes& attributes)
{
    QTextCharFormat format;
    if (attributes.attachment)
    {
        QTextImageFormat image;
        if (attributes.attachment->image)
        {
            image.setName(QStringLiteral("qvattachment:%1").arg(quintptr(attributes.attachment.get())));
            const QSizeF size = attributes.attachment->image->PointSize();
            image.setWidth(size.width());
            image.setHeight(size.height());
        }
        format = image;
        format.setProperty(kAttachmentProperty, QVariant::fromValue(StoredAttachment{attributes.attachment}));
    }
    if (!attributes.fontFamily.isEmpty())
        format.setFontFamilies({attributes.fontFamily});
    if (attributes.fontSize > 0)
        format.setFontPointSize(attributes.fontSize);
    if (attributes.bold)
        format.setFontWeight(QFont::Bold);
    if (attributes.italic)
        format.setFontItalic(true);
    if (attributes.underline)
        format.setFontUnderline(true);
    if (attributes.foreground)
    {
        format.setForeground(ToQColor(*attributes.foreground));
        format.setProperty(kForegroundProperty, QVariant::fromValue(StoredColor{*attributes.foreground}));
    }
    if (attributes.background)
    {
        format.setBackground(ToQColor(*attributes.background));
        format.setProperty(kBackgroundProperty, QVariant::fromValue(StoredColor{*attributes.background}));
    }
    return format;
}

QVTextAttributes AttributesFor(const QTextCharFormat& format)
{
    QVTextAttributes attributes;
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty())
        attributes.fontFamily = families.first();
    if (format.hasProperty(QTextFormat::FontPointSize))
        attributes.fontSize = format.fontPointSize();
    attributes.bold = format.hasProperty(QTextFormat::FontWeight) && format.fontWeight() >= QFont::Bold;
    attributes.italic = format.fontItalic();
    attributes.underline = format.fontUnderline();
    attributes.foreground = ColorFrom(format, kForegroundProperty, format.foreground(),
                                      format.hasProperty(QTextFormat::ForegroundBrush));
    attributes.background = ColorFrom(format, kBackgroundProperty, format.background(),
                                      format.hasProperty(QTextFormat::BackgroundBrush));
    const QVariant attachment = format.property(kAttachmentProperty);
    if (attachment.canConvert<StoredAttachment>())
        attributes.attachment = attachment.value<StoredAttachment>().attachment;
    return attributes;
}

void SetDocument(QTextDocument& document, const QVStyledText& text)
{
    document.clear();
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    const QString& string = text.String();
    for (const QVTextRun& run : text.Runs())
    {
        const QTextCharFormat format = CharFormatFor(run.attributes);
        if (run.attributes.attachment && run.attributes.attachment->image)
        {
            // The picture the document draws for the attachment's character.
            const QString name = format.toImageFormat().name();
            const auto& representations = run.attributes.attachment->image->Representations();
            if (!representations.empty())
                document.addResource(QTextDocument::ImageResource, QUrl(name),
                                     representations.front().pixels);
        }
        cursor.insertText(string.mid(run.location, run.length), format);
    }
    cursor.endEditBlock();
}

QVStyledText FromDocument(const QTextDocument& document)
{
    QString string;
    std::vector<QVTextRun> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    {
        if (block != document.begin())
        {
            // The line break takes the style of the character before it.
            const QVTextAttributes previous = runs.empty() ? QVTextAttributes() : runs.back().attributes;
            runs.push_back({string.size(), 1, previous});
            string.append(u'\n');
        }
        for (auto it = block.begin(); !it.atEnd(); ++it)
        {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            runs.push_back({string.size(), fragment.length(), AttributesFor(fragment.charFormat())});
            string.append(fragment.text());
        }
    }
    // A line break that opens the text takes the style of the character after it.
    if (!string.isEmpty() && string.at(0) == u'\n' && runs.size() > 1)
        runs.front().attributes = runs[1].attributes;
    return QVStyledText::FromRuns(string, std::move(runs));
}
} // namespace QVStyledTextDocument
