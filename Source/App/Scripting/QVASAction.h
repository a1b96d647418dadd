// Stand-in: the scripting object of an action offers its settings, its XML, the change path,
// move and duplicate for actions of a macro's top-level list; nested lists, switch cases and
// the disclosure operations are not built yet.
// The scripting object of one action: a handle that keeps the action's number, detached (with a
// provisional number) until a holder inserts it. Writes are kept in flagged fields, so that an
// action made from a detached object takes over what the script gave. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "App/Scripting/QVASCommands.h"
#include "App/Scripting/QVASScriptingObject.h"

class HBaseAction;
class MMacro;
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
    int64_t actionUID() const { return mActionUID; }

    std::optional<QVariant> valueForProperty(const QString& key) override;
    bool setValueForProperty(const QString& key, const QVariant& value) override;
    void handleSelectCommand(const QVariant& directParameter) override;
    // The nested list of an action that holds one.
    std::shared_ptr<HActionList> getActionList() override;
    Builder getBuilder() override;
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

    std::optional<QString> mXML;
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
};
