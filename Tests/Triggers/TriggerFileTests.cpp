#include <typeinfo>

#include "Macros/MMacro.h"
#include "Macros/MacroTestSupport.h"
#include "TriggerTestSupport.h"
#include "Triggers/TApplicationTriggerManager.h"
#include "Triggers/TCronTriggerManager.h"
#include "Triggers/TClipboardFilterTriggerManager.h"
#include "Triggers/TClipboardTriggerManager.h"
#include "Triggers/TDraggedFileTriggerManager.h"
#include "Triggers/TFolderTriggerManager.h"
#include "Triggers/TGroupStatusMenuTriggerManager.h"
#include "Triggers/TPeriodicTriggerManager.h"
#include "Triggers/THotKeyTriggerManager.h"
#include "Triggers/TIdleTriggerManager.h"
#include "Triggers/TMacroPaletteTriggerManager.h"
#include "Triggers/TPublicWebTriggerManager.h"
#include "Triggers/TRemoteTriggerManager.h"
#include "Triggers/TFocusedWindowTriggerManager.h"
#include "Triggers/TStandInTriggerManager.h"
#include "Triggers/TStatusMenuTriggerManager.h"
#include "Triggers/TGestureTriggerManager.h"
#include "Triggers/THIDTriggerManager.h"
#include "Triggers/TMIDITriggerManager.h"
#include "Triggers/TSubroutineTriggerManager.h"
#include "Triggers/TTimeTriggerManager.h"
#include "Triggers/TUnlockTriggerManager.h"
#include "Triggers/TAppearanceTriggerManager.h"
#include "Triggers/TAudioOutputDeviceTriggerManager.h"
#include "Triggers/TDisplayTriggerManager.h"
#include "Triggers/TEngineLaunchTriggerManager.h"
#include "Triggers/TLoginTriggerManager.h"
#include "Triggers/TPowerTriggerManager.h"
#include "Triggers/TSleepTriggerManager.h"
#include "Triggers/TSpaceTriggerManager.h"
#include "Triggers/TWakeTriggerManager.h"
#include "Triggers/TTypedStringTriggerManager.h"
#include "Triggers/TUSBDeviceTriggerManager.h"
#include "Triggers/TVolumeTriggerManager.h"
#include "Triggers/TWirelessNetworkTriggerManager.h"

namespace
{

using TriggerTests::TriggerTest;

// Whether the manager of the trigger's type has it registered, asked the way that manager keeps it.
bool RegisteredWithItsManager(TBaseTrigger* trigger)
{
    TBaseTriggerTypeManager* manager =
        TTriggerManagerDomain::GetTriggerManagerOfType(trigger->GetTriggerType());
    const uint32_t serial = trigger->GetSerialNumber();
    const QString uid = trigger->GetMacro()->GetUID();
    if (auto* standIn = dynamic_cast<TStandInTriggerManager*>(manager))
        return standIn->GetRegisteredTriggers().Contains(serial);
    if (auto* web = dynamic_cast<TPublicWebTriggerManager*>(manager))
        return web->GetRegisteredTriggers().Contains(serial);
    if (auto* subroutine = dynamic_cast<TSubroutineTriggerManager*>(manager))
        return subroutine->GetRegisteredTriggers().Contains(serial);
    if (auto* dragged = dynamic_cast<TDraggedFileTriggerManager*>(manager))
        return dragged->MacroContainsDraggedFileTrigger(uid);
    if (auto* time = dynamic_cast<TTimeTriggerManager*>(manager))
        return time->GetTimes().TimeOf(time->CastTrigger(trigger)).has_value();
    if (auto* periodic = dynamic_cast<TPeriodicTriggerManager*>(manager))
        return periodic->GetTimes().TimeOf(periodic->CastTrigger(trigger)).has_value();
    if (auto* cron = dynamic_cast<TCronTriggerManager*>(manager))
        return cron->GetRegisteredTriggers().Contains(serial);
    if (auto* clipboard = dynamic_cast<TClipboardTriggerManager*>(manager))
        return clipboard->GetRegisteredTriggers().Contains(serial);
    if (auto* filter = dynamic_cast<TClipboardFilterTriggerManager*>(manager))
        return filter->GetRegisteredTriggers().Contains(serial);
    if (auto* folder = dynamic_cast<TFolderTriggerManager*>(manager))
        return folder->IsRegistered(static_cast<TFolderTrigger*>(trigger)->GetInterest().mUID);
    if (auto* menu = dynamic_cast<TGroupStatusMenuTriggerManager*>(manager))
        return menu->GroupStatusMenuTriggerOfMacro(uid) == trigger;
    if (auto* hotKey = dynamic_cast<THotKeyTriggerManager*>(manager))
        return hotKey->GetHotKeyTriggerSerialSet(0x100, 0).Contains(serial);
    if (auto* typed = dynamic_cast<TTypedStringTriggerManager*>(manager))
        return typed->IsInMatchTables(*typed->CastTrigger(trigger));
    if (auto* palette = dynamic_cast<TMacroPaletteTriggerManager*>(manager))
        return palette->GetRegisteredTriggers().Contains(serial);
    if (auto* statusMenu = dynamic_cast<TStatusMenuTriggerManager*>(manager))
        return statusMenu->GetRegisteredTriggers().Contains(serial);
    if (auto* unlock = dynamic_cast<TUnlockTriggerManager*>(manager))
        return unlock->GetRegisteredTriggers().Contains(serial);
    if (auto* appearance = dynamic_cast<TAppearanceTriggerManager*>(manager))
        return appearance->GetRegisteredTriggers().Contains(serial);
    if (auto* display = dynamic_cast<TDisplayTriggerManager*>(manager))
        return display->GetRegisteredTriggers().Contains(serial);
    if (auto* launch = dynamic_cast<TEngineLaunchTriggerManager*>(manager))
        return launch->GetRegisteredTriggers().Contains(serial);
    if (auto* login = dynamic_cast<TLoginTriggerManager*>(manager))
        return login->GetRegisteredTriggers().Contains(serial);
    if (auto* power = dynamic_cast<TPowerTriggerManager*>(manager))
        return power->GetRegisteredTriggers().Contains(serial);
    if (auto* sleep = dynamic_cast<TSleepTriggerManager*>(manager))
        return sleep->GetRegisteredTriggers().Contains(serial);
    if (auto* space = dynamic_cast<TSpaceTriggerManager*>(manager))
        return space->GetRegisteredTriggers().Contains(serial);
    if (auto* wake = dynamic_cast<TWakeTriggerManager*>(manager))
        return wake->GetRegisteredTriggers().Contains(serial);
    if (auto* usb = dynamic_cast<TUSBDeviceTriggerManager*>(manager))
        return usb->GetRegisteredTriggers().Contains(serial);
    if (auto* volume = dynamic_cast<TVolumeTriggerManager*>(manager))
        return volume->GetRegisteredTriggers().Contains(serial);
    if (auto* idle = dynamic_cast<TIdleTriggerManager*>(manager))
        return idle->GetRegisteredTriggers().Contains(serial);
    if (auto* remote = dynamic_cast<TRemoteTriggerManager*>(manager))
        return remote->GetRegisteredTriggers().Contains(serial);
    if (auto* application = dynamic_cast<TApplicationTriggerManager*>(manager))
        return application->IsRegistered(serial);
    if (dynamic_cast<TGestureTriggerManager*>(manager))
        return TGestureTriggerManager::IsRegistered(*static_cast<TGestureTrigger*>(trigger));
    if (dynamic_cast<THIDTriggerManager*>(manager))
        return THIDTriggerManager::IsRegistered(*static_cast<THIDTrigger*>(trigger));
    if (auto* midi = dynamic_cast<TMIDITriggerManager*>(manager))
        return midi->GetRegisteredTriggers().Contains(serial);
    if (auto* wireless = dynamic_cast<TWirelessNetworkTriggerManager*>(manager))
        return wireless->GetRegisteredTriggers().Contains(serial);
    if (auto* audio = dynamic_cast<TAudioOutputDeviceTriggerManager*>(manager))
        return audio->GetRegisteredTriggers().Contains(serial);
    if (auto* focused = dynamic_cast<TFocusedWindowTriggerManager*>(manager))
        return focused->GetRegisteredTriggers().Contains(serial);
    ADD_FAILURE() << "unknown manager " << typeid(*manager).name();
    return false;
}

TEST_F(TriggerTest, AFileWithEveryTriggerTypeLoadsRegistersAndSavesBackKeyForKey)
{
    const QVariantMap root = MacroTests::LoadPlistFixture(QStringLiteral("Triggers/EveryTriggerType.plist"));
    const QVariantList groups =
        PlistArray(root.value(QStringLiteral("MacroGroups"))).value_or(QVariantList());
    ASSERT_EQ(groups.size(), 1);
    const QVariantList macros =
        PlistArray(PlistDictionary(groups[0])->value(QStringLiteral("Macros"))).value_or(QVariantList());
    ASSERT_EQ(macros.size(), 1);
    const QVariantList entries =
        PlistArray(PlistDictionary(macros[0])->value(QStringLiteral("Triggers"))).value_or(QVariantList());
    ASSERT_EQ(entries.size(), kTriggerTypeCount);

    MMacro macro(macros[0]);
    const TTriggerList& triggers = macro.GetTriggerList();
    ASSERT_EQ(triggers.size(), size_t(kTriggerTypeCount));
    for (int type = 0; type < kTriggerTypeCount; ++type)
    {
        TBaseTrigger* trigger = triggers[size_t(type)].get();
        SCOPED_TRACE(TBaseTrigger::TypeName(TriggerType(type)).toStdString() + " " + typeid(*trigger).name());
        EXPECT_EQ(trigger->GetTriggerType(), type);
        EXPECT_EQ(TBaseTriggerTypeManager::GetTriggerBySerialNumber(trigger->GetSerialNumber()), trigger);
        EXPECT_EQ(TTriggerManagerDomain::GetTriggerManagerOfType(TriggerType(type))->CastTrigger(trigger),
                  trigger);
        EXPECT_FALSE(trigger->IsTriggerRegistered());
    }

    macro.RegisterTriggers();
    for (const auto& trigger : triggers)
    {
        SCOPED_TRACE(TBaseTrigger::TypeName(trigger->GetTriggerType()).toStdString());
        EXPECT_TRUE(trigger->IsTriggerRegistered());
        EXPECT_TRUE(RegisteredWithItsManager(trigger.get()));
    }

    const QVariantList saved =
        PlistArray(macro.CopyToPropertyList().value(QStringLiteral("Triggers"))).value_or(QVariantList());
    EXPECT_EQ(MacroTests::FirstDifference(entries, saved), QString());

    macro.UnregisterTriggers();
    for (const auto& trigger : triggers)
        EXPECT_FALSE(RegisteredWithItsManager(trigger.get()))
            << TBaseTrigger::TypeName(trigger->GetTriggerType()).toStdString();
}

} // namespace
