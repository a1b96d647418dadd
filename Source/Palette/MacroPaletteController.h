// The global macro palette, titled "Quavrel": every macro with a palette trigger. One per
// engine, made when the launch's macros are loaded and kept until the engine quits; its close
// button and the hide action only hide it, and showing brings it back where it was. Main
// thread only.
#pragma once

#include "Palette/ThemedPaletteWindowController.h"

class MacroPaletteController : public ThemedPaletteWindowController
{
    Q_OBJECT
public:
    ~MacroPaletteController() override;

    // Makes it once; later calls give the same one.
    static MacroPaletteController* sharedMacroPaletteController();
    // The one made, none before.
    static MacroPaletteController* existing();
    static void showPalette();
    static void hidePalette();
    static void togglePalette();
    // Whether the user or an action has hidden it.
    static bool isHidden();

    void UpdateMacroItemList(std::vector<MacroPaletteItem>& items) override;
    void SetWindowPositionFromPref() override;
    void SaveWindowPositionToPref() override;
    bool ForceHidden() const override;
    bool TriggerIncludesPalette() const override { return false; }
    void CloseWindow(QObject* sender) override;

private:
    bool SetupGlobal();
    void themeEditorChanged(const std::optional<QVariantMap>& userInfo);
};
