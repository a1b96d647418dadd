#include "Macros/MMacroUtilities.h"

#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "Recording/QMRecordedActionLists.h"
#include "Triggers/TBaseTrigger.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{

constexpr qint64 kNoKeyCode = 0x7FFF;

const QString kTriggerTypeKey = QStringLiteral("MacroTriggerType");

std::unique_ptr<TBaseTrigger> NewTrigger(TriggerType type, QVariantMap dictionary = QVariantMap())
{
    dictionary.insert(kTriggerTypeKey, TBaseTrigger::TypeName(type));
    return TBaseTrigger::CreateFromPropertyList(dictionary);
}

// The hot key (when there is one), then the palette and status-menu entries, in that order.
TTriggerList InternalTriggers(qint64 keyCode, qint64 modifiers, bool whileDown, bool palette, bool statusMenu)
{
    TTriggerList triggers;
    if (keyCode != kNoKeyCode)
        triggers.push_back(NewTrigger(kTriggerTypeHotKey,
                                      {{QStringLiteral("KeyCode"), keyCode},
                                       {QStringLiteral("Modifiers"), modifiers},
                                       {QStringLiteral("FireType"),
                                        whileDown ? QStringLiteral("WhileDown") : QStringLiteral("Pressed")}}));
    if (palette)
        triggers.push_back(NewTrigger(kTriggerTypeMacroPalette));
    if (statusMenu)
        triggers.push_back(NewTrigger(kTriggerTypeStatusMenu));
    return triggers;
}

} // namespace

void MMacroUtilities::AddQuickMacro(MMacro* holdingMacro, const HBaseAction* action)
{
    QVAssertMessage(action && action->GetActionType() == HActionType::QuickMacro, "action");
    QVAssertMessage(holdingMacro && holdingMacro->GetOwningGroup(), "holdingMacro->GetOwningGroup()");
    if (!action || action->GetActionType() != HActionType::QuickMacro || !holdingMacro ||
        !holdingMacro->GetOwningGroup())
        return;

    QVariantMap settings;
    action->SaveToDictionary(settings);
    const QString uid = PlistString(settings.value(QStringLiteral("QuickMacroUID"))).value_or(QString());

    auto macro = std::make_unique<MMacro>();
    if (!uid.isEmpty() && !MMacroSerializedObject::FindObjectByUID(uid))
        macro->SetUID(uid);
    macro->SetEditUID(holdingMacro->GetUID());
    macro->SetHideFromInspector(true);
    macro->SetExcludeFromModificationTime(true);
    macro->SetName(QVFormat(qvr::localized(QStringLiteral("aQuickMacro_TargetNameFormat")), holdingMacro->GetName()));

    const qint64 keyCode = PlistInteger(settings.value(QStringLiteral("KeyCode"))).value_or(kNoKeyCode);
    const qint64 modifiers = PlistInteger(settings.value(QStringLiteral("Modifiers"))).value_or(0);
    // A quick-macro action saved without a repeat setting repeats.
    TTriggerList triggers =
        InternalTriggers(keyCode, modifiers, PlistBool(settings.value(QStringLiteral("EnableRepeat"))).value_or(true),
                         PlistBool(settings.value(QStringLiteral("AddToMacroPalette"))).value_or(false),
                         PlistBool(settings.value(QStringLiteral("AddToStatusMenu"))).value_or(false));

    HActionList recorded;
    QMRecordedActionLists::GetActions(uid, recorded);
    macro->GetActionList()->ReplaceWithActionsTakenFrom(recorded);

    macro->SetTriggerList(std::move(triggers));
    holdingMacro->GetOwningGroup()->InsertMacro(macro.release());
}

uint32_t MMacroUtilities::AddMacroGroupToggleMacro(MMacroGroup* group)
{
    auto macro = std::make_unique<MMacro>();
    const QString uid = group->GetToggleMacroUID();
    if (!uid.isEmpty() && !MMacroSerializedObject::FindObjectByUID(uid))
        macro->SetUID(uid);
    macro->SetName(QVFormat(qvr::localized(QStringLiteral("aMacroGroupToggle_TargetNameFormat")), group->GetName()));
    if (group->HasCustomIcon())
        macro->SetCustomIconData(group->GetCustomIconData());
    macro->SetEditUID(group->GetUID());
    macro->SetHideExecution(true);
    macro->SetHideFromInspector(true);
    macro->SetExcludeFromModificationTime(true);

    TTriggerList triggers = InternalTriggers(group->GetKeyCode(), group->GetModifiers(), false,
                                             group->GetAddToMacroPalette(), group->GetAddToStatusMenu());

    macro->AppendAction(HBaseAction::CreateGroupToggleAction(group->GetUID(), group->GetDisplayToggle()));

    macro->SetTriggerList(std::move(triggers));
    const uint32_t serial = macro->SerialNumber();
    group->InsertMacro(macro.release());
    return serial;
}
