#include "App/Scripting/QVASCaseEntry.h"

#include "Actions/ControlFlow/ASwitch.h"
#include "Actions/ControlFlow/HCaseEntry.h"
#include "Actions/ControlFlow/HCaseEntryList.h"
#include "Actions/Framework/HActionList.h"
#include "App/Scripting/QVASAction.h"
#include "MFramework/QVScriptCommand.h"
#include "XCAF/XErrorHandler.h"

QVASCaseEntry::QVASCaseEntry(HCaseEntry& entry)
{
    updateToCaseEntry(entry);
}

QString QVASCaseEntry::description() const
{
    return QVFormat("<QVASCaseEntry named %@ with UID %@>", name(), uniqueID());
}

void QVASCaseEntry::updateToCaseEntry(HCaseEntry& entry)
{
    mXML = entry.GetCaseEntryXML();
    setUniqueID(QString::number(entry.GetAppleScriptUID()));
    setName(entry.GetDescription());
    mActions.Reset();
}

std::unique_ptr<HCaseEntry> QVASCaseEntry::createCaseEntryFromMe() const
{
    return HCaseEntry::CreateFromCaseEntryXML(mXML.value_or(QString()));
}

std::shared_ptr<QVASAction> QVASCaseEntry::parent() const
{
    return std::dynamic_pointer_cast<QVASAction>(container());
}

HCaseEntry* QVASCaseEntry::ourCaseEntry() const
{
    const std::shared_ptr<QVASAction> parent = this->parent();
    const ASwitch* action = parent ? parent->switchAction() : nullptr;
    const std::shared_ptr<HCaseEntryList> cases = action ? action->AppleScriptGetCaseEntryList() : nullptr;
    if (!cases)
        return nullptr;
    for (qsizetype i = 0; i < cases->Count(); ++i)
    {
        HCaseEntry* entry = cases->GetCaseEntry(i);
        if (entry && QString::number(entry->GetAppleScriptUID()) == uniqueID())
            return entry;
    }
    return nullptr;
}

void QVASCaseEntry::committed()
{
    if (const std::shared_ptr<QVASAction> parent = this->parent())
        parent->caseEntryChanged(*this);
}

std::optional<QVariant> QVASCaseEntry::valueForProperty(const QString& key)
{
    if (key == QLatin1String("descriptionAS"))
        return QVariant(name());
    if (key == QLatin1String("xml"))
        return QVariant(mXML.value_or(QString()));
    if (key == QLatin1String("actionsDisclosed"))
    {
        const HCaseEntry* entry = ourCaseEntry();
        QVAssertText(entry, "caseEntry");
        return QVariant(entry && entry->IsDisclosed());
    }
    return QVASScriptingObject::valueForProperty(key);
}

bool QVASCaseEntry::setValueForProperty(const QString& key, const QVariant& value)
{
    if (key == QLatin1String("actionsDisclosed"))
    {
        if (value.typeId() != QMetaType::Bool)
            return ReportCannotEvaluate();
        setActionsDisclosed(value.toBool());
        return true;
    }
    if (key != QLatin1String("xml"))
        return false;
    if (value.typeId() != QMetaType::QString)
        return ReportCannotEvaluate();
    mXML = value.toString();
    if (const std::shared_ptr<QVASAction> parent = this->parent())
        parent->caseEntryChangedToXML(*this);
    return true;
}

void QVASCaseEntry::setActionsDisclosed(bool disclosed)
{
    HCaseEntry* entry = ourCaseEntry();
    if (!entry)
        return;
    entry->SetDisclosed(disclosed);
    committed();
}

void QVASCaseEntry::discloseActions()
{
    const HCaseEntry* entry = ourCaseEntry();
    if (entry && !entry->IsDisclosed())
        setActionsDisclosed(true);
}

std::shared_ptr<HActionList> QVASCaseEntry::getActionList()
{
    const HCaseEntry* entry = ourCaseEntry();
    return entry ? entry->GetActionList() : nullptr;
}

ActionHolder::Builder QVASCaseEntry::getBuilder()
{
    const std::shared_ptr<QVASAction> parent = this->parent();
    if (!parent)
        return [] { return QVASObjectPtr(); };
    return [outer = parent->getBuilder(), uid = uniqueID()]() -> QVASObjectPtr {
        const QVASObjectPtr found = outer();
        if (found && !std::dynamic_pointer_cast<QVASAction>(found))
            QVThrow(QStringLiteral("!a or [a isKindOfClass:[QVASAction class]]"));
        return found ? found->valueWithUniqueID(QStringLiteral("caseEntries"), uid) : nullptr;
    };
}

std::optional<QVASObjectList> QVASCaseEntry::elements(const QString& key)
{
    if (key != ActionsKey())
        return std::nullopt;
    mActions.Build(getActionList(), self());
    return mActions.Objects();
}

void QVASCaseEntry::insertInActions(const std::shared_ptr<QVASAction>& action, qint64 index)
{
    const std::shared_ptr<HActionList> list = getActionList();
    mActions.Build(list, self());
    // A case not found (one a script has just made) takes nothing, and says nothing.
    if (!list)
        return;
    // The platform never passes an index past the end; one that comes anyway is refused rather
    // than reaching the model.
    const std::optional<qint64> at = mActions.InsertionIndex(index);
    if (!at)
        return;
    mActions.Insert(action, *at, self());
    QVASActionArray::InsertMadeAction(*list, *action, *at);
    committed();
}

void QVASCaseEntry::removeFromActionsAtIndex(qint64 index)
{
    if (!mActions.RemoveAt(index))
        return;
    const std::shared_ptr<HActionList> list = getActionList();
    if (list && index < list->Count())
    {
        list->RemoveActionAtIndex(index);
        committed();
    }
}

void QVASCaseEntry::actionChangedToXML(QVASAction& action)
{
    const std::shared_ptr<HActionList> list = getActionList();
    mActions.Build(list, self());
    const std::optional<qsizetype> index = mActions.IndexOf(action);
    if (index && list && QVASActionArray::ReplaceWithMadeAction(*list, action, *index))
        committed();
}
