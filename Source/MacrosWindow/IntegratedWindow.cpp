#include "MacrosWindow/IntegratedWindow.h"

#include <cmath>

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include "EditorKit/EditorShell.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/ScrollContainerWithFocusRing.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "XCAF/XErrorHandler.h"

namespace IntegratedWindowing
{
void Register(QVWindow* window)
{
    if (EditorShell* shell = EditorShell::Get())
        shell->addIntegratedWindow(window);
}

void CheckPress(QVWindow* window, QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return;
    if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return;
    // Qt offers a press again to each widget up the chain that ignores it; asking again is
    // harmless, the window is key after the first.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window)
        return;
    if (EditorShell* shell = EditorShell::Get())
        shell->checkAndMakeKeyWindow(window);
}

namespace
{
// One watcher for every editor window: each event of the application passes the application's
// filters, so a filter per window would cost every event once more for each window open.
class PressWatcher : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* window = widget ? widget->window() : nullptr;
        if (qobject_cast<IntegratedWindow*>(window) || qobject_cast<IntegratedPanel*>(window))
            CheckPress(static_cast<QVWindow*>(window), watched, event);
        return false;
    }
};
} // namespace

void WatchPresses()
{
    // Never destroyed: it outlives every window and needs no order at exit.
    static PressWatcher* watcher = []
    {
        auto* made = new PressWatcher;
        qApp->installEventFilter(made);
        return made;
    }();
    (void)watcher;
}
} // namespace IntegratedWindowing

IntegratedWindow::IntegratedWindow(const QRectF& frame, QWidget* parent) : QVWindow(frame, parent)
{
    IntegratedWindowing::WatchPresses();
}

IntegratedWindow::~IntegratedWindow() = default;

void IntegratedWindow::awakeFromNib()
{
    IntegratedWindowing::Register(this);
}

bool IntegratedWindow::makeFirstResponder(QObject* responder)
{
    auto* view = qobject_cast<QWidget*>(responder);
    QWidget* viewWindow = view ? view->window() : nullptr;
    if (XErrorHandler::MaybeShouldLog("IntegratedWindow"))
        QVLog("IntegratedWindow", "IntegratedWindow %@ makeFirstResponder %@ -> %@ in window %@  (is view %d)",
              windowTitle(), firstResponder() ? firstResponder()->metaObject()->className() : "",
              responder ? responder->metaObject()->className() : "",
              viewWindow ? viewWindow->windowTitle() : QString(), view ? 1 : 0);
    if (view && viewWindow != this)
    {
        QVLog("always", "Someone, probably NSSearchField, tried to set the first responder to a view that is not in "
                        "the window");
        responder = nullptr;
    }
    return QVWindow::makeFirstResponder(responder);
}

MacrosWindowController* IntegratedWindow::MacrosController() const
{
    return qobject_cast<MacrosWindowController*>(windowController());
}

bool IntegratedWindow::editing() const
{
    const MacrosWindowController* controller = MacrosController();
    return controller && controller->editing();
}

void IntegratedWindow::setEditing(bool editing)
{
    if (MacrosWindowController* controller = MacrosController())
        controller->setEditing(editing);
}

int IntegratedWindow::dividerPosition(int divider) const
{
    const MacrosWindowController* controller = MacrosController();
    return controller ? controller->dividerPosition(divider) : 0;
}

void IntegratedWindow::setDivider(int divider, int position)
{
    if (MacrosWindowController* controller = MacrosController())
        controller->setDivider(divider, position);
}

IntegratedPanel::IntegratedPanel(const QRectF& frame, QWidget* parent) : QVWindow(frame, parent)
{
    setWindowFlag(Qt::Tool);
    IntegratedWindowing::WatchPresses();
}

IntegratedPanel::~IntegratedPanel() = default;

void IntegratedPanel::awakeFromNib()
{
    IntegratedWindowing::Register(this);
}

namespace
{
// The smallest change of a scroller's position that counts as having scrolled.
constexpr double kScrolledAtLeast = 0.0011920928955078125;

QVScrollView* EnclosingScrollView(const QWidget* view)
{
    for (QWidget* up = view->parentWidget(); up; up = up->parentWidget())
        if (auto* scroll = qobject_cast<QVScrollView*>(up))
            return scroll;
    return nullptr;
}

void NewScrollWheel(QVScrollView* view, QWheelEvent* event, const std::function<void()>& original)
{
    if (!MacrosWindowInterface::ViewIsInEditorWindow(view) ||
        !qobject_cast<ScrollContainerWithFocusRing*>(view->parentWidget()))
    {
        original();
        return;
    }
    const QVView* document = view->documentView();
    const double hd = document ? std::trunc(document->frame().height()) : 0;
    const double hc = std::trunc(view->contentViewHeight());
    if (hd > hc)
    {
        const double before = view->verticalScrollerValue();
        original();
        if (std::abs(view->verticalScrollerValue() - before) >= kScrolledAtLeast)
            return;
    }
    if (QVScrollView* outer = EnclosingScrollView(view))
        outer->scrollWheel(event);
}
} // namespace

void ScrollViewWithScrollWheel::Start()
{
    QVScrollView::SetScrollWheelHook(NewScrollWheel);
}
