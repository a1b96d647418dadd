// The Macros window's pages of descriptions (nothing selected, several selected, the disabled
// groups) in light and dark, each drawn as the detail area draws it; the body's colours are
// probed for both classes.
#include <gtest/gtest.h>

#include "Defines/QVAppearance.h"
#include "Macros/MMacroDomain.h"
#include "MacrosWindow/DetailWebView.h"
#include "MacrosWindow/MacrosWindowHTML.h"
#include "ScreenRegistry.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "UITestSupport.h"

namespace
{
enum class DetailPage
{
    Nothing,
    Multiple,
    DisabledGroups,
};

QString DetailPageFragment(DetailPage page)
{
    switch (page)
    {
    case DetailPage::Nothing:
        return MacrosWindowHTML::NoSelection();
    case DetailPage::Multiple:
        return MacrosWindowHTML::MultipleSelections();
    case DetailPage::DisabledGroups:
        break;
    }
    TTriggerManagerDomain::CreateTriggerManagers();
    QString fragment;
    {
        const auto group = [](const QString& name, int n) {
            return QVariantMap{{QStringLiteral("Name"), name},
                               {QStringLiteral("UID"), QStringLiteral("7C3B0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'))},
                               {QStringLiteral("IsActive"), false},
                               {QStringLiteral("Macros"), QVariantList()}};
        };
        MMacroDomain domain;
        domain.LoadFromPropertyList(QVariantMap{{QStringLiteral("MacroGroups"),
                                                 QVariantList{group(QStringLiteral("Group 10"), 1),
                                                              group(QStringLiteral("Group 2"), 2),
                                                              group(QStringLiteral("Mail & <Calendar>"), 3)}}},
                                    std::nullopt);
        fragment = MacrosWindowHTML::DisplayContentForDisabledGroupHolder();
    }
    TTriggerManagerDomain::Terminate();
    return fragment;
}

// The page in a detail view of the detail area's usual size, in the given appearance.
std::unique_ptr<DetailWebView> BuildDetailPage(DetailPage page, bool dark)
{
    QVAppearance::DesktopAppearanceChanged(dark);
    auto view = std::make_unique<DetailWebView>();
    view->resize(480, 320);
    view->loadHTMLString(MacrosWindowHTML::DisplayContentForDetail(DetailPageFragment(page)));
    QVAppearance::DesktopAppearanceChanged(false);
    return view;
}
} // namespace

QV_REGISTER_SCREEN(MacrosWindowDetailNothingLight, "MacrosWindowDetailNothingLight")
{
    return BuildDetailPage(DetailPage::Nothing, false);
}

QV_REGISTER_SCREEN(MacrosWindowDetailNothingDark, "MacrosWindowDetailNothingDark")
{
    return BuildDetailPage(DetailPage::Nothing, true);
}

QV_REGISTER_SCREEN(MacrosWindowDetailMultipleLight, "MacrosWindowDetailMultipleLight")
{
    return BuildDetailPage(DetailPage::Multiple, false);
}

QV_REGISTER_SCREEN(MacrosWindowDetailMultipleDark, "MacrosWindowDetailMultipleDark")
{
    return BuildDetailPage(DetailPage::Multiple, true);
}

QV_REGISTER_SCREEN(MacrosWindowDetailDisabledGroupsLight, "MacrosWindowDetailDisabledGroupsLight")
{
    return BuildDetailPage(DetailPage::DisabledGroups, false);
}

QV_REGISTER_SCREEN(MacrosWindowDetailDisabledGroupsDark, "MacrosWindowDetailDisabledGroupsDark")
{
    return BuildDetailPage(DetailPage::DisabledGroups, true);
}

TEST(MacrosWindowDetailPagesScreens, TheBodyTakesTheColoursOfItsAppearanceClass)
{
    const struct
    {
        DetailPage page;
        bool dark;
        QColor background;
    } cases[] = {
        {DetailPage::Nothing, false, QColor(0xff, 0xff, 0xff)},  {DetailPage::Nothing, true, QColor(0x1e, 0x1e, 0x1e)},
        {DetailPage::DisabledGroups, false, QColor(0xff, 0xff, 0xff)}, {DetailPage::DisabledGroups, true, QColor(0x1e, 0x1e, 0x1e)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dark ? "dark" : "light");
        const std::unique_ptr<DetailWebView> view = BuildDetailPage(c.page, c.dark);
        view->show();
        const QImage image = view->grab().toImage();
        // Far from any text: the body's own background.
        EXPECT_EQ(image.pixelColor(image.width() - 20, image.height() - 20).rgb(), c.background.rgb());
        EXPECT_EQ(image.pixelColor(20, image.height() - 10).rgb(), c.background.rgb());
    }
    // The message is drawn lighter than the dark body and darker than the light one.
    const std::unique_ptr<DetailWebView> light = BuildDetailPage(DetailPage::Nothing, false);
    const std::unique_ptr<DetailWebView> dark = BuildDetailPage(DetailPage::Nothing, true);
    int lightInk = 255;
    int darkInk = 0;
    const QImage lightImage = light->grab().toImage();
    const QImage darkImage = dark->grab().toImage();
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < lightImage.width(); ++x)
        {
            lightInk = std::min(lightInk, lightImage.pixelColor(x, y).lightness());
            darkInk = std::max(darkInk, darkImage.pixelColor(x, y).lightness());
        }
    EXPECT_LT(lightInk, 200);
    EXPECT_GT(darkInk, 0x1e + 40);
}

TEST(MacrosWindowDetailPagesScreens, SwitchingTheClassRedrawsTheKeptPageInTheOtherColours)
{
    const std::unique_ptr<DetailWebView> view = BuildDetailPage(DetailPage::Multiple, false);
    view->show();
    EXPECT_EQ(view->grab().toImage().pixelColor(10, 300).rgb(), QColor(Qt::white).rgb());
    ASSERT_TRUE(view->evaluateJavaScript(QStringLiteral("document.body.className=\"DarkMode\";")));
    EXPECT_EQ(view->grab().toImage().pixelColor(10, 300).rgb(), QColor(0x1e, 0x1e, 0x1e).rgb());
}
