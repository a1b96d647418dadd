#include "Palette/ActiveMacroGroupsPaletteController.h"

#include <algorithm>

#include <QPointer>

#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/ThemedPaletteInfo.h"
#include "MFramework/XIcon.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Actions/Executor/MacroPaletteItemActions.h"
#include "Themed/HUDPanel.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
// Held strongly until hidden or closed.
ActiveMacroGroupsPaletteController* gActiveMacroGroupsPaletteController = nullptr;
} // namespace

ActiveMacroGroupsPaletteController* ActiveMacroGroupsPaletteController::open()
{
    return gActiveMacroGroupsPaletteController;
}

void ActiveMacroGroupsPaletteController::Show()
{
    QVLog("ActiveMacroGroupsPalette", "Active Macro Groups show");
    if (gActiveMacroGroupsPaletteController)
        return;
    auto* palette = new ActiveMacroGroupsPaletteController;
    if (!palette->SetupActiveGroups())
    {
        delete palette;
        return;
    }
    gActiveMacroGroupsPaletteController = palette;
    palette->ShowHide();
    XNotificationCenter::AddCocoaObserver(
        palette, [later = QPointer<ActiveMacroGroupsPaletteController>(palette)](const XNotification&) {
            if (later)
                later->resync();
        },
        QStringLiteral("QV_AdjustedMacrosForApp"));
    XNotificationCenter::AddCocoaObserver(
        palette, [later = QPointer<ActiveMacroGroupsPaletteController>(palette)](const XNotification&) {
            if (later)
                later->resync();
        },
        QStringLiteral("QV_UpdateActiveMacrosPalette"));
}

void ActiveMacroGroupsPaletteController::Hide()
{
    if (gActiveMacroGroupsPaletteController)
        gActiveMacroGroupsPaletteController->Kill();
}

bool ActiveMacroGroupsPaletteController::IsVisible()
{
    return gActiveMacroGroupsPaletteController != nullptr;
}

bool ActiveMacroGroupsPaletteController::SetupActiveGroups()
{
    if (!Setup())
        return false;
    setTitle(QStringLiteral("Active Macro Groups"));
    setTheme(ThemedPaletteInfo(ThemedPaletteInfoKinds::kDefault));
    SetWindowPositionFromPref();
    ResyncMatrix(false);
    // Again, now that the palette has its real size.
    SetWindowPositionFromPref();
    XNotificationCenter::AddCocoaObserver(
        this, [later = QPointer<ActiveMacroGroupsPaletteController>(this)](const XNotification&) {
            if (later)
                later->setTheme(ThemedPaletteInfo(ThemedPaletteInfoKinds::kDefault));
        },
        QStringLiteral("QV_ThemeEditorChangedDefaultTheme"));
    return true;
}

void ActiveMacroGroupsPaletteController::resync()
{
    QVAssertMessage(gActiveMacroGroupsPaletteController != nullptr, "gActiveMacroGroupsPaletteController");
    ResyncMatrix(true);
}

void ActiveMacroGroupsPaletteController::Kill()
{
    if (HUDPanel* shown = panel())
        shown->CloseWindowNow();
}

void ActiveMacroGroupsPaletteController::UpdateMacroItemList(std::vector<MacroPaletteItem>& items)
{
    MMacroDomain::DoForEveryMacroGroup([&items](MMacroGroup* group) {
        if (group && group->AllMacrosRegistered())
            items.push_back(MacroPaletteItem::ForMacroGroup(group->GetUID()));
    });
    std::stable_sort(items.begin(), items.end(), MacroPaletteItemActions::Less);
}

void ActiveMacroGroupsPaletteController::SetWindowPositionFromPref()
{
    ThemedPaletteWindowController::SetWindowPositionFromPref(QVPreferences::kActiveMacroGroupsPalette_LocationID);
}

void ActiveMacroGroupsPaletteController::SaveWindowPositionToPref()
{
    if (HUDPanel* shown = panel())
        qvr::SaveWindowPositionAndSizeToPref(shown, QVPreferences::kActiveMacroGroupsPalette_LocationID);
}

std::optional<QImage> ActiveMacroGroupsPaletteController::GetIconImage()
{
    static const std::optional<QImage> folder = []() -> std::optional<QImage> {
        const auto image = XIcon(QVIconRegistry::kGenericFolder).GetImageForDisplay();
        if (!image || image->Representations().empty())
            return std::nullopt;
        return image->Representations().front().pixels;
    }();
    return folder;
}

ActiveMacroGroupsPaletteController::~ActiveMacroGroupsPaletteController()
{
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    if (gActiveMacroGroupsPaletteController == this)
        gActiveMacroGroupsPaletteController = nullptr;
}

void ActiveMacroGroupsPaletteController::windowWillClose()
{
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    if (gActiveMacroGroupsPaletteController == this)
        gActiveMacroGroupsPaletteController = nullptr;
    ThemedPaletteWindowController::windowWillClose();
}
