#include "Palette/MacroPaletteController.h"

#include <QPointer>

#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/ThemedPaletteInfo.h"
#include "Themed/HUDPanel.h"
#include "Triggers/TMacroPaletteTriggerManager.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{
bool gMacroPaletteControllerHidden = false;
} // namespace

MacroPaletteController* MacroPaletteController::existing()
{
    const auto controllers = qvr::windowControllersWithClass(MacroPaletteController::staticMetaObject);
    return controllers.empty() ? nullptr : static_cast<MacroPaletteController*>(controllers.front());
}

MacroPaletteController* MacroPaletteController::sharedMacroPaletteController()
{
    if (MacroPaletteController* made = existing())
        return made;
    auto* palette = new MacroPaletteController;
    if (!palette->SetupGlobal())
    {
        delete palette;
        return nullptr;
    }
    palette->ShowHide();
    return palette;
}

bool MacroPaletteController::SetupGlobal()
{
    if (!Setup())
        return false;
    setTitle(QStringLiteral("Quavrel"));
    setTheme(ThemedPaletteInfo(ThemedPaletteInfoKinds::kGlobal));
    ResyncMatrix(false);
    SetWindowPositionFromPref();
    XNotificationCenter::AddCocoaObserver(
        this, [later = QPointer<MacroPaletteController>(this)](const XNotification&) {
            if (later && !gMacroPaletteControllerHidden)
                later->ResyncMatrix(true);
        },
        QStringLiteral("QV_AdjustedMacrosForApp"));
    XNotificationCenter::AddCocoaObserver(
        this, [later = QPointer<MacroPaletteController>(this)](const XNotification& notification) {
            if (later)
                later->themeEditorChanged(notification.userInfo);
        },
        QStringLiteral("QV_ThemeEditorChanged"));
    return true;
}

void MacroPaletteController::themeEditorChanged(const std::optional<QVariantMap>& userInfo)
{
    // Any process of the user may post it: only a string UID and a dictionary value are read.
    if (!userInfo)
        return;
    const std::optional<QString> uid = PlistString(userInfo->value(QStringLiteral("UID")));
    const std::optional<QVariantMap> value = PlistDictionary(userInfo->value(QStringLiteral("Value")));
    if (!uid || !value || *uid != ThemedPaletteInfo::UID(ThemedPaletteInfoKinds::kGlobal))
        return;
    ThemedPaletteInfo settings(*value);
    settings.SetUseDefaultInstead(false);
    setTheme(settings);
}

MacroPaletteController::~MacroPaletteController()
{
    XNotificationCenter::RemoveEveryCocoaObserver(this);
}

void MacroPaletteController::showPalette()
{
    gMacroPaletteControllerHidden = false;
    MacroPaletteController* palette = existing();
    if (!palette)
        return;
    HUDPanel* shown = palette->panel();
    if (shown && !shown->isVisible())
        palette->ResyncMatrix(true);
    palette->ShowHide();
}

void MacroPaletteController::hidePalette()
{
    gMacroPaletteControllerHidden = true;
    if (MacroPaletteController* palette = existing())
        palette->ShowHide();
}

void MacroPaletteController::togglePalette()
{
    MacroPaletteController* palette = existing();
    HUDPanel* shown = palette ? palette->panel() : nullptr;
    if (shown && shown->isVisible())
        hidePalette();
    else
        showPalette();
}

bool MacroPaletteController::isHidden()
{
    return gMacroPaletteControllerHidden;
}

void MacroPaletteController::UpdateMacroItemList(std::vector<MacroPaletteItem>& items)
{
    if (TMacroPaletteTriggerManager* manager = TMacroPaletteTriggerManager::GetManager())
        manager->GetMacroPaletteItemList(items);
}

void MacroPaletteController::SetWindowPositionFromPref()
{
    ThemedPaletteWindowController::SetWindowPositionFromPref(QVPreferences::kmacroPalette_LocationID);
}

void MacroPaletteController::SaveWindowPositionToPref()
{
    if (HUDPanel* shown = panel())
        qvr::SaveWindowPositionAndSizeToPref(shown, QVPreferences::kmacroPalette_LocationID);
}

bool MacroPaletteController::ForceHidden() const
{
    return gMacroPaletteControllerHidden;
}

void MacroPaletteController::CloseWindow(QObject*)
{
    // Closing only hides it: it lives as long as the engine.
    gMacroPaletteControllerHidden = true;
    ShowHide();
}
