// A palette's panel expanded to its list and shrunk to its icon, built from its layout as the
// engine builds it, one with a marked entry and a cell lit under a dragged file, and a heads-up
// panel with a selected name label; and the drawing rules they show: a marked entry's cell
// carries the badge, the cell under the drag is lit, the heads-up background's corners are cut on
// a radius of 28, and the selected label's box is filled in the selected colour.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragMoveEvent>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QPointer>

#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/ThemedPaletteThemes.h"
#include "Palette/ThemedPaletteWindowController.h"
#include "Macros/MMacro.h"
#include "Macros/MacroMarks.h"
#include "PaletteDrawing.h"
#include "Themed/ThemedPaletteController.h"
#include "TestSupport.h"
#include "Platform/Desktop.h"
#include "ScreenRegistry.h"
#include "Themed/HUDContent.h"
#include "Themed/HUDDrawing.h"
#include "Themed/HUDPanel.h"
#include "Themed/HUDPanelController.h"
#include "Themed/ThemedPaletteController.h"
#include "UITestSupport.h"

namespace
{
// The palette's panel, taken from its controller with the content that draws it.
std::unique_ptr<QWidget> BuildPalette(bool shrink)
{
    return TestSupport::PalettePanel(QStringLiteral("Tools"),
                                     {QStringLiteral("Archive Reports"), QStringLiteral("Backup Home"),
                                      QStringLiteral("Compress Photos"), QStringLiteral("Deploy Site"),
                                      QStringLiteral("Empty Trash")},
                                     shrink);
}

// Three entries of one name: two macros, the first of them marked, and an application, which
// takes dropped files.
class MarkedSheetPalette : public ThemedPaletteWindowController
{
public:
    std::vector<MacroPaletteItem> entries;
    void UpdateMacroItemList(std::vector<MacroPaletteItem>& items) override { items = entries; }
    void SetWindowPositionFromPref() override {}
    void SaveWindowPositionToPref() override {}
};

struct MarkedPaletteScreen
{
    std::unique_ptr<QWidget> panel;
    QPointer<ThemedPaletteController> content;
    // Cell indexes: the marked macro's, the plain macro's, the application's under the drag.
    int32_t marked = -1, plain = -1, dropped = -1;
};

MarkedPaletteScreen BuildMarkedPalette()
{
    QVLayoutLoader::InstallToolkitClasses();
    ThemedPaletteThemeStandard::InstallThemes();
    MarkedPaletteScreen screen;
    auto* palette = new MarkedSheetPalette;
    const QString name = QStringLiteral("Backup Home");
    for (int i = 0; i < 2; ++i)
    {
        auto macro = std::make_shared<MMacro>();
        macro->SetName(name);
        palette->entries.push_back(MMacro::LoosePaletteItem(std::move(macro)));
    }
    const QString program = TestSupport::TestRoot() + QLatin1Char('/') + name;
    QFile(program).open(QIODevice::WriteOnly);
    MacroPaletteItem application = MacroPaletteItem::ForApplication(QVRRunningApplication());
    application.mApplication = XApplicationIdentifier(program);
    palette->entries.push_back(application);
    if (!palette->Setup())
    {
        delete palette;
        screen.panel = std::make_unique<QWidget>();
        return screen;
    }
    ThemedPaletteInfo info;
    info.mUseDefaultInstead = false;
    info.mShrink = false;
    info.mColumns = 1;
    info.mTheme = QStringLiteral("Traditional");
    palette->setTitle(QStringLiteral("Tools"));
    palette->setTheme(info);
    palette->ResyncMatrix(false);
    screen.content = palette->themedPaletteController();
    MacroMarks::SetFilePathForTesting(TestSupport::TestRoot() + QStringLiteral("/screen-marks.plist"));
    MacroMarks::SetMarked(palette->entries[0].mMacroUID, true);
    screen.content->UpdateMarkedIcons();
    screen.marked = screen.content->macroIndexToMatrixIndex(0);
    screen.plain = screen.content->macroIndexToMatrixIndex(1);
    screen.dropped = screen.content->macroIndexToMatrixIndex(2);
    // A file dragged over the application's cell, and held there.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(program)});
    const QPoint at = screen.content->cellFrame(screen.dropped).center().toPoint();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(screen.content->contentView(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(screen.content->contentView(), &move);
    screen.panel.reset(palette->panel());
    screen.content->setParent(screen.panel.get());
    palette->setWindow(nullptr);
    qvr::removeWindowController(palette);
    MacroMarks::SetFilePathForTesting(QString());
    return screen;
}

struct NameLabelDrawing : QObject, HUDDrawingController
{
    std::shared_ptr<HUDDrawing> mDrawing = std::make_shared<HUDDrawing>();
    std::shared_ptr<HUDDrawing> drawing() override { return mDrawing; }
};

// A name label drawn selected across the view, as the switchers draw the chosen program's.
class SelectedNameView : public QVView
{
public:
    SelectedNameView(const QRectF& frame, std::shared_ptr<HUDDrawing> drawing) : QVView(frame), mDrawing(std::move(drawing))
    {
    }
    QRectF box;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRectF own = bounds();
        mDrawing->DrawProgramSwitcherName(painter, *this, QStringLiteral("Application Switcher"), own.x(),
                                          own.center().x(), own.right(), 5, true, false, false);
    }

private:
    std::shared_ptr<HUDDrawing> mDrawing;
};

struct HUDScreen
{
    std::unique_ptr<HUDPanel> panel;
    QPointer<HUDContent> content;
    QPointer<SelectedNameView> name;
};

HUDScreen BuildHUD()
{
    HUDScreen screen;
    screen.panel = std::make_unique<HUDPanel>(QRectF(200, 200, 320, 140));
    auto* drawing = new NameLabelDrawing;
    drawing->setParent(screen.panel.get());
    screen.panel->setAttribute(Qt::WA_TranslucentBackground);
    screen.panel->setWindowTitle(QStringLiteral("Switcher"));
    screen.content = new HUDContent(QRectF(0, 0, 320, 140));
    screen.content->setController(drawing, drawing);
    screen.panel->contentView()->addSubview(screen.content);
    screen.name = new SelectedNameView(QRectF(20, 30, 280, 28), drawing->mDrawing);
    screen.content->addSubview(screen.name);
    return screen;
}
} // namespace

QV_REGISTER_SCREEN(PaletteExpanded, "PaletteExpanded")
{
    return BuildPalette(false);
}

QV_REGISTER_SCREEN(PaletteShrunk, "PaletteShrunk")
{
    return BuildPalette(true);
}

QV_REGISTER_SCREEN(PaletteMarkedAndDropTarget, "PaletteMarkedAndDropTarget")
{
    return std::move(BuildMarkedPalette().panel);
}

QV_REGISTER_SCREEN(HUDPanelSelectedName, "HUDPanelSelectedName")
{
    return std::move(BuildHUD().panel);
}

TEST(PaletteWindowScreens, TheExpandedPaletteIsTheListsSizeAndTheShrunkOneTheIcons)
{
    const std::unique_ptr<QWidget> expanded = BuildPalette(false);
    const std::unique_ptr<QWidget> shrunk = BuildPalette(true);
    EXPECT_GT(expanded->width(), shrunk->width());
    EXPECT_GT(expanded->height(), shrunk->height());
    EXPECT_EQ(shrunk->size(), QSize(52, 62)) << "the icon with its title band";
}

TEST(PaletteWindowScreens, AMarkedCellCarriesTheBadgeAndTheCellUnderADragIsLit)
{
    MarkedPaletteScreen screen = BuildMarkedPalette();
    ASSERT_TRUE(screen.content);
    ASSERT_GE(screen.marked, 0);
    ASSERT_GE(screen.plain, 0);
    ASSERT_GE(screen.dropped, 0);
    EXPECT_TRUE(screen.content->cellMarked(screen.marked));
    EXPECT_FALSE(screen.content->cellMarked(screen.plain));
    EXPECT_EQ(screen.content->dropHighlightedCell(), screen.dropped);
    screen.panel->show();
    const QImage image = screen.panel->grab().toImage();
    const QVView* view = screen.content->contentView();
    // The two macro cells hold the same name and icon: they differ in the badge alone, which
    // lies over the icon in the cell's left part; their right ends are alike.
    const QRectF marked = screen.content->cellFrame(screen.marked), plain = screen.content->cellFrame(screen.plain);
    int differing = 0, differingRight = 0;
    for (double y = 0.5; y < marked.height(); y += 1)
        for (double x = 0.5; x < marked.width(); x += 1)
        {
            const bool differs = TestSupport::PixelAt(image, screen.panel.get(), view, marked.topLeft() + QPointF(x, y)) !=
                                 TestSupport::PixelAt(image, screen.panel.get(), view, plain.topLeft() + QPointF(x, y));
            differing += differs;
            differingRight += differs && x > marked.width() / 2;
        }
    EXPECT_GT(differing, 4) << "the badge is drawn";
    EXPECT_EQ(differingRight, 0) << "only the icon's part differs";
    // The lit cell's background, at its right end, is not the plain cell's.
    const QPointF end(marked.width() - 3, marked.height() / 2);
    const QRectF dropped = screen.content->cellFrame(screen.dropped);
    EXPECT_NE(TestSupport::PixelAt(image, screen.panel.get(), view, dropped.topLeft() + end),
              TestSupport::PixelAt(image, screen.panel.get(), view, plain.topLeft() + end));
}

TEST(PaletteWindowScreens, TheHUDBackgroundHasCornersOfRadius28AndTheSelectedLabelItsColour)
{
    HUDScreen screen = BuildHUD();
    screen.panel->show();
    const QImage image = screen.panel->grab().toImage();
    const QColor background = image.pixelColor(160, 120);
    EXPECT_NEAR(background.alphaF(), 0.5, 0.01) << "copied, not laid over the window's clear background";
    // (3, 3) lies 35 points from the corner circle's centre (28, 28): cut away; (14, 14) lies
    // 19.8 points from it: filled. Along the top edge the fill starts where the circle ends.
    EXPECT_EQ(image.pixelColor(3, 3).alpha(), 0);
    EXPECT_EQ(image.pixelColor(14, 14), background);
    EXPECT_EQ(image.pixelColor(160, 1), background);
    EXPECT_EQ(image.pixelColor(1, 70), background);
    EXPECT_EQ(image.pixelColor(316, 136).alpha(), 0);

    // The label's box: centred in the view, 18 high from y 5; its left end holds no text.
    const double width = HUDDrawing::GetProgramSwitcherNameWidth(QStringLiteral("Application Switcher"));
    const QRectF box = HUDDrawing::NameLabelBox(width - 24, 0, 140, 280, 5);
    const QColor fill = TestSupport::PixelAt(image, screen.panel.get(), screen.name, QPointF(box.x() + 6, box.y() + 9));
    HUDDrawing drawing;
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    drawing.SaveContext(painter);
    const QColor selected = drawing.SelectedBackgroundColorDown(false).Resolve();
    drawing.RestoreContext(painter);
    EXPECT_NEAR(fill.alphaF(), selected.alphaF(), 0.01);
    EXPECT_NEAR(fill.valueF(), selected.valueF(), 0.02);
    EXPECT_NE(fill.alpha(), background.alpha()) << "the box is drawn over the background";
}
