#include "ClipboardSwitcher/ClipboardDisplayView.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QTextCharFormat>
#include <QTextDocument>

#include "Defines/QVAppearance.h"
#include "HIFramework/QVStyledTextDocument.h"
#include "MFramework/CSClipboardDataSet.h"
#include "Platform/QVFormat.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Images/QVImageExtensions.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/TextMeasurer.h"
#include "XCAF/XErrorHandler.h"

namespace
{
bool IsClipboardLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// The part of a long text that can reach the screen: leading line breaks (which the display copy
// drops) and the maximum drawn length with room to finish a composed character. Cutting first
// keeps a 50 MB clipboard as cheap to show as a short one.
QVStyledText DrawablePart(const QVStyledText& text)
{
    const qsizetype slack = 64;
    const QString& string = text.String();
    qsizetype start = 0;
    while (start < string.size() && IsClipboardLineBreak(string.at(start)) && start < (qsizetype(1) << 20))
        ++start;
    const qsizetype keep = start + ClipboardDisplayContent::kMaximumDrawnLength + slack;
    if (string.size() <= keep)
        return text;
    QVStyledText part = text.Substring(QVRange(0, keep));
    part.setWasPlainText(text.wasPlainText());
    return part;
}

// The height of the lines of text[from, to), lines ending at line breaks (the layout box is wide
// enough that nothing else ends one), each as tall as the line spacing of its tallest font,
// stopping once `limit` is passed. `single`: every character is in these attributes.
double TextHeight(const QVStyledText& text, qsizetype from, qsizetype to, const QVTextAttributes* single, double limit)
{
    const QString& string = text.String();
    const std::vector<QVTextRun>& runs = text.Runs();
    size_t run = 0;
    // Runs differ mostly in colour: the spacing is measured once per font.
    const QVTextAttributes* measured = nullptr;
    double measuredSpacing = 0;
    auto spacingOf = [&](const QVTextAttributes& attributes) {
        if (!measured || measured->fontFamily != attributes.fontFamily || measured->fontSize != attributes.fontSize ||
            measured->bold != attributes.bold || measured->italic != attributes.italic || attributes.attachment)
        {
            measured = &attributes;
            measuredSpacing = QFontMetricsF(QVStyledTextDocument::CharFormatFor(attributes).font()).lineSpacing();
        }
        return measuredSpacing;
    };
    auto attributesAt = [&](qsizetype index) -> const QVTextAttributes& {
        while (run < runs.size() && runs[run].location + runs[run].length <= index)
            ++run;
        return run < runs.size() && runs[run].location <= index ? runs[run].attributes : text.AttributesAt(index);
    };
    const char16_t* units = reinterpret_cast<const char16_t*>(string.utf16());
    double height = 0;
    qsizetype at = from;
    while (at <= to)
    {
        qsizetype end = at;
        while (end < to && !IsClipboardLineBreak(QChar(units[end])))
            ++end;
        // The tallest font of the runs the line crosses (an empty line: the font at its place).
        double line = 0;
        if (single)
            line = spacingOf(*single);
        else
        {
            line = spacingOf(attributesAt(std::min(at, std::max(from, to - 1))));
            while (run + 1 < runs.size() && runs[run + 1].location < end)
                line = std::max(line, spacingOf(runs[++run].attributes));
        }
        height += line;
        if (height > limit || end >= to)
            break;
        at = end + (units[end] == u'\r' && end + 1 < to && units[end + 1] == u'\n' ? 2 : 1);
        if (at == to)
            break;
    }
    return height;
}

double RoundHalfAway(double value)
{
    return std::round(value);
}
} // namespace

// ---- ClipboardDisplayContent

ClipboardDisplayContent::ClipboardDisplayContent() = default;
ClipboardDisplayContent::~ClipboardDisplayContent() = default;

bool ClipboardDisplayContent::setXclipboardDataSet(const std::shared_ptr<XClipboardDataSet>& newClipboardDataSet)
{
    QVAssertText(newClipboardDataSet, "newClipboardDataSet");
    if (!newClipboardDataSet)
        return false;
    const bool same = !i_csclipboardDataSet && newClipboardDataSet == i_xclipboardDataSet;
    i_xclipboardDataSet = newClipboardDataSet;
    i_csclipboardDataSet.reset();
    return didSetClipboardSameData(same);
}

bool ClipboardDisplayContent::setCsclipboardDataSet(const std::shared_ptr<CSClipboardDataSet>& newClipboardDataSet)
{
    QVAssertText(newClipboardDataSet, "newClipboardDataSet");
    if (!newClipboardDataSet)
        return false;
    const std::shared_ptr<XClipboardDataSet> contents = newClipboardDataSet->GetClipboardDataSet();
    const bool same = newClipboardDataSet == i_csclipboardDataSet && contents == i_xclipboardDataSet;
    i_xclipboardDataSet = contents;
    i_csclipboardDataSet = newClipboardDataSet;
    return didSetClipboardSameData(same);
}

bool ClipboardDisplayContent::didSetClipboardSameData(bool same)
{
    if (i_csclipboardDataSet)
    {
        pi_clipboardDataSetName = i_csclipboardDataSet->GetDisplayName();
        pi_clipboardDataSetUID = i_csclipboardDataSet->GetUID();
    }
    else
    {
        pi_clipboardDataSetName.reset();
        pi_clipboardDataSetUID.reset();
    }
    if (!same)
    {
        i_smallDisplayImage.reset();
        pi_fullAttributedString.reset();
        if (i_xclipboardDataSet)
        {
            QSizeF fullSize;
            std::optional<QVImage> smallImage;
            bool needsShrink = false;
            if (i_xclipboardDataSet->HasImage(fullSize, smallImage, needsShrink) && smallImage)
            {
                i_smallDisplayImage = smallImage;
                i_clipboardImagePixelSize = fullSize.isEmpty() ? qvr::pixelSize(*smallImage) : fullSize;
                pi_clipboardDataKind = int(ClipboardSwitcherDisplayViewKind::kImage);
            }
            else
            {
                i_clipboardImagePixelSize = QSizeF();
                if (std::optional<QVStyledText> text = i_xclipboardDataSet->AttributedString(false))
                {
                    pi_clipboardDataKind = int(text->wasPlainText() ? ClipboardSwitcherDisplayViewKind::kPlainText
                                                                    : ClipboardSwitcherDisplayViewKind::kStyledText);
                    pi_fullAttributedString = std::move(*text);
                }
                else
                {
                    pi_clipboardDataKind = kClipboardDisplayKindOther;
                    pi_fullAttributedString = QVStyledText::FromPlain(QVFormat(
                        qvr::localized(QStringLiteral("NonTextClipboardMD5Format")), i_xclipboardDataSet->GetMD5NSString()));
                }
            }
        }
        else
        {
            i_clipboardImagePixelSize = QSizeF();
            pi_clipboardDataKind = kClipboardDisplayKindOther;
            pi_fullAttributedString =
                QVStyledText::FromPlain(qvr::localized(QStringLiteral("ClipboardSwitcherDisplayUnknown")));
        }
    }
    // Only text can be a password: images and other contents are never concealed.
    const bool concealed = i_xclipboardDataSet && pi_clipboardDataKind <= 1 && i_xclipboardDataSet->IsConcealed();
    bool rebuilt = false;
    if (!same || concealed != pi_concealed)
    {
        pi_concealed = concealed;
        updateTextField();
        rebuilt = true;
    }
    QVAssertText(i_smallDisplayImage || pi_fullAttributedString, "i_smallDisplayImage or self.fullAttributedString");
    QVAssertText(pi_fullAttributedString.has_value() == (i_displayAttributedString.has_value() || mDisplayStale),
                 "!!self.fullAttributedString == !!i_displayAttributedString");
    return rebuilt;
}

void ClipboardDisplayContent::clearClipboardDataSet()
{
    i_xclipboardDataSet.reset();
    i_csclipboardDataSet.reset();
    pi_clipboardDataSetName.reset();
    pi_clipboardDataSetUID.reset();
    pi_fullAttributedString.reset();
    pi_concealed = false;
}

XClipboardDataSet::Digest ClipboardDisplayContent::clipboardDataSetMD5() const
{
    QVAssertText(i_xclipboardDataSet, "self.xclipboardDataSet");
    if (!i_xclipboardDataSet)
        return XClipboardDataSet::Digest{};
    return i_xclipboardDataSet->MD5Digest();
}

QSizeF ClipboardDisplayContent::desiredSize() const
{
    if (i_smallDisplayImage)
    {
        QVAssertText(!pi_fullAttributedString, "!i_displayAttributedString");
        return i_clipboardImagePixelSize;
    }
    BuildDisplay();
    QVAssertText(i_displayAttributedString, "i_displayAttributedString");
    if (!i_displayAttributedString)
        return QSizeF();
    if (!mTextWidth)
        mTextWidth = std::min(kTextLayoutBox, std::ceil(TextMeasurer::Current().Width(*i_displayAttributedString)));
    return QSizeF(*mTextWidth, desiredHeight());
}

double ClipboardDisplayContent::desiredHeight() const
{
    if (i_smallDisplayImage)
        return i_clipboardImagePixelSize.height();
    if (!pi_fullAttributedString)
        return 0;
    // Measured on the full text as the drawn text will show it (the same lines, after the leading
    // and trailing line breaks and within the drawn length, in the same fonts), without making
    // the drawn text. Rows cap the preview at 150 points, so lines past that are never measured.
    if (!mTextHeight)
    {
        const QVStyledText& full = *pi_fullAttributedString;
        const QString& string = full.String();
        qsizetype from = 0;
        qsizetype to = string.size();
        while (from < to && IsClipboardLineBreak(string.at(from)))
            ++from;
        while (to > from && IsClipboardLineBreak(string.at(to - 1)))
            --to;
        to = std::min(to, from + kMaximumDrawnLength);
        // Plain text is drawn in the display copy's one font.
        std::optional<QVTextAttributes> plain;
        if (full.wasPlainText())
            plain = QVStyledText::FromPlain(QStringLiteral("x"))
                        .qvr_displayStringTrimed(true, 0, false, true, false, nullptr)
                        .AttributesAt(0);
        mTextHeight = std::ceil(TextHeight(full, from, to, plain ? &*plain : nullptr, 151));
    }
    return *mTextHeight;
}

bool ClipboardDisplayContent::clearConcealed()
{
    if (!pi_concealed)
        return false;
    pi_concealed = false;
    updateTextField();
    return true;
}

bool ClipboardDisplayContent::largeTextChanged()
{
    // Plain text is drawn in a font scaled by the text size; styled text keeps its own fonts.
    if (!pi_fullAttributedString || !pi_fullAttributedString->wasPlainText())
        return false;
    updateTextField();
    return true;
}

void ClipboardDisplayContent::updateTextField()
{
    ++mRebuildCount;
    mDocument.reset();
    mTextWidth.reset();
    mTextHeight.reset();
    i_displayAttributedString.reset();
    i_displayAttributedStringNeedsBackground = false;
    mDisplayStale = pi_fullAttributedString.has_value();
}

void ClipboardDisplayContent::BuildDisplay() const
{
    if (!mDisplayStale)
        return;
    mDisplayStale = false;
    // Let go of before it was ever drawn: nothing to draw.
    if (!pi_fullAttributedString)
        return;
    bool needsBackground = false;
    i_displayAttributedString = DrawablePart(*pi_fullAttributedString)
                                    .qvr_displayStringTrimed(true, kMaximumDrawnLength, pi_concealed, true, false,
                                                             &needsBackground);
    i_displayAttributedStringNeedsBackground = needsBackground;
}

QTextDocument* ClipboardDisplayContent::document() const
{
    BuildDisplay();
    if (!i_displayAttributedString)
        return nullptr;
    if (!mDocument)
    {
        mDocument = std::make_unique<QTextDocument>();
        mDocument->setDocumentMargin(0);
        mDocument->setTextWidth(kTextLayoutBox);
        QVStyledTextDocument::SetDocument(*mDocument, *i_displayAttributedString);
    }
    return mDocument.get();
}

// ---- ClipboardDisplayView

ClipboardDisplayView::ClipboardDisplayView(const QRectF& frame, QWidget* parent) : QVView(frame, parent) {}

void ClipboardDisplayView::setContent(ClipboardDisplayContent* content)
{
    mContent = content;
    update();
}

void ClipboardDisplayView::setSelectedBackgroundColor(const std::optional<QVColor>& color)
{
    if (color)
    {
        const QVColor given = *color;
        i_selectedBackgroundColor = QVColor(
            DynamicColor::dynamicColorWithBlock([given] { return SelectionBrightness(given.Resolve()); }));
    }
    else
        i_selectedBackgroundColor.reset();
    update();
}

QColor ClipboardDisplayView::SelectionBrightness(const QColor& color)
{
    if (!color.isValid())
        return color;
    const QColor hsv = color.toRgb().toHsv();
    return QColor::fromHsvF(hsv.hsvHueF(), hsv.hsvSaturationF(), 0.8f, hsv.alphaF());
}

QRectF ClipboardDisplayView::ImageRect(const QSizeF& pixelSize, const QRectF& bounds)
{
    double scale = 1;
    if (pixelSize.width() > bounds.width() && pixelSize.width() > 0)
        scale = bounds.width() / pixelSize.width();
    if (pixelSize.height() * scale > bounds.height() && pixelSize.height() > 0)
        scale = bounds.height() / pixelSize.height();
    const QSizeF size(RoundHalfAway(pixelSize.width() * scale), RoundHalfAway(pixelSize.height() * scale));
    return QRectF(QPointF(bounds.left() + RoundHalfAway((bounds.width() - size.width()) / 2),
                          bounds.top() + RoundHalfAway((bounds.height() - size.height()) / 2)),
                  size);
}

void ClipboardDisplayView::draw(QPainter& painter)
{
    if (!mContent || isHidden())
        return;
    const QRectF area = bounds();
    painter.save();
    painter.setClipRect(area);
    if (const std::optional<QVImage>& image = mContent->smallDisplayImage())
    {
        QVAssertText(!mContent->displayAttributedString(), "!i_displayAttributedString");
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(ImageRect(mContent->clipboardImagePixelSize(), area), qvr::copyAsImageRef(*image));
    }
    else if (QTextDocument* document = mContent->document())
    {
        if (mContent->displayAttributedStringNeedsBackground() && QVAppearance::IsDarkMode())
            painter.fillRect(area, i_selectedBackgroundColor ? i_selectedBackgroundColor->Resolve()
                                                             : NamedColors::attributedStringTextBackground().Resolve());
        painter.translate(area.topLeft());
        document->drawContents(&painter, QRectF(0, 0, ClipboardDisplayContent::kTextLayoutBox, ClipboardDisplayContent::kTextLayoutBox));
    }
    painter.restore();
}

void ClipboardDisplayView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    draw(painter);
}
