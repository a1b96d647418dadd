#include "MacrosWindow/MacrosWindowAppleScript.h"

#include "Actions/Framework/HBaseAction.h"
#include "HIFramework/QVWindow.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroSerializedObject.h"
#include "MacrosWindow/ActionList/ActionViewListController.h"
#include "MacrosWindow/MacroEditDetailController.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "XCAF/XErrorHandler.h"

namespace
{
MacrosWindowController* BringFrontmostForward()
{
    MacrosWindowController* controller = MacrosWindowInterface::Window();
    if (controller)
        if (QVWindow* window = controller->window())
            window->makeKeyAndOrderFront(nullptr);
    return controller;
}

// The action list of the macro the window edits; null when it edits none.
ActionViewListController* EditedActionList(const MacrosWindowController& controller)
{
    const MacroEditDetailController* detail =
        controller.isMacroEditDetail() ? controller.macroEditDetailController() : nullptr;
    return detail && detail->macro() ? detail->rootActionViewListController() : nullptr;
}

// An action's number as a selection names it; none for the UID of anything else.
std::optional<int64_t> SelectedActionUID(const QString& uid)
{
    bool number = false;
    const qlonglong value = uid.toLongLong(&number);
    return number && value != 0 ? std::optional<int64_t>(value) : std::nullopt;
}

// The selected group or macro of the window.
std::optional<QStringList> SelectedObject()
{
    const MacrosWindowController* controller = MacrosWindowInterface::Window();
    if (!controller)
        return std::nullopt;
    const QString uid = controller->selectedObjectUID();
    return uid.isEmpty() ? QStringList() : QStringList{uid};
}

void FilterNotAvailable(const char* what, const QString& search)
{
    BringFrontmostForward();
    QVLog("always", "%s is not available on this system yet (search “%@”)", what, search);
}
} // namespace

bool MacrosWindowAppleScript::EditMacro(const QString& uid)
{
    MacrosWindowController* controller = BringFrontmostForward();
    const bool selected = controller && controller->selectObjectWithUID(uid);
    QVLog("MacrosWindow", "Edit macro %@: %@", uid, selected ? QStringLiteral("selected") : QStringLiteral("not shown"));
    return selected;
}

std::optional<QStringList> MacrosWindowAppleScript::Selection()
{
    const MacrosWindowController* controller = MacrosWindowInterface::Window();
    if (!controller)
        return std::nullopt;
    // The action list with the focus gives its selected actions.
    if (const ActionViewListController* actions = EditedActionList(*controller))
        if (const QVWindow* window = controller->window();
            window && actions->actionsViewList() && window->firstResponder() == actions->actionsViewList())
            if (const QList<int64_t> uids = actions->selectedActionUIDs(); !uids.isEmpty())
            {
                QStringList selected;
                for (const int64_t uid : uids)
                    selected << QString::number(uid);
                return selected;
            }
    return SelectedObject();
}

std::optional<QStringList> MacrosWindowAppleScript::SelectedMacros()
{
    std::optional<QStringList> uids = SelectedObject();
    if (uids)
        uids->removeIf([](const QString& uid) { return !MMacroSerializedObject::FindMacroByUID(uid); });
    return uids;
}

std::optional<QStringList> MacrosWindowAppleScript::SelectedMacroGroups()
{
    std::optional<QStringList> uids = SelectedObject();
    if (uids)
        uids->removeIf([](const QString& uid) {
            return !MMacroSerializedObject::FindMacroGroupByUID(uid) && !MMacroSerializedObject::FindMacroSmartGroupByUID(uid);
        });
    return uids;
}

QVResult<void> MacrosWindowAppleScript::SetSelection(const QStringList& uids)
{
    MacrosWindowController* controller = BringFrontmostForward();
    if (!controller)
        return QVFailure(QStringLiteral("There is no editor window to select in"));
    QStringList objects;
    QList<int64_t> actions;
    for (const QString& uid : uids)
        if (const std::optional<int64_t> action = SelectedActionUID(uid); action && !MMacroSerializedObject::FindObjectByUID(uid))
            actions.append(*action);
        else
            objects.append(uid);
    if (objects.size() > 1 || (!objects.isEmpty() && !actions.isEmpty()))
        return QVFailure(QStringLiteral("Selecting several objects at once is not available on this system"));
    if (!objects.isEmpty() && !controller->selectObjectWithUID(objects.front()))
        return QVFailure(QStringLiteral("The editor window shows no row for %1").arg(objects.front()));
    if (actions.isEmpty())
        return {};
    // The actions' macro opens for editing, and their rows are selected in its action list.
    const MMacro* macro = MMacroDomain::SearchForMacroForActionUID(actions.front());
    for (const int64_t action : actions)
        if (!macro || MMacroDomain::SearchForMacroForActionUID(action) != macro)
            return QVFailure(QStringLiteral("Selecting actions of several macros at once is not available on this system"));
    if (!controller->selectObjectWithUID(macro->GetUID()))
        return QVFailure(QStringLiteral("The editor window shows no row for %1").arg(macro->GetUID()));
    controller->setEditState(true);
    controller->selectionChangedNow();
    ActionViewListController* list = EditedActionList(*controller);
    if (!list || !list->selectActionsWithUIDs(actions))
        return QVFailure(QStringLiteral("The editor window shows no row for some of the actions"));
    if (QVWindow* window = controller->window())
        window->makeFirstResponder(list->actionsViewList());
    return {};
}

bool MacrosWindowAppleScript::IsSelected(const QString& uid)
{
    const MacrosWindowController* controller = MacrosWindowInterface::Window();
    return controller && !uid.isEmpty() && controller->selectedObjectUID() == uid;
}

void MacrosWindowAppleScript::SetMacrosFilter(const QString& search)
{
    FilterNotAvailable("Filtering the macro list", search);
}

void MacrosWindowAppleScript::SelectMacroGroupFilter(const QString& group, const QString& search)
{
    FilterNotAvailable(qPrintable(QStringLiteral("Filtering the macro group “%1”").arg(group)), search);
}

void MacrosWindowAppleScript::SetActionsFilter(const QString& search)
{
    FilterNotAvailable("Filtering the action catalogue", search);
}

void MacrosWindowAppleScript::SetActionsCategoryFilter(const QString& category, const QString& search)
{
    FilterNotAvailable(qPrintable(QStringLiteral("Filtering the action category “%1”").arg(category)), search);
}
