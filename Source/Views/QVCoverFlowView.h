// A strip of large images, the selected one facing the viewer at the item size in the middle,
// its neighbours turned away to either side and smaller: the cover-flow form of the
// application switcher and the application launcher. Each item is {image, name}; an image is
// made (decoded) only when its item first comes on screen. Below the strip go the selected
// item's name and a scroll bar. A double-click runs the action; a click on the selected item
// asks the delegate for its menu. Main thread only.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include <QImage>
#include <QMouseEvent>
#include <QString>

#include "HIFramework/QVView.h"
#include "Utility/Text/TypeAhead.h"
#include "Views/TurnedImage.h"

class QVCoverFlowView : public QVView
{
    Q_OBJECT
public:
    struct Item
    {
        std::function<QImage()> image;
        QString name;
    };

    explicit QVCoverFlowView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    void setContent(std::vector<Item> content);
    size_t count() const { return mItems.size(); }
    const QString& nameAt(size_t index) const { return mItems[index].name; }
    // Whether the item's image has been made.
    bool imageMadeAt(size_t index) const { return mItems[index].made; }
    // The names collated for type-ahead: made at the first call after the content is set.
    const TypeAheadNames& typeAheadNames() const;

    int selectionIndex() const { return mSelection; }
    // Kept within the items (0 without any).
    void setSelectionIndex(int index);

    QSizeF itemSize() const { return mItemSize; }
    void setItemSize(const QSizeF& size) { mItemSize = size; }
    void setShowsLabels(bool shows) { mShowsLabels = shows; }
    void setShowsScrollBar(bool shows) { mShowsScrollBar = shows; }
    void setImageKeyPath(const QString& keyPath) { mImageKeyPath = keyPath; }
    // The height the view needs to show items `itemHeight` high with its labels and scroll bar.
    double requiredHeightForItemHeight(double itemHeight) const;

    void setAction(std::function<void()> action) { mAction = std::move(action); }
    // Asked with the press's global position when the selected item is clicked.
    void setMenuHandler(std::function<void(const QPoint&)> handler) { mMenu = std::move(handler); }

    // The items whose images the current selection puts on screen.
    std::pair<int, int> VisibleRange() const;
    // Where item `index` is drawn (Qt's y-down coordinates); empty when off screen.
    QRectF ItemRect(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Held
    {
        std::function<QImage()> make;
        QString name;
        QImage image;
        bool made = false;
        // The image turned left, facing and turned right at the size last drawn: a step of the
        // selection only moves them, so holding a key repaints at its rate.
        TurnedImage turned[3];
        QSizeF turnedSize[3];
    };
    const QImage& ImageAt(int index);
    const TurnedImage& TurnedAt(int index, const QSizeF& size, int side);
    int ItemAt(const QPointF& point) const;

    std::vector<Held> mItems;
    mutable std::shared_ptr<const TypeAheadNames> mTypeAheadNames;
    int mSelection = 0;
    int mTurnedFirst = 0;
    int mTurnedLast = -1;
    // Items off screen still holding turned images, the longest gone first.
    std::deque<int> mTurnedKept;
    QSizeF mItemSize{256, 256};
    bool mShowsLabels = true;
    bool mShowsScrollBar = true;
    QString mImageKeyPath = QStringLiteral("image");
    std::function<void()> mAction;
    std::function<void(const QPoint&)> mMenu;
};
