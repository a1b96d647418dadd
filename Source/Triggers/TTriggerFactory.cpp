#include "Triggers/TTriggerFactory.h"

#include "Triggers/TAppearanceTrigger.h"
#include "Triggers/TAudioOutputDeviceTrigger.h"
#include "Triggers/TAudioOutputDeviceTriggerManager.h"
#include "Triggers/TAppearanceTriggerManager.h"
#include "Triggers/TEngineLaunchTrigger.h"
#include "Triggers/TEngineLaunchTriggerManager.h"
#include "Triggers/TLoginTrigger.h"
#include "Triggers/TLoginTriggerManager.h"
#include "Triggers/TWakeTrigger.h"
#include "Triggers/TWakeTriggerManager.h"
#include "Triggers/TSleepTrigger.h"
#include "Triggers/TSleepTriggerManager.h"
#include "Triggers/TUnlockTrigger.h"
#include "Triggers/TUnlockTriggerManager.h"
#include "Triggers/TDisplayTrigger.h"
#include "Triggers/TDisplayTriggerManager.h"
#include "Triggers/TPowerTrigger.h"
#include "Triggers/TPowerTriggerManager.h"
#include "Triggers/TSpaceTrigger.h"
#include "Triggers/TSpaceTriggerManager.h"
#include "Triggers/TApplicationTrigger.h"
#include "Triggers/TApplicationTriggerManager.h"
#include "Triggers/TCronTrigger.h"
#include "Triggers/TCronTriggerManager.h"
#include "Triggers/TClipboardFilterTrigger.h"
#include "Triggers/TClipboardFilterTriggerManager.h"
#include "Triggers/TClipboardTrigger.h"
#include "Triggers/TClipboardTriggerManager.h"
#include "Triggers/TDraggedFileTrigger.h"
#include "Triggers/TDraggedFileTriggerManager.h"
#include "Triggers/TFocusedWindowTrigger.h"
#include "Triggers/TFocusedWindowTriggerManager.h"
#include "Triggers/TFolderTrigger.h"
#include "Triggers/TFolderTriggerManager.h"
#include "Triggers/TGestureTrigger.h"
#include "Triggers/TGestureTriggerManager.h"
#include "Triggers/TGroupStatusMenuTrigger.h"
#include "Triggers/TGroupStatusMenuTriggerManager.h"
#include "Triggers/THIDTrigger.h"
#include "Triggers/THIDTriggerManager.h"
#include "Triggers/THotKeyTrigger.h"
#include "Triggers/TIdleTrigger.h"
#include "Triggers/TIdleTriggerManager.h"
#include "Triggers/TPeriodicTrigger.h"
#include "Triggers/TPeriodicTriggerManager.h"
#include "Triggers/THotKeyTriggerManager.h"
#include "Triggers/TMacroPaletteTriggerManager.h"
#include "Triggers/TMIDITrigger.h"
#include "Triggers/TMIDITriggerManager.h"
#include "Triggers/TPublicWebTrigger.h"
#include "Triggers/TPublicWebTriggerManager.h"
#include "Triggers/TRemoteTrigger.h"
#include "Triggers/TRemoteTriggerManager.h"
#include "Triggers/TStandInTriggers.h"
#include "Triggers/TStatusMenuTriggerManager.h"
#include "Triggers/TSubroutineTrigger.h"
#include "Triggers/TSubroutineTriggerManager.h"
#include "Triggers/TTriggerTypeRows.h"
#include "Triggers/TTimeTrigger.h"
#include "Triggers/TTimeTriggerManager.h"
#include "Triggers/TTypedStringTrigger.h"
#include "Triggers/TUSBDeviceTrigger.h"
#include "Triggers/TUSBDeviceTriggerManager.h"
#include "Triggers/TVolumeTrigger.h"
#include "Triggers/TVolumeTriggerManager.h"
#include "Triggers/TWirelessNetworkTrigger.h"
#include "Triggers/TWirelessNetworkTriggerManager.h"
#include "Triggers/TTypedStringTriggerManager.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{

// The types whose triggers have settings, and so a pane of their own; the status menu's pane
// only explains it.
bool HasOwnPane(TriggerType type)
{
    switch (type)
    {
    case kTriggerTypeHotKey:
    case kTriggerTypeApplication:
    case kTriggerTypeTime:
    case kTriggerTypePeriodic:
    case kTriggerTypeStatusMenu:
    case kTriggerTypeTypedString:
    case kTriggerTypeMIDI:
    case kTriggerTypeVolume:
    case kTriggerTypeUSBDevice:
    case kTriggerTypeWirelessNetwork:
    case kTriggerTypeHID:
    case kTriggerTypeFocusedWindow:
    case kTriggerTypeFolder:
    case kTriggerTypeGesture:
    case kTriggerTypeRemote:
    case kTriggerTypeIdle:
    case kTriggerTypeCron:
    case kTriggerTypeGroupStatusMenu:
    case kTriggerTypeSubroutine:
        return true;
    default:
        return false;
    }
}

// One factory class and one static instance per type. Each has its own icon object, even where
// types share a registry entry, made when first asked for (the registry reads the desktop's
// themes, which are not known while static objects are made).
#define TRIGGER_TYPE(number, stem, factory, name, subtype, legacy, title, icon, triggerClass, managerClass)  \
    class T##factory##Factory final : public TTriggerFactory                                                 \
    {                                                                                                        \
    public:                                                                                                  \
        T##factory##Factory() : TTriggerFactory(kTriggerType##stem) {}                                       \
        const XIcon& GetTriggerIcon() const override                                                         \
        {                                                                                                    \
            static const XIcon typeIcon(QVIconRegistry::k##icon);                                            \
            return typeIcon;                                                                                 \
        }                                                                                                    \
        std::unique_ptr<TBaseTrigger> CreateTrigger() const override                                         \
        {                                                                                                    \
            return std::make_unique<T##stem##Trigger>();                                                     \
        }                                                                                                    \
        std::unique_ptr<TBaseTriggerTypeManager> CreateTriggerManager() const override                       \
        {                                                                                                    \
            return std::make_unique<T##stem##TriggerManager>();                                              \
        }                                                                                                    \
        QString TriggerEditor() const override                                                               \
        {                                                                                                    \
            return HasOwnPane(kTriggerType##stem) ? QStringLiteral("T" #stem "TriggerEditor") : QString();   \
        }                                                                                                    \
    };                                                                                                       \
    const T##factory##Factory g##stem##TriggerFactory;
#include "Triggers/TTriggerTypes.def"
#undef TRIGGER_TYPE

const TTriggerFactory* const kFactories[] = {
#define TRIGGER_TYPE(number, stem, factory, name, subtype, legacy, title, icon, triggerClass, managerClass)  \
    &g##stem##TriggerFactory,
#include "Triggers/TTriggerTypes.def"
#undef TRIGGER_TYPE
};
static_assert(std::size(kFactories) == kTriggerTypeCount);

} // namespace

const TTriggerFactory* TTriggerFactory::GetTriggerFactory(TriggerType type)
{
    if (type < 1 || type >= kTriggerTypeCount)
        return kFactories[kTriggerTypeHotKey];
    return kFactories[type];
}

QString TTriggerFactory::TriggerEditor() const
{
    return QString();
}

bool TTriggerFactory::CanAddMultipleTriggersOfThisType() const
{
    return !TriggerEditor().isEmpty();
}

bool TTriggerFactory::CanAddMultipleTriggersOfThisType(TriggerType type)
{
    return GetTriggerFactory(type)->CanAddMultipleTriggersOfThisType();
}

QString TTriggerFactory::GetTriggerTypeDescription(TriggerType type)
{
    if (type < 0 || type >= kTriggerTypeCount)
        type = kTriggerTypeHotKey;
    const QString key =
        QStringLiteral("t%1%2TriggerTitle")
            .arg(QLatin1String(kTriggerTypeRows[type].name), QLatin1String(kTriggerTypeRows[type].subtype));
    const QString text = qvr::localized(key);
    QVAssertText(text != key, "localized != key");
    return text;
}

QString TTriggerFactory::GetTriggerTitleKey(TriggerType type)
{
    if (type < 0 || type >= kTriggerTypeCount)
        type = kTriggerTypeHotKey;
    return QString::fromLatin1(kTriggerTypeRows[type].title);
}
