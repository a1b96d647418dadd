// The three icon arrays over twenty fixture applications with every mark, pressed and under a
// file drag, the name label at both ends of a row and centred when it is too wide, and the
// empty list; and the drawing rules a screenshot shows: the selected fill, the outline's width
// and the launch badge over a quit badge.
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include "ScreenRegistry.h"
#include "Themed/HUDDrawing.h"
#include "Themed/HUDPanelController.h"
#include "Utility/Colors/NamedColors.h"
#include "Views/IconArrayController.h"
#include "Views/IconArrayHorizontalView.h"
#include "Views/IconArrayIconGridView.h"
#include "Views/IconArrayVerticalView.h"

namespace IconArraysScreens
{

const char* const kNames[] = {"Mail",    "Calendar", "Notes",   "Maps",   "Music",    "Photos", "Files",
                              "Terminal", "Chess",   "Weather", "Clock",  "Books",    "Podcasts", "News",
                              "Stocks",  "Contacts", "Preview", "Editor", "Reminders", "Translator"};

// Draws the array over the panel's dark background and answers for it.
class ArrayScreen : public QWidget, public IconArrayController, public HUDDrawingController
{
public:
    ArrayScreen(IconArrayBase* array, int count, int selection, QSizeF available, int iconSize = 48)
        : mArray(array), mCount(count), mSelection(selection)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        array->setParent(this);
        array->setController(this, this, this);
        array->setIconSize(iconSize);
        const QSizeF size = array->GetDesiredSizeForAvailableSize(available);
        array->setFrame(QRectF(QPointF(), QSizeF(std::ceil(size.width()), std::ceil(size.height()))));
        resize(array->size());
    }
    IconArrayBase* array() const { return mArray; }
    // The centre of an item as Qt sees it.
    QPoint At(int index) const
    {
        const QRectF cell = mArray->ItemRect(index);
        return QPoint(int(cell.center().x()), int(mArray->bounds().height() - cell.center().y()));
    }

    int Count() override { return mCount; }
    int selectionIndex() override { return mSelection; }
    void setSelectionIndex(int index) override { mSelection = index; }
    QString nameAtIndex(int index) override
    {
        if (index == longNameIndex)
            return QStringLiteral("A Name Far Too Long For The Space Its Label Has Been Given Here");
        return QString::fromLatin1(kNames[index % std::size(kNames)]);
    }
    QImage iconAtIndex(int index) override
    {
        QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromHsv(uniformIcons ? 200 : (index * 37) % 360, 160, 220));
        painter.drawRoundedRect(QRectF(4, 4, 88, 88), 20, 20);
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPixelSize(48);
        font.setBold(true);
        painter.setFont(font);
        if (!uniformIcons)
            painter.drawText(image.rect(), Qt::AlignCenter, nameAtIndex(index).left(1));
        return image;
    }
    bool disabledAtIndex(int index) override { return disabled.count(index) != 0; }
    bool closeAtIndex(int index) override { return close.count(index) != 0; }
    bool stopAtIndex(int index) override { return quit.count(index) != 0; }
    bool killAtIndex(int index) override { return kill.count(index) != 0; }
    bool questionAtIndex(int index) override { return index == question; }
    bool startAtIndex(int index) override { return launch.count(index) != 0; }
    QString emptyMessage() override { return QStringLiteral("No Windows"); }
    void CommitChangesAndClose() override {}
    void openContextualMenu(const QPoint&) override {}
    bool RespondsToCommitChangesAndCloseAndOpenFiles() const override { return true; }
    std::shared_ptr<HUDDrawing> drawing() override { return mDrawing; }

    std::set<int> disabled, close, quit, kill, launch;
    int question = -1;
    int longNameIndex = -1;
    bool uniformIcons = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!dark)
            return;
        QPainter painter(this);
        painter.fillRect(rect(), QColor(30, 30, 34));
    }

public:
    bool dark = true;

private:
    IconArrayBase* mArray;
    int mCount;
    int mSelection;
    std::shared_ptr<HUDDrawing> mDrawing = std::make_shared<HUDDrawing>();
};

// Every kind of mark somewhere among the twenty.
void Mark(ArrayScreen& screen)
{
    screen.disabled = {4, 9, 15};
    screen.quit = {2, 3};
    screen.launch = {3, 11};
    screen.kill = {6};
    screen.question = 6;
    screen.close = {13};
}

std::unique_ptr<ArrayScreen> Grid(int selection)
{
    auto screen = std::make_unique<ArrayScreen>(new IconArrayIconGridView, 20, selection, QSizeF(700, 600));
    Mark(*screen);
    return screen;
}

std::unique_ptr<ArrayScreen> Row(int count, int selection)
{
    auto screen = std::make_unique<ArrayScreen>(new IconArrayHorizontalView, count, selection, QSizeF(1200, 200));
    Mark(*screen);
    return screen;
}

std::unique_ptr<ArrayScreen> List(int count, int selection, int iconSize = 32)
{
    auto screen = std::make_unique<ArrayScreen>(new IconArrayVerticalView, count, selection, QSizeF(500, 900), iconSize);
    Mark(*screen);
    return screen;
}

void Press(ArrayScreen& screen, int index)
{
    const QPoint at = screen.At(index);
    QMouseEvent press(QEvent::MouseButtonPress, at, screen.array()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(screen.array(), &press);
}

void DragOver(ArrayScreen& screen, int index)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/screen.txt"))});
    QDragEnterEvent enter(screen.At(index), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(screen.array(), &enter);
    QDragMoveEvent move(screen.At(index), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(screen.array(), &move);
}

} // namespace IconArraysScreens

using IconArraysScreens::ArrayScreen;

QV_REGISTER_SCREEN(IconArrayGridMarks, "IconArrayGridMarks")
{
    // The first item selected: its label is held at the row's left end.
    return IconArraysScreens::Grid(0);
}

QV_REGISTER_SCREEN(IconArrayGridPressed, "IconArrayGridPressedAtTheRightEnd")
{
    auto screen = IconArraysScreens::Grid(7);
    IconArraysScreens::Press(*screen, 7);
    return screen;
}

QV_REGISTER_SCREEN(IconArrayGridDragTarget, "IconArrayGridDragTarget")
{
    auto screen = IconArraysScreens::Grid(0);
    IconArraysScreens::DragOver(*screen, 10);
    return screen;
}

QV_REGISTER_SCREEN(IconArrayRowMarks, "IconArrayRowMarksLastSelected")
{
    return IconArraysScreens::Row(20, 19);
}

QV_REGISTER_SCREEN(IconArrayRowLongName, "IconArrayRowLabelWiderThanTheRow")
{
    auto screen = IconArraysScreens::Row(3, 1);
    screen->longNameIndex = 1;
    return screen;
}

QV_REGISTER_SCREEN(IconArrayRowQuitDrop, "IconArrayRowDragOverAQuitMark")
{
    auto screen = IconArraysScreens::Row(8, 0);
    IconArraysScreens::DragOver(*screen, 2);
    return screen;
}

QV_REGISTER_SCREEN(IconArrayListMarks, "IconArrayListMarks")
{
    return IconArraysScreens::List(20, 5);
}

QV_REGISTER_SCREEN(IconArrayListTiny, "IconArrayListTinyIconsPressed")
{
    auto screen = IconArraysScreens::List(6, 2, 8);
    IconArraysScreens::Press(*screen, 2);
    return screen;
}

QV_REGISTER_SCREEN(IconArrayListEmpty, "IconArrayListEmpty")
{
    return IconArraysScreens::List(0, -1);
}

namespace
{

// The array alone, transparent around what it draws.
QImage Grabbed(ArrayScreen& screen)
{
    screen.dark = false;
    screen.show();
    return screen.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

bool Near(const QColor& a, const QColor& b, int tolerance = 2)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

TEST(IconArraysScreens, TheSelectedFrameIsFilledAndOutlinedThreePointsWide)
{
    auto screen = IconArraysScreens::Row(4, 1);
    const QImage image = Grabbed(*screen);
    const QRectF cell = screen->array()->ItemRect(1);
    const int y = int(screen->array()->bounds().height() - cell.center().y());
    const int left = int(cell.x());

    const QColor base = NamedColors::huddDefaultBackground().Resolve().toHsv();
    const double factor = NamedColors::huddSelectedBrightnessFactor().Resolve().toHsv().valueF();
    const QColor fill = QColor::fromHsvF(base.hsvHueF(), base.hsvSaturationF(),
                                         std::clamp(2 * factor * base.valueF(), 0.0, 1.0),
                                         std::max(base.alphaF(), 0.75f))
                            .toRgb();
    QColor outline = NamedColors::huddSelectedOutline().Resolve().toRgb();
    outline.setAlphaF(std::max(base.alphaF(), 0.8f));

    // Between the outline and the icon (inset 4) lies the fill, its alpha kept.
    EXPECT_TRUE(Near(image.pixelColor(left + 2, y), fill)) << image.pixelColor(left + 2, y).name(QColor::HexArgb).toStdString();
    EXPECT_GE(image.pixelColor(left + 2, y).alpha(), 191) << "at least 0.75";
    // The outline straddles the frame's edge half a point outside the cell: three columns.
    for (int x : {left - 2, left - 1, left})
        EXPECT_TRUE(Near(image.pixelColor(x, y), outline)) << x - left << " " << image.pixelColor(x, y).name(QColor::HexArgb).toStdString();
    EXPECT_EQ(image.pixelColor(left - 3, y).alpha(), 0) << "nothing beyond three points";
    // An unselected cell has no frame.
    const QRectF other = screen->array()->ItemRect(0);
    EXPECT_EQ(image.pixelColor(int(other.x()) + 2, y).alpha(), 0);
}

TEST(IconArraysScreens, AQuitAndRelaunchMarkDrawsTheLaunchBadgeInsideTheQuitBadge)
{
    // Item 2 quit only, item 3 quit and relaunch, over the same icon.
    auto screen = IconArraysScreens::Row(4, 0);
    screen->uniformIcons = true;
    screen->quit = {2, 3};
    screen->launch = {3};
    const QImage image = Grabbed(*screen);
    const double height = screen->array()->bounds().height();
    auto badgeArea = [&](int index) {
        const QRectF icon = IconArrayGeometry::IconRect(screen->array()->ItemRect(index));
        const QRectF badge = IconArrayGeometry::BadgeRect(icon);
        return QRectF(badge.x(), height - badge.bottom(), badge.width(), badge.height());
    };
    const QRectF quitOnly = badgeArea(2);
    const QRectF both = badgeArea(3);
    const QRectF icon = IconArrayGeometry::IconRect(screen->array()->ItemRect(3));
    const double inset = 0.08 * icon.width();
    int ringDiffers = 0;
    int ring = 0;
    int insideDiffers = 0;
    int inside = 0;
    for (int dy = 0; dy < int(quitOnly.height()); ++dy)
        for (int dx = 0; dx < int(quitOnly.width()); ++dx)
        {
            const QColor a = image.pixelColor(int(quitOnly.x()) + dx, int(quitOnly.y()) + dy);
            const QColor b = image.pixelColor(int(both.x()) + dx, int(both.y()) + dy);
            const bool inInset = dx > inset + 1 && dx < quitOnly.width() - inset - 1 && dy > inset + 1 &&
                                 dy < quitOnly.height() - inset - 1;
            const bool inRing = dx < inset - 1 || dx > quitOnly.width() - inset || dy < inset - 1 ||
                                dy > quitOnly.height() - inset;
            if (inRing)
            {
                ++ring;
                ringDiffers += !Near(a, b, 8);
            }
            else if (inInset)
            {
                ++inside;
                insideDiffers += !Near(a, b, 8);
            }
        }
    ASSERT_GT(ring, 0);
    ASSERT_GT(inside, 0);
    EXPECT_LT(ringDiffers * 50, ring) << "the quit badge's rim shows around the smaller launch badge";
    EXPECT_GT(insideDiffers * 5, inside) << "the launch badge is drawn within";
}

} // namespace
