#include "HIFramework/QVViewExtensions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMetaObject>
#include <QPainter>
#include <QPicture>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTextEdit>
#include <QVariant>

#include "Defines/QVAppearance.h"
#include "HIFramework/QVAppearancePalette.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVSelector.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVTextView.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindow.h"
#include "XCAF/XErrorHandler.h"

namespace
{
int gCapturesInProgress = 0;

QWidget* WindowFirstResponderWidget(const QWidget* view)
{
    if (!view)
        return nullptr;
    if (const auto* window = qobject_cast<const QVWindow*>(view->window()))
        return qobject_cast<QWidget*>(window->firstResponder());
    return view->window()->focusWidget();
}

void SetFrameIfChanged(QVView* view, const QRectF& frame)
{
    if (frame != view->frame())
        view->setFrame(frame);
}

std::optional<QPalette> OwnPalette(const QWidget* view)
{
    if (!view->testAttribute(Qt::WA_SetPalette))
        return std::nullopt;
    return view->palette();
}

std::optional<QPalette> ReplacePalette(QWidget* view, const std::optional<QPalette>& palette)
{
    auto previous = OwnPalette(view);
    if (palette)
        view->setPalette(*palette);
    else
    {
        view->setPalette(QPalette());
        view->setAttribute(Qt::WA_SetPalette, false);
    }
    return previous;
}

QVScrollView* ScrollViewOf(QVView* view)
{
    if (auto* scroll = qobject_cast<QVScrollView*>(view))
        return scroll;
    return view->enclosingScrollView();
}

// The view's own visible rectangle moved to y: the document view's, through its scroll view.
void ScrollVisibleRectTo(QVView* view, bool bottom)
{
    QVScrollView* scroll = ScrollViewOf(view);
    if (!scroll || !scroll->documentView())
        return;
    QVView* document = scroll->documentView();
    const QRectF visible = document->visibleRect();
    const double y = bottom ? document->bounds().height() - visible.height() : 0;
    scroll->scrollToPoint(QPointF(visible.x(), y));
}


QString Number(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}
} // namespace

namespace qvr
{
QString StringFromRect(const QRectF& rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(Number(rect.x()), Number(rect.y()), Number(rect.width()), Number(rect.height()));
}

QRectF RectFromString(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("[-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?"));
    double values[4] = {0, 0, 0, 0};
    int count = 0;
    for (auto it = number.globalMatch(text); it.hasNext() && count < 4;)
        values[count++] = it.next().captured().toDouble();
    return QRectF(values[0], values[1], values[2], values[3]);
}

bool tzn_visibleRectIsEmpty(const QVView* view)
{
    return view->visibleRect().isEmpty();
}

bool isOrOwnsResponder(const QWidget* view, const QObject* responder)
{
    const auto* widget = qobject_cast<const QWidget*>(responder);
    return widget && view && (widget == view || view->isAncestorOf(widget));
}

bool isOrOwnsFirstResponder(const QWidget* view)
{
    return isOrOwnsResponder(view, WindowFirstResponderWidget(view));
}

void qvr_makeFirstResponder(QWidget* view)
{
    if (auto* window = qobject_cast<QVWindow*>(view->window()))
        window->makeFirstResponder(view);
    else
        view->setFocus(Qt::OtherFocusReason);
}

bool isHiddenOrHasHiddenAncestorOrIsNotInWindow(const QWidget* view)
{
    const QWidget* window = view->window();
    if (window == view || !window->isVisible())
        return true;
    for (const QWidget* widget = view; widget && widget != window; widget = widget->parentWidget())
        if (widget->isHidden())
            return true;
    return false;
}

void qvr_resizeHorizontallyForFrame(QVView* container, const QRectF& frame, double add, const QVView* ignore)
{
    const double midX = frame.x() + frame.width() / 2;
    const double midY = frame.y() + frame.height() / 2;
    for (QVView* subview : container->subviews())
    {
        if (subview == ignore)
            continue;
        QRectF f = subview->frame();
        if (!(f.y() <= midY && midY <= f.y() + f.height() && f.x() >= midX))
            continue;
        const uint32_t mask = subview->autoresizingMask();
        if (mask & QVView::MinXMargin)
            continue;
        if (mask & QVView::WidthSizable)
        {
            f.moveLeft(f.x() + add);
            f.setWidth(f.width() - add);
        }
        else if (mask & QVView::MaxXMargin)
            f.moveLeft(f.x() + add);
        else
            continue;
        SetFrameIfChanged(subview, f);
    }
}

void qvr_resizeHorizontallyForFrameFromRight(QVView* container, const QRectF& frame, double add, const QVView* ignore)
{
    const double midX = frame.x() + frame.width() / 2;
    for (QVView* subview : container->subviews())
    {
        if (subview == ignore)
            continue;
        QRectF f = subview->frame();
        const double ownMidY = f.y() + f.height() / 2;
        const double ownMidX = f.x() + f.width() / 2;
        if (!(frame.y() <= ownMidY && ownMidY <= frame.y() + frame.height() && ownMidX < midX))
            continue;
        const uint32_t mask = subview->autoresizingMask();
        if (mask & QVView::MaxXMargin)
            continue;
        if (mask & QVView::WidthSizable)
            f.setWidth(f.width() - add);
        else if (mask & QVView::MinXMargin)
            f.moveLeft(f.x() - add);
        else
            continue;
        SetFrameIfChanged(subview, f);
    }
}

void SetScaleToSize(QVView* view, const QSizeF& size)
{
    view->scaleUnitSquareToSize(view->convertSizeFromWindow(QSizeF(1, 1)));
    view->scaleUnitSquareToSize(size);
}

void SetFrameFromTopLeftPoint(QVView* view, const QPointF& point)
{
    const QVView* superview = view->superview();
    const double superHeight = superview ? superview->bounds().height() : 0;
    view->setFrameOrigin(QPointF(point.x(), superHeight - view->bounds().height() - point.y()));
}

void flipAutoresizingMask(QVView* view)
{
    view->setAutoresizingMask(view->autoresizingMask() ^ (QVView::MinYMargin | QVView::MaxYMargin));
}

void flippedAwakeFromNib(QVView* view)
{
    if (view->property(kHaveFlippedAwakeFromNib).toBool())
        return;
    view->setProperty(kHaveFlippedAwakeFromNib, true);
    const QRectF b = view->bounds();
    for (QVView* subview : view->subviews())
    {
        QRectF f = subview->frame();
        f.moveTop(b.y() + b.height() - (f.y() + f.height()));
        subview->setFrame(f);
        flipAutoresizingMask(subview);
    }
}

void parentEarlyAwakeFromNib(QVView* view)
{
    if (QVView* superview = view->superview())
        if (QVSelector::RespondsTo(superview, "earlyAwakeFromNib"))
            QMetaObject::invokeMethod(superview, "earlyAwakeFromNib");
}

void qvr_adjustFrame(QVView* view, const std::function<void(QRectF* frame)>& adjust)
{
    QRectF frame = view->frame();
    adjust(&frame);
    view->setFrame(frame);
}

void qvr_setFrameWidth(QVView* view, int width)
{
    qvr_adjustFrame(view, [&](QRectF* f) { f->setWidth(width); });
}

void qvr_setFrameX(QVView* view, int x)
{
    qvr_adjustFrame(view, [&](QRectF* f) { f->moveLeft(x); });
}

void qvr_setFrameX(QVView* view, int x, int width)
{
    qvr_adjustFrame(view, [&](QRectF* f) {
        f->moveLeft(x);
        f->setWidth(width);
    });
}

void qvr_setAutoresizeLeft(QVView* view)
{
    const uint32_t horizontal = QVView::MinXMargin | QVView::WidthSizable | QVView::MaxXMargin;
    view->setAutoresizingMask((view->autoresizingMask() & ~horizontal) | QVView::MaxXMargin);
}

void qvr_setAutoresizeRight(QVView* view)
{
    const uint32_t horizontal = QVView::MinXMargin | QVView::WidthSizable | QVView::MaxXMargin;
    view->setAutoresizingMask((view->autoresizingMask() & ~horizontal) | QVView::MinXMargin);
}

void insertTextFromMenu(QWidget* view, const QString& text, bool replacing, bool sendTextChanged)
{
    const bool wasFirstResponder = isOrOwnsFirstResponder(view);
    if (!wasFirstResponder)
        qvr_makeFirstResponder(view);
    // Our fields edit in the Qt widget inside them.
    QWidget* textObject = view;
    if (auto* field = qobject_cast<QVTextField*>(view))
        textObject = field->textEditor();
    else if (auto* textView = qobject_cast<QVTextView*>(view))
        textObject = textView->textEdit();
    if (auto* line = qobject_cast<QLineEdit*>(textObject))
    {
        if (replacing)
            line->selectAll();
        else if (!wasFirstResponder)
            line->setCursorPosition(int(line->text().size()));
        if (sendTextChanged)
            line->insert(text);
        else
        {
            // A line edit counts insert() as the user's edit, and our fields report those; the
            // caller that asks for no report reports the change itself.
            const bool selection = line->hasSelectedText();
            const int start = selection ? line->selectionStart() : line->cursorPosition();
            const int length = selection ? int(line->selectedText().size()) : 0;
            QString changed = line->text();
            changed.replace(start, length, text);
            line->setText(changed);
            line->setCursorPosition(start + int(text.size()));
        }
    }
    else if (auto* edit = qobject_cast<QTextEdit*>(textObject))
    {
        if (replacing)
            edit->selectAll();
        else if (!wasFirstResponder)
            edit->moveCursor(QTextCursor::End);
        edit->insertPlainText(text);
    }
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(textObject))
    {
        if (replacing)
            plain->selectAll();
        else if (!wasFirstResponder)
            plain->moveCursor(QTextCursor::End);
        plain->insertPlainText(text);
    }
    else
    {
        QVAssertText(false, "insertTextFromMenu: not a text object");
        return;
    }
    if (sendTextChanged && QVSelector::RespondsTo(view, "doTextChangedAction"))
        QMetaObject::invokeMethod(view, "doTextChangedAction");
}

QVImage pdfImageWithSubviews(QWidget* view)
{
    ++gCapturesInProgress;
    const auto previous = qvr_safeSetCurrentEffectiveAppearance(view);
    // A recorded picture keeps the drawing as vector commands, replayed at any size.
    auto picture = std::make_shared<QPicture>();
    {
        QPainter painter(picture.get());
        view->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    qvr_safeRestoreAppearance(view, previous);
    --gCapturesInProgress;
    const QSizeF size = view->size();
    return QVImage::Drawn(size, [picture, size](QPainter& painter, const QRectF& rect) {
        if (size.isEmpty())
            return;
        // The picture was recorded top-down; images draw in unflipped coordinates.
        painter.save();
        painter.translate(rect.left(), rect.bottom());
        painter.scale(rect.width() / size.width(), -rect.height() / size.height());
        painter.drawPicture(QPointF(0, 0), *picture);
        painter.restore();
    });
}

QVImage bitmapImageWithSubviews(QWidget* view)
{
    const QImage pixels = view->grab().toImage();
    if (auto image = QVImage::FromQImage(pixels, QSizeF(view->size())))
        return *image;
    return QVImage::Drawn(QSizeF(view->size()), [](QPainter&, const QRectF&) {});
}

bool doingPDFImageWithSubviews()
{
    return gCapturesInProgress > 0;
}

std::optional<QPalette> qvr_safeSetCurrentEffectiveAppearance(QWidget* view)
{
    return ReplacePalette(view, QVAppearancePalette::PaletteFor(QVAppearance::IsDarkMode()));
}

std::optional<QPalette> qvr_safeSetDarkAppearance(QWidget* view)
{
    return ReplacePalette(view, QVAppearancePalette::PaletteFor(true));
}

std::optional<QPalette> qvr_safeSetLightAppearance(QWidget* view)
{
    return ReplacePalette(view, QVAppearancePalette::PaletteFor(false));
}

std::optional<QPalette> qvr_safeClearCustomAppearance(QWidget* view)
{
    return ReplacePalette(view, std::nullopt);
}

void qvr_safeRestoreAppearance(QWidget* view, const std::optional<QPalette>& appearance)
{
    ReplacePalette(view, appearance);
}

void qvr_enumerateEverySubview(const QVView* view, const std::function<void(QVView*)>& block)
{
    for (QVView* subview : view->subviews())
    {
        block(subview);
        qvr_enumerateEverySubview(subview, block);
    }
}

void qvr_enumerateEveryVisibleSubview(const QVView* view, const std::function<void(QVView*)>& block)
{
    for (QVView* subview : view->subviews())
    {
        if (subview->isHidden())
            continue;
        block(subview);
        qvr_enumerateEverySubview(subview, block);
    }
}

void qvr_deactivateContainedColorWells(QWidget* view)
{
    for (QObject* child : view->children())
    {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget)
            continue;
        if (widget->inherits("QVColorWell"))
            QMetaObject::invokeMethod(widget, "deactivate");
        else
            qvr_deactivateContainedColorWells(widget);
    }
}

void qvr_scrollPageUp(QVView* view)
{
    if (QVScrollView* scroll = ScrollViewOf(view))
        scroll->pageUp(nullptr);
}

void qvr_scrollPageDown(QVView* view)
{
    if (QVScrollView* scroll = ScrollViewOf(view))
        scroll->pageDown(nullptr);
}

void qvr_scrollToTop(QVView* view)
{
    ScrollVisibleRectTo(view, false);
}

void qvr_scrollToBottom(QVView* view)
{
    ScrollVisibleRectTo(view, true);
}

QVScrollView* immediateEnclosingScrollView(const QWidget* clipView)
{
    // The clip view is the scroll area's viewport, and the scroll area fills the scroll view.
    const auto* area = clipView ? qobject_cast<const QScrollArea*>(clipView->parentWidget()) : nullptr;
    auto* scroll = area && area->viewport() == clipView ? qobject_cast<QVScrollView*>(area->parentWidget()) : nullptr;
    QVAssertText(scroll, "immediateEnclosingScrollView: the clip view is not in a scroll view");
    return scroll;
}

QString longDescription(const QObject* view)
{
    QString classes;
    for (const QMetaObject* meta = view->metaObject(); meta; meta = meta->superClass())
        classes += (classes.isEmpty() ? QString() : QStringLiteral(":")) + QString::fromLatin1(meta->className());
    QRectF frame;
    bool hidden = false;
    if (const auto* qv = qobject_cast<const QVView*>(view))
        frame = qv->frame();
    else if (const auto* widget = qobject_cast<const QWidget*>(view))
        frame = widget->geometry();
    // A window never shown counts as hidden to Qt; only an explicit hide counts here.
    if (const auto* widget = qobject_cast<const QWidget*>(view))
        hidden = widget->isHidden() && (!widget->isWindow() || widget->testAttribute(Qt::WA_WState_ExplicitShowHide));
    QString value = QStringLiteral("~");
    QVariant title = view->property("title");
    QVariant string = view->property("stringValue");
    // Qt's own controls name these differently.
    if (const auto* button = qobject_cast<const QAbstractButton*>(view); button && !title.isValid())
        title = button->text();
    if (const auto* line = qobject_cast<const QLineEdit*>(view); line && !string.isValid())
        string = line->text();
    if (title.isValid() && !title.isNull())
        value = title.toString();
    else if (string.isValid())
        value = string.isNull() ? QStringLiteral("~") : string.toString();
    return QStringLiteral("<%1: 0x%2> %3%4 %5")
        .arg(classes, QString::number(quintptr(view), 16), StringFromRect(frame),
             hidden ? QStringLiteral(" (HIDDEN)") : QString(), value);
}

void dumpWithText(const QWidget* view, const QString& text, const QString& indent)
{
    XErrorHandler::PrivateLogMessage(true, text + longDescription(view));
    const QString deeper = QStringLiteral("  ") + indent;
    int i = 0;
    for (QObject* child : view->children())
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow())
        {
            dumpWithText(widget, deeper + QString::number(i) + QStringLiteral(": "), deeper);
            ++i;
        }
}

void dump(const QWidget* view)
{
    dumpWithText(view, QString(), QString());
}
} // namespace qvr
