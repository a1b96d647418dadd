// The card of one action row: its fill from the action's colour label (or the search highlight),
// its outline from the selection and focus, and a translucent overlay over a disabled action
// that lets clicks through to the controls below. Keyboard focus moving into a control of the
// card selects the card's row. Loaded from the row layout together with its controller. Main
// thread only.
#pragma once

#include <cstdint>

#include <QMetaObject>
#include <QPointer>
#include <QRectF>

#include "Actions/Framework/HBaseAction.h"
#include "Views/ViewListItem.h"

// The overlay over a disabled action: drawn just inside the card's outline, never hit.
class ActionViewListItemDisableView : public QVView
{
    Q_OBJECT
public:
    explicit ActionViewListItemDisableView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    bool isFlipped() const override { return true; }
    QVView* hitTest(const QPointF&) override { return nullptr; }

    // A new overlay over the whole of `view`, growing with it, added as its subview.
    static ActionViewListItemDisableView* newActionViewListItemDisableViewInView(QVView* view);
    // The overlay's rounded rectangle inside `bounds` of the card.
    static QRectF MaskRect(const QRectF& bounds);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class ActionViewListItem : public ViewListItem
{
    Q_OBJECT
public:
    static constexpr double kCornerRadius = 5.0;

    explicit ActionViewListItem(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~ActionViewListItem() override;
    bool isFlipped() const override { return true; }

    bool disabled() const { return i_disabled; }
    void setDisabled(bool disabled);
    bool forImageOnly() const { return i_forImageOnly; }
    void setForImageOnly(bool forImageOnly);
    bool matched() const { return i_matched; }
    bool matchedJustContainer() const { return i_matchedJustContainer; }
    // Whether either flag changed.
    bool setMatched(bool matched, bool matchedJustContainer);
    HActionColorType actionColor() const { return i_actionColor; }
    void setActionColor(HActionColorType color);
    ActionViewListItemDisableView* disabledView() const { return i_disabledView; }

    // The controller added the editor pane or the title bar: the overlay goes back on top.
    void controllerAddedSubview();
    // The title bar is made when the row is first shown or read: its controller is asked then.
    void setContentPending(bool pending) { mContentPending = pending; }
    void ensureContent() const override;

    // The card inside `bounds`: inset 2, and 3 less in height.
    static QRectF CardRect(const QRectF& bounds);
    // What drawing uses, for tests and the screens.
    bool highlighted() const;
    bool focused() const;
    double outlineWidth() const { return highlighted() ? 2.0 : 1.0; }
    QColor outlineColor() const;

    Q_INVOKABLE void earlyAwakeFromNib();
    Q_INVOKABLE void awakeFromNib();
    void viewListDidChangeFirstResponder() override;
    void viewListWindowDidChangeKey() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Keyboard focus moved inside the window: select this row when it moved into this row.
    void FocusChanged(QWidget* now);

    bool i_forImageOnly = false;
    bool i_disabled = false;
    bool i_matched = false;
    bool i_matchedJustContainer = false;
    HActionColorType i_actionColor = kActionColorNone;
    QPointer<ActionViewListItemDisableView> i_disabledView;
    QMetaObject::Connection mFocusObservation;
    bool mContentPending = false;
};
