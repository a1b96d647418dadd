// What the scripting objects that hold one plain list of actions as their "actions" element
// share (a named list of an if or try action, a case of a switch action): looking an action
// object up by unique ID, and inserting and removing through the element calls. Main thread
// only.
#pragma once

#include <memory>

#include "App/Scripting/QVASActionArray.h"
#include "App/Scripting/QVASCommands.h"
#include "App/Scripting/QVASScriptingObject.h"

class QVASAction;

class QVASActionElementHolder : public QVASScriptingObject, public ActionHolder
{
public:
    using QVASScriptingObject::QVASScriptingObject;

    QVASObjectPtr valueWithUniqueID(const QString& key, const QString& uid) override;
    bool insertElement(const QString& key, const QVASObjectPtr& object) override;
    bool insertElementAtIndex(const QString& key, const QVASObjectPtr& object, qint64 index) override;
    bool removeElementAtIndex(const QString& key, qint64 index) override;

    virtual void insertInActions(const std::shared_ptr<QVASAction>& action, qint64 index) = 0;
    virtual void removeFromActionsAtIndex(qint64 index) = 0;

    // The key of the element.
    static const QString& ActionsKey();

protected:
    QVASActionArray mActions;
};
