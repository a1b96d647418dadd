#include "TriggerEditors/TNamedThingTriggerEditor.h"

#include <utility>

#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVViewExtensions.h"
#include "TriggerEditors/LearnedDeviceName.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
const QString kUSBDeviceChange = QStringLiteral("QV_USBDeviceChange");
} // namespace

QObject* TNamedThingTriggerEditor::Fill()
{
    if (!i_trigger)
    {
        QVAssertFailed("thisTrigger");
        return nullptr;
    }
    if (mTargetType)
        mTargetType->selectItemWithTag(i_trigger->mTargetType);
    if (mName)
    {
        mName->setStringValue(i_trigger->mName);
        mName->setHidden(i_trigger->mTargetType == TNamedThingTrigger::kTargetAny);
    }
    if (mAppears)
        mAppears->selectItemWithTag(i_trigger->mAppears ? 1 : 0);
    return mName;
}

void TNamedThingTriggerEditor::Changed()
{
    EditTrigger(
        [this](TNamedThingTrigger& trigger)
        {
            const qint64 tag = mTargetType ? mTargetType->selectedTag() : qint64(trigger.mTargetType);
            if (tag >= TNamedThingTrigger::kTargetAny && tag <= TNamedThingTrigger::kTargetMatching)
                trigger.mTargetType = TNamedThingTrigger::TargetType(tag);
            if (mName)
                trigger.mName = mName->stringValue();
            if (mAppears && mAppears->selectedTag() >= 0)
                trigger.mAppears = mAppears->selectedTag() != 0;
            if (mName)
            {
                const bool wasHidden = mName->isHidden();
                mName->setHidden(trigger.mTargetType == TNamedThingTrigger::kTargetAny);
                if (wasHidden && !mName->isHidden())
                    qvr::qvr_makeFirstResponder(mName);
            }
        });
}

void TNamedThingTriggerEditor::LearnName(const QString& name)
{
    if (!LearnedDeviceName::IsWaitingForName(i_view, i_trigger != nullptr, mName))
        return;
    const QString learned = LearnedDeviceName::Clean(name);
    if (learned.isEmpty())
        return;
    EditTrigger(
        [&](TNamedThingTrigger& trigger)
        {
            trigger.mName = learned;
            trigger.mTargetType = TNamedThingTrigger::kTargetNamed;
            LearnedDeviceName::ShowSelected(mName, learned);
            if (mTargetType)
                mTargetType->selectItemWithTag(TNamedThingTrigger::kTargetNamed);
        });
}

std::unique_ptr<TUSBDeviceTriggerEditor> TUSBDeviceTriggerEditor::New()
{
    auto pane = std::make_unique<TUSBDeviceTriggerEditor>();
    return LoadLayout(QStringLiteral("TUSBDeviceTrigger"), pane.get()) ? std::move(pane) : nullptr;
}

void TUSBDeviceTriggerEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(TUSBDeviceTriggerEditor::staticMetaObject,
                                       [] { return new TUSBDeviceTriggerEditor; });
}

void TUSBDeviceTriggerEditor::SetupWithController(TriggerEditorRow* row)
{
    i_controller = row;
    if (std::exchange(mObserving, true))
        return;
    XNotificationCenter::AddCocoaObserver(
        this, [this](const XNotification& note) { notificationsUSBDeviceChange(note.userInfo); },
        kUSBDeviceChange);
}

void TUSBDeviceTriggerEditor::entryWasRemoved()
{
    TriggerEditorBase::entryWasRemoved();
    mObserving = false;
}

void TUSBDeviceTriggerEditor::notificationsUSBDeviceChange(const std::optional<QVariantMap>& userInfo)
{
    if (!userInfo)
        return;
    const QVariant name = userInfo->value(QStringLiteral("Name"));
    if (name.typeId() == QMetaType::QString)
        LearnName(name.toString());
}

std::unique_ptr<TVolumeTriggerEditor> TVolumeTriggerEditor::New()
{
    auto pane = std::make_unique<TVolumeTriggerEditor>();
    return LoadLayout(QStringLiteral("TVolumeTrigger"), pane.get()) ? std::move(pane) : nullptr;
}

TVolumeTriggerEditor::~TVolumeTriggerEditor()
{
    StopWatching();
}

void TVolumeTriggerEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(TVolumeTriggerEditor::staticMetaObject,
                                       [] { return new TVolumeTriggerEditor; });
}

void TVolumeTriggerEditor::SetupWithController(TriggerEditorRow* row)
{
    i_controller = row;
    StopWatching();
    mWatcherToken = Platform::VolumeWatcher::AddHandler(
        [pane = QPointer<TVolumeTriggerEditor>(this)](const Platform::VolumeWatcher::Change& change)
        {
            if (pane)
                pane->notificationsVolumeMountUnmount(change);
        });
}

void TVolumeTriggerEditor::entryWasRemoved()
{
    TriggerEditorBase::entryWasRemoved();
    StopWatching();
}

void TVolumeTriggerEditor::StopWatching()
{
    if (mWatcherToken)
        Platform::VolumeWatcher::RemoveHandler(mWatcherToken);
    mWatcherToken = 0;
}

void TVolumeTriggerEditor::notificationsVolumeMountUnmount(const Platform::VolumeWatcher::Change& change)
{
    QString path = change.path;
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    LearnName(path.mid(path.lastIndexOf(u'/') + 1));
}
