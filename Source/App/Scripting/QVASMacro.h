// The scripting object of a macro: detached until a group inserts it, then a handle of the
// macro it finds by UID. Its container is its macro group, wherever it is listed. Main thread
// only.
#pragma once

#include <functional>
#include <optional>

#include "App/Scripting/QVASActionArray.h"
#include "App/Scripting/QVASCommands.h"
#include "App/Scripting/QVASScriptingObject.h"
#include "Triggers/TBaseTrigger.h"

class MMacro;
class MMacroGroup;
class QVASAction;
class QVASTrigger;

class QVASMacro : public QVASScriptingObject,
                  public ActionHolder,
                  public QVASMoveProtocol,
                  public QVASDuplicateProtocol
{
public:
    // A new, detached macro: an empty name and a fresh UUID.
    QVASMacro();
    explicit QVASMacro(const MMacro& macro);

    QString classKey() const override { return QStringLiteral("macro"); }
    QString description() const override;
    MMacro* macro() const;

    std::optional<QVariant> valueForProperty(const QString& key) override;
    std::optional<QVASEvaluated> objectProperty(const QString& key) override;
    bool setValueForProperty(const QString& key, const QVariant& value) override;
    void handleSelectCommand(const QVariant& directParameter) override;
    std::shared_ptr<HActionList> getActionList() override;
    Builder getBuilder() override;
    std::optional<QVASObjectList> elements(const QString& key) override;
    QVASObjectPtr valueWithUniqueID(const QString& key, const QString& uid) override;
    bool insertElement(const QString& key, const QVASObjectPtr& object) override;
    bool insertElementAtIndex(const QString& key, const QVASObjectPtr& object, qint64 index) override;
    bool removeElementAtIndex(const QString& key, qint64 index) override;

    // The actions collection, in the order of the macro's top-level list. -1 is the end.
    void insertInActions(const std::shared_ptr<QVASAction>& action, qint64 index);
    void removeFromActionsAtIndex(qint64 index);
    void actionChangedToXML(QVASAction& action) override;

    // The triggers collection, by index. A removal leaves the other objects' indexes as they
    // were: a script that asks again gets objects indexed afresh.
    void insertInTriggers(const std::shared_ptr<QVASTrigger>& trigger);
    void removeFromTriggersAtIndex(qint64 index);
    void triggerChangedToXML(QVASTrigger& trigger);
    // A copy of the macro's triggers, for a change that is set back as a whole.
    static TTriggerList CopyOfTriggers(const MMacro& macro);
    // Attached by unique ID under "macros" of its group's object. The specifier names the group
    // by UID even after that object is gone (a commit drops the cached group objects).
    void attachToGroup(const QVASObjectPtr& group);
    std::optional<QVariantMap> objectSpecifier() const override;
    void handleEditScriptCommand() override;
    // Into a macro group: the macros keep their UIDs.
    QVariant handleMove(const QVASObjectList& receivers, const QVASSpecifier::Location& location) override;
    // Copies into the destination group, or each into its own group without one.
    QVariant handleDuplicate(const QVASObjectList& receivers,
                             const std::optional<QVASSpecifier::Location>& location) override;

    // A group object inserted it: the model macro is made in `group` and committed.
    void insertYourselfIn(MMacroGroup& group);
    void removeYourself();
    // `deferred` runs instead of the model change while the object is detached.
    void madeChange(const std::function<void(MMacro&)>& block, const std::function<void()>& deferred = {});

private:
    void lazySetupActions();
    void lazySetupTriggers();

    std::optional<double> mCreationDate;
    std::optional<double> mUsedDate;
    std::optional<double> mModificationDate;
    bool mEnabled = true;
    QString mGroupUID;
    std::optional<std::vector<std::shared_ptr<QVASTrigger>>> mTriggers;
    QVASActionArray mActions;
};
