// Stand-in: a macro group's palette: the group's entries under the group's name and settings,
// its place kept under "WindowPosition-<UID>", closed when the group lets it go. Missing: keeping
// palettes across a reload of the macro file (they close and open again), the palette-under-the-
// mouse placement, and the global and active-groups palettes. Main thread only.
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
    // the palette closes when the handle goes. Null when no palette can be made.
    static std::unique_ptr<MacroGroupDisplayController> newMacroGroupPaletteWithMacroGroup(MMacroGroup& group);

    void UpdateMacroItemList(std::vector<MacroPaletteItem>& items) override;
    void SetWindowPositionFromPref() override;
    void SaveWindowPositionToPref() override;
    std::optional<QImage> GetIconImage() override;

    // Title, settings and entries from the group again.
    void Resetup();
    // The group has let the palette go: it no longer tells the group when it closes.
    void Detach() { mMacroGroupUID.clear(); }

protected:
    void windowWillClose() override;

private:
    MMacroGroup* Group() const;

    QVPreferences::PreferenceID mWindowLocationPrefID;
    QString mMacroGroupUID;
    MMacroGroup* mGroupDuringSetup = nullptr;
};
