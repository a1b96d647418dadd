// Execute Subroutine: calls a macro with a subroutine trigger, passing one value per declared
// parameter, waits for it, and stores what its Return hands back in a result variable. A loop
// for loop control, so break, continue and retry inside the subroutine stop at the call.
#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

#include "Actions/Framework/ActionTrackingIDContainer.h"
#include "Actions/Framework/HBaseAction.h"
#include "Actions/Sources/VariableContainer.h"

class AExecuteSubroutine : public HBaseAction
{
public:
    AExecuteSubroutine() = default;
    AExecuteSubroutine(const AExecuteSubroutine& other);
    ~AExecuteSubroutine() override;

    // Hand-written: parameters and result variable are sub-objects, and tests extend it by copying.
    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    // Throws XException when the macro UID is missing.
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::ExecuteSubroutine; }
    QString InternalGetActionDescriptionString() const override;
    XIcon GetActionDescriptionXIconSeenMacros(HMacroSeenSet& seen) const override;
    QStringList GetAddActionByNameExtraSearchString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    bool IsLoop() const override { return true; }

    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    // The value of the Return action that ended the subroutine this action waits for.
    bool IsSubroutineCall() const override { return true; }
    void SetExecutionResult(const QString& result) override;
    virtual void SetResultVariable(const QString& name);
    virtual QString GetResultVariable() const;

    const QString& GetMacroUID() const { return mMacroUID; }
    void SetMacroUID(const QString& uid) { mMacroUID = uid; }
    const QStringList& GetParameters() const { return mParameters; }
    void SetParameters(const QStringList& parameters) { mParameters = parameters; }

    // Editor: the values beyond the subroutine's parameters are dropped, and the result
    // variable when the subroutine returns nothing.
    virtual void EraseExtraneousParameters();
    // Editor: trims every action read during the first load of the macro file, once every
    // subroutine it may call has been read too.
    static void EraseAllExtraneousParameters();

private:
    QString mMacroUID = QStringLiteral("");
    QStringList mParameters;
    VariableContainer mResultVariable;
    ActionTrackingIDContainer mTracking;
    std::optional<QString> mExecutionResult;
    bool mReturnsValue = false;
};
