#include "App/Scripting/QVASSmartGroup.h"

#include <vector>

#include "App/Scripting/QVASApplication.h"
#include "App/Scripting/QVASMacro.h"
#include "Macros/MMacroSmartGroup.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// A detached group's search strings as the model would hold them: never an empty list.
QStringList SmartOwnStrings(const QStringList& strings)
{
    return strings.isEmpty() ? QStringList{QString()} : strings;
}
} // namespace

QVASSmartGroup::QVASSmartGroup()
{
    QVLog("AppleScriptAll", "Made %@", description());
}

QString QVASSmartGroup::description() const
{
    return QVFormat("<QVASSmartGroup named %@ with UID %@ and %lu search strings>", name(), uniqueID(),
                    (unsigned long)mSearchStrings.size());
}

std::optional<QVariant> QVASSmartGroup::ownValueForProperty(const QString& key, const MMacroSmartGroup* group)
{
    if (key == QLatin1String("searchStrings"))
        return QVariant(group ? group->GetSearchStrings() : SmartOwnStrings(mSearchStrings));
    return std::nullopt;
}

bool QVASSmartGroup::setOwnValueForProperty(const QString& key, const QVariant& value)
{
    if (key != QLatin1String("searchStrings"))
        return false;
    // Anything but a list of texts is ignored, and no error is reported.
    QStringList strings;
    if (value.typeId() == QMetaType::QStringList)
        strings = value.toStringList();
    else if (value.typeId() == QMetaType::QVariantList)
    {
        for (const QVariant& item : value.toList())
        {
            if (item.typeId() != QMetaType::QString)
                return true;
            strings << item.toString();
        }
    }
    else
        return true;
    mSearchStrings = strings;
    madeChange([strings](MMacroSmartGroup& group) { group.SetSearchStrings(strings); });
    return true;
}

void QVASSmartGroup::applyDetachedSettings(MMacroSmartGroup& group) const
{
    group.SetSearchStrings(SmartOwnStrings(mSearchStrings));
}

void QVASSmartGroup::collectMacros(const MMacroSmartGroup& smartGroup, QVASObjectList& macros)
{
    std::vector<StringSearcher> searchers;
    smartGroup.GetStringSearchers(searchers);
    const bool all = MMacroSmartGroup::MatchesAll(searchers);
    for (const QVASObjectPtr& group : QVASApplication::Shared()->macroGroups())
        for (const QVASObjectPtr& object : group->elements(kMacrosKey).value_or(QVASObjectList()))
        {
            const MMacro* macro = static_cast<QVASMacro*>(object.get())->macro();
            if (all || (macro && MMacroSmartGroup::MatchesMacro(searchers, macro)))
                macros.push_back(object);
        }
}
