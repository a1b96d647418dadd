#include "HIFramework/XiblessLabelView.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "XCAF/XErrorHandler.h"

void QVLabelTextAttributes::add(const QVLabelTextAttributes& other)
{
    if (other.font)
        font = other.font;
    if (other.foregroundColor)
        foregroundColor = other.foregroundColor;
    if (other.shadow)
        shadow = other.shadow;
    if (other.paragraphStyle)
        paragraphStyle = other.paragraphStyle;
}

namespace
{
QFont FontOf(const QVLabelTextAttributes& attributes)
{
    return attributes.font ? *attributes.font : QFont();
}

Qt::Alignment QtAlignment(const QVLabelTextAttributes& attributes)
{
    const QVTextAlignment alignment =
        attributes.paragraphStyle ? attributes.paragraphStyle->alignment : QVTextAlignment::Natural;
    switch (alignment)
    {
    case QVTextAlignment::Right:
        return Qt::AlignRight;
    case QVTextAlignment::Center:
        return Qt::AlignHCenter;
    case QVTextAlignment::Justified:
        return Qt::AlignJustify;
    default:
        return Qt::AlignLeft;
    }
}

bool TruncatesTail(const QVLabelTextAttributes& attributes)
{
    return attributes.paragraphStyle && attributes.paragraphStyle->lineBreakMode == 4;
}
} // namespace

namespace qvr
{
QSizeF RoundedUpSize(const QSizeF& size)
{
    return QSizeF(std::ceil(float(size.width())), std::ceil(float(size.height())));
}
} // namespace qvr

XiblessLabelView::XiblessLabelView(const QRectF& frame, QWidget* parent)
    : XiblessLabelView(frame, std::nullopt, parent)
{
}

XiblessLabelView::XiblessLabelView(const QRectF& frame,
                                   const std::optional<QVAttributedString>& attributedString, QWidget* parent)
    : QVView(frame, parent), i_attributedString(attributedString)
{
}

XiblessLabelView* XiblessLabelView::xiblessLabelViewWithFrame(const QRectF& frame,
                                                              const QVAttributedString& text)
{
    return new XiblessLabelView(frame, text);
}

XiblessLabelView* XiblessLabelView::xiblessLabelViewWithFrame(const QRectF& frame, const QString& string,
                                                              const QVLabelTextAttributes& attributes)
{
    return new XiblessLabelView(frame, QVAttributedString{string, attributes});
}

XiblessLabelView* XiblessLabelView::xiblessLabelViewWithFrame(const QRectF& frame, const QString& string,
                                                              const std::optional<QFont>& font,
                                                              QVTextAlignment alignment,
                                                              const std::optional<QVColor>& color,
                                                              const std::optional<QVTextShadow>& shadow)
{
    QVLabelTextAttributes attributes;
    attributes.font = font;
    attributes.foregroundColor = color;
    attributes.shadow = shadow;
    attributes.paragraphStyle = QVParagraphStyle{alignment, 4};
    return xiblessLabelViewWithFrame(frame, string, attributes);
}

XiblessLabelView* XiblessLabelView::xiblessLabelViewWithFrame(const QRectF& frame, const QString& string,
                                                              const std::optional<QFont>& font,
                                                              const std::optional<QVColor>& color,
                                                              const std::optional<QVTextShadow>& shadow)
{
    return xiblessLabelViewWithFrame(frame, string, font, QVTextAlignment::Left, color, shadow);
}

std::optional<QString> XiblessLabelView::stringValue() const
{
    if (!i_attributedString)
        return std::nullopt;
    return i_attributedString->string;
}

void XiblessLabelView::setStringValue(const std::optional<QString>& string)
{
    if (!string)
        i_attributedString.reset();
    else if (i_attributedString)
        i_attributedString->string = *string;
    else
        i_attributedString = QVAttributedString{*string, {}};
    update();
}

void XiblessLabelView::setAttributedStringValue(const std::optional<QVAttributedString>& text)
{
    i_attributedString = text;
    update();
}

std::optional<QVLabelTextAttributes> XiblessLabelView::attributes() const
{
    if (!i_attributedString)
        return std::nullopt;
    return i_attributedString->attributes;
}

void XiblessLabelView::replaceAttributes(const QVLabelTextAttributes& attributes)
{
    if (!i_attributedString)
        return;
    i_attributedString->attributes = attributes;
    update();
}

void XiblessLabelView::addAttributes(const QVLabelTextAttributes& attributes)
{
    if (!i_attributedString)
        return;
    i_attributedString->attributes.add(attributes);
    update();
}

void XiblessLabelView::setFont(const std::optional<QFont>& font)
{
    if (!font)
    {
        QVAssertFailed("font");
        return;
    }
    QVLabelTextAttributes attributes;
    attributes.font = font;
    addAttributes(attributes);
}

void XiblessLabelView::setColor(const std::optional<QVColor>& color)
{
    if (!color)
    {
        QVAssertFailed("color");
        return;
    }
    QVLabelTextAttributes attributes;
    attributes.foregroundColor = color;
    addAttributes(attributes);
}

QSizeF XiblessLabelView::DrawingSize(const QVAttributedString& text)
{
    const QFontMetricsF metrics(FontOf(text.attributes));
    return metrics.size(0, text.string);
}

QSizeF XiblessLabelView::desiredSize() const
{
    if (!i_attributedString)
        return QSizeF();
    return qvr::RoundedUpSize(DrawingSize(*i_attributedString));
}

void XiblessLabelView::positionFromRight(float right, float top)
{
    const QSizeF size = desiredSize();
    QRectF superBounds;
    if (QVView* super = superview())
        superBounds = super->bounds();
    else if (QWidget* parent = parentWidget())
        superBounds = QRectF(QPointF(), parent->size());
    setFrame(QRectF(superBounds.x() + superBounds.width() - right - size.width(), top, size.width(),
                    size.height()));
    setAutoresizingMask(MinXMargin | MaxYMargin);
}

void XiblessLabelView::paintEvent(QPaintEvent*)
{
    if (!i_attributedString || i_attributedString->string.isEmpty())
        return;
    const QVLabelTextAttributes& attributes = i_attributedString->attributes;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = FontOf(attributes);
    painter.setFont(font);
    const QRectF bounds = rect();
    QString text = i_attributedString->string;
    int flags = int(QtAlignment(attributes)) | Qt::AlignTop;
    if (TruncatesTail(attributes))
        text = QFontMetricsF(font).elidedText(text, Qt::ElideRight, bounds.width());
    else
        flags |= Qt::TextWordWrap;
    if (attributes.shadow)
    {
        painter.setPen(attributes.shadow->color);
        painter.drawText(bounds.translated(attributes.shadow->offset), flags, text);
    }
    const QColor color =
        attributes.foregroundColor ? attributes.foregroundColor->Resolve() : QColor(Qt::black);
    painter.setPen(color);
    painter.drawText(bounds, flags, text);
}
