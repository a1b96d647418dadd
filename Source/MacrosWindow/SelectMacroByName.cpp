#include "MacrosWindow/SelectMacroByName.h"

#include <algorithm>

#include "HIFramework/QVWindow.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroSmartGroup.h"
#include "Utility/Prompts/UsageSortOrder.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Views/MacroObjectByNameEntry.h"

namespace
{
// Below this many objects the list shows them all before anything is typed.
constexpr size_t kSelectMacroShowAllBelow = 20;
} // namespace

SelectMacroByName* SelectMacroByName::newSelectMacroByNameIn(const MacrosWindowSelector& window,
                                                             MacroSelectionContains contains, CommitTask commit)
{
    auto* picker = new SelectMacroByName;
    picker->mEditorWindow = window;
    picker->mContains = contains;
    picker->mCommitTask = std::move(commit);
    if (!picker->initAddSimpleByName() ||
        !picker->SetupWithNameInWindow(QStringLiteral("Select Macro By Name"), window.window()))
    {
        delete picker;
        return nullptr;
    }
    return picker;
}

AddSimpleByNameEntries SelectMacroByName::getAllEntries()
{
    const bool smartGroups = mContains == MacroSelectionContains::kMacrosMacroGroupsAndSmartGroups;
    const bool groups = mContains != MacroSelectionContains::kJustMacros &&
                        mContains != MacroSelectionContains::kJustSubroutines;
    AddSimpleByNameEntries entries;
    if (smartGroups)
        MMacroDomain::DoForEveryMacroSmartGroup([&](MMacroSmartGroup* smart)
                                                { entries.push_back(std::make_shared<MacroObjectByNameEntry>(*smart)); });
    MMacroDomain::DoForEveryMacroGroup(
        [&](MMacroGroup* group)
        {
            if (groups)
                entries.push_back(std::make_shared<MacroObjectByNameEntry>(*group));
            group->DoForEveryMacro(
                [&](MMacro* macro)
                {
                    if (mContains != MacroSelectionContains::kJustSubroutines || macro->GetSubroutineTriggerFromMacro())
                        entries.push_back(std::make_shared<MacroObjectByNameEntry>(*macro));
                });
        });
    std::stable_sort(entries.begin(), entries.end(),
                     [](const AddSimpleByNameEntry& a, const AddSimpleByNameEntry& b)
                     { return QVLocalizedStandardCompare(a->byNameText(), b->byNameText()) < 0; });
    return entries;
}

bool SelectMacroByName::showAllForUselessSearch()
{
    return allEntries().size() < kSelectMacroShowAllBelow;
}

void SelectMacroByName::setExtraDisplay(const AddSimpleByNameEntry& entry)
{
    hideTitleDisplayAndInfo();
    hideHelp();
    if (!mInspector)
        mInspector = MacroInspectorViewController::CreateCentredIn(detailView());
    const auto* object = dynamic_cast<const MacroObjectByNameEntry*>(entry.get());
    if (mInspector)
        mInspector->setMacroEntry(object ? object->macroObject() : nullptr);
}

QStringList SelectMacroByName::getOrderedMapping(const QString& search)
{
    return UsageSortOrder::GetOrderedSelectMacroMapping(search);
}

void SelectMacroByName::addOrderedMapping(const QString& search, const QString& displayText)
{
    UsageSortOrder::AddSelectMacroMapping(search, displayText);
}

std::optional<QString> SelectMacroByName::emptyLabelStringValue()
{
    return QStringLiteral("Select Macro");
}

void SelectMacroByName::commitWithEntry(const AddSimpleByNameEntry& entry)
{
    const auto* object = dynamic_cast<const MacroObjectByNameEntry*>(entry.get());
    if (object && mCommitTask)
        mCommitTask(mEditorWindow, object->uid());
}
