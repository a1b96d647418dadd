// A list of titled rows in a scroll view in a window, with an owner that logs what it is told and
// answers as each test sets it up.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QPointer>
#include <QStringList>

#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVWindow.h"
#include "Views/ViewList.h"
#include "Views/ViewListItem.h"
#include "Views/ViewListProtocol.h"

namespace ViewListTest
{
class RowController : public ViewListItemProtocol
{
public:
    RowController(QString title, QStringList* log, double height = 20) : mTitle(std::move(title)), mLog(log)
    {
        mHeight = height;
    }
    ~RowController() override
    {
        // A row out of the list belongs to its controller.
        if (mRow && !mRow->viewList() && !mRow->parentWidget())
            delete mRow.data();
    }
    void MakeRow(const std::shared_ptr<RowController>& self)
    {
        mRow = new ViewListItem(QRectF(0, 0, 100, mHeight), self);
        mRow->setObjectName(mTitle);
    }
    ViewListItem* view() const override { return mRow; }
    std::optional<QString> viewListItemTypeAheadString() override
    {
        return hasTitle ? std::optional(mTitle) : std::nullopt;
    }
    void viewListItemDidChangeSelection() override { *mLog << mTitle + u" selection"_qs; }
    void viewListItemWillBeRemovedFromViewList() override { *mLog << mTitle + u" removed"_qs; }
    std::optional<bool> viewListItemDoesNotWantSelectAll() override
    {
        return declinesSelectAll ? std::optional(true) : std::nullopt;
    }
    std::optional<QString> viewListItemAccessibilityString() override { return accessibilityString; }
    std::optional<QVView*> viewListItemHitTest(const QPointF& point, QVView* hitView) override
    {
        ++hitTestQueries;
        return hitTestAnswer ? hitTestAnswer(point, hitView) : std::nullopt;
    }
    void viewListItemResetCursorRects() override
    {
        ++cursorResets;
        if (cursorOnTheLeft)
            mRow->addCursorRect(QRectF(0, 0, 30, mRow->bounds().height()), *cursorOnTheLeft);
    }
    void viewListItemDidDoubleClick() override { *mLog << mTitle + u" double click"_qs; }
    void viewListItemDidOptionClick() override { *mLog << mTitle + u" option click"_qs; }

    QString mTitle;
    bool hasTitle = true;
    bool declinesSelectAll = false;
    std::optional<QString> accessibilityString;
    std::function<std::optional<QVView*>(const QPointF&, QVView*)> hitTestAnswer;
    int hitTestQueries = 0;
    std::optional<Qt::CursorShape> cursorOnTheLeft;
    int cursorResets = 0;

private:
    QStringList* mLog;
    double mHeight;
    QPointer<ViewListItem> mRow;
};

class Owner : public ViewListProtocol
{
public:
    explicit Owner(QStringList* log) : mLog(log) {}
    void viewListDidSetSelection(ViewList*) override { *mLog << u"did set selection"_qs; }
    std::optional<bool> viewListDidIgnoredKeyDown(ViewList*, const QVKeyEvent&) override
    {
        *mLog << u"ignored key"_qs;
        return true;
    }
    void viewListDidChangeFirstResponder(ViewList*) override { *mLog << u"first responder"_qs; }
    std::optional<bool> viewListCanDeleteSelection(ViewList*) override { return canDelete; }
    bool respondsToViewListDeleteSelection() const override { return true; }
    void viewListDeleteSelection(ViewList* list) override
    {
        QStringList titles;
        for (ViewListItem* row : list->selectedViews())
            titles << row->objectName();
        *mLog << u"delete "_qs + titles.join(u',');
    }
    std::optional<bool> viewListCanCopySelection(ViewList*) override { return canCopy; }
    bool respondsToViewListMoveSelection() const override { return movesRows; }
    void viewListMoveSelection(ViewList*, ViewListItem* before) override
    {
        *mLog << u"move before "_qs + (before ? before->objectName() : u"nil"_qs);
    }
    std::optional<Platform::PasteboardContents>
    viewListControllersAsPasteboardItem(ViewList*, const ViewListControllers& controllers) override
    {
        if (!suppliesItems)
            return std::nullopt;
        QStringList titles;
        for (const auto& controller : controllers)
            titles << controller->view()->objectName();
        return Platform::PasteboardContents{{u"text/plain"_qs, titles.join(u'\n').toUtf8()}};
    }
    std::optional<uint64_t> viewListSourceOperationMaskForLocal(ViewList*, bool) override { return 1; }
    std::optional<bool> viewListDeleteKeyRequiresCommandKey(ViewList*) override { return deleteNeedsCommand; }

    std::optional<uint64_t> viewListDraggingEntered(ViewList*, const QVDraggingInfo&) override
    {
        return entered;
    }
    std::optional<uint64_t> viewListDraggingUpdated(ViewList*, const QVDraggingInfo&) override
    {
        return updated;
    }
    void viewListDraggingExited(ViewList*, const QVDraggingInfo&) override { *mLog << u"exited"_qs; }
    bool viewListPerformDragOperation(ViewList*, const QVDraggingInfo&, int64_t index) override
    {
        *mLog << u"drop at "_qs + QString::number(index);
        return acceptsDrop;
    }
    void viewListDraggingSessionEndedWithOperation(ViewList*, uint64_t operation) override
    {
        *mLog << u"drag ended "_qs + QString::number(operation);
    }

    bool suppliesItems = true;
    std::optional<uint64_t> entered = 1;
    std::optional<uint64_t> updated;
    bool acceptsDrop = true;
    std::optional<bool> canDelete = true;
    std::optional<bool> canCopy = true;
    bool movesRows = true;
    std::optional<bool> deleteNeedsCommand;

private:
    QStringList* mLog;
};

// A window of 200 × `height` points whose scroll view shows the list.
struct ListWindow
{
    explicit ListWindow(const QStringList& titles, bool multiple = true, double height = 200,
                        double rowHeight = 20);
    ~ListWindow();

    ViewListItem* Row(int oneBased) const { return controllers.at(size_t(oneBased - 1))->view(); }
    // Rows as 1-based numbers in list order.
    std::vector<int> Numbers(const QList<ViewListItem*>& rows) const;
    std::vector<int> Selected() const { return Numbers(list->selectedViews()); }
    int Anchor() const;
    void Select(const std::vector<int>& rows, int anchor);
    // Marks each row's destination (state and index by position) and relayouts unanimated.
    void Relayout(const std::vector<int>& states,
                  const std::optional<QList<ViewListItem*>>& select = std::nullopt);

    QStringList log;
    QVWindow window;
    QVScrollView* scrollView;
    ViewList* list;
    std::shared_ptr<Owner> owner;
    std::vector<std::shared_ptr<RowController>> controllers;
};
} // namespace ViewListTest
