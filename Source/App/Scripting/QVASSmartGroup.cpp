#include "App/Scripting/QVASSmartGroup.h"

#include <set>

#include "App/Scripting/QVASApplication.h"
#include "App/Scripting/QVASMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroInsertion.h"
#include "Macros/MMacroSmartGroup.h"
#include "MacrosWindow/MacrosWindowAppleScript.h"
#include "MFramework/QVScriptCommand.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kSmartAddTitle = QStringLiteral("AppleScript Add Smart Groups");

void SmartFail(const char* text)
{
    qvr::qvr_returnScriptError(QVScriptCommand::kGenericError, QString::fromUtf8(text));
}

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

QVASSmartGroup::QVASSmartGroup(const MMacroSmartGroup& smartGroup)
    : QVASGroupObject(smartGroup.GetName(), smartGroup.GetUID())
{
}

QString QVASSmartGroup::description() const
{
    return QVFormat("<QVASSmartGroup named %@ with UID %@ and %lu search strings>", name(), uniqueID(),
                    (unsigned long)mSearchStrings.size());
}

MMacroSmartGroup* QVASSmartGroup::smartGroup() const
{
    return MMacroSerializedObject::FindMacroSmartGroupByUID(uniqueID());
}

void QVASSmartGroup::madeChange(const std::function<void(MMacroSmartGroup&)>& block)
{
    QVAssertMainThread();
    if (!hasContainer())
        return;
    MMacroSmartGroup* smartGroup = this->smartGroup();
    if (!smartGroup)
    {
        XErrorBeep("Could not find Smart Group for AppleScript Update");
        return;
    }
    block(*smartGroup);
    QVASApplication::Commit(QStringLiteral("AppleScript Update Smart Group"),
                            MacrosWindowChange(kMacrosWindowChangeSmartGroupSearchChanged, smartGroup));
}

std::optional<QVariant> QVASSmartGroup::valueForProperty(const QString& key)
{
    const MMacroSmartGroup* smartGroup = hasContainer() ? this->smartGroup() : nullptr;
    if (key == QLatin1String("name"))
        return QVariant(smartGroup ? smartGroup->GetName() : name());
    if (key == QLatin1String("uniqueID"))
        return QVariant(uniqueID());
    if (key == QLatin1String("searchStrings"))
        return QVariant(smartGroup ? smartGroup->GetSearchStrings() : SmartOwnStrings(mSearchStrings));
    if (key == QLatin1String("xml"))
        return QVariant(smartGroup ? smartGroup->GetXML() : QString());
    if (key == QLatin1String("creationDate"))
        return DetachedDate(mCreationDate,
                         smartGroup ? std::optional<double>(smartGroup->CreationTime()) : std::nullopt);
    if (key == QLatin1String("modificationDate"))
        return DetachedDate(mModificationDate,
                         smartGroup ? std::optional<double>(smartGroup->GetModificationTime()) : std::nullopt);
    if (key == QLatin1String("selected"))
        return QVariant(smartGroup && MacrosWindowAppleScript::IsSelected(uniqueID()));
    return std::nullopt;
}

bool QVASSmartGroup::setValueForProperty(const QString& key, const QVariant& value)
{
    if (key == QLatin1String("name"))
    {
        if (value.typeId() != QMetaType::QString)
            return ReportCannotEvaluate();
        setName(value.toString());
        madeChange([text = value.toString()](MMacroSmartGroup& smartGroup) { smartGroup.SetName(text); });
        return true;
    }
    if (key == QLatin1String("searchStrings"))
    {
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
        madeChange([strings](MMacroSmartGroup& smartGroup) { smartGroup.SetSearchStrings(strings); });
        return true;
    }
    return false;
}

void QVASSmartGroup::insertYourself()
{
    MMacroDomain* domain = MMacroDomain::Get();
    if (!domain)
        return;
    MMacroInsertion::Start();
    auto smartGroup = std::make_unique<MMacroSmartGroup>(QVariantMap{{QStringLiteral("SearchStrings"), QVariantList()}});
    smartGroup->SetName(name());
    smartGroup->SetTimesIfNotSet();
    smartGroup->SetSearchStrings(SmartOwnStrings(mSearchStrings));
    if (!MMacroSerializedObject::FindObjectByUID(uniqueID()))
        smartGroup->SetUID(uniqueID());
    else
        setUniqueID(smartGroup->GetUID());
    MMacroSmartGroup* inserted = smartGroup.get();
    domain->InsertMacroSmartGroup(std::move(smartGroup));
    MMacroInsertion::Finish(std::set<MMacroSerializedObject*>{inserted});
    QVASApplication::Commit(kSmartAddTitle, MacrosWindowChange(kMacrosWindowChangeSmartGroupsAdded, inserted));
    mMacros.reset();
}

void QVASSmartGroup::removeYourself()
{
    MMacroSmartGroup* smartGroup = this->smartGroup();
    MMacroDomain* domain = MMacroDomain::Get();
    if (!smartGroup || !domain)
        return;
    domain->DeleteMacroGroupEntry(smartGroup);
    QVASApplication::Commit(QStringLiteral("AppleScript Delete Smart Group"),
                            MacrosWindowChange(kMacrosWindowChangeSmartGroupsDeleted));
}

void QVASSmartGroup::lazySetupMacros()
{
    if (mMacros)
        return;
    mMacros.emplace();
    const MMacroSmartGroup* smartGroup = this->smartGroup();
    if (!smartGroup)
        return;
    std::vector<StringSearcher> searchers;
    smartGroup->GetStringSearchers(searchers);
    const bool all = MMacroSmartGroup::MatchesAll(searchers);
    for (const QVASObjectPtr& group : QVASApplication::Shared()->macroGroups())
        for (const QVASObjectPtr& object : group->elements(kMacrosKey).value_or(QVASObjectList()))
        {
            const MMacro* macro = static_cast<QVASMacro*>(object.get())->macro();
            if (all || (macro && MMacroSmartGroup::MatchesMacro(searchers, macro)))
                mMacros->push_back(object);
        }
}

bool QVASSmartGroup::insertElement(const QString& key, const QVASObjectPtr&)
{
    if (key != kMacrosKey)
        return false;
    SmartFail("cannot insert macros in to Smart Macro Groups");
    return true;
}

bool QVASSmartGroup::removeElementAtIndex(const QString& key, qint64)
{
    if (key != kMacrosKey)
        return false;
    SmartFail("cannot remove macros from a Smart Macro Groups");
    return true;
}

QVariant QVASSmartGroup::handleDuplicate(const QVASObjectList& receivers,
                                         const std::optional<QVASSpecifier::Location>& location)
{
    if (location)
    {
        SmartFail("cannot specify destination for duplicating smart groups");
        return QVariant();
    }
    MMacroDomain* domain = MMacroDomain::Get();
    if (!domain)
        return QVariant();
    MMacroInsertion::Start();
    std::vector<MMacroSmartGroup*> copies;
    for (const QVASObjectPtr& receiver : receivers)
    {
        const MMacroSmartGroup* smartGroup = static_cast<QVASSmartGroup*>(receiver.get())->smartGroup();
        QVAssertText(smartGroup, "smartGroup");
        if (!smartGroup)
            continue;
        std::unique_ptr<MMacroSmartGroup> copy = smartGroup->Clone(CloneFor::kInsertion);
        copies.push_back(copy.get());
        domain->InsertMacroSmartGroup(std::move(copy));
    }
    MMacroInsertion::Finish(std::set<MMacroSerializedObject*>(copies.begin(), copies.end()));
    QVASApplication::Commit(kSmartAddTitle, MacrosWindowChange(kMacrosWindowChangeSmartGroupsAdded));
    QVariantList specifiers;
    for (const MMacroSmartGroup* copy : copies)
        if (const QVASObjectPtr object = QVASApplication::Shared()->valueInSmartGroupsWithUniqueID(copy->GetUID()))
            specifiers.append(QVASSpecifier::ReplySpecifier(*object));
    return specifiers;
}
