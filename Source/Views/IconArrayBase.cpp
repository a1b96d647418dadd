#include "Views/IconArrayBase.h"

#include <map>
#include <mutex>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include "MFramework/QVIconRegistry.h"
#include "Platform/Platform.h"
#include "Themed/HUDDrawing.h"
#include "Themed/HUDPanelController.h"
#include "XCAF/XErrorHandler.h"
#include "Utility/Images/QVImageExtensions.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "Views/IconArrayAccessibilityView.h"
#include "Views/IconArrayController.h"

namespace
{

const QString kIconArrayMouseDownKey = QStringLiteral("mouseDown");

// The array as a group whose children are its items' elements.
class AccessibleIconArray : public QAccessibleWidget
{
public:
    explicit AccessibleIconArray(IconArrayBase* view) : QAccessibleWidget(view, QAccessible::Grouping) {}

    IconArrayBase* array() const { return static_cast<IconArrayBase*>(widget()); }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? array()->accessibilityLabel() : QAccessibleWidget::text(t);
    }
    int childCount() const override { return int(array()->accessibilityChildren().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const std::vector<IconArrayAccessibilityView*> children = array()->accessibilityChildren();
        return index >= 0 && size_t(index) < children.size() ? children[size_t(index)] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const std::vector<IconArrayAccessibilityView*> children = array()->accessibilityChildren();
        for (size_t i = 0; i < children.size(); ++i)
            if (children[i] == child)
                return int(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (IconArrayAccessibilityView* element : array()->accessibilityChildren())
            if (element->rect().contains(x, y))
                return element;
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
};

QAccessibleInterface* IconArrayAccessibleFactory(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<IconArrayBase*>(object))
        return new AccessibleIconArray(view);
    return nullptr;
}

// The icon lightened where it is opaque, as disabled icons are drawn everywhere.
QImage IconArrayDimmed(const QImage& image)
{
    QImage dimmed = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&dimmed);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(dimmed.rect(), QColor::fromRgbF(1, 1, 1, 0.6f));
    return dimmed;
}

XIcon IconArrayBadge(QVIconRegistry entry)
{
    return XIcon(entry);
}

// The badge's pixels, made once per badge: badges are drawn for every marked item at every
// repaint. The icon's own drawing works y up; these are painted into the flipped rectangles.
void IconArrayDrawBadge(QPainter& painter, const XIcon& badge, const QRectF& rect)
{
    static std::map<QVIconRegistry, QImage> images;
    auto it = images.find(badge.GetRegistry());
    if (it == images.end())
    {
        const std::optional<QVImage> image = badge.GetImageForDisplay();
        it = images.emplace(badge.GetRegistry(), image ? qvr::copyAsImageRef(*image) : QImage()).first;
    }
    if (!it->second.isNull())
        painter.drawImage(rect, it->second);
}

} // namespace

// ---- The element of an item

IconArrayAccessibilityView::IconArrayAccessibilityView(QAccessible::Role role, const QRect& frame,
                                                       const QRectF& frameInParentSpace, const QString& label,
                                                       IconArrayBase* parent)
    : mRole(role)
{
    Update(frame, frameInParentSpace, label, parent);
}

void IconArrayAccessibilityView::Update(const QRect& frame, const QRectF& frameInParentSpace, const QString& label,
                                        IconArrayBase* parent)
{
    i_parent = parent;
    i_accessibilityLabel = label;
    i_accessibilityFrame = frame;
    while (mFrameLock.test_and_set(std::memory_order_acquire))
        ;
    i_accessibilityFrameInParentSpace = frameInParentSpace;
    mFrameLock.clear(std::memory_order_release);
}

QRectF IconArrayAccessibilityView::accessibilityFrameInParentSpace() const
{
    while (mFrameLock.test_and_set(std::memory_order_acquire))
        ;
    const QRectF frame = i_accessibilityFrameInParentSpace;
    mFrameLock.clear(std::memory_order_release);
    return frame;
}

bool IconArrayAccessibilityView::accessibilityPerformPress()
{
    if (IconArrayBase* array = i_parent)
        array->accessibilityPerformPress(this);
    return true;
}

QWindow* IconArrayAccessibilityView::window() const
{
    return i_parent ? i_parent->window()->windowHandle() : nullptr;
}

QAccessibleInterface* IconArrayAccessibilityView::parent() const
{
    return i_parent ? QAccessible::queryAccessibleInterface(i_parent.data()) : nullptr;
}

QString IconArrayAccessibilityView::text(QAccessible::Text t) const
{
    return t == QAccessible::Name ? i_accessibilityLabel : QString();
}

QAccessible::State IconArrayAccessibilityView::state() const
{
    QAccessible::State state;
    state.selectable = true;
    if (i_parent)
        state.selected = i_parent->accessibilitySelectedChild() == this;
    else
        state.invalid = true;
    return state;
}

void* IconArrayAccessibilityView::interface_cast(QAccessible::InterfaceType type)
{
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList IconArrayAccessibilityView::actionNames() const
{
    return {QAccessibleActionInterface::pressAction()};
}

void IconArrayAccessibilityView::doAction(const QString& actionName)
{
    if (actionName == QAccessibleActionInterface::pressAction())
        accessibilityPerformPress();
}

// ---- The array

IconArrayBase::IconArrayBase(const QRectF& frame, QWidget* parent) : QVView(frame, parent)
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(IconArrayAccessibleFactory); });
    setMouseTracking(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
}

IconArrayBase::~IconArrayBase()
{
    PerformCoalesced::Cancel(mCoalesceTarget, kIconArrayMouseDownKey);
    for (IconArrayAccessibilityView* element : i_accessibilityViews)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(element));
}

void IconArrayBase::setController(IconArrayController* controller, HUDDrawingController* drawing, QObject* owner)
{
    mController = controller;
    mDrawing = drawing;
    mOwner = owner;
    update();
}

void IconArrayBase::setEnableMouseRollover(bool enable)
{
    mDisableMouseRollover = !enable;
}

QSizeF IconArrayBase::GetDesiredSizeForAvailableSize(const QSizeF& available)
{
    return WithMargins(SubclassGetDesiredSizeForAvailableSize(WithoutMargins(available)));
}

QSizeF IconArrayBase::WithMargins(const QSizeF& size)
{
    return QSizeF(size.width() + IconArrayGeometry::kMarginWidth, size.height() + IconArrayGeometry::kMarginHeight);
}

QSizeF IconArrayBase::WithoutMargins(const QSizeF& size)
{
    return QSizeF(size.width() - IconArrayGeometry::kMarginWidth, size.height() - IconArrayGeometry::kMarginHeight);
}

QSizeF IconArrayBase::SubclassGetDesiredSizeForAvailableSize(const QSizeF&)
{
    QVAssertFailed("false");
    return QSizeF();
}

QRectF IconArrayBase::ItemRect(int) const
{
    QVAssertFailed("false");
    return QRectF();
}

void IconArrayBase::DrawItem(QPainter&, HUDDrawing&, int)
{
    QVAssertFailed("false");
}

void IconArrayBase::Rebuilt()
{
    mMouseLocation = -2;
    update();
}

int IconArrayBase::ItemAtPoint(const QPointF& point) const
{
    IconArrayController* owner = controller();
    const int count = owner ? owner->Count() : 0;
    for (int i = 0; i < count; ++i)
        if (ItemRect(i).contains(point))
            return i;
    return -1;
}

void IconArrayBase::Select(int index)
{
    if (IconArrayController* owner = controller(); owner && index != owner->selectionIndex())
    {
        owner->setSelectionIndex(index);
        update();
    }
}

void IconArrayBase::AdvanceSelection()
{
    if (IconArrayController* owner = controller(); owner && owner->Count() > 1)
        Select(IconArrayGeometry::Advance(owner->selectionIndex(), owner->Count()));
}

void IconArrayBase::RetreatSelection()
{
    if (IconArrayController* owner = controller(); owner && owner->Count() > 1)
        Select(IconArrayGeometry::Retreat(owner->selectionIndex(), owner->Count()));
}

QPointF IconArrayBase::ViewPoint(const QPointF& qtPoint) const
{
    return QPointF(qtPoint.x(), bounds().height() - qtPoint.y());
}

QRectF IconArrayBase::Flipped(const QRectF& rect) const
{
    return QRectF(rect.x(), bounds().height() - rect.y() - rect.height(), rect.width(), rect.height());
}

// ---- Badges

XIcon IconArrayBase::GetStartIcon()
{
    static const XIcon icon = IconArrayBadge(QVIconRegistry::kUp);
    return icon;
}

XIcon IconArrayBase::GetCloseIcon()
{
    static const XIcon icon = IconArrayBadge(QVIconRegistry::kCloseBadge);
    return icon;
}

XIcon IconArrayBase::GetStopIcon()
{
    static const XIcon icon = IconArrayBadge(QVIconRegistry::kQuitBadge);
    return icon;
}

XIcon IconArrayBase::GetKillIcon()
{
    static const XIcon icon = IconArrayBadge(QVIconRegistry::kForceQuitBadge);
    return icon;
}

XIcon IconArrayBase::GetQuestionIcon()
{
    static const XIcon icon = IconArrayBadge(QVIconRegistry::kAlertCaution);
    return icon;
}

// ---- Drawing

void IconArrayBase::paintEvent(QPaintEvent*)
{
    IconArrayController* owner = controller();
    const std::shared_ptr<HUDDrawing> drawing = owner && mDrawing ? mDrawing->drawing() : nullptr;
    if (!owner || !drawing)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int count = owner->Count();
    if (count <= 0)
    {
        DrawEmptyMessage(painter, *drawing);
        return;
    }
    for (int i = 0; i < count; ++i)
        DrawItem(painter, *drawing, i);
}

void IconArrayBase::DrawSelectedFrame(QPainter& painter, HUDDrawing& drawing, const QRectF& cell)
{
    drawing.SaveContext(painter);
    QPainterPath frame;
    frame.addRoundedRect(Flipped(cell.adjusted(-0.5, -0.5, 0.5, 0.5)), 4, 4);
    painter.fillPath(frame, drawing.SelectedBackgroundColorDown(mouseIn()).Resolve());
    painter.strokePath(frame, QPen(drawing.SelectedOutlineColorDown(mouseIn(), dragTarget()).Resolve(), 3));
    drawing.RestoreContext(painter);
}

void IconArrayBase::DrawIcon(QPainter& painter, int index, const QRectF& cell)
{
    IconArrayController* owner = controller();
    if (!owner)
        return;
    const QRectF icon = IconArrayGeometry::IconRect(cell);
    const QImage image = owner->iconAtIndex(index);
    if (!image.isNull())
        painter.drawImage(Flipped(icon), owner->disabledAtIndex(index) ? IconArrayDimmed(image) : image);
    const QRectF badge = IconArrayGeometry::BadgeRect(icon);
    bool first = true;
    if (owner->closeAtIndex(index))
        IconArrayDrawBadge(painter, GetCloseIcon(), Flipped(badge));
    else if (owner->stopAtIndex(index))
        IconArrayDrawBadge(painter, GetStopIcon(), Flipped(badge));
    else if (owner->killAtIndex(index))
        IconArrayDrawBadge(painter, GetKillIcon(), Flipped(badge));
    else
        first = false;
    if (owner->questionAtIndex(index))
        IconArrayDrawBadge(painter, GetQuestionIcon(), Flipped(badge));
    if (owner->startAtIndex(index))
        IconArrayDrawBadge(painter, GetStartIcon(), Flipped(IconArrayGeometry::LaunchBadgeRect(icon, first)));
}

// ---- Mouse

void IconArrayBase::mouseMoveEvent(QMouseEvent* event)
{
    if (mDisableMouseRollover)
        return QVView::mouseMoveEvent(event);
    const int index = ItemAtPoint(ViewPoint(event->position()));
    // The item the pointer happened to rest on when the items changed keeps its place.
    if (mMouseLocation == -2)
        mMouseLocation = index;
    if (index >= 0 && index != mMouseLocation)
        Select(index);
    mMouseLocation = index;
    QVView::mouseMoveEvent(event);
}

void IconArrayBase::mousePressEvent(QMouseEvent* event)
{
    const int index = ItemAtPoint(ViewPoint(event->position()));
    if (index >= 0)
    {
        Select(index);
        mMouseDown = true;
        mMouseDownGlobal = event->globalPosition().toPoint();
        QPointer<IconArrayBase> self(this);
        PerformCoalesced::Perform<int>(mCoalesceTarget, kIconArrayMouseDownKey, kMenuPressSeconds,
                                       [self](const std::shared_ptr<int>&) {
                                           if (self)
                                               self->popup();
                                       });
        update();
    }
    else
        mMouseDown = false;
    QVView::mousePressEvent(event);
}

void IconArrayBase::popup()
{
    if (IconArrayController* owner = controller(); owner && mMouseDown)
        owner->openContextualMenu(mMouseDownGlobal);
    mMouseDown = false;
    update();
}

void IconArrayBase::mouseReleaseEvent(QMouseEvent* event)
{
    if (!mMouseDown)
        return QVView::mouseReleaseEvent(event);
    PerformCoalesced::Cancel(mCoalesceTarget, kIconArrayMouseDownKey);
    mMouseDown = false;
    update();
    QVView::mouseReleaseEvent(event);
    if (IconArrayController* owner = controller())
        owner->CommitChangesAndClose();
}

void IconArrayBase::wheelEvent(QWheelEvent* event)
{
    // Qt's wheel deltas have the signs of the platform events the switchers were designed for.
    const QPoint delta = event->angleDelta();
    if (delta.y() < 0)
        MoveSelectionUp();
    else if (delta.y() > 0)
        MoveSelectionDown();
    else if (delta.x() < 0)
        MoveSelectionLeft();
    else if (delta.x() > 0)
        MoveSelectionRight();
    event->accept();
}

// ---- File drops

bool IconArrayBase::HandleDragLocation(const QPointF& qtPoint)
{
    IconArrayController* owner = controller();
    const int index = owner ? ItemAtPoint(ViewPoint(qtPoint)) : -1;
    if (mDraggingEntered && index >= 0)
    {
        // Files cannot go to an application or window that is about to go.
        const bool leaving = owner->closeAtIndex(index) || owner->stopAtIndex(index) || owner->killAtIndex(index);
        Select(index);
        mDraggingLocation = leaving ? -1 : index;
        mMouseLocation = index;
    }
    else
    {
        mDraggingLocation = -1;
        if (mMouseLocation >= 0)
            Select(mMouseLocation);
    }
    update();
    return mDraggingLocation >= 0;
}

void IconArrayBase::dragEnterEvent(QDragEnterEvent* event)
{
    IconArrayController* owner = controller();
    mDraggingEntered = owner && owner->RespondsToCommitChangesAndCloseAndOpenFiles() && event->mimeData()->hasUrls();
    mDraggingLocation = -1;
    // Entering is accepted so that the moves that follow arrive; whether a drop may land is
    // said by each move.
    if (mDraggingEntered)
        event->acceptProposedAction();
    else
        event->ignore();
    HandleDragLocation(event->position());
}

void IconArrayBase::dragMoveEvent(QDragMoveEvent* event)
{
    if (HandleDragLocation(event->position()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void IconArrayBase::dragLeaveEvent(QDragLeaveEvent*)
{
    mDraggingEntered = false;
    mDraggingLocation = -1;
    if (mMouseLocation >= 0)
        Select(mMouseLocation);
    update();
}

void IconArrayBase::dropEvent(QDropEvent* event)
{
    IconArrayController* owner = controller();
    if (owner && mDraggingEntered && mDraggingLocation >= 0)
    {
        const QList<QUrl> urls = event->mimeData()->urls();
        QVAssertText(!urls.isEmpty(), "files");
        QList<QUrl> files;
        for (const QUrl& url : urls)
            if (url.isLocalFile())
                files.append(QUrl::fromLocalFile(url.toLocalFile()));
        mDraggingEntered = false;
        mDraggingLocation = -1;
        if (!files.isEmpty())
        {
            event->acceptProposedAction();
            owner->CommitChangesAndCloseAndOpenFiles(files);
            return;
        }
    }
    mDraggingEntered = false;
    mDraggingLocation = -1;
    if (mMouseLocation >= 0)
        Select(mMouseLocation);
    update();
    event->ignore();
}

// ---- Accessibility

QString IconArrayBase::accessibilityLabel() const
{
    IconArrayController* owner = controller();
    return owner ? owner->windowTitleForAccessibility() : QString();
}

std::vector<IconArrayAccessibilityView*> IconArrayBase::accessibilityChildren()
{
    IconArrayController* owner = controller();
    const int count = owner ? owner->Count() : 0;
    for (int i = 0; i < count; ++i)
    {
        const QRectF cell = ItemRect(i);
        const QRectF inView = Flipped(cell);
        const QRect onScreen(mapToGlobal(inView.topLeft().toPoint()), inView.size().toSize());
        if (size_t(i) < i_accessibilityViews.size())
        {
            i_accessibilityViews[size_t(i)]->Update(onScreen, cell, owner->nameAtIndex(i), this);
            continue;
        }
        QVAssertText(i == int(i_accessibilityViews.size()), "i == int(i_accessibilityViews.count)");
        auto* element = new IconArrayAccessibilityView(QAccessible::Button, onScreen, cell, owner->nameAtIndex(i), this);
        QAccessible::registerAccessibleInterface(element);
        i_accessibilityViews.push_back(element);
    }
    return std::vector<IconArrayAccessibilityView*>(i_accessibilityViews.begin(),
                                                    i_accessibilityViews.begin() + std::max(count, 0));
}

IconArrayAccessibilityView* IconArrayBase::accessibilitySelectedChild()
{
    IconArrayController* owner = controller();
    const int selection = owner ? owner->selectionIndex() : -1;
    return selection >= 0 && selection < owner->Count() && size_t(selection) < i_accessibilityViews.size()
               ? i_accessibilityViews[size_t(selection)]
               : nullptr;
}

bool IconArrayBase::accessibilityPerformPress(const IconArrayAccessibilityView* element)
{
    IconArrayController* owner = controller();
    const int count = owner ? owner->Count() : 0;
    for (int i = 0; i < count && size_t(i) < i_accessibilityViews.size(); ++i)
        if (i_accessibilityViews[size_t(i)] == element)
        {
            Select(i);
            QPointer<QObject> weakOwner = mOwner;
            IconArrayController* target = mController;
            Platform::RunOnMainThread([weakOwner, target] {
                if (weakOwner)
                    target->CommitChangesAndClose();
            });
            return true;
        }
    return false;
}
