// The delegate's half of the scripting commands: the work behind set enable, delete, import,
// selected macros and select action, and the engine's enable requests.
#include "App/QVAppDelegate.h"

#include <vector>

#include "App/Scripting/QVASApplication.h"
#include "Defines/QVMacroEnableOverrides.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "MacrosWindow/MacrosWindowAppleScript.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
std::vector<MMacro*> ScriptingMatchingMacros(const QString& nameOrUID)
{
    std::vector<MMacro*> macros;
    MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro* macro) {
        if (macro->NameOrUIDMatches(nameOrUID))
            macros.push_back(macro);
    });
    return macros;
}

std::vector<MMacroGroup*> ScriptingMatchingGroups(const QString& nameOrUID)
{
    std::vector<MMacroGroup*> groups;
    MMacroDomain::DoForEveryMacroGroup([&](MMacroGroup* group) {
        if (group->NameOrUIDMatches(nameOrUID))
            groups.push_back(group);
    });
    return groups;
}
} // namespace

void QVAppDelegate::macrosSavedClearAppleScriptCaches()
{
    QVASApplication::ClearCaches();
}

void QVAppDelegate::setMacroEnable(const QString& nameOrUID, bool enable, const QString& source)
{
    const std::vector<MMacro*> macros = ScriptingMatchingMacros(nameOrUID);
    const std::vector<MMacroGroup*> groups = ScriptingMatchingGroups(nameOrUID);
    MMacroSerializedObject* target = nullptr;
    const char* format = nullptr;
    MacrosWindowChangeType type = kMacrosWindowChangeMacrosChanged;
    if (groups.size() == 1 && macros.empty())
    {
        target = groups.front();
        format = "%@ %@ Macro Group";
        type = kMacrosWindowChangeGroupsChanged;
    }
    else if (groups.empty() && macros.size() == 1)
    {
        target = macros.front();
        format = "%@ %@ Macro";
    }
    if (!target)
    {
        QVLog("AppleScript", "Set enable of %@: %lu macros and %lu groups match, nothing done", nameOrUID,
              (unsigned long)macros.size(), (unsigned long)groups.size());
        return;
    }
    target->SetIsActive(enable);
    QVASApplication::Commit(QVFormat(format, source, enable ? QStringLiteral("Enable") : QStringLiteral("Disable")),
                            MacrosWindowChange(type, target));
}

void QVAppDelegate::notificationsSetMacroEnable()
{
    const std::optional<QVariantMap> overrides = QVMacroEnableOverrides::Get();
    if (!overrides)
        return;
    for (auto it = overrides->cbegin(); it != overrides->cend(); ++it)
        if (const std::optional<bool> enabled = PlistBool(it.value()))
            setMacroEnable(it.key(), *enabled, QStringLiteral("Engine"));
}

void QVAppDelegate::deleteMacro(const QString& nameOrUID)
{
    const std::vector<MMacro*> macros = ScriptingMatchingMacros(nameOrUID);
    if (macros.size() != 1 || !macros.front()->GetOwningGroup())
        return;
    macros.front()->GetOwningGroup()->DeleteMacro(macros.front());
    QVASApplication::Commit(QStringLiteral("AppleScript Delete Macro"),
                            MacrosWindowChange(kMacrosWindowChangeMacrosDeleted));
}

void QVAppDelegate::deleteMacroGroup(const QString& nameOrUID)
{
    const std::vector<MMacroGroup*> groups = ScriptingMatchingGroups(nameOrUID);
    MMacroDomain* domain = MMacroDomain::Get();
    if (groups.size() != 1 || !domain)
        return;
    // The domain keeps the default group; the step is committed all the same.
    domain->DeleteMacroGroupEntry(groups.front());
    QVASApplication::Commit(QStringLiteral("AppleScript Delete Macro Group"),
                            MacrosWindowChange(kMacrosWindowChangeGroupsDeleted));
}

bool QVAppDelegate::importMacrosFromArray(const QVariant& array, bool disabled)
{
    MacrosWindowAppleScript::EditMacro(QString());
    return MacrosWindowInterface::ImportArray(array, disabled ? 0 : 1, QStringLiteral("a script"));
}

QStringList QVAppDelegate::selectedMacros()
{
    return MacrosWindowAppleScript::SelectedMacros().value_or(QStringList());
}

bool QVAppDelegate::selectAction(int64_t actionUID)
{
    if (actionUID == 0 || !MMacroDomain::SearchForActionByUID(actionUID))
        return false;
    const MMacro* macro = MMacroDomain::SearchForMacroForActionUID(actionUID);
    if (!macro)
        return false;
    MacrosWindowAppleScript::EditMacro(macro->GetUID());
    // The stand-in window lists no actions: it shows the macro.
    QVLog("always", "Selecting action %lld of macro %@ is not available on this system yet; the macro is shown",
          (long long)actionUID, macro->GetUID());
    return true;
}
