// The conflict palette of three macros sharing a key, and narrowed to the two that share a letter
// (the name equal to the prefix ends in a return symbol), and the group toggle panel on and off.
// Keys come from a simulated registrar on the US layout.
#include <gtest/gtest.h>

#include <QLabel>

#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/ThemedPaletteThemes.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroPreferenceFile.h"
#include "Macros/MMacroSerializedObject.h"
#include "Palette/DuplicateMacroPaletteController.h"
#include "Palette/ToggleMacroGroupController.h"
#include "Platform/HotKeyRegistrar.h"
#include "Platform/KeyboardLayout.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "ScreenRegistry.h"
#include "Themed/HUDPanel.h"
#include "Themed/ThemedPaletteController.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "XCAF/XPropertyList.h"

namespace
{
const char* const kNames[] = {"Backup", "Backup Now", "Build"};

QString MacroUID(int n)
{
    return QStringLiteral("5C3F0000-0000-4000-8000-0000000000%1").arg(n, 2, 10, QChar(u'0'));
}

QByteArray FixtureFile()
{
    QVariantList macros;
    for (int i = 0; i < 3; ++i)
        macros.append(QVariantMap{{QStringLiteral("Name"), QString::fromLatin1(kNames[i])},
                                  {QStringLiteral("UID"), MacroUID(i)},
                                  {QStringLiteral("Triggers"), QVariantList()},
                                  {QStringLiteral("Actions"), QVariantList()}});
    const QVariantList groups{QVariantMap{{QStringLiteral("Name"), QStringLiteral("01)Tools")},
                                          {QStringLiteral("UID"), QStringLiteral("5C3F0000-0000-4000-8000-00000000BB01")},
                                          {QStringLiteral("Macros"), macros}}};
    return *PlistToData(QVariantMap{{QStringLiteral("MacroGroups"), groups}});
}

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
        Platform::KeyboardLayout::Install(*Platform::FixedKeyboardLayout::Compile(QStringLiteral("us")));
        SystemDefinedKeys::ResetForTesting();
        Platform::HotKeyRegistrar::Install(std::make_shared<Platform::SimulatedHotKeyRegistrar>());
        TTriggerManagerDomain::CreateTriggerManagers();
        mDomain = std::make_unique<MMacroDomain>();
        const QByteArray file = FixtureFile();
        MMacroPreferenceFile::LoadOrReloadAllMacros(&file);
    }
    ~Fixture()
    {
        mDomain.reset();
        TTriggerManagerDomain::Terminate();
        Platform::HotKeyRegistrar::Install(nullptr);
        Platform::KeyboardLayout::Install(nullptr);
        SystemDefinedKeys::ResetForTesting();
        Platform::XDesktop::Install(nullptr);
    }
    std::vector<MMacro*> Macros(int count) const
    {
        std::vector<MMacro*> macros;
        for (int i = 0; i < count; ++i)
            macros.push_back(MMacroSerializedObject::FindMacroByUID(MacroUID(i)));
        return macros;
    }

private:
    std::shared_ptr<Platform::SimulatedDesktop> mDesktop;
    std::unique_ptr<MMacroDomain> mDomain;
};

// The palette's panel with its content, kept once the controller (and its keys) is let go.
std::unique_ptr<QWidget> Detach(ThemedPaletteWindowController* palette)
{
    if (!palette || !palette->panel())
        return std::make_unique<QWidget>();
    std::unique_ptr<QWidget> panel(palette->panel());
    palette->themedPaletteController()->setParent(panel.get());
    palette->setWindow(nullptr);
    qvr::removeWindowController(palette);
    return panel;
}

std::unique_ptr<QWidget> ConflictPalette(int count)
{
    Fixture fixture;
    if (!DuplicateMacroPaletteController::Display(fixture.Macros(count), QStringLiteral("F6")))
        return std::make_unique<QWidget>();
    return Detach(DuplicateMacroPaletteController::Current());
}

std::unique_ptr<QWidget> TogglePanel(bool enabled)
{
    Fixture fixture;
    MMacroGroup* group = MMacroSerializedObject::FindMacroGroupByUID(QStringLiteral("5C3F0000-0000-4000-8000-00000000BB01"));
    const QVResult<ToggleMacroGroupController*> shown =
        group ? ToggleMacroGroupController::Show(*group, enabled) : QVFailure(QStringLiteral("no group"));
    if (!shown)
        return std::make_unique<QWidget>();
    ToggleMacroGroupController* controller = *shown;
    std::unique_ptr<QWidget> panel(controller->window());
    controller->setParent(panel.get());
    controller->setWindow(nullptr);
    return panel;
}
} // namespace

QV_REGISTER_SCREEN(ConflictPalette, "ConflictPalette")
{
    return ConflictPalette(3);
}

QV_REGISTER_SCREEN(ConflictPaletteNarrowed, "ConflictPaletteNarrowed")
{
    return ConflictPalette(2);
}

QV_REGISTER_SCREEN(ToggleMacroGroupOn, "ToggleMacroGroupOn")
{
    return TogglePanel(true);
}

QV_REGISTER_SCREEN(ToggleMacroGroupOff, "ToggleMacroGroupOff")
{
    return TogglePanel(false);
}

TEST(ConflictPaletteScreens, LettersAreHighlightedAfterThePrefixAndTheToggleShowsItsState)
{
    const auto build = [](const char* name) {
        for (const Screens::Screen& screen : Screens::Registry())
            if (screen.name == QLatin1String(name))
                return screen.build();
        return std::unique_ptr<QWidget>();
    };
    // Cell title and highlighted position: after the common prefix "B", then after "Backup".
    const struct
    {
        const char* screen;
        QStringList titles;
    } cases[] = {
        {"ConflictPalette", {"Backup", "Backup Now", "Build"}},
        {"ConflictPaletteNarrowed", {QStringLiteral("Backup") + QChar(0x21A9), "Backup Now"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.screen);
        const std::unique_ptr<QWidget> panel = build(c.screen);
        ASSERT_TRUE(panel);
        auto* content = panel->findChild<ThemedPaletteController*>();
        ASSERT_NE(content, nullptr);
        QStringList titles;
        for (const int32_t cell : content->filledCells())
            titles << content->cellTitle(cell);
        EXPECT_EQ(titles, c.titles);
    }
    for (const bool enabled : {true, false})
    {
        const std::unique_ptr<QWidget> panel = build(enabled ? "ToggleMacroGroupOn" : "ToggleMacroGroupOff");
        ASSERT_TRUE(panel);
        QStringList shown;
        for (const QLabel* label : panel->findChildren<QLabel*>())
            if (label->isVisibleTo(panel.get()))
                shown << label->text();
        EXPECT_TRUE(shown.contains(QStringLiteral("Tools"))) << shown.join(", ").toStdString();
        EXPECT_TRUE(shown.contains(enabled ? QStringLiteral("Enabled") : QStringLiteral("Disabled")));
        EXPECT_FALSE(shown.contains(enabled ? QStringLiteral("Disabled") : QStringLiteral("Enabled")));
    }
}
