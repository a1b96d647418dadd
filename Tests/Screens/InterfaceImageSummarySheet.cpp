// The summaries of the three switchers, each in its own colour, and of image actions holding a
// picture, an icon and swatches, drawn in a QTextBrowser as the editor's pane draws them. The
// probes find each switcher's colour on the drawn page, every swatch at 16 points, and a held
// picture at its own framed size.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QTextBrowser>

#include "Descriptions/HBaseActionDescription.h"
#include "Descriptions/Macros/MacroSummaries.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "ScreenRegistry.h"
#include "SummaryPageImages.h"

namespace
{
QByteArray PictureBytes(int side, QColor colour)
{
    QImage picture(side, side, QImage::Format_ARGB32);
    picture.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

QVariantMap Coloured(const char* type, QColor colour)
{
    return {{"MacroActionType", type}, {"Red", colour.red()}, {"Green", colour.green()}, {"Blue", colour.blue()},
            {"Alpha", 100}};
}

const QColor kProgramColour(200, 30, 60);
const QColor kWindowColour(30, 160, 70);
const QColor kLauncherColour(40, 60, 210);

QVariantMap InterfaceImageGroup()
{
    const QVariantList switchers{Coloured("ProgramSwitcher", kProgramColour), Coloured("WindowSwitcher", kWindowColour),
                                 Coloured("ApplicationLauncher", kLauncherColour)};
    const QVariantList images{
        QVariantMap{{"MacroActionType", "FindImage"}, {"ImageSource", "Image"}, {"Image", PictureBytes(30, QColor(250, 200, 0))},
                    {"Variable", "Found"}},
        QVariantMap{{"MacroActionType", "DrawImage"}, {"DrawAction", "Rectangle"}},
        QVariantMap{{"MacroActionType", "NewImage"}},
        QVariantMap{{"MacroActionType", "SetDesktopImage"}, {"Scaling", "FitToScreen"}, {"Red", 0}, {"Green", 0}, {"Blue", 0}},
        QVariantMap{{"MacroActionType", "SetFileIcon"}, {"ImageSource", "File"}, {"ImagePath", "/tmp/icon.png"}}};
    return {{"Name", "Interface and Images"},
            {"UID", "5B1A0000-0000-4000-8000-0000000000F0"},
            {"Macros",
             QVariantList{QVariantMap{{"Name", "Switchers"}, {"UID", "5B1A0000-0000-4000-8000-0000000000F1"},
                                      {"Triggers", QVariantList{}}, {"Actions", switchers}},
                          QVariantMap{{"Name", "Pictures"}, {"UID", "5B1A0000-0000-4000-8000-0000000000F2"},
                                      {"Triggers", QVariantList{}}, {"Actions", images}}}}};
}

// Kept for the life of the run: the screens hold the fixture's summaries.
const MMacro* InterfaceImageMacro(const char* name)
{
    static MMacroGroup* group = new MMacroGroup(InterfaceImageGroup());
    const MMacro* found = nullptr;
    group->DoForEveryMacro([&](MMacro* each) {
        if (each->GetName() == QLatin1String(name))
            found = each;
    });
    return found;
}

std::unique_ptr<QTextBrowser> SummaryBrowser(const char* macro)
{
    auto browser = std::make_unique<QTextBrowser>();
    browser->setFixedSize(520, 640);
    browser->document()->setDefaultStyleSheet(HBaseActionDescription::SummaryStyleSheet());
    browser->setHtml(MacroSummaries::MacroDisplayHTML(*InterfaceImageMacro(macro)));
    return browser;
}

QV_REGISTER_SCREEN(SwitcherSummaries, "SwitcherSummaries")
{
    return SummaryBrowser("Switchers");
}

QV_REGISTER_SCREEN(ImageActionSummaries, "ImageActionSummaries")
{
    return SummaryBrowser("Pictures");
}

bool PageShowsColour(QTextBrowser& browser, QColor wanted)
{
    browser.show();
    const QImage page = browser.grab().toImage();
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
        {
            const QColor c = page.pixelColor(x, y);
            if (std::abs(c.red() - wanted.red()) <= 4 && std::abs(c.green() - wanted.green()) <= 4 &&
                std::abs(c.blue() - wanted.blue()) <= 4)
                return true;
        }
    return false;
}

TEST(InterfaceImageSummarySheet, SwitcherSwatchesShowTheirColoursAt16Points)
{
    ASSERT_TRUE(InterfaceImageMacro("Switchers"));
    const auto browser = SummaryBrowser("Switchers");
    for (const QColor& colour : {kProgramColour, kWindowColour, kLauncherColour})
        EXPECT_TRUE(PageShowsColour(*browser, colour)) << colour.name().toStdString();
    // Three action icons and three swatches, every one at 16 points and decoded.
    int sixteen = 0;
    for (const Screens::PageImage& image : Screens::ImagesOf(*browser))
    {
        EXPECT_TRUE(image.decoded) << "an image of " << image.side << " points did not decode";
        sixteen += image.side == 16;
    }
    EXPECT_EQ(sixteen, 6);
}

TEST(InterfaceImageSummarySheet, AHeldPictureShowsAtItsFramedSize)
{
    ASSERT_TRUE(InterfaceImageMacro("Pictures"));
    const auto browser = SummaryBrowser("Pictures");
    EXPECT_TRUE(PageShowsColour(*browser, QColor(250, 200, 0)));
    std::vector<int> sides;
    for (const Screens::PageImage& image : Screens::ImagesOf(*browser))
    {
        EXPECT_TRUE(image.decoded) << "an image of " << image.side << " points did not decode";
        sides.push_back(image.side);
    }
    // The 30-point picture in its frame: 32 points.
    EXPECT_EQ(std::count(sides.begin(), sides.end(), 32), 1);
    // Five action icons; the rectangle's fill and stroke, the new image's colour and the
    // desktop's background: four swatches.
    EXPECT_EQ(std::count(sides.begin(), sides.end(), 16), 5 + 4);
}
} // namespace
