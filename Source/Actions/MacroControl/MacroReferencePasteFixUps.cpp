// The paste repair of the actions that name macros or groups by UID: after a paste, drop or
// import, each names what its reference was renumbered to in the running insertion.
#include "Actions/ControlFlow/AExecuteMacro.h"
#include "Actions/ControlFlow/AExecuteSubroutine.h"
#include "Actions/MacroControl/AMacroGroupToggle.h"
#include "Actions/MacroControl/AMarkMacro.h"
#include "Actions/MacroControl/AQuickMacro.h"
#include "Actions/Clipboard/APasteByName.h"
#include "Actions/MacroControl/ASetMacroEnable.h"
#include "Macros/MMacroInsertion.h"
#include "XCAF/XErrorHandler.h"

namespace
{
template <typename Action>
void RepointUID(Action* action, const QString& uid, void (Action::*set)(const QString&), const char* assertion)
{
    if (!action)
        return;
    QVAssertText(!uid.isEmpty(), assertion);
    (action->*set)(MMacroInsertion::GetMapping(uid));
}
} // namespace

void MMacroInsertion::RepointActionReferences(HBaseAction& action)
{
    // Asked by type first: nearly every action is of another kind.
    switch (action.GetActionType())
    {
    case HActionType::ExecuteMacro:
        if (auto* typed = dynamic_cast<AExecuteMacro*>(&action))
            RepointUID(typed, typed->GetMacroUID(), &AExecuteMacro::SetMacroUID, "mMacroUID");
        break;
    case HActionType::ExecuteSubroutine:
        if (auto* typed = dynamic_cast<AExecuteSubroutine*>(&action))
            RepointUID(typed, typed->GetMacroUID(), &AExecuteSubroutine::SetMacroUID, "mMacroUID");
        break;
    case HActionType::MarkMacro:
        if (auto* typed = dynamic_cast<AMarkMacro*>(&action))
            RepointUID(typed, typed->GetMacroUID(), &AMarkMacro::SetMacroUID, "mMacroUID");
        break;
    case HActionType::SetMacroEnable:
        if (auto* typed = dynamic_cast<ASetMacroEnable*>(&action))
            RepointUID(typed, typed->GetMacroUID(), &ASetMacroEnable::SetMacroUID, "mMacroUID");
        break;
    case HActionType::MacroGroupToggle:
        if (auto* typed = dynamic_cast<AMacroGroupToggle*>(&action))
            RepointUID(typed, typed->GetMacroGroupUID(), &AMacroGroupToggle::SetMacroGroupUID, "mMacroGroupUID");
        break;
    // A copy must not share the window or the recorded macro of the action it came from.
    case HActionType::PasteByName:
        if (auto* typed = dynamic_cast<APasteByName*>(&action))
            typed->RenewPromptUID();
        break;
    case HActionType::QuickMacro:
        if (auto* typed = dynamic_cast<AQuickMacro*>(&action))
            typed->RenewIdentity();
        break;
    default:
        break;
    }
}
