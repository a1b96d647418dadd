#include "Views/MacroViewListItem.h"

#include <cmath>

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QRandomGenerator>

#include "Defines/LargeText.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "Platform/Clock.h"
#include "Utility/Colors/NamedColors.h"
#include "Views/ViewList.h"
#include "Views/ViewListProtocol.h"
#include "XCAF/XPropertyList.h"

namespace
{
// Shared by every row: measured by the first that needs them and again when the text size
// changes.
bool gHaveHeightTestString = false;
int gTextHeight = 0;
int gLargeTextSize = -1;
int gIconSize = 16;
int gIconGap = 6;
// The widest trigger text most macros have: the trigger column keeps this width before it
// gives any to a long title.
const QString kWidestCommonTrigger = QStringLiteral("⌃⌥⇧⌘F12");
int gTriggerColumnWidth = 0;

MacroViewListItem::MVColors Triple(const QVColor& background, const QVColor& enabled, const QVColor& disabled)
{
    return {background.Resolve(), enabled.Resolve(), disabled.Resolve()};
}
} // namespace

MacroViewListItem::MacroViewListItem(const std::shared_ptr<ViewListItemProtocol>& controller)
    : ViewListItem(QRectF(0, 0, 350, 20), controller)
{
    // The row paints its whole bounds.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QFont MacroViewListItem::LabelFont()
{
    QFont font = QApplication::font();
    font.setPointSizeF(LargeText::Scale(11));
    return font;
}

double MacroViewListItem::MeasuredWidth(const QString& text)
{
    return std::ceil(QFontMetricsF(LabelFont()).horizontalAdvance(text));
}

void MacroViewListItem::setContentPending()
{
    i_contentPending = true;
    SetFirstHeight();
}

void MacroViewListItem::ensureContent() const
{
    if (!i_contentPending)
        return;
    // Cleared first: the controller fills the content in through the setters.
    const_cast<MacroViewListItem*>(this)->i_contentPending = false;
    if (const auto owner = controller())
        owner->viewListItemNeedsContent();
}

QString MacroViewListItem::title() const
{
    ensureContent();
    return i_title;
}

void MacroViewListItem::SetFirstHeight()
{
    if (!gHaveHeightTestString)
        updateLayoutSizes();
    if (!i_doneFirstTitle)
    {
        i_doneFirstTitle = true;
        updateFrameHeight();
    }
}

void MacroViewListItem::setTitle(const QString& title)
{
    i_contentPending = false;
    i_title = title;
    i_hasTitle = true;
    i_titleWidth = -1;
    SetFirstHeight();
    setNeedsLayoutUpdate();
}

QString MacroViewListItem::trigger() const
{
    ensureContent();
    return i_trigger;
}

void MacroViewListItem::setTrigger(const QVariant& trigger)
{
    i_trigger = IsEmpty(trigger) ? QString() : trigger.toString();
    i_triggerWidth = 0;
    setNeedsLayoutUpdate();
}

void MacroViewListItem::setImage(const QImage& image)
{
    // Shared, not copied: the rows of a long list show a few images between them, and a QImage
    // that owns its pixels is copied only when one of its holders changes it.
    i_image = image;
    update();
}

void MacroViewListItem::setItemEnabled(bool enabled)
{
    if (enabled == !i_disabled)
        return;
    i_disabled = !enabled;
    update();
}

void MacroViewListItem::setNeedsLayoutUpdate()
{
    i_needsLayoutUpdate = true;
    update();
}

void MacroViewListItem::resizeEvent(QResizeEvent* event)
{
    ViewListItem::resizeEvent(event);
    setNeedsLayoutUpdate();
}

void MacroViewListItem::viewListDidChangeFirstResponder()
{
    ViewListItem::viewListDidChangeFirstResponder();
    if (selected())
        update();
}

void MacroViewListItem::viewListWindowDidChangeKey()
{
    ViewListItem::viewListWindowDidChangeKey();
    if (selected())
        update();
}

QString MacroViewListItem::typeAheadText() const
{
    ensureContent();
    return typeAheadString().value_or(i_title);
}

QString MacroViewListItem::description() const
{
    ensureContent();
    return QStringLiteral("%1 (%2)").arg(QString::fromLatin1(metaObject()->className()), i_title);
}

void MacroViewListItem::largeTextChanged()
{
    sizeTextViews();
    updateLayoutSizes();
    updateFrameHeight();
    update();
}

void MacroViewListItem::updateLayoutSizes()
{
    if (!gHaveHeightTestString)
        updateHeightTestString();
    gIconSize = LargeText::ScaleRound(16);
    gIconGap = LargeText::ScaleRound(6);
}

void MacroViewListItem::updateHeightTestString()
{
    gHaveHeightTestString = true;
    gTextHeight = int(std::ceil(QFontMetricsF(LabelFont()).height()));
    gTriggerColumnWidth = int(MeasuredWidth(kWidestCommonTrigger));
    gLargeTextSize = LargeText::Get();
}

int MacroViewListItem::TextHeight()
{
    if (!gHaveHeightTestString)
        updateLayoutSizes();
    return gTextHeight;
}

int MacroViewListItem::IconSize()
{
    if (!gHaveHeightTestString)
        updateLayoutSizes();
    return gIconSize;
}

void MacroViewListItem::updateFrameHeight()
{
    const double height = std::max(gTextHeight + 4, gIconSize + 3);
    const QRectF current = frame();
    if (std::abs(height - current.height()) >= 0.25)
        setFrame(QRectF(current.topLeft(), QSizeF(current.width(), height)));
}

void MacroViewListItem::sizeTextViews()
{
    i_titleWidth = -1;
    i_triggerWidth = 0;
    if (LargeText::Get() != gLargeTextSize)
        updateHeightTestString();
    i_needsLayoutUpdate = true;
    updateLayoutRects();
    update();
}

void MacroViewListItem::updateLayoutRects()
{
    ensureContent();
    if (!i_needsLayoutUpdate || !i_hasTitle || i_image.isNull())
        return;
    const QRectF b = bounds();
    const double w = b.width();
    i_imageFrame = QRectF(b.x() + 6, 1, gIconSize, gIconSize);
    const int g = LargeText::ScaleRound(10);
    const int inset = gIconSize + gIconGap + 6;
    i_titleFrameRightDistance = 5;
    i_triggerFrameRightDistance = 0;
    i_titleWidth = -1;
    i_triggerFrame = QRectF();
    if (!i_trigger.isEmpty())
    {
        i_titleWidth = MeasuredWidth(i_title);
        i_triggerWidth = MeasuredWidth(i_trigger);
        int t = int(i_triggerWidth);
        const int overflow = int(i_titleWidth) + g + inset + t + 5 - int(std::floor(w));
        if (overflow > 0)
        {
            // The trigger gives up width first, down to the column's (a third of the row in a
            // narrow one).
            if (!gHaveHeightTestString || LargeText::Get() != gLargeTextSize)
                updateHeightTestString();
            const int minimum = std::min(gTriggerColumnWidth, int(std::lround(0.33 * w)));
            if (minimum < t)
                t = std::max(t - overflow, minimum);
        }
        const double x = b.x() + w - 5 - t;
        i_triggerFrame = QRectF(x, 2, t, gTextHeight);
        i_triggerFrameRightDistance = w - x;
        i_titleFrameRightDistance = g + (w - x);
    }
    i_titleFrame = QRectF(b.x() + inset, 2, w - i_titleFrameRightDistance - inset, gTextHeight);
    i_needsLayoutUpdate = false;
}

double MacroViewListItem::desiredWidth()
{
    updateLayoutRects();
    if (i_titleWidth < 0)
        i_titleWidth = MeasuredWidth(i_title);
    const QRectF b = bounds();
    if (!i_trigger.isEmpty())
        return i_titleWidth + i_triggerWidth + (i_triggerFrame.x() - i_titleFrame.right()) + i_titleFrame.x() +
               (b.right() - i_triggerFrame.right()) + 20;
    return i_titleWidth + i_titleFrame.x() + (b.right() - i_titleFrame.right()) + 20;
}

const MacroViewListItem::MVColors& MacroViewListItem::normalColors()
{
    static const MVColors colors =
        Triple(NamedColors::editorBoxBackground(), NamedColors::mvNormalEnabled(), NamedColors::mvNormalDisabled());
    return colors;
}

const MacroViewListItem::MVColors& MacroViewListItem::selectedFirstKeyColors()
{
    static const MVColors colors = Triple(NamedColors::mvSelectedFirstKeyBackground(),
                                          NamedColors::mvSelectedFirstKeyEnabled(),
                                          NamedColors::mvSelectedFirstKeyDisabled());
    return colors;
}

const MacroViewListItem::MVColors& MacroViewListItem::selectedFirstColors()
{
    static const MVColors colors = Triple(NamedColors::mvSelectedFirstBackground(),
                                          NamedColors::mvSelectedFirstEnabled(), NamedColors::mvSelectedFirstDisabled());
    return colors;
}

const MacroViewListItem::MVColors& MacroViewListItem::selectedColors()
{
    static const MVColors colors =
        Triple(NamedColors::mvSelectedBackground(), NamedColors::mvSelectedEnabled(), NamedColors::mvSelectedDisabled());
    return colors;
}

const MacroViewListItem::MVColors& MacroViewListItem::currentColors() const
{
    if (!selected())
        return normalColors();
    const ViewList* list = viewList();
    if (list && list->viewIsFirstResponder())
    {
        const auto* window = qobject_cast<const QVWindow*>(this->window());
        return window && qvr::qvr_isKeyWindow(window) ? selectedFirstKeyColors() : selectedFirstColors();
    }
    return selectedColors();
}

void MacroViewListItem::paintEvent(QPaintEvent*)
{
    if (!i_forceDrawNextTime && !selected() && !dragHighlight() && visibleRect().isEmpty())
    {
        // Out of sight: draw a little later, so that the rows that show come first.
        i_forceDrawNextTime = true;
        if (!i_asyncInProgress)
        {
            i_asyncInProgress = true;
            const double delay = 0.001 + double(QRandomGenerator::global()->bounded(2000)) / 1e6;
            QPointer<MacroViewListItem> self(this);
            Platform::Clock::Get().After(delay, [self] {
                if (!self)
                    return;
                self->i_asyncInProgress = false;
                self->update();
            });
        }
        return;
    }
    i_forceDrawNextTime = false;
    // Drawn without being shown by its list first (a drag's picture, a grab).
    ensureContent();
    updateLayoutRects();
    ++mFullDrawCount;

    QPainter painter(this);
    const MVColors& colors = currentColors();
    const QRectF b = bounds();
    if (colors.background.isValid())
        painter.fillRect(b, colors.background);
    const QColor text = i_disabled ? colors.disabled : colors.enabled;
    if (dragHighlight())
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 2));
        painter.drawRoundedRect(b.adjusted(2, 1, -2, -1).adjusted(-0.5, -0.5, 0.5, 0.5), 5, 5);
    }
    painter.setFont(LabelFont());
    painter.setPen(text);
    const QFontMetricsF metrics(painter.font());
    QRectF title = i_titleFrame;
    title.setWidth(b.width() - title.x() - i_titleFrameRightDistance);
    painter.drawText(title, Qt::AlignLeft | Qt::AlignTop,
                     metrics.elidedText(i_title, Qt::ElideRight, std::max(0.0, title.width())));
    if (!i_trigger.isEmpty())
    {
        QRectF trigger = i_triggerFrame;
        trigger.moveLeft(b.width() - i_triggerFrameRightDistance);
        painter.drawText(trigger, Qt::AlignRight | Qt::AlignTop,
                         metrics.elidedText(i_trigger, Qt::ElideRight, std::max(0.0, trigger.width())));
    }
    if (!i_image.isNull())
        painter.drawImage(i_imageFrame, i_image);
}
