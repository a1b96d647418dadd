#include "MacrosWindow/MacrosWindowAppleScript.h"

#include "HIFramework/QVWindow.h"
#include "Macros/MMacroSerializedObject.h"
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
    const QString uid = controller->selectedObjectUID();
    return uid.isEmpty() ? QStringList() : QStringList{uid};
}

std::optional<QStringList> MacrosWindowAppleScript::SelectedMacros()
{
    std::optional<QStringList> uids = Selection();
    if (uids)
        uids->removeIf([](const QString& uid) { return !MMacroSerializedObject::FindMacroByUID(uid); });
    return uids;
}

std::optional<QStringList> MacrosWindowAppleScript::SelectedMacroGroups()
{
    std::optional<QStringList> uids = Selection();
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
    if (uids.size() > 1)
        return QVFailure(QStringLiteral("Selecting several objects at once is not available on this system"));
    if (!uids.isEmpty() && !controller->selectObjectWithUID(uids.front()))
        return QVFailure(QStringLiteral("The editor window shows no row for %1").arg(uids.front()));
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
