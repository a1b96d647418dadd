#include "App/Scripting/QVASUtilities.h"

#include <deque>

#include "App/Scripting/QVASDisabledGroupHolder.h"
#include "App/Scripting/QVASMacro.h"
#include "App/Scripting/QVASMacroGroup.h"
#include "App/Scripting/QVASSmartGroup.h"
#include "App/Scripting/QVASSpecifier.h"
#include "MFramework/QVScriptCommand.h"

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
