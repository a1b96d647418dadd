#include "Palette/MacroGroupPaletteController.h"

#include <map>
#include <optional>

#include <QGuiApplication>
#include <QPointer>

#include "HIFramework/QVEvent.h"
#include "HIFramework/QVWindowExtensions.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroSerializedObject.h"
#include "Themed/HUDPanel.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
// During a reload: the palettes let go by their groups, by group UID, waiting to be taken back or
// closed. None at other times.
std::optional<std::map<QString, QPointer<MacroGroupPaletteController>>> gMacroGroupPaletteControllersToKill;
// Palettes taken back during the reload: they are filled again once the reload has ended, when
// their groups can be found and their macros are registered (filling them earlier would find no
// entries and hide them for a moment).
std::vector<QPointer<MacroGroupPaletteController>> gReopenedDuringDeferral;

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
        palette->Kill();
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
    if (gMacroGroupPaletteControllersToKill)
    {
        const auto waiting = gMacroGroupPaletteControllersToKill->find(group.GetUID());
        if (waiting != gMacroGroupPaletteControllersToKill->end())
        {
            QPointer<MacroGroupPaletteController> palette = waiting->second;
            gMacroGroupPaletteControllersToKill->erase(waiting);
            if (palette)
            {
                QVLog("Palette", "Reusing the palette of %@", group.GetName());
                palette->mMacroGroupUID = group.GetUID();
                gReopenedDuringDeferral.push_back(palette);
                return std::make_unique<GroupPaletteHandle>(palette);
            }
        }
    }
    auto* palette = new MacroGroupPaletteController;
    if (!palette->Setup())
    {
        delete palette;
        return nullptr;
    }
    palette->SetupWitMacroGroup(group);
    palette->ShowHide();
    return std::make_unique<GroupPaletteHandle>(palette);
}

bool MacroGroupPaletteController::macroGroupPaletteWaitingToReopenForMacroGroup(const MMacroGroup& group)
{
    if (!gMacroGroupPaletteControllersToKill)
        return false;
    const auto waiting = gMacroGroupPaletteControllersToKill->find(group.GetUID());
    return waiting != gMacroGroupPaletteControllersToKill->end() && waiting->second;
}

void MacroGroupPaletteController::DeferKills()
{
    QVAssertMessage(!gMacroGroupPaletteControllersToKill, "!gMacroGroupPaletteControllersToKill");
    gMacroGroupPaletteControllersToKill.emplace();
    gReopenedDuringDeferral.clear();
}

void MacroGroupPaletteController::CompleteKills()
{
    QVAssertMessage(bool(gMacroGroupPaletteControllersToKill), "gMacroGroupPaletteControllersToKill");
    if (!gMacroGroupPaletteControllersToKill)
        return;
    const auto waiting = std::move(*gMacroGroupPaletteControllersToKill);
    gMacroGroupPaletteControllersToKill.reset();
    for (const auto& [uid, palette] : waiting)
        if (palette)
            palette->Kill();
    const auto reopened = std::move(gReopenedDuringDeferral);
    gReopenedDuringDeferral.clear();
    for (const QPointer<MacroGroupPaletteController>& palette : reopened)
        if (palette)
            palette->Resetup();
}

void MacroGroupPaletteController::Kill()
{
    MMacroGroup* group = Group();
    const QString uid = mMacroGroupUID;
    if (group)
        group->MacroGroupPaletteClosed();
    mMacroGroupUID.clear();
    if (gMacroGroupPaletteControllersToKill && group)
    {
        (*gMacroGroupPaletteControllersToKill)[uid] = this;
        return;
    }
    if (HUDPanel* shown = panel(); shown && !mClosing)
        shown->CloseWindowNow();
}

MMacroGroup* MacroGroupPaletteController::Group() const
{
    if (mMacroGroupUID.isEmpty())
        return nullptr;
    if (mGroupDuringSetup)
        return mGroupDuringSetup;
    return MMacroSerializedObject::FindMacroGroupByUID(mMacroGroupUID);
}

bool MacroGroupPaletteController::ApplySettings(const MMacroGroup& group)
{
    setTitle(qvr::stringWithoutSortingCharacters(group.GetName()));
    ThemedPaletteInfo settings = group.GetPaletteStyle();
    settings.UpdateForDefault();
    return setTheme(settings);
}

void MacroGroupPaletteController::SetupWitMacroGroup(MMacroGroup& group)
{
    mMacroGroupUID = group.GetUID();
    QVPreferences::GetUIDLocationPreferenceID(&mWindowLocationPrefID, group.GetUID());
    mGroupDuringSetup = &group;
    ApplySettings(group);
    ResyncMatrix(false);
    SetWindowPositionFromPref();
    mGroupDuringSetup = nullptr;
    XNotificationCenter::AddCocoaObserver(
        this, [later = QPointer<MacroGroupPaletteController>(this)](const XNotification&) {
            if (later)
                later->themeEditorChangedDefaultTheme();
        },
        QStringLiteral("QV_ThemeEditorChangedDefaultTheme"));
    // The engine registers a group's macros once it knows the front application, which may be
    // after the palette is made: the palette follows every adjustment, as the global one does.
    XNotificationCenter::AddCocoaObserver(
        this, [later = QPointer<MacroGroupPaletteController>(this)](const XNotification&) {
            if (later)
                later->Resetup();
        },
        QStringLiteral("QV_AdjustedMacrosForApp"));
}

void MacroGroupPaletteController::ResetupWitMacroGroup(MMacroGroup& group)
{
    mMacroGroupUID = group.GetUID();
    mGroupDuringSetup = &group;
    // A shown palette is filled once, with its new title and theme: filling it again would list
    // and lay out every entry a second time for the same cells.
    if (!ApplySettings(group))
        ResyncMatrix(true);
    mGroupDuringSetup = nullptr;
}

void MacroGroupPaletteController::Resetup()
{
    // A palette taken back during a reload waits for its end.
    if (gMacroGroupPaletteControllersToKill)
        for (const QPointer<MacroGroupPaletteController>& reopened : gReopenedDuringDeferral)
            if (reopened == this)
                return;
    if (MMacroGroup* group = Group())
        ResetupWitMacroGroup(*group);
}

void MacroGroupPaletteController::themeEditorChangedDefaultTheme()
{
    MMacroGroup* group = Group();
    if (!group || !group->GetPaletteStyle().GetUseDefaultInstead())
        return;
    ThemedPaletteInfo settings = group->GetPaletteStyle();
    settings.UpdateForDefault();
    setTheme(settings);
}

void MacroGroupPaletteController::UpdateMacroItemList(std::vector<MacroPaletteItem>& items)
{
    if (MMacroGroup* group = Group())
        group->GetMacroPaletteItemList(items);
}

void MacroGroupPaletteController::SetWindowPositionFromPref()
{
    MMacroGroup* group = Group();
    HUDPanel* shown = panel();
    if (group && shown && group->GetPaletteUnderMouse())
    {
        qvr::MoveWindowUnderMouse(shown);
        return;
    }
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

void MacroGroupPaletteController::LaunchQuavrel(QObject*)
{
    LaunchQuavrelWithModifiers(QVEvent::ModifierFlagsFromQt(int(QGuiApplication::keyboardModifiers())));
}

void MacroGroupPaletteController::LaunchQuavrelWithModifiers(uint64_t cocoaFlags)
{
    if (Modifiers::CocoaModifiersMeanEdit(cocoaFlags))
    {
        if (MMacroGroup* group = Group())
            group->Edit();
        return;
    }
    ThemedPaletteWindowController::LaunchQuavrel(nullptr);
}

MacroGroupPaletteController::~MacroGroupPaletteController()
{
    XNotificationCenter::RemoveEveryCocoaObserver(this);
}

void MacroGroupPaletteController::windowWillClose()
{
    mClosing = true;
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    // The user closed it: the group lets go of it (which deletes its handle, not this).
    if (MMacroGroup* group = Group())
    {
        mMacroGroupUID.clear();
        group->MacroGroupPaletteClosed();
    }
    ThemedPaletteWindowController::windowWillClose();
}
