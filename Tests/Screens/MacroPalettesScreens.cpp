// The engine's standing palettes built from a macro file loaded as the engine loads it: a
// group's palette, the global palette of macros with palette triggers, the active-groups palette,
// and the applications palette of a simulated desktop with its front application marked.
#include <gtest/gtest.h>

#include "Defines/QVPreferences.h"
#include "HIFramework/QVLayoutLoader.h"
#include "MFramework/ThemedPaletteInfo.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/ThemedPaletteThemes.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroPreferenceFile.h"
#include "Macros/MacroGroupDisplays.h"
#include "Palette/ActiveMacroGroupsPaletteController.h"
#include "Palette/ApplicationPaletteController.h"
#include "Palette/MacroGroupPaletteController.h"
#include "Palette/MacroPaletteController.h"
#include "Palette/QVMacroGroupDisplays.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "ScreenRegistry.h"
#include "Themed/HUDPanel.h"
#include "Themed/ThemedPaletteController.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XPropertyList.h"
#include "XCAF/XRunningApplicationsList.h"

namespace
{
QVariantMap FixtureMacro(const QString& name, int serial, bool palette = false)
{
    QVariantList triggers;
    if (palette)
        triggers.append(QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("MacroPalette")}});
    return {{QStringLiteral("Name"), name},
            {QStringLiteral("UID"), QStringLiteral("5C3E0000-0000-4000-8000-0000000000%1").arg(serial, 2, 10, QChar(u'0'))},
            {QStringLiteral("Triggers"), triggers},
            {QStringLiteral("Actions"), QVariantList()}};
}

QByteArray FixtureFile()
{
    const QVariantMap steady{{QStringLiteral("UseDefaultInstead"), false}, {QStringLiteral("Shrink"), false}};
    const QVariantList groups{
        QVariantMap{{QStringLiteral("Name"), QStringLiteral("Web Tools")},
                    {QStringLiteral("UID"), QStringLiteral("5C3E0000-0000-4000-8000-00000000AA01")},
                    {QStringLiteral("Activate"), QStringLiteral("AlwaysWithPalette")},
                    {QStringLiteral("Theme"), steady},
                    {QStringLiteral("Macros"), QVariantList{FixtureMacro(QStringLiteral("Open Mail"), 1),
                                                            FixtureMacro(QStringLiteral("Search Selection"), 2),
                                                            FixtureMacro(QStringLiteral("Paste as Plain Text"), 3)}}},
        QVariantMap{{QStringLiteral("Name"), QStringLiteral("Everywhere")},
                    {QStringLiteral("UID"), QStringLiteral("5C3E0000-0000-4000-8000-00000000AA02")},
                    {QStringLiteral("Macros"), QVariantList{FixtureMacro(QStringLiteral("Insert Date"), 4, true),
                                                            FixtureMacro(QStringLiteral("Lock Screen"), 5, true)}}},
    };
    return *PlistToData(QVariantMap{{QStringLiteral("MacroGroups"), groups}});
}

// The fixture model and desktop while one screen is built.
class Fixture
{
public:
    Fixture()
    {
        QVLayoutLoader::InstallToolkitClasses();
        ThemedPaletteThemeStandard::InstallThemes();
        mDesktop = std::make_shared<Platform::SimulatedDesktop>();
        mDesktop->SetScreens({Platform::DesktopScreen(QRectF(0, 0, 1000, 800), true)});
        Platform::XDesktop::Install(mDesktop);
        TTriggerManagerDomain::CreateTriggerManagers();
        mDomain = std::make_unique<MMacroDomain>();
        QVMacroGroupDisplays::Install();
        const QByteArray file = FixtureFile();
        MMacroPreferenceFile::LoadOrReloadAllMacros(&file);
    }
    ~Fixture()
    {
        mDomain.reset();
        TTriggerManagerDomain::Terminate();
        MacroGroupDisplays::Install(nullptr);
        XRunningApplicationsList::Stop();
        Platform::XDesktop::Install(nullptr);
    }
    Platform::SimulatedDesktop& Desktop() { return *mDesktop; }

private:
    std::shared_ptr<Platform::SimulatedDesktop> mDesktop;
    std::unique_ptr<MMacroDomain> mDomain;
};

// The palette's panel laid out with its entries, kept with the content that draws it once the
// controller is let go.
std::unique_ptr<QWidget> Detach(ThemedPaletteWindowController* palette)
{
    if (!palette || !palette->panel())
        return std::make_unique<QWidget>();
    palette->ResyncMatrix(false);
    std::unique_ptr<QWidget> panel(palette->panel());
    palette->themedPaletteController()->setParent(panel.get());
    palette->setWindow(nullptr);
    qvr::removeWindowController(palette);
    return panel;
}
} // namespace

QV_REGISTER_SCREEN(MacroGroupPalette, "MacroGroupPalette")
{
    Fixture fixture;
    const auto palettes = qvr::windowControllersWithClass(MacroGroupPaletteController::staticMetaObject);
    return Detach(palettes.empty() ? nullptr : static_cast<ThemedPaletteWindowController*>(palettes.front()));
}

QV_REGISTER_SCREEN(GlobalMacroPalette, "GlobalMacroPalette")
{
    // Expanded to its list (the kind's settings otherwise keep it as its icon until hovered).
    QVPreferences::Set(QVPreferences::kGlobalMacroPaletteStyleID,
                       QVariantMap{{QStringLiteral("UseDefaultInstead"), false}, {QStringLiteral("Shrink"), false}});
    ThemedPaletteInfo::ResetKindsForTesting();
    Fixture fixture;
    std::unique_ptr<QWidget> panel = Detach(MacroPaletteController::sharedMacroPaletteController());
    QVPreferences::Set(QVPreferences::kGlobalMacroPaletteStyleID, QVariantMap());
    ThemedPaletteInfo::ResetKindsForTesting();
    return panel;
}

QV_REGISTER_SCREEN(ActiveMacroGroupsPalette, "ActiveMacroGroupsPalette")
{
    Fixture fixture;
    ActiveMacroGroupsPaletteController::Show();
    return Detach(ActiveMacroGroupsPaletteController::open());
}

QV_REGISTER_SCREEN(ApplicationsPalette, "ApplicationsPalette")
{
    Fixture fixture;
    for (const char* name : {"Mail", "Files", "Terminal"})
    {
        Platform::DesktopApplication application;
        application.name = QString::fromLatin1(name);
        application.bundleIdentifier = QStringLiteral("org.example.") + application.name;
        application.path = QStringLiteral("/opt/") + application.name;
        fixture.Desktop().LaunchInFront(application);
    }
    XRunningApplicationsList::Start();
    XRunningApplicationsList::UpdateNow();
    ApplicationPaletteController::showPalette();
    return Detach(ApplicationPaletteController::open());
}

TEST(MacroPalettesScreens, EachPaletteShowsItsFixtureEntriesAndTheFrontApplicationIsMarked)
{
    struct Case
    {
        const char* screen;
        QStringList titles;
        QStringList marked;
    };
    const Case cases[] = {
        {"MacroGroupPalette", {"Open Mail", "Paste as Plain Text", "Search Selection"}, {}},
        {"GlobalMacroPalette", {"Insert Date", "Lock Screen"}, {}},
        {"ActiveMacroGroupsPalette", {"Everywhere", "Web Tools"}, {}},
        {"ApplicationsPalette", {"Files", "Mail", "Terminal"}, {"Terminal"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.screen);
        std::unique_ptr<QWidget> panel;
        for (const Screens::Screen& screen : Screens::Registry())
            if (screen.name == QLatin1String(c.screen))
                panel = screen.build();
        ASSERT_TRUE(panel);
        auto* content = panel->findChild<ThemedPaletteController*>();
        ASSERT_NE(content, nullptr);
        QStringList titles, marked;
        for (const int32_t cell : content->filledCells())
        {
            titles << content->cellTitle(cell);
            if (content->cellMarked(cell))
                marked << content->cellTitle(cell);
        }
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(marked, c.marked);
    }
}
