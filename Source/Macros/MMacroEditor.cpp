// The operations of a macro that only the editor needs: clones, paste repairs and the sort
// orders of the macro list.
#include "Macros/MMacro.h"

#include "Actions/Framework/HActionList.h"
#include "MFramework/HTimeSaved.h"
#include "Macros/MMacroInsertion.h"
#include "Macros/MMacroText.h"
#include "Triggers/TBaseTrigger.h"
#include "XCAF/XErrorHandler.h"

namespace
{
int MacroEditorSign(double difference)
{
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

// `larger` first, ties alphabetically.
template <typename Value>
int MacroEditorLargerFirst(const MMacro* lhs, const MMacro* rhs, void* context, Value left, Value right)
{
    if (left != right)
        return left > right ? -1 : 1;
    return MMacro::CompareAlphabetically(lhs, rhs, context);
}
} // namespace

std::unique_ptr<MMacro> MMacro::Clone(CloneFor what) const
{
    auto clone = std::make_unique<MMacro>(what == CloneFor::kDisplayOnlyReference);
    CloneToSerializeObject(what, *clone);
    clone->mName = mName;
    clone->mActionList = std::shared_ptr<HActionList>(mActionList->Clone());
    clone->CopyTriggerList(mTriggers);
    clone->mUnreadableTriggers = mUnreadableTriggers;
    clone->mModificationTime = mModificationTime;
    return clone;
}

void MMacro::EnsureUniqueActionUID()
{
    for (const auto& action : *mActionList)
        action->EnsureUniqueActionUID();
}

void MMacro::UpdateForPasteOrAdd()
{
    for (const auto& action : *mActionList)
        MMacroInsertion::UpdateActionForPasteOrAdd(*action);
    for (const auto& trigger : mTriggers)
        trigger->UpdateForPasteOrAdd();
    ActionsChanged();
}

void MMacro::UpdateForStartingEdit()
{
    for (const auto& trigger : mTriggers)
        trigger->UpdateForStartingEdit();
}

void MMacro::CopyTriggerList(const TTriggerList& triggers)
{
    TTriggerList copies;
    copies.reserve(triggers.size());
    for (const auto& trigger : triggers)
        copies.push_back(trigger->Clone());
    SetTriggerList(std::move(copies));
}

int MMacro::CompareByUseCount(const MMacro* lhs, const MMacro* rhs, void* context)
{
    if (lhs == rhs)
        return 0;
    return MacroEditorLargerFirst(lhs, rhs, context, HTimeSaved::GetExecutedCount(lhs->GetUID()),
                                  HTimeSaved::GetExecutedCount(rhs->GetUID()));
}

int MMacro::CompareBySize(const MMacro* lhs, const MMacro* rhs, void* context)
{
    if (lhs == rhs)
        return 0;
    return MacroEditorLargerFirst(lhs, rhs, context, lhs->GetSize(), rhs->GetSize());
}

int MMacro::CompareByEnabled(const MMacro* lhs, const MMacro* rhs, void* context)
{
    if (lhs == rhs)
        return 0;
    return MacroEditorLargerFirst(lhs, rhs, context, lhs->IsActive(), rhs->IsActive());
}

int MMacro::CompareByTimeSaved(const MMacro* lhs, const MMacro* rhs, void* context)
{
    if (lhs == rhs)
        return 0;
    return MacroEditorLargerFirst(lhs, rhs, context, HTimeSaved::GetTimeSaved(lhs->GetUID()),
                                  HTimeSaved::GetTimeSaved(rhs->GetUID()));
}

int MMacro::CompareByTrigger(const MMacro* lhs, const MMacro* rhs, void*)
{
    if (lhs == rhs)
        return 0;
    const TBaseTrigger* left = lhs->GetDisplayTriggerFromMacro(true);
    const TBaseTrigger* right = rhs->GetDisplayTriggerFromMacro(true);
    if (!left != !right)
        return left ? 1 : -1;
    if (left && right)
        if (int c = MacroEditorSign(double(left->CompareWith(*right))))
            return c;
    if (int c = MacroEditorSign(MMacroText::LocalizedStandardCompare(lhs->GetName(), rhs->GetName())))
        return c;
    if (lhs->SerialNumber() == rhs->SerialNumber())
        return 0;
    return lhs->SerialNumber() < rhs->SerialNumber() ? -1 : 1;
}

bool MMacro::StrictWeakCompareAlphabetically(const MMacro* lhs, const MMacro* rhs)
{
    return CompareAlphabetically(lhs, rhs) < 0;
}

bool MMacro::StrictWeakCompareByTrigger(const MMacro* lhs, const MMacro* rhs)
{
    return CompareByTrigger(lhs, rhs) < 0;
}

bool MMacro::StrictWeakCompareByCreation(const MMacro* lhs, const MMacro* rhs)
{
    return MMacroSerializedObject::CompareByCreation(lhs, rhs) < 0;
}

bool MMacro::StrictWeakCompareByModification(const MMacro* lhs, const MMacro* rhs)
{
    return CompareByModification(lhs, rhs) < 0;
}

bool MMacro::StrictWeakCompareByExecution(const MMacro* lhs, const MMacro* rhs)
{
    return CompareByExecution(lhs, rhs) < 0;
}

bool MMacro::StrictWeakCompareByEnabled(const MMacro* lhs, const MMacro* rhs)
{
    return CompareByEnabled(lhs, rhs) < 0;
}

bool MMacro::StrictWeakCompareBySize(const MMacro* lhs, const MMacro* rhs)
{
    return CompareBySize(lhs, rhs) < 0;
}

bool MMacro::StrictWeakCompareByUseCount(const MMacro* lhs, const MMacro* rhs)
{
    return CompareByUseCount(lhs, rhs) < 0;
}

bool MMacro::StrictWeakCompareByTimeSaved(const MMacro* lhs, const MMacro* rhs)
{
    return CompareByTimeSaved(lhs, rhs) < 0;
}

MacroPaletteItem MMacro::LoosePaletteItem(std::shared_ptr<MMacro> macro)
{
    QVAssertText(!macro->GetOwningGroup(), "!macro->GetOwningGroup()");
    MacroPaletteItem item = MacroPaletteItem::ForMacro(macro->GetUID(), QString());
    item.mLooseMacro = std::move(macro);
    return item;
}
