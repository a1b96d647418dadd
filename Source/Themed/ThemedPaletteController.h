// The inside of a palette: its size expanded and shrunk, its body, the background, the cells and
// the icon drawn through the palette's theme. The entries fill a matrix of cells row first or
// column first; a click on a cell (pressed and released inside it) runs the entry's macro, or
// with Option alone opens it in the editor, from a copy of the entry 1 ms later so that the
// palette may rebuild or close first. A marked macro's cell shows the marked badge, kept current
// on every mark change. Local files dropped on a cell whose macro has a dragged-file trigger run
// it once per file. To accessibility each filled cell is a button labelled with its title (", marked"
// added when marked) whose press fires it. A right click on an application's cell opens that
// entry's menu. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QUrl>

#include "HIFramework/QVMenu.h"
#include "MFramework/MacroPaletteItem.h"
#include "MFramework/ThemedPaletteInfo.h"
#include "Themed/ThemedPaletteMatrixMap.h"
#include "Platform/QVResult.h"

class QVView;
class ThemedPaletteThemeStandard;
class ThemedPaletteOwner;

class ThemedPaletteController : public QObject, public QVMenuDelegate
{
    Q_OBJECT
public:
    ThemedPaletteController();
    ~ThemedPaletteController() override;

    // The view everything is drawn into.
    QVView* contentView() const { return mView; }
    void setContentView(QVView* view);

    void SetTriggerIncludesPalette(bool includes) { mTriggerIncludesPalette = includes; }
    // A highlighted position forced on every cell (the theme preview); none for engine palettes.
    void setFakeHighlightLetter(uint64_t position) { mFakeHighlightLetter = position; mMatrixDirty = true; }
    uint64_t fakeHighlightLetter() const { return mFakeHighlightLetter; }
    void SetTheme(const ThemedPaletteInfo& info);
    const ThemedPaletteInfo& theme() const { return mInfo; }
    void SetMacroPaletteItemList(const std::vector<MacroPaletteItem>& items);
    const std::vector<MacroPaletteItem>& macroList() const { return mItems; }
    void setTitle(const QString& title);
    // None: the engine's own picture.
    void SetIcon(const std::optional<QImage>& icon);

    // The editor's theme preview. Each takes explicit settings (never the Default kind's mark),
    // lays the list out again and answers the palette's size. The title loses its sorting
    // characters; a group gives its name and its palette entries in palette order.
    QSizeF UpdateTitle(const QString& title, const ThemedPaletteInfo& info, const std::vector<MacroPaletteItem>& items);
    QSizeF UpdateTheme(const ThemedPaletteInfo& info);
    QSizeF UpdateMacroGroup(const class MMacroGroup& group);

    // The content's size, expanded (the list) or shrunk (the icon); the drawing follows.
    QSizeF UpdateForListView(bool expanded);
    QSizeF viewSizeForIconView();
    // For an expansion about to start: lays the list out and draws it once at its full size, the
    // picture its steps show shrunk, so that the first step costs no more than the others.
    void PrepareListForExpansion();
    // The list's size as last worked out (by sizing the list or preparing its expansion); empty
    // before either.
    QSizeF listSize() const { return mListSize; }
    // The part of the content view, y up, that counts as the palette's body; zero before the
    // first UpdateForListView.
    QRectF bodyBounds() const;
    // How many times the list was laid out anew: expanding lays it out, animation steps do not.
    int matrixRebuilds() const { return mMatrixRebuilds; }

    void UpdateMarkedIcons();
    // Fires (or edits) the entry at `index` as a click on its cell would, with a Carbon mask.
    QVResult<void> FireMacroByIndex(int64_t index, uint64_t modifiers, bool edit);
    // The window that asks for letters to highlight and hears of every action (a QObject too,
    // held weakly).
    void setWindowController(ThemedPaletteOwner* controller);

    // The matrix as last rebuilt.
    const ThemedPaletteMatrixMap& matrixMap() const { return mMap; }
    QSizeF desiredCellSize() const { return mDesiredCellSize; }
    // Cell titles by cell index (row × columns + column); empty for an empty cell.
    QString cellTitle(int32_t matrixIndex) const;
    // The trigger text drawn in the cell, empty when none is drawn.
    QString cellTrigger(int32_t matrixIndex) const;
    bool cellMarked(int32_t matrixIndex) const;
    QImage cellImage(int32_t matrixIndex) const;
    // The cell's rectangle in the content view (y down), empty outside the matrix.
    QRectF cellFrame(int32_t matrixIndex) const;
    int32_t selectedMacroIndex() const;
    // What accessibility reads and does: the filled cells in cell order.
    std::vector<int32_t> filledCells() const;
    QString accessibilityLabel(int32_t matrixIndex) const;
    void accessibilityPress(int32_t matrixIndex);
    // The cell highlighted under a drag, -1 when none.
    int32_t dropHighlightedCell() const { return mDropCell; }
    // The local paths of a drop's URLs, at most kMaximumDroppedPaths; other URLs are skipped.
    static constexpr qsizetype kMaximumDroppedPaths = 10000;
    static QStringList DroppedPaths(const QList<QUrl>& urls);
    int32_t macroIndexToMatrixIndex(int32_t macroIndex) const { return mMap.MacroIndexToMatrixIndex(macroIndex); }
    // The cell's entry's menu, asked for once per rebuilt cell: applications have one, filled
    // each time it opens; null for other entries and empty cells.
    QVMenu* menuForCell(int32_t matrixIndex);
    void menuNeedsUpdate(QVMenu* menu) override;
    // A click's action: the Cocoa flags of the held modifiers decide running or editing.
    void PerformAction(uint64_t cocoaFlags);
    void PerformActionModifiers(uint32_t carbonModifiers, bool edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Cell
    {
        int32_t macroIndex = -1;
        QString title;
        QString trigger;
        QImage image;
        bool marked = false;
        uint64_t highlightLetter = UINT64_MAX;
        bool gotMenu = false;
        QPointer<QVMenu> menu;
    };
    void DropCellMenus();
    void Draw(QWidget& view);
    void DrawList(QPainter& painter);
    void DrawListPicture(qreal ratio);
    void RebuildMatrix();
    int32_t CellAt(const QPointF& point) const;
    bool TrackMouse(QEvent* event);
    bool TrackDrag(QEvent* event);
    // The entry of the cell at the point when it takes dropped files, else -1.
    int32_t DropEntryAt(const QPointF& point) const;

    // The window as the object it is, to know when it is gone, and as the owner it is.
    QPointer<QObject> mWindowObject;
    ThemedPaletteOwner* mWindowController = nullptr;
    ThemedPaletteMatrixMap mMap;
    std::vector<Cell> mCells;
    QSizeF mDesiredCellSize;
    bool mShowToolTips = false;
    int32_t mSelectedCell = -1;
    // The cell a press started in, and whether the pointer is inside it now.
    int32_t mTrackingCell = -1;
    bool mTrackingInside = false;
    int32_t mDropCell = -1;

    QPointer<QVView> mView;
    // The same object as the filter sees it: compared without a cast, since the view's own
    // destructor still sends it events after its QVView part is gone (mView is cleared later).
    QPointer<QObject> mWatchedView;
    ThemedPaletteInfo mInfo;
    QString mTitle;
    std::vector<MacroPaletteItem> mItems;
    std::optional<QImage> mIcon;
    std::unique_ptr<ThemedPaletteThemeStandard> mTheme;
    bool mTriggerIncludesPalette = true;
    uint64_t mFakeHighlightLetter = UINT64_MAX;
    bool mExpanded = true;
    bool mMatrixDirty = true;
    int mMatrixRebuilds = 0;
    QSizeF mViewSize;
    QSizeF mListSize;
    QSizeF mCellSize;
    QRectF mMatrixFrame;
    int64_t mColumns = 0;
    int64_t mRows = 0;
    // The list drawn at its own size, shown scaled while the window moves between sizes, so that
    // an animation step draws one picture instead of every cell; made again after any change.
    QImage mListPicture;
    // The selection the picture shows, and whether the next drawing at full size may copy it.
    int32_t mPictureSelectedCell = -1;
    int32_t mPictureDropCell = -1;
    bool mListPictureOwed = false;
};
