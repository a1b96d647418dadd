// The "Active Macro Groups" palette: an entry for every macro group whose macros are active at
// the moment; a click on one opens that group in the editor. At most one exists, made when shown
// and let go when hidden or closed; showing it again makes a new one at the saved place. Main
// thread only.
#pragma once

#include "Palette/ThemedPaletteWindowController.h"

class ActiveMacroGroupsPaletteController : public ThemedPaletteWindowController
{
    Q_OBJECT
public:
    ~ActiveMacroGroupsPaletteController() override;

    static void Show();
    static void Hide();
    static void Stop() { Hide(); }
    static bool IsVisible();
    // The one open, none when hidden.
    static ActiveMacroGroupsPaletteController* open();

    void Kill();
    void UpdateMacroItemList(std::vector<MacroPaletteItem>& items) override;
    void SetWindowPositionFromPref() override;
    void SaveWindowPositionToPref() override;
    std::optional<QImage> GetIconImage() override;

protected:
    void windowWillClose() override;

private:
    bool SetupActiveGroups();
    void resync();
};
