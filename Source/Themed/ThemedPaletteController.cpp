#include "Themed/ThemedPaletteController.h"

#include <QEvent>
#include <QPainter>

#include "HIFramework/QVView.h"
#include "MFramework/ThemedPaletteThemes.h"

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

QImage EntryIcon(const MacroPaletteItem& item)
{
    const auto image = item.macroIcon.GetImageForDisplay();
    if (!image || image->Representations().empty())
        return QImage();
    return image->Representations().front().pixels;
}
} // namespace

ThemedPaletteController::ThemedPaletteController() = default;

ThemedPaletteController::~ThemedPaletteController() = default;

void ThemedPaletteController::setContentView(QVView* view)
{
    if (mView)
        mView->removeEventFilter(this);
    mView = view;
    if (mView)
        mView->installEventFilter(this);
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

void ThemedPaletteController::SetIcon(const std::optional<QImage>& icon)
{
    mIcon = icon;
}

QSizeF ThemedPaletteController::UpdateForListView(bool expanded)
{
    mTheme = ThemedPaletteThemeStandard::themedPaletteThemeStandardForInfo(mInfo);
    mExpanded = expanded;
    if (!expanded)
    {
        mViewSize = mTheme->viewSizeForIconView();
        return mViewSize;
    }
    if (mMatrixDirty || mViewSize.isEmpty())
    {
        SizingMatrix matrix;
        matrix.columns = std::max<int64_t>(1, ThemedPaletteThemeStandard::DrawnColumns(mInfo.mColumns));
        matrix.rows = std::max<int64_t>(1, (int64_t(mItems.size()) + matrix.columns - 1) / matrix.columns);
        QSizeF cellSize(0, 0);
        for (const MacroPaletteItem& item : mItems)
            cellSize = cellSize.expandedTo(mTheme->cellSizeForTitle(item.macroName, mInfo.mUseTrigger ? item.triggerName : QString()));
        mListSize = mTheme->viewSizeForTitle(mTitle, cellSize, matrix, nullptr, nullptr);
        mMatrixFrame = matrix.frame;
        mCellSize = matrix.cellSize;
        mColumns = matrix.columns;
        mMatrixDirty = false;
        mListPicture = QImage();
        ++mMatrixRebuilds;
    }
    mViewSize = mListSize;
    return mViewSize;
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
}

QVResult<void> ThemedPaletteController::FireMacroByIndex(int64_t, uint64_t, bool)
{
    return QVFailure(QStringLiteral("Choosing a palette entry is not available on this system"));
}

bool ThemedPaletteController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mView && event->type() == QEvent::Paint)
    {
        Draw(*mView);
        return true;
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
    if (mViewSize.isEmpty() || shown == mViewSize)
        return DrawList(painter);
    // Between sizes: the full-size list, drawn once, shown shrunk into the moving frame.
    const qreal ratio = widget.devicePixelRatioF();
    if (mListPicture.isNull())
    {
        mListPicture = QImage((mViewSize * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        mListPicture.setDevicePixelRatio(ratio);
        mListPicture.fill(Qt::transparent);
        QPainter picture(&mListPicture);
        DrawList(picture);
    }
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(QPointF(0, 0), shown), mListPicture);
}

void ThemedPaletteController::DrawList(QPainter& painter)
{
    WidgetBounds view(mViewSize);
    mTheme->drawRect(painter, view.bounds(), view, mTitle, false);
    const double top = mViewSize.height() - mMatrixFrame.y() - mMatrixFrame.height();
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        const int64_t row = int64_t(i) / mColumns, column = int64_t(i) % mColumns;
        const QRectF frame(mMatrixFrame.x() + double(column) * mCellSize.width(),
                           top + double(row) * mCellSize.height(), mCellSize.width(), mCellSize.height());
        const MacroPaletteItem& item = mItems[i];
        mTheme->drawCellWithFrame(painter, frame, item.macroName, kThemedPaletteNoHighlight, EntryIcon(item),
                                  mInfo.mUseTrigger ? item.triggerName : QString(), false);
    }
}
