// The Macros window's commands that add and delete groups, smart groups and macros. Each makes
// its change inside one insertion where it creates objects and ends in exactly one commit; the
// window's lists follow from the commit, never from the command.
#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "Actions/ControlFlow/AExecuteMacro.h"
#include "Actions/ControlFlow/AExecuteSubroutine.h"
#include "Actions/Framework/HActionList.h"
#include "EditorKit/ErrorAlert.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroInsertion.h"
#include "Macros/MMacroSmartGroup.h"
#include "MacrosWindow/MacroGroupViewListItemController.h"
#include "MacrosWindow/MacroViewListItemController.h"
#include "MacrosWindow/MacrosWindowCommands.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "Platform/Clock.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearcher.h"
#include "XCAF/XErrorHandler.h"

namespace
{
using Selection = MacrosCommandSelection;
using GroupControllers = MacroGroupListController::GroupControllers;
using MacroControllers = MacroListController::MacroControllers;

double Now()
{
    return Platform::Clock::Get().AbsoluteTime();
}

// The first free name in `group`: `base`, then `format` filled with 2, 3, …
template <typename Name>
QString FreeMacroName(const MMacroGroup& group, const QString& base, Name numbered)
{
    QString name = base;
    for (long number = 2; group.FindMacroByName(name); ++number)
        name = numbered(number);
    return name;
}

// Every selected row is among `rows` (a selection that outlives the deletion stays as it is).
template <typename Rows>
bool SelectionWithin(const Rows& selected, const Rows& rows)
{
    return std::all_of(selected.begin(), selected.end(), [&rows](const auto& row) {
        return std::find(rows.begin(), rows.end(), row) != rows.end();
    });
}
} // namespace

void MacrosWindowCommands::AddGroup(const Selection& selection)
{
    MMacroInsertion::Start();
    auto group = std::make_unique<MMacroGroup>(QVariantMap{{QStringLiteral("Macros"), QVariantList()}});
    group->SetTimesIfNotSet(Now());
    MMacroDomain& domain = *MMacroDomain::Get();
    group->SetName(domain.GetUntitledMacroGroupName());
    MMacroGroup* added = group.get();
    domain.InsertMacroGroup(std::move(group));
    MMacroInsertion::Finish(std::set<MMacroSerializedObject*>{added});
    MacrosWindowInterface::NoteChange(QStringLiteral("Add Group"),
                                      MacrosWindowChange(kMacrosWindowChangeGroupsAdded, selection.source,
                                                         kMacrosWindowChangeSelectAndEdit, {added}));
}

void MacrosWindowCommands::AddSmartGroup(const Selection& selection)
{
    // No field edit may be pending over the new group's editor.
    if (selection.clearFocus)
        selection.clearFocus();
    MMacroInsertion::Start();
    auto smartGroup = std::make_unique<MMacroSmartGroup>(QVariantMap{{QStringLiteral("SearchStrings"), QVariantList()}});
    smartGroup->SetTimesIfNotSet(Now());
    MMacroDomain& domain = *MMacroDomain::Get();
    smartGroup->SetName(domain.GetUntitledMacroSmartGroupName());
    // A new smart group already shows the result of an example search.
    smartGroup->SetSearchStrings({StringSearcher::RandomInitialSearchString()});
    MMacroSmartGroup* added = smartGroup.get();
    domain.InsertMacroSmartGroup(std::move(smartGroup));
    MMacroInsertion::Finish(std::set<MMacroSerializedObject*>{added});
    MacrosWindowInterface::NoteChange(QStringLiteral("Add Smart Group"),
                                      MacrosWindowChange(kMacrosWindowChangeSmartGroupsAdded, selection.source,
                                                         kMacrosWindowChangeSelectAndEdit, {added}));
}

void MacrosWindowCommands::AddMacro(const Selection& selection)
{
    MMacroGroup* target = selection.groups.size() == 1 ? selection.groups.front()->macroGroup() : nullptr;
    if (!target)
    {
        if (selection.clearFocus)
            selection.clearFocus();
        target = MMacroDomain::Get()->GetDefaultMacroGroup();
        if (selection.selectDefaultGroupRow)
            selection.selectDefaultGroupRow();
    }
    if (!target)
    {
        QVAssertFailed("target");
        return;
    }
    MMacroInsertion::Start();
    auto macro = std::make_unique<MMacro>();
    macro->SetTimesIfNotSet(Now());
    const QString format = qvr::localized(QStringLiteral("qvUntitledMacroFormat"));
    macro->SetName(FreeMacroName(*target, qvr::localized(QStringLiteral("qvUntitledMacro")),
                                 [&format](long number) { return QVFormat(format, number); }));
    MMacro* added = macro.get();
    target->InsertMacro(macro.release());
    MMacroInsertion::Finish(std::set<MMacro*>{added});
    MacrosWindowInterface::NoteChange(QStringLiteral("Add Macro"),
                                      MacrosWindowChange(kMacrosWindowChangeMacrosAdded, selection.source,
                                                         kMacrosWindowChangeSelectAndEdit, {added}));
}

MMacroGroup* MacrosWindowCommands::MacroGroupForNewMacro(const Selection& selection)
{
    MMacroGroup* fallback = MMacroDomain::Get()->GetDefaultMacroGroup();
    if (selection.displayingGroups)
    {
        MMacroGroup* group = selection.groups.size() == 1 ? selection.groups.front()->macroGroup() : nullptr;
        return group ? group : fallback;
    }
    MMacroGroup* common = nullptr;
    for (const auto& row : selection.macrosIncludingFiltered)
    {
        const MMacro* macro = row ? row->macro() : nullptr;
        MMacroGroup* group = macro ? macro->GetOwningGroup() : nullptr;
        if (!group || (common && group != common))
            return fallback;
        common = group;
    }
    return common ? common : fallback;
}

std::pair<MMacro*, std::unique_ptr<AExecuteMacro>> MacrosWindowCommands::NewMacroForEngroup(MMacro& edited)
{
    MMacroGroup* group = edited.GetOwningGroup();
    if (!group)
    {
        QVAssertFailed("group");
        return {nullptr, nullptr};
    }
    MMacroInsertion::Start();
    auto macro = std::make_unique<MMacro>();
    macro->SetTimesIfNotSet(Now());
    const QString editedName = edited.GetName();
    const QString numbered = qvr::localized(QStringLiteral("qvMacroSubroutineNFormat"));
    macro->SetName(FreeMacroName(*group, QVFormat(qvr::localized(QStringLiteral("qvMacroSubroutine0Format")), editedName),
                                 [&](long number) { return QVFormat(numbered, editedName, number); }));
    auto action = std::make_unique<AExecuteMacro>();
    action->SetMacroUID(macro->GetUID());
    action->UpdateForPasteOrAdd();
    MMacro* added = macro.get();
    group->InsertMacro(macro.release());
    MMacroInsertion::Finish(std::set<MMacro*>{added});
    return {added, std::move(action)};
}

bool MacrosWindowCommands::CanDeleteGroups(const Selection& selection)
{
    const auto& rows = selection.groups;
    return !rows.empty() && std::none_of(rows.begin(), rows.end(), [](const auto& row) {
        return !row || row->isDisabledGroupHolder() || row->isDefaultMacroGroup() || !row->macroGroupEntry();
    });
}

bool MacrosWindowCommands::CanDeleteMacros(const Selection& selection)
{
    return !selection.macros.empty();
}

void MacrosWindowCommands::DeleteGroupRows(const Selection& selection, const GroupControllers& rows, bool isCut)
{
    const QString title = isCut ? QStringLiteral("Cut Macro Group") : QStringLiteral("Delete Macro Group");
    // The row to select next is named while every row still stands for its entry.
    const MMacroSerializedObject* next = nullptr;
    if (SelectionWithin(selection.groups, rows) && selection.groupAfterDeleting)
        if (const auto row = selection.groupAfterDeleting(rows))
            next = row->macroGroupEntry();
    QSet<QString> deletedMacros;
    bool deleted = false;
    MMacroDomain& domain = *MMacroDomain::Get();
    for (const auto& row : rows)
    {
        MMacroSerializedObject* entry = row ? row->macroGroupEntry() : nullptr;
        if (!entry)
        {
            QVAssertFailed("entry");
            continue;
        }
        if (row->isDefaultMacroGroup())
        {
            QVAssertFailed("!isDefaultMacroGroup");
            continue;
        }
        deleted = true;
        if (const MMacroGroup* group = entry->GetAsMacroGroup())
        {
            std::vector<MMacro*> macros;
            group->GetEveryMacro(macros);
            for (const MMacro* macro : macros)
                deletedMacros.insert(macro->GetUID());
        }
        domain.DeleteMacroGroupEntry(entry);
    }
    if (!deleted)
        return;
    if (next)
        MacrosWindowInterface::NoteChange(title, MacrosWindowChange(kMacrosWindowChangeGroupsDeleted, selection.source,
                                                                    kMacrosWindowChangeSelect, {next}));
    else
        MacrosWindowInterface::NoteChange(title, MacrosWindowChange(kMacrosWindowChangeGroupsDeleted, selection.source));
    if (!isCut)
        CheckDeletedMacros(selection, deletedMacros);
}

void MacrosWindowCommands::DeleteMacroRows(const Selection& selection, const MacroControllers& rows, bool isCut)
{
    if (rows.empty())
        return;
    const QString title = isCut ? QStringLiteral("Cut Macro") : QStringLiteral("Delete Macro");
    const MMacro* next = nullptr;
    if (SelectionWithin(selection.macros, rows) && selection.macroAfterDeleting)
        if (const auto row = selection.macroAfterDeleting(rows))
            next = row->macro();
    QSet<QString> deletedMacros;
    for (const auto& row : selection.expandMacros ? selection.expandMacros(rows) : rows)
    {
        MMacro* macro = row ? row->macro() : nullptr;
        MMacroGroup* group = macro ? macro->GetOwningGroup() : nullptr;
        if (!group)
            continue;
        deletedMacros.insert(macro->GetUID());
        group->DeleteMacro(macro);
    }
    if (next && !deletedMacros.contains(next->GetUID()))
        MacrosWindowInterface::NoteChange(title, MacrosWindowChange(kMacrosWindowChangeMacrosDeleted, selection.source,
                                                                    kMacrosWindowChangeSelect, {next}));
    else
        MacrosWindowInterface::NoteChange(title, MacrosWindowChange(kMacrosWindowChangeMacrosDeleted, selection.source));
    if (!isCut)
        CheckDeletedMacros(selection, deletedMacros);
}

void MacrosWindowCommands::DeleteSelectedGroups(const Selection& selection)
{
    DeleteGroupRows(selection, selection.groups, false);
}

void MacrosWindowCommands::DeleteSelectedMacros(const Selection& selection)
{
    DeleteMacroRows(selection, selection.macros, false);
}

MacrosWindowCommands::InUseReport MacrosWindowCommands::DeletedMacrosInUse(const QSet<QString>& deletedUIDs)
{
    InUseReport report;
    if (deletedUIDs.isEmpty())
        return report;
    MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro* macro) {
        const auto actions = std::as_const(*macro).GetActionList();
        if (!actions)
            return;
        actions->DoForEveryActionAndSubAction([&](HBaseAction& action) {
            const QString* target = nullptr;
            if (const auto* execute = dynamic_cast<const AExecuteMacro*>(&action))
                target = &execute->GetMacroUID();
            else if (const auto* subroutine = dynamic_cast<const AExecuteSubroutine*>(&action))
                target = &subroutine->GetMacroUID();
            if (target && deletedUIDs.contains(*target))
            {
                ++report.count;
                report.callerName = macro->GetName();
            }
        });
    });
    return report;
}

void MacrosWindowCommands::CheckDeletedMacros(const Selection& selection, const QSet<QString>& deletedUIDs)
{
    const InUseReport report = DeletedMacrosInUse(deletedUIDs);
    if (report.count == 0)
        return;
    const QString text = report.count == 1
                             ? QVFormat(qvr::localized(QStringLiteral("DeletedInuseMacros_Description1")), report.callerName)
                             : QStringLiteral("DeletedInuseMacros_Description");
    ErrorAlert::Message(selection.alertWindow, QStringLiteral("DeletedInuseMacros_Title"), text, false);
}
