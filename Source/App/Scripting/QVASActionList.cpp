#include "App/Scripting/QVASActionList.h"

#include "Actions/ControlFlow/AIfThenElse.h"
#include "Actions/ControlFlow/ATryCatch.h"
#include "Actions/Framework/HActionList.h"
#include "App/Scripting/QVASAction.h"
#include "MFramework/QVScriptCommand.h"
#include "XCAF/XErrorHandler.h"

namespace
{

struct ListVariantFacts
{
    const char* key;
    char suffix;
};

// The else and catch lists share nothing but their place: an if has no catch, a try no else.
const ListVariantFacts& ListFacts(QVASActionList::Variant variant)
{
    static const ListVariantFacts kFacts[] = {
        {"thenactions", 't'},
        {"elseactions", 'e'},
        {"tryactions", 't'},
        {"catchactions", 'c'},
    };
    return kFacts[int(variant)];
}

bool ListIsIf(QVASActionList::Variant variant)
{
    return variant == QVASActionList::Variant::Then || variant == QVASActionList::Variant::Else;
}
} // namespace

QString QVASActionList::PropertyKey(Variant variant)
{
    return QString::fromLatin1(ListFacts(variant).key);
}

QVASActionList::QVASActionList(Variant variant, int64_t actionUID, bool disclosed)
    : QVASActionElementHolder(PropertyKey(variant), QString::number(actionUID) + QLatin1Char(ListFacts(variant).suffix)),
      mVariant(variant), mActionUID(actionUID), mActionsDisclosed(disclosed)
{
}

std::shared_ptr<QVASActionList> QVASActionList::Make(Variant variant, const std::shared_ptr<QVASAction>& parent)
{
    auto list = std::make_shared<QVASActionList>(variant, parent->actionUID(), false);
    list->setPropertyContainer(parent, PropertyKey(variant));
    list->mActionsDisclosed = list->actionsDisclosed();
    return list;
}

QString QVASActionList::description() const
{
    return QVFormat("<QVASActionList named %@ with UID %@>", name(), uniqueID());
}

std::shared_ptr<QVASAction> QVASActionList::parent() const
{
    return std::dynamic_pointer_cast<QVASAction>(container());
}

std::shared_ptr<HActionList> QVASActionList::modelList() const
{
    const std::shared_ptr<QVASAction> parent = this->parent();
    std::shared_ptr<HActionList> list;
    if (ListIsIf(mVariant))
    {
        if (const AIfThenElse* action = parent ? parent->ifThenElseAction() : nullptr)
            list = mVariant == Variant::Then ? action->AppleScriptGetThenActionList() : action->AppleScriptGetElseActionList();
    }
    else if (const ATryCatch* action = parent ? parent->tryCatchAction() : nullptr)
        list = mVariant == Variant::Try ? action->AppleScriptGetTryActionList() : action->AppleScriptGetCatchActionList();
    QVAssertText(list, "list");
    return list;
}

std::shared_ptr<HActionList> QVASActionList::listOrRefuse() const
{
    std::shared_ptr<HActionList> list = modelList();
    if (!list)
        qvr::qvr_returnScriptError(QVScriptCommand::kGenericError, QStringLiteral("action does not contain sub-actions"));
    return list;
}

bool QVASActionList::actionsDisclosed() const
{
    const std::shared_ptr<QVASAction> parent = this->parent();
    if (ListIsIf(mVariant))
    {
        const AIfThenElse* action = parent ? parent->ifThenElseAction() : nullptr;
        QVAssertText(action, "ifThenElseAction");
        if (!action)
            return false;
        return mVariant == Variant::Then ? action->GetThenActionListDisclosed() : action->GetElseActionListDisclosed();
    }
    const ATryCatch* action = parent ? parent->tryCatchAction() : nullptr;
    QVAssertText(action, "tryCatchAction");
    if (!action)
        return false;
    return mVariant == Variant::Try ? action->GetTryActionListDisclosed() : action->GetCatchActionListDisclosed();
}

void QVASActionList::setActionsDisclosed(bool disclosed)
{
    const std::shared_ptr<QVASAction> parent = this->parent();
    if (ListIsIf(mVariant))
    {
        AIfThenElse* action = parent ? parent->ifThenElseAction() : nullptr;
        QVAssertText(action, "ifThenElseAction");
        if (action && mVariant == Variant::Then)
            action->SetThenActionListDisclosed(disclosed);
        else if (action)
            action->SetElseActionListDisclosed(disclosed);
    }
    else
    {
        ATryCatch* action = parent ? parent->tryCatchAction() : nullptr;
        QVAssertText(action, "tryCatchAction");
        if (action && mVariant == Variant::Try)
            action->SetTryActionListDisclosed(disclosed);
        else if (action)
            action->SetCatchActionListDisclosed(disclosed);
    }
    committed();
}

void QVASActionList::discloseActions()
{
    if (!actionsDisclosed())
        setActionsDisclosed(true);
}

void QVASActionList::committed()
{
    if (const std::shared_ptr<QVASAction> parent = this->parent())
        parent->actionListChanged(*this);
}

std::optional<QVariant> QVASActionList::valueForProperty(const QString& key)
{
    if (key == QLatin1String("actionsDisclosed"))
        return QVariant(actionsDisclosed());
    return QVASScriptingObject::valueForProperty(key);
}

bool QVASActionList::setValueForProperty(const QString& key, const QVariant& value)
{
    if (key != QLatin1String("actionsDisclosed"))
        return false;
    if (value.typeId() != QMetaType::Bool)
        return ReportCannotEvaluate();
    setActionsDisclosed(value.toBool());
    return true;
}

std::shared_ptr<HActionList> QVASActionList::getActionList()
{
    return modelList();
}

ActionHolder::Builder QVASActionList::getBuilder()
{
    const std::shared_ptr<QVASAction> parent = this->parent();
    if (!parent)
        return [] { return QVASObjectPtr(); };
    return [outer = parent->getBuilder(), variant = mVariant]() -> QVASObjectPtr {
        const QVASObjectPtr found = outer();
        const auto action = std::dynamic_pointer_cast<QVASAction>(found);
        QVAssertText(!found || action, "!a or [a isKindOfClass:[QVASAction class]]");
        return action ? action->actionListObject(variant) : nullptr;
    };
}

std::optional<QVASObjectList> QVASActionList::elements(const QString& key)
{
    if (key != ActionsKey())
        return std::nullopt;
    const std::shared_ptr<HActionList> list = listOrRefuse();
    if (!list)
        return std::nullopt;
    mActions.Build(list, self());
    return mActions.Objects();
}

void QVASActionList::insertInActions(const std::shared_ptr<QVASAction>& action, qint64 index)
{
    const std::shared_ptr<HActionList> list = listOrRefuse();
    if (!list)
        return;
    mActions.Build(list, self());
    const std::optional<qint64> at = mActions.InsertionIndex(index);
    if (!at)
        return;
    mActions.Insert(action, *at, self());
    QVASActionArray::InsertMadeAction(*list, *action, *at);
    committed();
}

void QVASActionList::removeFromActionsAtIndex(qint64 index)
{
    const std::shared_ptr<HActionList> list = listOrRefuse();
    if (!list || !mActions.RemoveAt(index))
        return;
    if (index < list->Count())
    {
        list->RemoveActionAtIndex(index);
        committed();
    }
}

void QVASActionList::actionChangedToXML(QVASAction& action)
{
    const std::shared_ptr<HActionList> list = listOrRefuse();
    if (!list)
        return;
    mActions.Build(list, self());
    const std::optional<qsizetype> index = mActions.IndexOf(action);
    if (index && QVASActionArray::ReplaceWithMadeAction(*list, action, *index))
        committed();
}
