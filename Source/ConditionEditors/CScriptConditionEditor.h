// The pane of a script condition: the script's kind (text or file of each language), the
// script source sub-editor shared with the script actions, the comparison pop-up, and the one
// value control the kind needs: a stepper for the exit status or a field for the output text.
// Switching kinds slides or fades the value controls; the fill only hides them. The pane never
// runs the script. Built from the layout "CScriptCondition". Main thread only.
#pragma once

#include <memory>

#include <QPointer>

#include "ConditionEditors/ComparisonConditionEditor.h"
#include "Conditions/CScriptCondition.h"
#include "EditorFields/Rows/NumberStepperController.h"
#include "EditorFields/Scripts/ScriptSourceController.h"
#include "HIFramework/QVStepper.h"
#include "HIFramework/QVTextField.h"

class CScriptConditionEditor : public ComparisonConditionEditorOf<CScriptCondition>,
                               public ScriptSourceProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* scriptConditionSourceType MEMBER i_scriptConditionSourceType)
    Q_PROPERTY(QVView* scriptSourceView MEMBER i_scriptSourceView)
    Q_PROPERTY(QVPopUpButton* scriptConditionType MEMBER i_scriptConditionType)
    Q_PROPERTY(QVView* scriptTerminationStatusView MEMBER i_scriptTerminationStatusView)
    Q_PROPERTY(QVTextField* scriptTerminationStatusText MEMBER i_scriptTerminationStatusText)
    Q_PROPERTY(QVStepper* scriptTerminationStatusStepper MEMBER i_scriptTerminationStatusStepper)
    Q_PROPERTY(QVView* scriptResultContainer MEMBER i_scriptResultContainer)
    Q_PROPERTY(ActionOnChangeTextField* scriptResult MEMBER i_scriptResult)
public:
    static std::unique_ptr<CScriptConditionEditor> New();
    CScriptConditionEditor();
    ~CScriptConditionEditor() override;

    void SetupWithController(QObject* row) override;
    void entryWasRemoved() override;
    void largeTextChanged() override;
    QObject* setFieldsForScript();
    Q_INVOKABLE void doConditionSourceTypeChanged(QObject* sender);
    Q_INVOKABLE void doConditionResultChanged(QObject* sender);
    Q_INVOKABLE void doScriptTerminationChanged(QObject* sender);
    Q_INVOKABLE void doScriptConditionChanged(QObject* sender) { ComparisonChosen(sender); }

    // ScriptSourceProtocol
    bool scriptSourceControllerIsText(ScriptSourceController* controller) override;
    bool scriptSourceControllerIsJavaScript(ScriptSourceController* controller) override;
    bool scriptSourceControllerIsAppleScript(ScriptSourceController* controller) override;
    QString scriptSourceControllerPath(ScriptSourceController* controller) override;
    void scriptSourceControllerSetPath(ScriptSourceController* controller, const QString& path) override;
    bool scriptSourceControllerShouldShowFilename(ScriptSourceController* controller,
                                                  const QString& path) override;
    QString scriptSourceControllerScriptText(ScriptSourceController* controller) override;
    void scriptSourceControllerSetScriptText(ScriptSourceController* controller,
                                             const QString& text) override;
    int32_t scriptSourceControllerScriptFontType(ScriptSourceController* controller) override;
    bool scriptSourceControllerCanStyleText(ScriptSourceController* controller) override;
    bool scriptSourceControllerCanUseModernSyntax(ScriptSourceController* controller) override;
    int32_t scriptSourceControllerUseModernSyntax(ScriptSourceController* controller) override;
    void scriptSourceControllerSetUseModernSyntax(ScriptSourceController* controller,
                                                  int32_t modern) override;
    QStringList scriptSourceControllerIncludedVariables(ScriptSourceController* controller) override;
    void scriptSourceControllerSetIncludedVariables(ScriptSourceController* controller,
                                                    const QStringList& variables) override;

    QVPopUpButton* sourceTypePopup() const { return i_scriptConditionSourceType; }
    QVPopUpButton* conditionTypePopup() const { return i_scriptConditionType; }
    ScriptSourceController* scriptSource() const { return i_scriptSourceController.get(); }
    NumberStepperController* terminationStatus() const { return i_scriptTerminationStatus.get(); }
    QVView* terminationStatusView() const { return i_scriptTerminationStatusView; }
    QVView* resultContainer() const { return i_scriptResultContainer; }
    ActionOnChangeTextField* resultField() const { return i_scriptResult; }

    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForScript(); }
    QVPopUpButton* ComparisonPopup() const override { return i_scriptConditionType; }
    ActionOnChangeTextField* ComparisonValueField() const override { return i_scriptResult; }
    GenericConditionType Kind(const CScriptCondition& condition) const override
    {
        return condition.mOperator;
    }
    void SetKind(CScriptCondition& condition, GenericConditionType kind) override
    {
        condition.mOperator = kind;
    }
    void KindChosen(CScriptCondition& condition) override;

private:
    int32_t SourceKind() const { return i_condition ? int32_t(i_condition->mSourceKind) : -1; }

    QPointer<QVPopUpButton> i_scriptConditionSourceType;
    QPointer<QVView> i_scriptSourceView;
    QPointer<QVPopUpButton> i_scriptConditionType;
    QPointer<QVView> i_scriptTerminationStatusView;
    QPointer<QVTextField> i_scriptTerminationStatusText;
    QPointer<QVStepper> i_scriptTerminationStatusStepper;
    QPointer<QVView> i_scriptResultContainer;
    QPointer<ActionOnChangeTextField> i_scriptResult;
    std::unique_ptr<ScriptSourceController> i_scriptSourceController;
    std::unique_ptr<NumberStepperController> i_scriptTerminationStatus;
};
