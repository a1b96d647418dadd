#include "MacrosWindow/ActionList/ActionViewListItemActionButton.h"

#include <QHash>
#include <QImage>
#include <QPainter>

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
    static QHash<std::pair<int, int>, std::optional<QVImage>> faces;
    const std::pair<int, int> key{mCell.timeoutState(), mCell.extraState()};
    auto found = faces.constFind(key);
    if (found == faces.constEnd())
    {
        // Drawn into pixels once: a drawn image would run the drawing again for every button.
        QImage pixels(32, 32, QImage::Format_ARGB32_Premultiplied);
        pixels.fill(Qt::transparent);
        {
            QPainter painter(&pixels);
            mCell.drawWithFrame(painter, QRectF(0, 0, 32, 32));
        }
        found = faces.insert(key, QVImage::FromQImage(pixels, QSizeF(16, 16)));
    }
    setImage(*found);
}
