// The panes of the USB device and volume triggers, which share one layout pattern: a target-type
// pop-up by tag (any, named, containing, matching), the name field (hidden for any name) and a
// direction pop-up by tag (1 attached or mounted, 0 detached or unmounted). Each control sends
// the pane's change action, which writes all three settings together; a name field revealed by
// that change takes the focus. While the user has the name field focused in the front editor,
// the next device event fills the name in. The USB pane hears the engine's QV_USBDeviceChange;
// the volume pane watches the mounts itself. Built from the layouts "TUSBDeviceTrigger" and
// "TVolumeTrigger". Main thread only.
#pragma once

#include <memory>

#include <QPointer>

#include "EditorFields/ActionOnChangeTextField.h"
#include "HIFramework/QVPopUpButton.h"
#include "Platform/VolumeWatcher.h"
#include "TriggerEditors/TriggerEditorBase.h"
#include "Triggers/TNamedThingTrigger.h"

class TNamedThingTriggerEditor : public TriggerEditorOf<TNamedThingTrigger>
{
    Q_OBJECT
public:
    ActionOnChangeTextField* nameTextField() const { return mName; }
    QVPopUpButton* targetType() const { return mTargetType; }
    QVPopUpButton* appearsPopUp() const { return mAppears; }

    // Takes `name` (outside input) as the trigger's name when the user waits for one.
    void LearnName(const QString& name);

protected:
    QObject* Fill() override;
    // The change action of all three controls.
    void Changed();

    QPointer<QVPopUpButton> mTargetType;
    QPointer<ActionOnChangeTextField> mName;
    QPointer<QVPopUpButton> mAppears;
};

class TUSBDeviceTriggerEditor : public TNamedThingTriggerEditor
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* USBTargetType MEMBER mTargetType)
    Q_PROPERTY(ActionOnChangeTextField* USBNameTextField MEMBER mName)
    Q_PROPERTY(QVPopUpButton* USBAttached MEMBER mAppears)
public:
    static std::unique_ptr<TUSBDeviceTriggerEditor> New();
    TUSBDeviceTriggerEditor() = default;

    void SetupWithController(TriggerEditorRow* row) override;
    void entryWasRemoved() override;
    QObject* setFieldsForUSBDevice() { return Fill(); }
    Q_INVOKABLE void doUSBChanged(QObject*) { Changed(); }
    // The engine's word of a device attached or detached; its "Name" is the device's.
    void notificationsUSBDeviceChange(const std::optional<QVariantMap>& userInfo);

    static void InstallClasses();

private:
    bool mObserving = false;
};

class TVolumeTriggerEditor : public TNamedThingTriggerEditor
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* volumeTargetType MEMBER mTargetType)
    Q_PROPERTY(ActionOnChangeTextField* volumeNameTextField MEMBER mName)
    Q_PROPERTY(QVPopUpButton* volumeMounted MEMBER mAppears)
public:
    static std::unique_ptr<TVolumeTriggerEditor> New();
    TVolumeTriggerEditor() = default;
    ~TVolumeTriggerEditor() override;

    void SetupWithController(TriggerEditorRow* row) override;
    void entryWasRemoved() override;
    QObject* setFieldsForVolume() { return Fill(); }
    Q_INVOKABLE void doVolumeChanged(QObject*) { Changed(); }
    // A volume mounted or unmounted; its name is the last component of its mount point.
    void notificationsVolumeMountUnmount(const Platform::VolumeWatcher::Change& change);

    static void InstallClasses();

private:
    void StopWatching();
    int mWatcherToken = 0;
};
