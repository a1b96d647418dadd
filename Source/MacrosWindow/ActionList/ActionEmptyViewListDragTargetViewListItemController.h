// The placeholder row an empty action list shows: a dashed, rounded box that takes drops like the
// list, opens the action-insertion aid the user chose when clicked, and offers a contextual menu
// for showing the aids, pasting actions and choosing which aid opens. The list view shows it
// while the list has no rows. Main thread only.
#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QRectF>

#include "HIFramework/QVMenu.h"
#include "Views/ViewListItem.h"
#include "Views/ViewListProtocol.h"

class ActionViewListController;

class ActionEmptyViewListDragTargetViewListItem : public ViewListItem
{
    Q_OBJECT
public:
    static constexpr double kCornerRadius = 5.0;
    static constexpr double kDash = 5.0;

    explicit ActionEmptyViewListDragTargetViewListItem(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    bool isFlipped() const override { return true; }

    // The box inside `bounds`: inset 2, and 3 less in height.
    static QRectF BoxRect(const QRectF& bounds);
    // What drawing uses, for tests and the screens.
    bool highlighted() const { return dragHighlight(); }
    double outlineWidth() const { return highlighted() ? 1.5 : 1.0; }
    QColor outlineColor() const;
    QColor fillColor() const;

    Q_INVOKABLE void earlyAwakeFromNib();
    Q_INVOKABLE void awakeFromNib();
    // The Control modifier opens the menu; a plain click tells the editor after the list's own
    // handling.
    void mouseDown(const QVMouseEvent& event) override;
    void viewListDidChangeFirstResponder() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class ActionEmptyViewListDragTargetViewListItemController
    : public QObject,
      public ViewListItemProtocol,
      public QVMenuDelegate,
      public std::enable_shared_from_this<ActionEmptyViewListDragTargetViewListItemController>
{
    Q_OBJECT
    Q_PROPERTY(ActionEmptyViewListDragTargetViewListItem* dragTargetView READ dragTargetView WRITE setDragTargetView)
public:
    static constexpr const char* kLayoutName = "ActionEmptyViewListDragTargetViewListItem";

    // The placeholder of `list`, built from its layout; null (asserted) when the layout fails.
    static std::shared_ptr<ActionEmptyViewListDragTargetViewListItemController> Create(ActionViewListController* list);
    static void InstallClasses();
    ActionEmptyViewListDragTargetViewListItemController() = default;
    ~ActionEmptyViewListDragTargetViewListItemController() override;

    ActionEmptyViewListDragTargetViewListItem* dragTargetView() const { return i_view; }
    void setDragTargetView(ActionEmptyViewListDragTargetViewListItem* view) { i_view = view; }
    ActionViewListController* listController() const { return i_controller; }
    // The list goes before its placeholder.
    void detachList() { i_controller = nullptr; }
    QVMenu* menu() const { return mMenu; }

    // ---- ViewListItemProtocol ----
    ViewListItem* view() const override { return i_view; }
    QVMenu* viewListItemContextualMenu() override { return mMenu; }
    std::optional<QString> viewListItemAccessibilityString() override;

    // ---- QVMenuDelegate ----
    void menuNeedsUpdate(QVMenu* menu) override;

    // ---- Menu commands ----
    Q_INVOKABLE void doShowActions(QObject* sender);
    Q_INVOKABLE void doInsertActionByName(QObject* sender);
    Q_INVOKABLE void doPasteActions(QObject* sender);
    Q_INVOKABLE void doAutoShowActions(QObject* sender);
    Q_INVOKABLE void doAutoShowInsertActionByName(QObject* sender);
    Q_INVOKABLE void doDontAutoShow(QObject* sender);

private:
    QPointer<ActionEmptyViewListDragTargetViewListItem> i_view;
    ActionViewListController* i_controller = nullptr;
    QPointer<QVMenu> mMenu;
};
