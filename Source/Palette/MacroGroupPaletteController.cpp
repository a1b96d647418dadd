#include "Palette/MacroGroupPaletteController.h"

#include <QPointer>

#include "HIFramework/QVWindowExtensions.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroSerializedObject.h"
#include "XCAF/XNotificationCenter.h"
#include "Themed/HUDPanel.h"

namespace
{
// The group's hold on its palette.
class GroupPaletteHandle : public MacroGroupDisplayController
{
public:
    explicit GroupPaletteHandle(MacroGroupPaletteController* palette) : mPalette(palette) {}
    ~GroupPaletteHandle() override { Kill(); }
    void Kill() override
    {
        if (!mPalette)
            return;
        MacroGroupPaletteController* palette = mPalette;
        mPalette = nullptr;
        palette->Detach();
        if (HUDPanel* panel = palette->panel())
            panel->CloseWindowNow();
    }
    void Resetup() override
    {
        if (mPalette)
            mPalette->Resetup();
    }

private:
    QPointer<MacroGroupPaletteController> mPalette;
};
} // namespace

std::unique_ptr<MacroGroupDisplayController> MacroGroupPaletteController::newMacroGroupPaletteWithMacroGroup(MMacroGroup& group)
{
    auto* palette = new MacroGroupPaletteController;
    palette->mMacroGroupUID = group.GetUID();
    QVPreferences::GetUIDLocationPreferenceID(&palette->mWindowLocationPrefID, group.GetUID());
    if (!palette->Setup())
    {
        delete palette;
        return nullptr;
    }
    // While the macro file loads, the group cannot be found by its UID yet: it is used directly
    // here, and the palette looks again once the load has finished.
    palette->mGroupDuringSetup = &group;
    palette->Resetup();
    palette->SetWindowPositionFromPref();
    palette->ShowHide();
    palette->mGroupDuringSetup = nullptr;
    // The engine registers a group's macros once it knows the front application, which may be
    // after the palette is made: the palette follows every adjustment, as the global one does.
    XNotificationCenter::AddCocoaObserver(
        palette, [later = QPointer<MacroGroupPaletteController>(palette)](const XNotification&) {
            if (later)
                later->Resetup();
        },
        QStringLiteral("QV_AdjustedMacrosForApp"));
    return std::make_unique<GroupPaletteHandle>(palette);
}

MMacroGroup* MacroGroupPaletteController::Group() const
{
    if (mMacroGroupUID.isEmpty())
        return nullptr;
    if (mGroupDuringSetup)
        return mGroupDuringSetup;
    return MMacroSerializedObject::FindMacroGroupByUID(mMacroGroupUID);
}

void MacroGroupPaletteController::Resetup()
{
    MMacroGroup* group = Group();
    if (!group)
        return;
    setTitle(group->GetName());
    ThemedPaletteInfo settings = group->GetPaletteStyle();
    settings.UpdateForDefault();
    setTheme(settings);
    ResyncMatrix(true);
}

void MacroGroupPaletteController::UpdateMacroItemList(std::vector<MacroPaletteItem>& items)
{
    if (MMacroGroup* group = Group())
        group->GetMacroPaletteItemList(items);
}

void MacroGroupPaletteController::SetWindowPositionFromPref()
{
    ThemedPaletteWindowController::SetWindowPositionFromPref(mWindowLocationPrefID);
}

void MacroGroupPaletteController::SaveWindowPositionToPref()
{
    if (HUDPanel* shown = panel())
        qvr::SaveWindowPositionAndSizeToPref(shown, mWindowLocationPrefID);
}

std::optional<QImage> MacroGroupPaletteController::GetIconImage()
{
    MMacroGroup* group = Group();
    if (!group)
        return std::nullopt;
    const auto image = group->GetXIconForPalette().GetImageForDisplay();
    if (!image || image->Representations().empty())
        return std::nullopt;
    return image->Representations().front().pixels;
}

MacroGroupPaletteController::~MacroGroupPaletteController()
{
    XNotificationCenter::RemoveEveryCocoaObserver(this);
}

void MacroGroupPaletteController::windowWillClose()
{
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    ThemedPaletteWindowController::windowWillClose();
    // The user closed it: the group lets go of it (which deletes its handle, not this).
    if (MMacroGroup* group = Group())
    {
        Detach();
        group->MacroGroupPaletteClosed();
    }
}
