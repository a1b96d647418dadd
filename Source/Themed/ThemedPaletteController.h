// Stand-in: the inside of a palette as its window needs it: its size expanded and shrunk, its
// body, and a drawing of the background, the cells and the icon through the palette's theme.
// Missing: the cell matrix as controls, clicks and key choices, contextual menus, drops and the
// marked badges; choosing an entry fails with "Choosing a palette entry is not available on
// this system". Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>

#include "MFramework/MacroPaletteItem.h"
#include "MFramework/ThemedPaletteInfo.h"
#include "Platform/QVResult.h"

class QVView;
class ThemedPaletteThemeStandard;

class ThemedPaletteController : public QObject
{
    Q_OBJECT
public:
    ThemedPaletteController();
    ~ThemedPaletteController() override;

    // The view everything is drawn into.
    QVView* contentView() const { return mView; }
    void setContentView(QVView* view);

    void SetTriggerIncludesPalette(bool includes) { mTriggerIncludesPalette = includes; }
    void SetTheme(const ThemedPaletteInfo& info);
    const ThemedPaletteInfo& theme() const { return mInfo; }
    void SetMacroPaletteItemList(const std::vector<MacroPaletteItem>& items);
    const std::vector<MacroPaletteItem>& macroList() const { return mItems; }
    void setTitle(const QString& title);
    // None: the engine's own picture.
    void SetIcon(const std::optional<QImage>& icon);

    // The content's size, expanded (the list) or shrunk (the icon); the drawing follows.
    QSizeF UpdateForListView(bool expanded);
    QSizeF viewSizeForIconView();
    // The part of the content view, y up, that counts as the palette's body; zero before the
    // first UpdateForListView.
    QRectF bodyBounds() const;
    // How many times the list was laid out anew: expanding lays it out, animation steps do not.
    int matrixRebuilds() const { return mMatrixRebuilds; }

    void UpdateMarkedIcons();
    QVResult<void> FireMacroByIndex(int64_t index, uint64_t modifiers, bool edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Draw(QWidget& view);
    void DrawList(QPainter& painter);

    QPointer<QVView> mView;
    ThemedPaletteInfo mInfo;
    QString mTitle;
    std::vector<MacroPaletteItem> mItems;
    std::optional<QImage> mIcon;
    std::unique_ptr<ThemedPaletteThemeStandard> mTheme;
    bool mTriggerIncludesPalette = true;
    bool mExpanded = true;
    bool mMatrixDirty = true;
    int mMatrixRebuilds = 0;
    QSizeF mViewSize;
    QSizeF mListSize;
    QSizeF mCellSize;
    QRectF mMatrixFrame;
    int64_t mColumns = 1;
    // The list drawn at its own size, shown scaled while the window moves between sizes, so that
    // an animation step draws one picture instead of every cell; made again after any change.
    QImage mListPicture;
};
