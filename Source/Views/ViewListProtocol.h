// What a list's owner and its row controllers may answer. Every query is optional: an empty
// std::optional means "not implemented" and the list uses the documented default; actions the list
// asks about first have a presence test. Notifications are plain calls with empty defaults.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QPointF>
#include <QString>

#include "Platform/Pasteboard.h"

class QMimeData;
class QObject;
class QVEvent;
class QVKeyEvent;
class QVMenu;
class QVView;
class ViewList;
class ViewListItem;

// What a drag over a list carries and where it is.
struct QVDraggingInfo
{
    const QMimeData* data = nullptr;
    // The pointer in the window's content coordinates (origin bottom-left).
    QPointF locationInWindow;
    uint64_t sourceOperationMask = 0;
    // The source widget when the drag began in this application.
    QObject* source = nullptr;
};

class ViewListProtocol
{
public:
    virtual ~ViewListProtocol() = default;

    virtual void viewListDidSetSelection(ViewList*) {}
    virtual std::optional<bool> viewListDidKeyDown(ViewList*, const QVKeyEvent&) { return std::nullopt; }
    virtual std::optional<bool> viewListDidIgnoredKeyDown(ViewList*, const QVKeyEvent&)
    {
        return std::nullopt;
    }
    virtual std::optional<bool> viewListCanTypeSelect(ViewList*) { return std::nullopt; }
    virtual void viewListDidChangeFirstResponder(ViewList*) {}
    virtual void viewListWindowDidChangeKey(ViewList*) {}
    virtual void viewListDidMoveToSuperview(ViewList*) {}

    virtual std::optional<bool> viewListCanDeleteSelection(ViewList*) { return std::nullopt; }
    virtual bool respondsToViewListDeleteSelection() const { return false; }
    virtual void viewListDeleteSelection(ViewList*) {}
    virtual std::optional<bool> viewListCanCopySelection(ViewList*) { return std::nullopt; }
    virtual std::optional<bool> viewListCanPasteSelection(ViewList*) { return std::nullopt; }
    virtual bool respondsToViewListPasteSelection() const { return false; }
    virtual void viewListPasteSelection(ViewList*) {}
    virtual std::optional<bool> viewListCanDuplicateSelection(ViewList*) { return std::nullopt; }
    virtual void viewListDuplicateSelection(ViewList*) {}
    // Moves the selected rows before `before`, or to the end when null.
    virtual bool respondsToViewListMoveSelection() const { return false; }
    virtual void viewListMoveSelection(ViewList*, ViewListItem* /*before*/) {}

    // Pasteboard contents for rows; an item of no entries means "no item".
    virtual std::optional<Platform::PasteboardContents>
    viewListControllersAsPasteboardItem(ViewList*,
                                        const std::vector<std::shared_ptr<class ViewListItemProtocol>>&)
    {
        return std::nullopt;
    }
    virtual std::optional<Platform::PasteboardContents> viewListControllersAsPasteboardItemForEvent(
        ViewList*, const std::vector<std::shared_ptr<class ViewListItemProtocol>>&, const QVEvent*)
    {
        return std::nullopt;
    }
    // Operations a drag out of the list allows (bit mask).
    virtual std::optional<uint64_t> viewListSourceOperationMaskForLocal(ViewList*, bool /*local*/)
    {
        return std::nullopt;
    }

    virtual std::optional<uint64_t> viewListDraggingEntered(ViewList*, const QVDraggingInfo&)
    {
        return std::nullopt;
    }
    virtual std::optional<uint64_t> viewListDraggingUpdated(ViewList*, const QVDraggingInfo&)
    {
        return std::nullopt;
    }
    virtual void viewListDraggingSessionEndedWithOperation(ViewList*, uint64_t /*operation*/) {}
    virtual std::optional<bool> viewListIgnoreModifierKeysForDraggingSession(ViewList*)
    {
        return std::nullopt;
    }
    virtual void viewListDraggingExited(ViewList*, const QVDraggingInfo&) {}
    // The drop at `index` among the shown rows; called without asking.
    virtual bool viewListPerformDragOperation(ViewList*, const QVDraggingInfo&, int64_t /*index*/)
    {
        return false;
    }

    virtual std::optional<bool> viewListDeleteKeyRequiresCommandKey(ViewList*) { return std::nullopt; }
};

class ViewListItemProtocol
{
public:
    virtual ~ViewListItemProtocol() = default;

    // The controller's row (required).
    virtual ViewListItem* view() const = 0;

    virtual std::optional<bool> viewListItemDidKeyDown(const QVKeyEvent&) { return std::nullopt; }
    // Replaces the row's hit-test answer `hitView` for `point` (the row's superview's
    // coordinates); an answer of null lets the press reach no view.
    virtual std::optional<QVView*> viewListItemHitTest(const QPointF& /*point*/, QVView* /*hitView*/)
    {
        return std::nullopt;
    }
    virtual void viewListItemDidSetViewIndex(uint64_t) {}
    virtual void viewListItemDidDoubleClick() {}
    virtual void viewListItemDidOptionClick() {}
    virtual std::optional<bool> viewListItemIsAccessibilitySelected() { return std::nullopt; }
    virtual std::optional<QString> viewListItemAccessibilityString() { return std::nullopt; }
    // The row left its content to be filled in when first shown or read: fill it in now.
    virtual void viewListItemNeedsContent() {}
    virtual std::optional<QString> viewListItemAccessibilityRoleDescription() { return std::nullopt; }
    // The text type-ahead matches; none: the row is never matched.
    virtual std::optional<QString> viewListItemTypeAheadString() { return std::nullopt; }
    virtual void viewListItemDidChangeSelection() {}
    virtual void viewListItemWillBeRemovedFromViewList() {}
    // After the row reset its cursor rectangles: the controller adds its own to view().
    virtual void viewListItemResetCursorRects() {}
    // The row's contextual menu (a right or control click opens it); none: the click goes on.
    virtual QVMenu* viewListItemContextualMenu() { return nullptr; }
    virtual std::optional<bool> viewListItemDoesNotWantSelectAll() { return std::nullopt; }
};
