// The gear pull-down of an action row: a borderless pull-down whose face is the gear that
// ActionViewListItemActionButtonCell draws, with the row's time-out and extra states.
#pragma once

#include "ClipboardSwitcher/ActionViewListItemActionButtonCell.h"
#include "HIFramework/QVPopUpButton.h"

class ActionViewListItemActionButton : public QVPopUpButton
{
    Q_OBJECT
public:
    explicit ActionViewListItemActionButton(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    const ActionViewListItemActionButtonCell& cell() const { return mCell; }
    // Sets both states; the face is drawn again only when one of them changed.
    void setStates(int timeoutState, int extraState);

private:
    void DrawFace();

    ActionViewListItemActionButtonCell mCell;
};
