#include "PaletteDrawing.h"

#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/ThemedPaletteThemes.h"
#include "Macros/MMacro.h"
#include "Palette/ThemedPaletteWindowController.h"
#include "Themed/ThemedPaletteController.h"

namespace
{
class DrawnPalette : public ThemedPaletteWindowController
{
public:
    DrawnPalette(const QStringList& names, const QString& actionType) : mNames(names), mActionType(actionType) {}
    void UpdateMacroItemList(std::vector<MacroPaletteItem>& items) override
    {
        for (const QString& name : mNames)
        {
            std::shared_ptr<MMacro> macro;
            if (mActionType.isEmpty())
            {
                macro = std::make_shared<MMacro>();
                macro->SetName(name);
            }
            else
                macro = std::make_shared<MMacro>(QVariantMap{
                    {QStringLiteral("Name"), name},
                    {QStringLiteral("Triggers"), QVariantList{}},
                    {QStringLiteral("Actions"),
                     QVariantList{QVariantMap{{QStringLiteral("MacroActionType"), mActionType},
                                              {QStringLiteral("Text"), name}}}}});
            items.push_back(MMacro::LoosePaletteItem(std::move(macro)));
        }
    }
    void SetWindowPositionFromPref() override {}
    void SaveWindowPositionToPref() override {}

private:
    QStringList mNames;
    QString mActionType;
};
} // namespace

std::unique_ptr<QWidget> TestSupport::PalettePanel(const QString& title, const QStringList& names, bool shrink,
                                                   const QString& actionType)
{
    QVLayoutLoader::InstallToolkitClasses();
    ThemedPaletteThemeStandard::InstallThemes();
    auto* palette = new DrawnPalette(names, actionType);
    if (!palette->Setup())
    {
        delete palette;
        return std::make_unique<QWidget>();
    }
    ThemedPaletteInfo info;
    info.mUseDefaultInstead = false;
    info.mShrink = shrink;
    info.mTheme = QStringLiteral("Traditional");
    palette->setTitle(title);
    palette->setTheme(info);
    palette->ResyncMatrix(false);
    std::unique_ptr<QWidget> panel(palette->panel());
    palette->themedPaletteController()->setParent(panel.get());
    palette->setWindow(nullptr);
    qvr::removeWindowController(palette);
    return panel;
}
