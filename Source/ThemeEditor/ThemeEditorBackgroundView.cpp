#include "ThemeEditor/ThemeEditorBackgroundView.h"

#include <QPainter>

#include "HIFramework/QVScrollView.h"
#include "ThemeEditor/ThemeEditorActivationView.h"
#include "XCAF/XErrorHandler.h"

namespace
{
std::optional<QStringList>& TestFolders()
{
    static std::optional<QStringList> folders;
    return folders;
}

QStringList BackgroundFolders()
{
    return TestFolders() ? *TestFolders() : ThemeEditorBackgroundImageSet::SystemDataFolders();
}

QString Describe(const QRectF& r)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}
} // namespace

ThemeEditorBackgroundView::ThemeEditorBackgroundView(const QRectF& frame, QWidget* parent) : QVView(frame, parent)
{
}

void ThemeEditorBackgroundView::SetBackgroundFoldersForTesting(std::optional<QStringList> folders)
{
    TestFolders() = std::move(folders);
}

void ThemeEditorBackgroundView::SetFixedGreyForTesting(std::optional<double> white)
{
    mFixedGrey = white;
}

int ThemeEditorBackgroundView::shownKind() const
{
    if (i_currentPicture)
        return 0;
    if (i_currentColorSwatch)
        return 1;
    if (i_currentColor)
        return 3;
    return -1;
}

void ThemeEditorBackgroundView::ClearSelection()
{
    i_currentPicture.reset();
    i_currentColorSwatch.reset();
    i_currentColor.reset();
}

void ThemeEditorBackgroundView::selectNewImage()
{
    ClearSelection();
    while (!hasSelection())
    {
        switch (i_currentKind)
        {
        case 0:
        case 2:
            if (!i_desktopPictures)
                i_desktopPictures = ThemeEditorBackgroundImageSet::DesktopPictures(BackgroundFolders());
            i_currentPicture = i_desktopPictures->nextImage();
            break;
        case 1:
            if (!i_desktopColors)
                i_desktopColors = ThemeEditorBackgroundImageSet::DesktopColors(BackgroundFolders());
            i_currentColorSwatch = i_desktopColors->nextImage();
            break;
        default:
        {
            const double white = mFixedGrey ? *mFixedGrey : double(ThemeEditorActivationView::RandomBelow(1000)) / 1000;
            i_currentColor = QColor::fromRgbF(float(white), float(white), float(white), 1);
            break;
        }
        }
        i_currentKind = (i_currentKind + 1) % 4;
    }
}

void ThemeEditorBackgroundView::setBackgroundFrame(const QRectF& frame)
{
    QVAssertText(frame.topLeft() == QPointF(0, 0), "NSEqualPoints( frame.origin, NSZeroPoint )");
    QSizeF size;
    if (const QVScrollView* scroll = enclosingScrollView())
        size = scroll->frame().size() - QSizeF(17, 17);
    size = size.expandedTo(i_minimumSize);
    const QRectF result(QPointF(0, 0), size);
    QVLog("ThemeEditorBackgroundView", "setFrame %@", Describe(frame));
    QVLog("ThemeEditorBackgroundView", "-> %@", Describe(result));
    QVView::setFrame(result);
}

void ThemeEditorBackgroundView::paintEvent(QPaintEvent*)
{
    if (!hasSelection())
    {
        selectNewImage();
        QVAssertText(hasSelection(), "self.hasSelection");
    }
    QPainter painter(this);
    if (i_currentPicture)
        painter.drawImage(QPointF(0, 0), *i_currentPicture);
    else if (i_currentColorSwatch)
        painter.drawImage(QRectF(rect()), *i_currentColorSwatch);
    else if (i_currentColor)
        painter.fillRect(rect(), *i_currentColor);
}

void ThemeEditorBackgroundView::mousePressEvent(QMouseEvent*)
{
    ClearSelection();
    update();
}
