// The scripting object of one action: a handle that keeps the action's number, detached (with a
// provisional number) until a holder inserts it. Writes are kept in flagged fields, so that an
// action made from a detached object takes over what the script gave. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <vector>

#include "App/Scripting/QVASActionArray.h"
#include "App/Scripting/QVASActionList.h"
#include "App/Scripting/QVASCommands.h"
#include "App/Scripting/QVASScriptingObject.h"

class AIfThenElse;
class ASwitch;
class ATryCatch;
class HAppleScriptActionList;
class HBaseAction;
class MMacro;
class QVASCaseEntry;
class QVASMacro;

class QVASAction : public QVASScriptingObject,
                   public ActionHolder,
                   public QVASMoveProtocol,
                   public QVASDuplicateProtocol
{
public:
    // A new, detached object holding a reserved provisional number.
    QVASAction();
    explicit QVASAction(HBaseAction& action);

    QString classKey() const override { return QStringLiteral("action"); }
    QString description() const override;
    // The action this object's number finds; null when it is gone or not made yet.
    HBaseAction* action() const;
    // The same action seen as a holder of one list, an if, a try or a switch; null otherwise.
    HAppleScriptActionList* actionListAction() const;
    AIfThenElse* ifThenElseAction() const;
    ATryCatch* tryCatchAction() const;
    ASwitch* switchAction() const;
    int64_t actionUID() const { return mActionUID; }

    std::optional<QVariant> valueForProperty(const QString& key) override;
    std::optional<QVASEvaluated> objectProperty(const QString& key) override;
    bool setValueForProperty(const QString& key, const QVariant& value) override;
    // "actions" of an action that holds a list, "caseEntries" of a switch: both empty for any
    // other action, so that a new element is refused with what the action lacks.
    std::optional<QVASObjectList> elements(const QString& key) override;
    QVASObjectPtr valueWithUniqueID(const QString& key, const QString& uid) override;
    bool insertElement(const QString& key, const QVASObjectPtr& object) override;
    bool insertElementAtIndex(const QString& key, const QVASObjectPtr& object, qint64 index) override;
    bool removeElementAtIndex(const QString& key, qint64 index) override;
    void handleSelectCommand(const QVariant& directParameter) override;
    // The nested list of an action that holds one.
    std::shared_ptr<HActionList> getActionList() override;
    Builder getBuilder() override;
    void actionChangedToXML(QVASAction& action) override;
    // Within or between action lists: the actions keep their numbers.
    QVariant handleMove(const QVASObjectList& receivers, const QVASSpecifier::Location& location) override;
    // Copies at the destination, or each right after its source without one.
    QVariant handleDuplicate(const QVASObjectList& receivers,
                             const std::optional<QVASSpecifier::Location>& location) override;

    // A new action: from the XML when it gives one, else a log action saying so; the flagged
    // values are applied to it. The caller owns it.
    std::unique_ptr<HBaseAction> createActionFromMe();
    // Binds the object to `action`: its number, an XML snapshot and every setting.
    void updateToAction(HBaseAction& action);
    // The first macro object up the container chain.
    std::shared_ptr<QVASMacro> macroObject() const;
    // The nested collections; -1 is the end.
    void insertInActions(const std::shared_ptr<QVASAction>& action, qint64 index);
    void removeFromActionsAtIndex(qint64 index);
    void insertInCaseEntries(const std::shared_ptr<QVASCaseEntry>& entry, qint64 index);
    void removeFromCaseEntriesAtIndex(qint64 index);
    // A case object of this switch was given new XML: its case is replaced by one made from it.
    void caseEntryChangedToXML(QVASCaseEntry& entry);
    // An action-list or case object changed the model itself: only the commit is left.
    void actionListChanged(QVASActionList& list);
    void caseEntryChanged(QVASCaseEntry& entry);
    // This action's list object of `variant`, made once; null when the action is not of the
    // variant's kind.
    std::shared_ptr<QVASActionList> actionListObject(QVASActionList::Variant variant);

    // Revealing the action in the editor: the action itself, its one list, one of its named
    // lists.
    void discloseSelf();
    void discloseActions();
    void discloseActionList(QVASActionList& list);

    // The change path: runs `block` on the action and commits through its macro. A detached
    // object, or one whose action is gone, only keeps the value in its field.
    void madeChange(const std::function<void(MMacro&, HBaseAction&)>& block);

private:
    template <typename T>
    struct Flagged
    {
        T value{};
        bool set = false;
        void operator=(const T& given)
        {
            value = given;
            set = true;
        }
    };

    // The XML, written out from the snapshot of the action's dictionary when first needed: the
    // snapshot is taken when the object is bound, the text costs several times as much to make
    // and most objects listed are never asked for it.
    const std::optional<QString>& xml();
    std::optional<QString> mXML;
    std::optional<QVariantMap> mSnapshot;
    int64_t mActionUID = 0;
    bool mFakeUID = false;
    bool mTitleSet = false;
    Flagged<bool> mEnabled{true};
    Flagged<bool> mDisclosed;
    Flagged<double> mTimeoutPeriod;
    Flagged<bool> mTimeoutAborts;
    Flagged<bool> mTimeoutNotifies;
    Flagged<bool> mFailureAborts;
    Flagged<bool> mFailureNotifies;
    Flagged<QString> mNotes;
    Flagged<int32_t> mColor;
    QVASActionArray mActions;
    Flagged<bool> mActionsDisclosed;
    std::optional<std::vector<std::shared_ptr<QVASCaseEntry>>> mCaseEntries;
    // Then, else, try, catch.
    std::shared_ptr<QVASActionList> mLists[4];
    Flagged<bool> mListsDisclosed[4];

    void lazySetupActions();
    void lazySetupCaseEntries();
    void dropNestedObjects();
};
