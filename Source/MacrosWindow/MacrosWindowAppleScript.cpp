#include "MacrosWindow/MacrosWindowAppleScript.h"

#include "HIFramework/QVWindow.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "MacrosWindow/MacrosWindowStandIn.h"
#include "XCAF/XErrorHandler.h"

namespace
{
MacrosWindowStandIn* BringFrontmostForward()
{
    MacrosWindowStandIn* controller = MacrosWindowInterface::Window();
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
    MacrosWindowStandIn* controller = BringFrontmostForward();
    const bool selected = controller && controller->SelectObject(uid);
    QVLog("MacrosWindow", "Edit macro %@: %@", uid, selected ? QStringLiteral("selected") : QStringLiteral("not shown"));
    return selected;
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
