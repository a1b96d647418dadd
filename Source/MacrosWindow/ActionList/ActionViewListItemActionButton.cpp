#include "MacrosWindow/ActionList/ActionViewListItemActionButton.h"

#include <QHash>

#include "Utility/Images/QVImage.h"

ActionViewListItemActionButton::ActionViewListItemActionButton(const QRectF& frame, QWidget* parent)
    : QVPopUpButton(frame, parent)
{
    setPullsDown(true);
    setBordered(false);
    DrawFace();
}

void ActionViewListItemActionButton::setStates(int timeoutState, int extraState)
{
    if (mCell.timeoutState() == timeoutState && mCell.extraState() == extraState)
        return;
    mCell.setTimeoutState(timeoutState);
    mCell.setExtraState(extraState);
    DrawFace();
}

void ActionViewListItemActionButton::DrawFace()
{
    // Every row shows one of a few faces: each is drawn once.
    static QHash<std::pair<int, int>, QVImage> faces;
    const std::pair<int, int> key{mCell.timeoutState(), mCell.extraState()};
    auto found = faces.constFind(key);
    if (found == faces.constEnd())
    {
        const ActionViewListItemActionButtonCell cell = mCell;
        found = faces.insert(key, QVImage::Drawn(QSizeF(16, 16), [cell](QPainter& painter, const QRectF& rect) {
            cell.drawWithFrame(painter, rect);
        }));
    }
    setImage(*found);
}
