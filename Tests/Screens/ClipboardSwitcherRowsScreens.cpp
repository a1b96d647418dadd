// Clipboard switcher rows of every kind (plain, styled, image, file, concealed; history and
// named), selected in the focused list of the key window and of a window that is not key, in the
// dark appearance, and with the information line off; and the favourite colour of a row's gear.
#include <gtest/gtest.h>

#include <QLabel>

#include "../ClipboardSwitcher/ClipboardRowTestSupport.h"
#include "Defines/QVAppearance.h"
#include "HIFramework/QVAppearancePalette.h"
#include "MFramework/CSClipboardDataSet.h"
#include "ScreenRegistry.h"
#include "UITestSupport.h"
#include "Utility/Colors/NamedColors.h"

namespace
{
using ClipboardRowTest::RecordingSwitcher;

// Keeps the rows and their stand-in switcher alive as long as the window shown.
struct RowsScreen
{
    std::shared_ptr<RecordingSwitcher> switcher;
};

std::shared_ptr<XClipboardDataSet> StyledScreenText()
{
    QVTextAttributes blue;
    blue.foreground = QVTextColor{20, 60, 170};
    blue.bold = true;
    QVTextAttributes red;
    red.foreground = QVTextColor{170, 30, 30};
    red.italic = true;
    QVStyledText text(u"Quarterly figures: "_qs, blue);
    text.Append(u"revenue up 12%\nCosts held flat"_qs, red);
    return XClipboardDataSet::MakeShared(text);
}

std::shared_ptr<XClipboardDataSet> ImageScreenClipboard()
{
    QImage pixels(240, 60, QImage::Format_ARGB32);
    pixels.fill(QColor(60, 140, 90));
    for (int x = 0; x < 240; x += 20)
        for (int y = 0; y < 60; ++y)
            pixels.setPixelColor(x, y, QColor(240, 220, 80));
    return XClipboardDataSet::MakeShared(*QVImage::FromQImage(pixels));
}

RowsScreen BuildRows(bool key, bool info, bool dark = false)
{
    RowsScreen screen;
    screen.switcher = ClipboardRowTest::MakeSwitcher(480);
    RecordingSwitcher& s = *screen.switcher;
    // The palette the appearance hook gives the windows of the programs.
    s.window.setPalette(QVAppearancePalette::PaletteFor(dark));
    s.info = info;
    {
        const ClipboardRowTest::ScopedHistory history(
            {u"secret"_qs, u"Meet at the north entrance at 10:30"_qs});
        // Entry 1 is concealed, entry 0 a favourite.
        XClipboardHistory::Get(1)->SetConcealed(true);
        XClipboardHistory::SetFavorite(XClipboardHistory::Get(0), true);
        s.AddWholeHistory();
    }
    // Rows of the kinds a copy in another program leaves.
    s.AddNamed(CSClipboardDataSet::MakeShared(u"Signature"_qs, StyledScreenText(), u"UID-STYLED"_qs));
    s.AddNamed(CSClipboardDataSet::MakeShared(u"Logo"_qs, ImageScreenClipboard(), u"UID-IMAGE"_qs));
    auto file = std::make_shared<XClipboardDataSet>();
    file->InsertClipData(u"application/x-archive-part"_qs, QByteArray("archive bytes"));
    file->CompleteInitialization();
    s.AddNamed(CSClipboardDataSet::MakeShared(QString(), file, u"UID-FILE"_qs));
    s.Relayout();
    s.window.show();
    if (key)
        s.window.makeKeyWindow();
    s.list->setSingleSelectedView(s.rows[2]->view());
    s.window.makeFirstResponder(s.list);
    return screen;
}

// The window as a picture, so the screen shows the state it was drawn in.
std::unique_ptr<QWidget> Picture(const RowsScreen& screen)
{
    auto label = std::make_unique<QLabel>();
    label->setPixmap(screen.switcher->window.grab());
    label->adjustSize();
    return label;
}
} // namespace

QV_REGISTER_SCREEN(ClipboardSwitcherRows, "ClipboardSwitcherRows")
{
    return Picture(BuildRows(true, true));
}

QV_REGISTER_SCREEN(ClipboardSwitcherRowsNotKey, "ClipboardSwitcherRowsNotKey")
{
    return Picture(BuildRows(false, true));
}

QV_REGISTER_SCREEN(ClipboardSwitcherRowsNoInfo, "ClipboardSwitcherRowsNoInfo")
{
    return Picture(BuildRows(true, false));
}

QV_REGISTER_SCREEN(ClipboardSwitcherRowsDark, "ClipboardSwitcherRowsDark")
{
    QVAppearance::DesktopAppearanceChanged(true);
    auto picture = Picture(BuildRows(true, true, true));
    QVAppearance::DesktopAppearanceChanged(false);
    return picture;
}

TEST(ClipboardSwitcherRowsScreens, TheFavouriteGearIsFilledWithTheFavouriteColour)
{
    const RowsScreen screen = BuildRows(true, true);
    const auto& favorite = screen.switcher->rows[0];
    const auto& plain = screen.switcher->rows[1];
    ASSERT_TRUE(favorite->favorite());
    ASSERT_TRUE(favorite->actionPopupButton() && plain->actionPopupButton());
    const QColor gold = NamedColors::gearFavorite().Resolve();
    const auto hasGold = [&](QWidget* button) {
        const QImage image = button->grab().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
            {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - gold.red()) < 12 && std::abs(c.green() - gold.green()) < 12 &&
                    std::abs(c.blue() - gold.blue()) < 12)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(hasGold(favorite->actionPopupButton()));
    EXPECT_FALSE(hasGold(plain->actionPopupButton()));
}
