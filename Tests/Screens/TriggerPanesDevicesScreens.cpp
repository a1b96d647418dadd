// The trigger panes of devices and watched places, each filled from a trigger of its own: a USB
// device named by part of its name, a volume of any name, a Wi-Fi network by name (its
// remembered-networks pull-down beside the field), the focused window's title, and a folder
// whose path holds a token kept as typed.
#include <QVBoxLayout>

#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVView.h"
#include "ScreenRegistry.h"
#include "Triggers/TFocusedWindowTrigger.h"
#include "Triggers/TFolderTrigger.h"
#include "Triggers/TUSBDeviceTrigger.h"
#include "Triggers/TVolumeTrigger.h"
#include "Triggers/TWirelessNetworkTrigger.h"
#include "TriggerEditors/TriggerEditorRegistry.h"

namespace
{
std::unique_ptr<QWidget> BuildDevicePanes()
{
    QVLayoutLoader::InstallToolkitClasses();
    EditorFields::InstallClasses();
    TriggerEditorRegistry::InstallTriggerEditors();
    TUSBDeviceTrigger usb;
    usb.mTargetType = TNamedThingTrigger::kTargetContaining;
    usb.mName = QStringLiteral("DataTraveler");
    TVolumeTrigger volume;
    volume.mTargetType = TNamedThingTrigger::kTargetAny;
    volume.mAppears = false;
    TWirelessNetworkTrigger wifi;
    wifi.mName = QStringLiteral("Café Guest");
    wifi.mConnected = false;
    TFocusedWindowTrigger window;
    window.SetChangeType(kFocusedWindowsTitleChanged);
    TFolderTrigger folder;
    folder.GetInterest().SetPath(QStringLiteral("~/In %Variable%Client%"));
    folder.GetInterest().mObserve = kDirectoryMonitorObserveBoth;

    auto sheet = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(sheet.get());
    for (const TBaseTrigger* trigger : std::initializer_list<const TBaseTrigger*>{&usb, &volume, &wifi, &window, &folder})
    {
        std::unique_ptr<TriggerEditorProtocol> pane =
            TriggerEditorRegistry::Create(TriggerEditorRegistry::PaneClassNameFor(trigger->GetTriggerType()));
        pane->setTrigger(*trigger);
        QVView* view = pane->view();
        view->setMinimumSize(view->size());
        layout->addWidget(view);
        if (auto* owned = dynamic_cast<QObject*>(pane.get()))
            owned->setParent(sheet.get());
        pane.release();
    }
    return sheet;
}
} // namespace

QV_REGISTER_SCREEN(TriggerPanesDevicesAndPlaces, "TriggerPanes-USB-Volume-WiFi-FocusedWindow-Folder")
{
    return BuildDevicePanes();
}
