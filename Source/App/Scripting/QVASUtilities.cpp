#include "App/Scripting/QVASUtilities.h"

#include <deque>

#include "Actions/Framework/HActionList.h"
#include "App/Scripting/QVASAction.h"
#include "App/Scripting/QVASCommands.h"
#include "App/Scripting/QVASDisabledGroupHolder.h"
#include "App/Scripting/QVASMacro.h"
#include "App/Scripting/QVASMacroGroup.h"
#include "App/Scripting/QVASSmartGroup.h"
#include "App/Scripting/QVASSpecifier.h"
#include "MFramework/QVScriptCommand.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// A work item: a reference still to evaluate, or an object already evaluated.
struct SourceItem
{
    QVariant reference;
    QVASObjectPtr object;
};
} // namespace

std::optional<QVASUtilities::SourceResults> QVASUtilities::ParseSource(const QVariant& source)
{
    std::deque<SourceItem> work{{source, nullptr}};
    SourceResults results;
    while (!work.empty())
    {
        SourceItem item = std::move(work.front());
        work.pop_front();
        if (!item.object && item.reference.typeId() == QMetaType::QVariantList)
        {
            for (const QVariant& inner : item.reference.toList())
                work.push_back({inner, nullptr});
            continue;
        }
        QVASObjectPtr object = item.object;
        if (!object)
        {
            if (!QVASSpecifier::IsSpecifier(item.reference))
            {
                QVASScriptingObject::ReportCannotEvaluate();
                return std::nullopt;
            }
            const std::optional<QVASEvaluated> evaluated = QVASSpecifier::Evaluate(item.reference);
            if (!evaluated)
                return std::nullopt;
            if (evaluated->isList)
            {
                for (const QVASObjectPtr& inner : evaluated->objects)
                    work.push_back({QVariant(), inner});
                continue;
            }
            if (evaluated->objects.empty())
                continue;
            object = evaluated->objects.front();
        }
        if (dynamic_cast<QVASMacro*>(object.get()))
            results.macros.push_back(object);
        else if (dynamic_cast<QVASSmartGroup*>(object.get()))
            results.smartGroups.push_back(object);
        else if (dynamic_cast<QVASMacroGroup*>(object.get()))
            results.macroGroups.push_back(object);
        else if (dynamic_cast<QVASDisabledGroupHolder*>(object.get()))
            results.holders.push_back(object);
        else if (dynamic_cast<QVASAction*>(object.get()))
            results.actions.push_back(object);
        else
        {
            qvr::qvr_returnScriptError(QVScriptCommand::kGenericError,
                                       QStringLiteral("Not a macro / group / action selector"));
            return std::nullopt;
        }
    }
    results.groups = results.smartGroups;
    results.groups.insert(results.groups.end(), results.macroGroups.begin(), results.macroGroups.end());
    results.groups.insert(results.groups.end(), results.holders.begin(), results.holders.end());
    return results;
}

namespace
{
void UtilitiesFail(const QString& text)
{
    qvr::qvr_returnScriptError(QVScriptCommand::kGenericError, text);
}

MMacro* UtilitiesMacroOf(const QVASObjectPtr& holder)
{
    std::shared_ptr<QVASElement> element = holder;
    while (element)
    {
        if (const auto macro = std::dynamic_pointer_cast<QVASMacro>(element))
            return macro->macro();
        element = element->container();
    }
    return nullptr;
}
} // namespace

QVASUtilities::ActionSource QVASUtilities::ParseActionSource(const QVASObjectList& actions)
{
    QVThrowIfNot(!actions.empty());
    const std::shared_ptr<QVASElement> holder = actions.front()->container();
    for (const QVASObjectPtr& action : actions)
        if (action->container() != holder)
        {
            UtilitiesFail(QStringLiteral("All the actions you are moving must be in the same list, sorry"));
            return {};
        }
    const auto holderObject = std::dynamic_pointer_cast<QVASScriptingObject>(holder);
    QVThrowIfNot(holderObject);
    MMacro* macro = UtilitiesMacroOf(holderObject);
    if (!macro)
    {
        UtilitiesFail(QStringLiteral("Source Macro not found"));
        return {};
    }
    auto* actionHolder = dynamic_cast<ActionHolder*>(holderObject.get());
    QVAssertText(actionHolder, "ActionHolder");
    std::shared_ptr<HActionList> list = actionHolder ? actionHolder->getActionList() : nullptr;
    if (!list)
    {
        UtilitiesFail(QStringLiteral("Source Action List not found"));
        return {};
    }
    ActionSource source{macro, holderObject, std::move(list), {}};
    for (const QVASObjectPtr& action : actions)
        source.actionUIDs << action->uniqueID();
    return source;
}

QVASUtilities::ActionDestination QVASUtilities::ParseActionDestination(const QVASSpecifier::Location& location)
{
    if (location.isReplacing())
    {
        UtilitiesFail(QStringLiteral("Destination must be before or after an action or beginning or end of actions [replacing]"));
        return {};
    }
    auto* actionHolder = dynamic_cast<ActionHolder*>(location.container.get());
    if (!actionHolder)
        return {};
    if (location.key != QLatin1String("actions"))
    {
        UtilitiesFail(QStringLiteral("Destination must be before or after an action or beginning or end of actions [not actions]"));
        return {};
    }
    MMacro* macro = UtilitiesMacroOf(location.container);
    if (!macro)
    {
        UtilitiesFail(QStringLiteral("Cannot find macro"));
        return {};
    }
    std::shared_ptr<HActionList> list = actionHolder->getActionList();
    if (!list || location.insertionIndex < 0 || location.insertionIndex > list->Count())
    {
        UtilitiesFail(QStringLiteral("Action index out of range"));
        return {};
    }
    return {macro, location.container, std::move(list), location.insertionIndex};
}
