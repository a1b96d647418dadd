#include "Views/QVDragSession.h"

#include <QDrag>
#include <QMimeData>
#include <QPixmap>

#include "HIFramework/QVEvent.h"
#include "HIFramework/QVView.h"

namespace
{
QVDragSession::Runner& InstalledRunner()
{
    static QVDragSession::Runner runner;
    return runner;
}

Qt::DropActions QtActions(uint64_t operations)
{
    Qt::DropActions actions;
    // Generic travels as XdndActionCopy, as other programs take it.
    if (operations & (kQVDragOperationCopy | kQVDragOperationGeneric))
        actions |= Qt::CopyAction;
    if (operations & (kQVDragOperationMove | kQVDragOperationDelete))
        actions |= Qt::MoveAction;
    if (operations & kQVDragOperationLink)
        actions |= Qt::LinkAction;
    return actions;
}

uint64_t OperationOf(Qt::DropAction action)
{
    switch (action)
    {
    case Qt::CopyAction:
        return kQVDragOperationCopy;
    case Qt::MoveAction:
    case Qt::TargetMoveAction:
        return kQVDragOperationMove;
    case Qt::LinkAction:
        return kQVDragOperationLink;
    default:
        return kQVDragOperationNone;
    }
}

uint64_t RunQtDrag(QWidget* source, const QVDraggingItem& item, const QVMouseEvent& mouseDown,
                   uint64_t allowed)
{
    auto* data = new QMimeData;
    for (const Platform::PasteboardEntry& entry : item.contents)
        data->setData(entry.mimeType, entry.data);
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    drag->setPixmap(QPixmap::fromImage(item.picture));
    // The picture keeps its place under the pointer: the hot spot is the press inside the frame.
    QPoint hotSpot;
    if (const auto* view = qobject_cast<const QVView*>(source))
    {
        const QPointF press = view->convertPointFromWindow(mouseDown.locationInWindow());
        const QPointF inFrame = press - item.frame.topLeft();
        hotSpot = QPoint(int(inFrame.x()),
                         int(view->isFlipped() ? inFrame.y() : item.frame.height() - inFrame.y()));
    }
    drag->setHotSpot(hotSpot);
    const Qt::DropAction action = drag->exec(QtActions(allowed));
    return OperationOf(action);
}
} // namespace

uint64_t QVDragSession::Begin(QWidget* source, const QVDraggingItem& item, const QVMouseEvent& mouseDown,
                              uint64_t allowedOperations)
{
    if (const Runner& runner = InstalledRunner())
        return runner(source, item, mouseDown, allowedOperations);
    return RunQtDrag(source, item, mouseDown, allowedOperations);
}

void QVDragSession::SetRunner(Runner runner)
{
    InstalledRunner() = std::move(runner);
}
