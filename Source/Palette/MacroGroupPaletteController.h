// A macro group's palette: the group's entries under the group's name and settings, placed at
// its saved place ("WindowPosition-<UID>") or centred under the pointer when the group asks for
// that. A reload of the macro file closes and rebuilds every group; between DeferKills and
// CompleteKills a palette whose group lets it go waits under the group's UID, and the reloaded
// group with the same UID takes the same window back, with its place and expansion, instead of
// a new one. Main thread only.
#pragma once

#include <memory>

#include "Defines/QVPreferences.h"
#include "Macros/MacroGroupDisplays.h"
#include "Palette/ThemedPaletteWindowController.h"

class MMacroGroup;

class MacroGroupPaletteController : public ThemedPaletteWindowController
{
    Q_OBJECT
public:
    ~MacroGroupPaletteController() override;
    // The group's palette, shown when it has entries; the group holds the returned handle and
    // the palette goes (or waits, during a reload) when the handle goes. Null when no palette
    // can be made.
    static std::unique_ptr<MacroGroupDisplayController> newMacroGroupPaletteWithMacroGroup(MMacroGroup& group);
    static bool macroGroupPaletteWaitingToReopenForMacroGroup(const MMacroGroup& group);
    static void DeferKills();
    static void CompleteKills();

    void UpdateMacroItemList(std::vector<MacroPaletteItem>& items) override;
    void SetWindowPositionFromPref() override;
    void SaveWindowPositionToPref() override;
    std::optional<QImage> GetIconImage() override;
    void LaunchQuavrel(QObject* sender) override;
    // The launch button's work for the given Cocoa modifier flags: exactly Option opens the group
    // in the editor, anything else launches the editor.
    void LaunchQuavrelWithModifiers(uint64_t cocoaFlags);

    void Kill();
    void Resetup();
    void ResetupWitMacroGroup(MMacroGroup& group);
    QString groupUID() const { return mMacroGroupUID; }

protected:
    void windowWillClose() override;

private:
    void SetupWitMacroGroup(MMacroGroup& group);
    // True when setting the theme filled the shown palette again.
    bool ApplySettings(const MMacroGroup& group);
    void themeEditorChangedDefaultTheme();
    MMacroGroup* Group() const;

    QVPreferences::PreferenceID mWindowLocationPrefID;
    QString mMacroGroupUID;
    // While the macro file loads, the group cannot be found by its UID yet.
    MMacroGroup* mGroupDuringSetup = nullptr;
    bool mClosing = false;
};
