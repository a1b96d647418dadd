#include "Views/QVCoverFlowView.h"

#include "Views/TurnedImage.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QTransform>
#include <QWheelEvent>

namespace
{
constexpr double kLabelHeight = 30;
constexpr double kScrollBarHeight = 16;
constexpr double kMargin = 12;
// Side items are this much of the item size, turned by this angle, this far apart.
constexpr double kSideScale = 0.7;
constexpr double kSideAngle = 60;
constexpr double kSideSpacing = 0.28;
// Items off screen that keep their turned images.
constexpr size_t kKeptTurned = 64;
} // namespace

QVCoverFlowView::QVCoverFlowView(const QRectF& frame, QWidget* parent) : QVView(frame, parent)
{
}

void QVCoverFlowView::setContent(std::vector<Item> content)
{
    mItems.clear();
    mTypeAheadNames.reset();
    mTurnedKept.clear();
    mTurnedFirst = 0;
    mTurnedLast = -1;
    mItems.reserve(content.size());
    for (Item& item : content)
        mItems.push_back(Held{std::move(item.image), std::move(item.name), QImage(), false});
    setSelectionIndex(mSelection);
    update();
}

const TypeAheadNames& QVCoverFlowView::typeAheadNames() const
{
    if (mTypeAheadNames)
        return *mTypeAheadNames;
    // A strip shown again with the same names (the launcher opened again) takes the last names
    // collated as they are.
    static std::shared_ptr<const TypeAheadNames> last;
    static std::vector<QString> lastNames;
    const bool same = lastNames.size() == mItems.size() &&
                      std::equal(mItems.begin(), mItems.end(), lastNames.begin(),
                                 [](const Held& item, const QString& name) { return item.name == name; });
    if (!same)
    {
        last = std::make_shared<const TypeAheadNames>(
            mItems.size(), [this](size_t i) -> std::optional<QString> { return mItems[i].name; });
        lastNames.clear();
        lastNames.reserve(mItems.size());
        for (const Held& item : mItems)
            lastNames.push_back(item.name);
    }
    mTypeAheadNames = last;
    return *mTypeAheadNames;
}

void QVCoverFlowView::setSelectionIndex(int index)
{
    const int last = int(mItems.size()) - 1;
    mSelection = std::clamp(index, 0, std::max(0, last));
    update();
}

double QVCoverFlowView::requiredHeightForItemHeight(double itemHeight) const
{
    return kMargin + itemHeight + (mShowsLabels ? kLabelHeight : 0) + (mShowsScrollBar ? kScrollBarHeight : 0) +
           kMargin;
}

std::pair<int, int> QVCoverFlowView::VisibleRange() const
{
    if (mItems.empty())
        return {0, -1};
    const double side = mItemSize.width() * kSideSpacing;
    const double half = width() / 2 - mItemSize.width() / 2;
    const int reach = side > 0 ? int(std::ceil(std::max(0.0, half) / side)) + 1 : 0;
    return {std::max(0, mSelection - reach), std::min(int(mItems.size()) - 1, mSelection + reach)};
}

QRectF QVCoverFlowView::ItemRect(int index) const
{
    const auto [first, last] = VisibleRange();
    if (index < first || index > last)
        return {};
    const double centre = width() / 2;
    const double top = kMargin;
    const int offset = index - mSelection;
    if (offset == 0)
        return QRectF(centre - mItemSize.width() / 2, top, mItemSize.width(), mItemSize.height());
    const double w = mItemSize.width() * kSideScale;
    const double h = mItemSize.height() * kSideScale;
    const double x = centre + (offset > 0 ? 1 : -1) * (mItemSize.width() / 2 + w / 4) +
                     (offset - (offset > 0 ? 1 : -1)) * mItemSize.width() * kSideSpacing;
    return QRectF(x - w / 2, top + (mItemSize.height() - h) / 2, w, h);
}

const QImage& QVCoverFlowView::ImageAt(int index)
{
    Held& item = mItems[size_t(index)];
    if (!item.made)
    {
        item.made = true;
        if (item.make)
            item.image = item.make();
        if (!item.image.isNull() && item.image.format() != QImage::Format_ARGB32_Premultiplied)
            item.image.convertTo(QImage::Format_ARGB32_Premultiplied);
    }
    return item.image;
}

const TurnedImage& QVCoverFlowView::TurnedAt(int index, const QSizeF& size, int side)
{
    Held& item = mItems[size_t(index)];
    TurnedImage& turned = item.turned[side + 1];
    if (item.turnedSize[side + 1] != size || turned.image.isNull())
    {
        // Made at the origin, whole: the strip places and clips it.
        const QRect around(QPoint(-int(size.width()), -int(size.height())),
                           QSize(3 * int(size.width()) + 1, 3 * int(size.height()) + 1));
        turned = TurnImage(ImageAt(index), QRectF(QPointF(0, 0), size), side * kSideAngle, around);
        item.turnedSize[side + 1] = size;
    }
    return turned;
}

void QVCoverFlowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (mItems.empty())
        return;
    const auto [first, last] = VisibleRange();
    // Items leaving the screen keep their turned images for a while, so that a jump back (a
    // repeated search, a step back) finds them made; the oldest of those off screen let theirs go.
    for (int i = mTurnedFirst; i <= mTurnedLast && i < int(mItems.size()); ++i)
        if (i < first || i > last)
            mTurnedKept.push_back(i);
    std::erase_if(mTurnedKept, [first, last](int i) { return i >= first && i <= last; });
    while (mTurnedKept.size() > kKeptTurned)
    {
        for (TurnedImage& turned : mItems[size_t(mTurnedKept.front())].turned)
            turned = TurnedImage();
        mTurnedKept.pop_front();
    }
    mTurnedFirst = first;
    mTurnedLast = last;
    // Far items first, so nearer ones cover them; the selection last.
    std::vector<int> order;
    for (int i = first; i <= last; ++i)
        order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return std::abs(a - mSelection) > std::abs(b - mSelection); });
    // At one device pixel a point, moved by whole pixels if at all, the turned images are made
    // here and blitted; otherwise the painter turns them.
    const QTransform device = painter.deviceTransform();
    const bool blits = devicePixelRatioF() == 1 && device.type() <= QTransform::TxTranslate &&
                       device.dx() == std::round(device.dx()) && device.dy() == std::round(device.dy());
    for (const int i : order)
    {
        const QRectF rect = ItemRect(i);
        const QImage& image = ImageAt(i);
        if (rect.isEmpty() || image.isNull())
            continue;
        const int offset = i - mSelection;
        if (blits)
        {
            const double angle = offset > 0 ? kSideAngle : offset < 0 ? -kSideAngle : 0;
            // Drawn at whole pixels (less than half a pixel from where the rectangle falls), so
            // the turned image made for this size serves every place the item takes, those cut by
            // the strip's edges too; items wholly beyond them are not made.
            const QPoint origin(int(std::round(rect.x())), int(std::round(rect.y())));
            if (!this->rect().intersects(TurnedExtent(QRectF(QPointF(0, 0), rect.size()), angle).translated(origin)))
                continue;
            const TurnedImage* turned = &TurnedAt(i, rect.size(), offset > 0 ? 1 : offset < 0 ? -1 : 0);
            if (turned->image.isNull())
                continue;
            const QPoint at = turned->at + origin;
            // In bands: QPainter hands a blend of more than about 95 rows to the GUI thread pool
            // and waits for it, which for images this small costs more than the blend.
            constexpr int kBand = 64;
            for (int y = 0; y < turned->image.height(); y += kBand)
                painter.drawImage(at + QPoint(0, y), turned->image,
                                  QRect(0, y, turned->image.width(), std::min(kBand, turned->image.height() - y)));
            continue;
        }
        QTransform transform;
        transform.translate(rect.center().x(), rect.center().y());
        if (offset != 0)
            transform.rotate(offset > 0 ? kSideAngle : -kSideAngle, Qt::YAxis);
        painter.setTransform(transform);
        const QRectF local(-rect.width() / 2, -rect.height() / 2, rect.width(), rect.height());
        painter.drawImage(local, image);
        painter.resetTransform();
    }
    const double below = kMargin + mItemSize.height();
    if (mShowsLabels)
    {
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPixelSize(15);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRectF(0, below, width(), kLabelHeight), Qt::AlignCenter,
                         mItems[size_t(mSelection)].name);
    }
    if (mShowsScrollBar && mItems.size() > 1)
    {
        const QRectF track(width() * 0.25, below + (mShowsLabels ? kLabelHeight : 0) + 4, width() * 0.5,
                           kScrollBarHeight - 8);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 60));
        painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        const double knob = std::max(track.height(), track.width() / double(mItems.size()));
        const double x = track.left() + (track.width() - knob) * mSelection / double(mItems.size() - 1);
        painter.setBrush(QColor(255, 255, 255, 160));
        painter.drawRoundedRect(QRectF(x, track.top(), knob, track.height()), track.height() / 2,
                                track.height() / 2);
    }
}

int QVCoverFlowView::ItemAt(const QPointF& point) const
{
    if (ItemRect(mSelection).contains(point))
        return mSelection;
    const auto [first, last] = VisibleRange();
    for (int i = first; i <= last; ++i)
        if (ItemRect(i).contains(point))
            return i;
    return -1;
}

void QVCoverFlowView::mousePressEvent(QMouseEvent* event)
{
    const int index = ItemAt(event->position());
    if (index < 0)
        return;
    if (index != mSelection)
    {
        setSelectionIndex(index);
        return;
    }
    if (mMenu && event->button() == Qt::LeftButton)
        mMenu(event->globalPosition().toPoint());
}

void QVCoverFlowView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (ItemAt(event->position()) == mSelection && mAction)
        mAction();
}

void QVCoverFlowView::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().x() != 0 ? event->angleDelta().x() : event->angleDelta().y();
    setSelectionIndex(mSelection + (delta < 0 ? 1 : delta > 0 ? -1 : 0));
}
