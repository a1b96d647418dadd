#include "Themed/ThemedPaletteController.h"

#include <algorithm>
#include <map>
#include <mutex>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEvent>
#include <QMimeData>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "HIFramework/QVEvent.h"
#include "HIFramework/QVView.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MacroMarks.h"
#include "Triggers/TBaseTrigger.h"
#include "Actions/Executor/MacroPaletteItemActions.h"
#include "MFramework/ThemedPaletteThemes.h"
#include "Themed/MacroPaletteItemApplicationMenuHandler.h"
#include "Themed/ThemedPaletteOwner.h"
#include "Platform/Clock.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XErrorHandler.h"

namespace
{
struct SizingMatrix : ThemedPaletteMatrix
{
    int64_t columns = 1;
    int64_t rows = 1;
    QRectF frame;
    QSizeF cellSize;
    int64_t numberOfColumns() const override { return columns; }
    int64_t numberOfRows() const override { return rows; }
    void setFrame(const QRectF& f) override { frame = f; }
    void setCellSize(const QSizeF& s) override { cellSize = s; }
    void deselectAllCells() override {}
};

class WidgetBounds : public ThemedPaletteView
{
public:
    explicit WidgetBounds(QSizeF size) : mSize(size) {}
    QRectF bounds() const override { return QRectF(QPointF(0, 0), mSize); }

private:
    QSizeF mSize;
};

QImage EntryIcon(const MacroPaletteItem& item, bool marked = false)
{
    const XIcon plain = MacroPaletteItemActions::GetXIcon(item);
    const XIcon icon = marked ? XIcon(plain, XIcon(QVIconRegistry::kMarkedBadge)) : plain;
    const auto image = icon.GetImageForDisplay();
    if (!image || image->Representations().empty())
        return QImage();
    return image->Representations().front().pixels;
}

const char kContentProperty[] = "qvThemedPaletteController";

// One filled cell as accessibility sees it: a button of the content view.
class AccessiblePaletteCell : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    AccessiblePaletteCell(QWidget* view, ThemedPaletteController* content, int32_t cell)
        : mView(view), mContent(content), mCell(cell)
    {
    }
    bool isValid() const override { return mView && mContent; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return mView ? mView->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(mView.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && mContent ? mContent->accessibilityLabel(mCell) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!mView || !mContent)
            return QRect();
        const QRect local = mContent->cellFrame(mCell).toAlignedRect();
        return QRect(mView->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override { return QAccessible::State(); }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && mContent)
            mContent->accessibilityPress(mCell);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QWidget> mView;
    QPointer<ThemedPaletteController> mContent;
    int32_t mCell;
};

// The content view: a group whose children are its filled cells.
class AccessiblePaletteView : public QAccessibleWidget
{
public:
    AccessiblePaletteView(QWidget* view, ThemedPaletteController* content)
        : QAccessibleWidget(view, QAccessible::Grouping), mContent(content)
    {
    }
    ~AccessiblePaletteView() override { Forget(); }
    int childCount() const override { return int(Cells().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const std::vector<int32_t> cells = Cells();
        if (index < 0 || size_t(index) >= cells.size())
            return nullptr;
        auto* self = const_cast<AccessiblePaletteView*>(this);
        if (self->mShown != cells)
        {
            self->Forget();
            self->mShown = cells;
        }
        auto& id = self->mIDs[cells[size_t(index)]];
        if (id == 0)
            id = QAccessible::registerAccessibleInterface(new AccessiblePaletteCell(widget(), mContent, cells[size_t(index)]));
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (this->child(i) == child)
                return i;
        return -1;
    }

private:
    std::vector<int32_t> Cells() const { return mContent ? mContent->filledCells() : std::vector<int32_t>(); }
    void Forget()
    {
        for (const auto& [cell, id] : mIDs)
            QAccessible::deleteAccessibleInterface(id);
        mIDs.clear();
    }
    QPointer<ThemedPaletteController> mContent;
    std::vector<int32_t> mShown;
    std::map<int32_t, QAccessible::Id> mIDs;
};

QAccessibleInterface* AccessiblePaletteFactory(const QString&, QObject* object)
{
    auto* view = qobject_cast<QWidget*>(object);
    if (!view)
        return nullptr;
    auto* content = qobject_cast<ThemedPaletteController*>(view->property(kContentProperty).value<QObject*>());
    return content ? new AccessiblePaletteView(view, content) : nullptr;
}
} // namespace

ThemedPaletteController::ThemedPaletteController()
{
    XNotificationCenter::AddCocoaObserver(
        this, [this](const XNotification&) { UpdateMarkedIcons(); }, QStringLiteral("QV_MacroMarkChanged"));
}

ThemedPaletteController::~ThemedPaletteController()
{
    DropCellMenus();
    XNotificationCenter::RemoveCocoaObserver(this, QStringLiteral("QV_MacroMarkChanged"));
}

void ThemedPaletteController::setContentView(QVView* view)
{
    if (mView)
    {
        mView->removeEventFilter(this);
        mView->setProperty(kContentProperty, QVariant());
    }
    mView = view;
    mWatchedView = view;
    if (mView)
    {
        static std::once_flag installed;
        std::call_once(installed, [] { QAccessible::installFactory(AccessiblePaletteFactory); });
        mView->setProperty(kContentProperty, QVariant::fromValue<QObject*>(this));
        mView->installEventFilter(this);
        mView->setAcceptDrops(true);
    }
}

void ThemedPaletteController::SetTheme(const ThemedPaletteInfo& info)
{
    mInfo = info;
    mInfo.UpdateForDefault();
    mInfo.mUseDefaultInstead = false;
    mMatrixDirty = true;
    mListPicture = QImage();
    if (mView)
        mView->update();
}

void ThemedPaletteController::SetMacroPaletteItemList(const std::vector<MacroPaletteItem>& items)
{
    mItems = items;
    mMatrixDirty = true;
    mListPicture = QImage();
}

void ThemedPaletteController::setTitle(const QString& title)
{
    mTitle = title;
    mMatrixDirty = true;
    mListPicture = QImage();
    if (mView)
        mView->update();
}

QSizeF ThemedPaletteController::UpdateTitle(const QString& title, const ThemedPaletteInfo& info,
                                           const std::vector<MacroPaletteItem>& items)
{
    ThemedPaletteInfo explicitInfo = info;
    explicitInfo.mUseDefaultInstead = false;
    SetTheme(explicitInfo);
    setTitle(qvr::stringWithoutSortingCharacters(title));
    SetMacroPaletteItemList(items);
    return UpdateForListView(true);
}

QSizeF ThemedPaletteController::UpdateTheme(const ThemedPaletteInfo& info)
{
    ThemedPaletteInfo explicitInfo = info;
    explicitInfo.mUseDefaultInstead = false;
    SetTheme(explicitInfo);
    const QSizeF size = UpdateForListView(true);
    if (mView)
        mView->update();
    return size;
}

QSizeF ThemedPaletteController::UpdateMacroGroup(const MMacroGroup& group)
{
    std::vector<MacroPaletteItem> items;
    group.GetMacroPaletteItemList(items);
    std::stable_sort(items.begin(), items.end(), &MacroPaletteItemActions::Less);
    setTitle(qvr::stringWithoutSortingCharacters(group.GetName()));
    SetMacroPaletteItemList(items);
    return UpdateForListView(true);
}

void ThemedPaletteController::SetIcon(const std::optional<QImage>& icon)
{
    mIcon = icon;
}

QSizeF ThemedPaletteController::UpdateForListView(bool expanded)
{
    // The theme learns whether the list has room for the title when it sizes the list: a new one
    // is made only when the list is sized again, or an expanded palette would lose its title.
    if (!mTheme || mMatrixDirty)
        mTheme = ThemedPaletteThemeStandard::themedPaletteThemeStandardForInfo(mInfo);
    mExpanded = expanded;
    if (!expanded)
    {
        mTrackingCell = -1;
        mViewSize = mTheme->viewSizeForIconView();
        return mViewSize;
    }
    if (mMatrixDirty || mViewSize.isEmpty())
        RebuildMatrix();
    mViewSize = mListSize;
    return mViewSize;
}

void ThemedPaletteController::RebuildMatrix()
{
    mMatrixDirty = false;
    mShowToolTips = !mInfo.mUseText;
    const int64_t n = int64_t(mItems.size());
    // The theme draws at most its own number of columns: the cells stay inside what it draws.
    const int64_t columns =
        ThemedPaletteThemeStandard::DrawnColumns(std::min<int64_t>(n, std::max<int64_t>(0, mInfo.mColumns)));
    const int64_t rows = columns == 0 ? 0 : (n + columns - 1) / columns;
    QSizeF cellSize = mTheme->cellSizeForTitle(QString(), QString());
    const double cellHeight = cellSize.height();
    mMap.Reset(int32_t(rows), int32_t(columns));
    DropCellMenus();
    mCells.assign(size_t(rows * columns), Cell());
    mSelectedCell = -1;
    mTrackingCell = -1;
    for (int64_t k = 0; k < n && k < rows * columns; ++k)
    {
        ThemedPaletteMatrixPair pair;
        if (mInfo.mHorizontalFirst)
            pair = {int32_t(k / columns), int32_t(k % columns)};
        else
            pair = {int32_t(k % rows), int32_t(k / rows)};
        mMap.AddMap(pair, int32_t(k));
        const int32_t matrixIndex = mMap.MatrixPairToMatrixIndex(pair);
        if (matrixIndex < 0)
            continue;
        const MacroPaletteItem& item = mItems[size_t(k)];
        Cell& cell = mCells[size_t(matrixIndex)];
        cell.macroIndex = int32_t(k);
        cell.marked = MacroPaletteItemActions::IsMarked(item);
        cell.image = EntryIcon(item, cell.marked);
        const QString name = MacroPaletteItemActions::GetDisplayName(item);
        int64_t highlight = ThemedPaletteOwner::kNotFound;
        if (mFakeHighlightLetter != kThemedPaletteNoHighlight)
            highlight = int64_t(mFakeHighlightLetter);
        else if (mWindowObject)
            highlight = mWindowController->highlightLetterForName(name);
        cell.highlightLetter =
            highlight == ThemedPaletteOwner::kNotFound ? kThemedPaletteNoHighlight : uint64_t(highlight);
        // A highlighted position just past the name falls on a return symbol after it.
        cell.title = highlight == int64_t(name.size()) ? name + QChar(0x21A9) : name;
        cell.trigger = mInfo.mUseTrigger ? MacroPaletteItemActions::GetTrigger(item, mTriggerIncludesPalette) : QString();
        cellSize.setWidth(std::max(cellSize.width(), mTheme->cellSizeForTitle(cell.title, cell.trigger).width()));
    }
    cellSize.setHeight(cellHeight);
    mDesiredCellSize = cellSize;

    SizingMatrix matrix;
    matrix.columns = columns;
    matrix.rows = rows;
    mListSize = mTheme->viewSizeForTitle(mTitle, mDesiredCellSize, matrix, nullptr, nullptr);
    mMatrixFrame = matrix.frame;
    mCellSize = matrix.cellSize;
    mColumns = columns;
    mRows = rows;
    mListPicture = QImage();
    ++mMatrixRebuilds;
    if (mView)
        mView->update();
}

QSizeF ThemedPaletteController::viewSizeForIconView()
{
    if (!mTheme)
        mTheme = ThemedPaletteThemeStandard::themedPaletteThemeStandardForInfo(mInfo);
    return mTheme->viewSizeForIconView();
}

QRectF ThemedPaletteController::bodyBounds() const
{
    if (!mTheme)
        return QRectF();
    const WidgetBounds view(mViewSize);
    return mExpanded ? mTheme->bodyBoundsForView(view) : mTheme->bodyIconBoundsForView(view);
}

void ThemedPaletteController::UpdateMarkedIcons()
{
    // The next rebuild sets every mark anyway.
    if (mMatrixDirty)
        return;
    bool changed = false;
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        const int32_t matrixIndex = mMap.MacroIndexToMatrixIndex(int32_t(i));
        if (matrixIndex < 0 || size_t(matrixIndex) >= mCells.size())
        {
            QVAssertFailed("entry");
            continue;
        }
        Cell& cell = mCells[size_t(matrixIndex)];
        const bool marked = MacroPaletteItemActions::IsMarked(mItems[i]);
        if (marked == cell.marked)
            continue;
        cell.marked = marked;
        cell.image = EntryIcon(mItems[i], marked);
        changed = true;
    }
    if (changed)
    {
        mListPicture = QImage();
        if (mView)
            mView->update();
    }
}

std::vector<int32_t> ThemedPaletteController::filledCells() const
{
    std::vector<int32_t> cells;
    if (!mExpanded)
        return cells;
    for (size_t i = 0; i < mCells.size(); ++i)
        if (mCells[i].macroIndex >= 0)
            cells.push_back(int32_t(i));
    return cells;
}

QString ThemedPaletteController::accessibilityLabel(int32_t matrixIndex) const
{
    const QString title = cellTitle(matrixIndex);
    return cellMarked(matrixIndex) ? QStringLiteral("%1, marked").arg(title) : title;
}

void ThemedPaletteController::accessibilityPress(int32_t matrixIndex)
{
    if (matrixIndex < 0 || size_t(matrixIndex) >= mCells.size() || mCells[size_t(matrixIndex)].macroIndex < 0)
        return;
    mSelectedCell = matrixIndex;
    PerformActionModifiers(0, false);
    mSelectedCell = -1;
}

QString ThemedPaletteController::cellTrigger(int32_t matrixIndex) const
{
    return matrixIndex >= 0 && size_t(matrixIndex) < mCells.size() ? mCells[size_t(matrixIndex)].trigger : QString();
}

bool ThemedPaletteController::cellMarked(int32_t matrixIndex) const
{
    return matrixIndex >= 0 && size_t(matrixIndex) < mCells.size() && mCells[size_t(matrixIndex)].marked;
}

QImage ThemedPaletteController::cellImage(int32_t matrixIndex) const
{
    if (matrixIndex < 0 || size_t(matrixIndex) >= mCells.size())
        return QImage();
    return mCells[size_t(matrixIndex)].image;
}

void ThemedPaletteController::setWindowController(ThemedPaletteOwner* controller)
{
    // A side cast: the window controller is the object that goes with the window.
    mWindowObject = dynamic_cast<QObject*>(controller);
    mWindowController = mWindowObject ? controller : nullptr;
}

QString ThemedPaletteController::cellTitle(int32_t matrixIndex) const
{
    if (matrixIndex < 0 || size_t(matrixIndex) >= mCells.size())
        return QString();
    return mCells[size_t(matrixIndex)].title;
}

QRectF ThemedPaletteController::cellFrame(int32_t matrixIndex) const
{
    if (mColumns <= 0 || matrixIndex < 0 || size_t(matrixIndex) >= mCells.size())
        return QRectF();
    const int64_t row = matrixIndex / mColumns, column = matrixIndex % mColumns;
    const double top = mViewSize.height() - mMatrixFrame.y() - mMatrixFrame.height();
    return QRectF(mMatrixFrame.x() + double(column) * mCellSize.width(), top + double(row) * mCellSize.height(),
                  mCellSize.width(), mCellSize.height());
}

int32_t ThemedPaletteController::CellAt(const QPointF& point) const
{
    for (size_t i = 0; i < mCells.size(); ++i)
        if (cellFrame(int32_t(i)).contains(point))
            return int32_t(i);
    return -1;
}

int32_t ThemedPaletteController::selectedMacroIndex() const
{
    if (mSelectedCell < 0 || size_t(mSelectedCell) >= mCells.size())
        return -1;
    return mCells[size_t(mSelectedCell)].macroIndex;
}

QVResult<void> ThemedPaletteController::FireMacroByIndex(int64_t index, uint64_t modifiers, bool edit)
{
    const int32_t matrixIndex = index < 0 || index >= int64_t(mItems.size()) ? -1 : mMap.MacroIndexToMatrixIndex(int32_t(index));
    if (matrixIndex < 0)
        return QVFailure(QStringLiteral("The palette shows no entry %1").arg(index));
    mSelectedCell = matrixIndex;
    if (mView)
        mView->update();
    PerformActionModifiers(uint32_t(modifiers), edit);
    return {};
}

void ThemedPaletteController::PerformAction(uint64_t cocoaFlags)
{
    PerformActionModifiers(Modifiers::CocoaToCarbon(cocoaFlags, ModifiersWithoutAlpha, ModifiersWithoutExtras),
                           Modifiers::CocoaModifiersMeanEdit(cocoaFlags));
}

void ThemedPaletteController::PerformActionModifiers(uint32_t carbonModifiers, bool edit)
{
    const int32_t index = selectedMacroIndex();
    if (index < 0)
        return;
    if (index >= int32_t(mItems.size()))
    {
        QVAssertFailed("( index >= 0 and index < int(i_macroList.size()) )");
        return;
    }
    // A copy: the palette may rebuild or close before the macro starts.
    const MacroPaletteItem item = mItems[size_t(index)];
    Platform::Clock::Get().After(0.001, [item, carbonModifiers, edit] {
        if (edit && MacroPaletteItemActions::CanEdit(item))
            MacroPaletteItemActions::XEdit(item);
        else
            MacroPaletteItemActions::XFire(item, QStringLiteral("Palette"), carbonModifiers);
    });
    if (mWindowObject)
        mWindowController->ActionWasPerformed(this);
}

void ThemedPaletteController::DropCellMenus()
{
    // A menu may be open while the palette rebuilds: it goes once control is back in the loop.
    for (Cell& cell : mCells)
        if (cell.menu)
            cell.menu->deleteLater();
}

QVMenu* ThemedPaletteController::menuForCell(int32_t matrixIndex)
{
    if (matrixIndex < 0 || size_t(matrixIndex) >= mCells.size())
        return nullptr;
    Cell& cell = mCells[size_t(matrixIndex)];
    if (cell.macroIndex < 0)
        return nullptr;
    if (cell.macroIndex >= int32_t(mItems.size()))
    {
        QVAssertFailed("( index >= 0 and index < int(i_macroList.size()) )");
        return nullptr;
    }
    if (!cell.gotMenu)
    {
        cell.gotMenu = true;
        if (mItems[size_t(cell.macroIndex)].mKind == MacroPaletteItemKind::kApplication)
        {
            cell.menu = new QVMenu();
            cell.menu->setDelegate(this);
        }
    }
    return cell.menu;
}

void ThemedPaletteController::menuNeedsUpdate(QVMenu* menu)
{
    for (const Cell& cell : mCells)
        if (cell.menu == menu && cell.macroIndex >= 0 && cell.macroIndex < int32_t(mItems.size()))
            return MacroPaletteItemApplicationMenuHandler::MenuNeedsUpdate(menu, mItems[size_t(cell.macroIndex)]);
}

QStringList ThemedPaletteController::DroppedPaths(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls)
    {
        if (!url.isValid() || !url.isLocalFile() || url.toLocalFile().isEmpty())
            continue;
        if (paths.size() == kMaximumDroppedPaths)
        {
            QVLog("always", "A drop of more than %lld files: only the first %lld are used", (long long)urls.size(),
                  (long long)kMaximumDroppedPaths);
            break;
        }
        paths.append(url.toLocalFile());
    }
    return paths;
}

int32_t ThemedPaletteController::DropEntryAt(const QPointF& point) const
{
    const int32_t cell = CellAt(point);
    if (cell < 0)
        return -1;
    const int32_t index = mCells[size_t(cell)].macroIndex;
    if (index < 0 || index >= int32_t(mItems.size()))
        return -1;
    return MacroPaletteItemActions::AcceptDraggedFiles(mItems[size_t(index)]) ? index : -1;
}

bool ThemedPaletteController::TrackDrag(QEvent* event)
{
    const int32_t before = mDropCell;
    bool handled = true;
    switch (event->type())
    {
    case QEvent::DragEnter:
    {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        if (mExpanded && enter->mimeData()->hasUrls())
            enter->acceptProposedAction();
        else
            enter->ignore();
        break;
    }
    case QEvent::DragMove:
    {
        auto* move = static_cast<QDragMoveEvent*>(event);
        const int32_t entry = mExpanded && move->mimeData()->hasUrls() ? DropEntryAt(move->position()) : -1;
        mDropCell = entry < 0 ? -1 : mMap.MacroIndexToMatrixIndex(entry);
        if (mDropCell >= 0)
            move->acceptProposedAction();
        else
            move->ignore();
        if (mDropCell != before)
            QVLog("Palette", "Drop highlight on cell %d of %@", int(mDropCell), mTitle);
        break;
    }
    case QEvent::DragLeave:
        mDropCell = -1;
        break;
    case QEvent::Drop:
    {
        auto* drop = static_cast<QDropEvent*>(event);
        const int32_t cell = mDropCell;
        mDropCell = -1;
        const int32_t index = cell >= 0 && size_t(cell) < mCells.size() ? mCells[size_t(cell)].macroIndex : -1;
        if (index >= 0 && index < int32_t(mItems.size()))
        {
            const QStringList paths = DroppedPaths(drop->mimeData()->urls());
            if (!paths.isEmpty())
                MacroPaletteItemActions::AcceptDraggedPaths(mItems[size_t(index)], paths);
        }
        drop->acceptProposedAction();
        break;
    }
    default:
        handled = false;
        break;
    }
    if (before != mDropCell && mView)
        mView->update();
    return handled;
}

bool ThemedPaletteController::TrackMouse(QEvent* event)
{
    if (!mExpanded)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPointF at = mouse->position();
    switch (event->type())
    {
    // A second click soon after the first arrives as a double click: it is a click all the same.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (mouse->button() != Qt::LeftButton)
            return false;
        mTrackingCell = CellAt(at);
        if (mTrackingCell >= 0 && mCells[size_t(mTrackingCell)].macroIndex < 0)
            mTrackingCell = -1;
        mTrackingInside = mTrackingCell >= 0;
        mSelectedCell = mTrackingCell;
        break;
    case QEvent::MouseMove:
        if (mTrackingCell < 0)
            return false;
        mTrackingInside = cellFrame(mTrackingCell).contains(at);
        mSelectedCell = mTrackingInside ? mTrackingCell : -1;
        break;
    case QEvent::MouseButtonRelease:
    {
        if (mouse->button() != Qt::LeftButton || mTrackingCell < 0)
            return false;
        const bool fire = mTrackingInside && cellFrame(mTrackingCell).contains(at);
        mSelectedCell = fire ? mTrackingCell : -1;
        mTrackingCell = -1;
        mTrackingInside = false;
        if (fire)
            PerformAction(QVEvent::ModifierFlagsFromQt(int(mouse->modifiers())));
        mSelectedCell = -1;
        break;
    }
    default:
        return false;
    }
    if (mView)
        mView->update();
    return false;
}

bool ThemedPaletteController::eventFilter(QObject* watched, QEvent* event)
{
    // What a destructor sends (hide, leave) passes untouched, before mView is ever read.
    const bool handled = event->type() == QEvent::Paint || event->type() == QEvent::MouseButtonPress ||
                         event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::MouseMove ||
                         event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::DragEnter ||
                         event->type() == QEvent::DragMove || event->type() == QEvent::DragLeave ||
                         event->type() == QEvent::Drop || event->type() == QEvent::ContextMenu ||
                         event->type() == QEvent::ToolTip;
    if (handled && watched == mWatchedView.data() && mView)
    {
        switch (event->type())
        {
        case QEvent::Paint:
            Draw(*mView);
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            TrackMouse(event);
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop:
            return TrackDrag(event);
        case QEvent::ContextMenu:
            if (mExpanded)
            {
                auto* request = static_cast<QContextMenuEvent*>(event);
                if (QVMenu* menu = menuForCell(CellAt(request->pos())))
                {
                    menu->popup(request->globalPos());
                    return true;
                }
            }
            break;
        case QEvent::ToolTip:
            if (mShowToolTips && mExpanded)
            {
                auto* help = static_cast<QHelpEvent*>(event);
                const int32_t cell = CellAt(help->pos());
                if (cell >= 0 && !mCells[size_t(cell)].title.isEmpty())
                    QToolTip::showText(help->globalPos(), mCells[size_t(cell)].title, mView);
                else
                    QToolTip::hideText();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ThemedPaletteController::Draw(QWidget& widget)
{
    if (!mTheme || !mView)
        return;
    QPainter painter(&widget);
    WidgetBounds view(mViewSize);
    const QSizeF shown = mView->frame().size();
    if (!mExpanded)
    {
        if (!mViewSize.isEmpty() && shown != mViewSize)
            painter.scale(shown.width() / mViewSize.width(), shown.height() / mViewSize.height());
        mTheme->drawIconRect(painter, view.bounds(), view);
        return;
    }
    const qreal ratio = widget.devicePixelRatioF();
    if (mViewSize.isEmpty() || shown == mViewSize)
    {
        // The first drawing at full size after the steps: the picture they showed shrunk is the
        // list as it stands, unless a cell was selected or dropped on meanwhile.
        const bool pictureCurrent = mListPictureOwed && !mListPicture.isNull() &&
                                    mListPicture.devicePixelRatio() == ratio && mListPicture.size() == (mViewSize * ratio).toSize() &&
                                    mPictureSelectedCell == mSelectedCell && mPictureDropCell == mDropCell;
        mListPictureOwed = false;
        if (!pictureCurrent)
            return DrawList(painter);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPointF(0, 0), mListPicture);
        return;
    }
    // Between sizes: the full-size list, drawn once, shown shrunk into the moving frame.
    if (mListPicture.isNull() || mListPicture.devicePixelRatio() != ratio)
        DrawListPicture(ratio);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(QPointF(0, 0), shown), mListPicture);
    mListPictureOwed = true;
}

void ThemedPaletteController::DrawListPicture(qreal ratio)
{
    mListPicture = QImage((mViewSize * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    mListPicture.setDevicePixelRatio(ratio);
    mListPicture.fill(Qt::transparent);
    mPictureSelectedCell = mSelectedCell;
    mPictureDropCell = mDropCell;
    QPainter picture(&mListPicture);
    DrawList(picture);
}

void ThemedPaletteController::PrepareListForExpansion()
{
    if (!mView)
        return;
    if (!mTheme || mMatrixDirty)
        mTheme = ThemedPaletteThemeStandard::themedPaletteThemeStandardForInfo(mInfo);
    if (mMatrixDirty || mListSize.isEmpty())
        RebuildMatrix();
    if (!mListPicture.isNull() || mListSize.isEmpty())
        return;
    // Cells are placed within the size being drawn.
    const QSizeF shown = mViewSize;
    mViewSize = mListSize;
    DrawListPicture(mView->devicePixelRatioF());
    mViewSize = shown;
}

void ThemedPaletteController::DrawList(QPainter& painter)
{
    WidgetBounds view(mViewSize);
    mTheme->drawRect(painter, view.bounds(), view, mTitle, false);
    for (size_t i = 0; i < mCells.size(); ++i)
    {
        const Cell& cell = mCells[i];
        if (cell.macroIndex < 0)
            continue;
        mTheme->drawCellWithFrame(painter, cellFrame(int32_t(i)), cell.title, cell.highlightLetter, cell.image,
                                  cell.trigger, int32_t(i) == mSelectedCell || int32_t(i) == mDropCell);
    }
}
