// The "Applications" palette: the running applications that have a window on the desktop, minus
// those the user excluded, by name or by launch, the front one marked. Its visibility is the
// preference "ShowApplicationsPalette", changed through the message
// QV_ShowApplicationsPaletteChanged by the status menu, an action and the editor; closing it
// turns the preference off and announces that, quitting the engine does not. Main thread only.
#pragma once

#include <memory>

#include "Palette/ThemedPaletteWindowController.h"

class HandleAppChangedProtocol;

class ApplicationPaletteController : public ThemedPaletteWindowController
{
    Q_OBJECT
public:
    ~ApplicationPaletteController() override;

    // Engine start-up and termination.
    static void Start();
    static void Stop();
    static void showPalette();
    static void hidePalette();
    // The one open, none when closed.
    static ApplicationPaletteController* open();
    // The visibility message as the observer reads it (any process of the user may send it).
    static void showApplicationsPaletteChanged(const std::optional<QVariantMap>& userInfo);

    void UpdateMacroItemList(std::vector<MacroPaletteItem>& items) override;
    void SetWindowPositionFromPref() override;
    void SaveWindowPositionToPref() override;
    std::optional<QImage> GetIconImage() override;

    void handleFrontAppChanged();
    void resync();

protected:
    void windowWillClose() override;

private:
    bool SetupApplications();
    void StopObserving();

    std::shared_ptr<HandleAppChangedProtocol> mWatcher;
};
