#include "App/Scripting/QVASActionElementHolder.h"

#include "App/Scripting/QVASAction.h"
#include "MFramework/QVScriptCommand.h"

const QString& QVASActionElementHolder::ActionsKey()
{
    static const QString key = QStringLiteral("actions");
    return key;
}

QVASObjectPtr QVASActionElementHolder::valueWithUniqueID(const QString& key, const QString& uid)
{
    if (!elements(key))
        return nullptr;
    return mActions.WithUniqueID(uid);
}

bool QVASActionElementHolder::insertElement(const QString& key, const QVASObjectPtr& object)
{
    return insertElementAtIndex(key, object, -1);
}

bool QVASActionElementHolder::insertElementAtIndex(const QString& key, const QVASObjectPtr& object, qint64 index)
{
    if (key != ActionsKey())
        return false;
    const auto action = std::dynamic_pointer_cast<QVASAction>(object);
    if (!action)
    {
        qvr::qvr_returnScriptError(QVScriptCommand::kGenericError, QStringLiteral("cannot insert not an action"));
        return true;
    }
    insertInActions(action, index);
    return true;
}

bool QVASActionElementHolder::removeElementAtIndex(const QString& key, qint64 index)
{
    if (key != ActionsKey())
        return false;
    removeFromActionsAtIndex(index);
    return true;
}
