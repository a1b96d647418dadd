// The pane of a subroutine trigger: the parameter names as a list of rows, whether the
// subroutine returns a value, and a pull-down of the macros whose Execute Subroutine actions
// call this one. Built from the layout "TSubroutineTrigger". Main thread only.
#pragma once

#include <memory>

#include <QPointer>

#include "EditorFields/Popups/MacroCallerPopupMenuController.h"
#include "EditorFields/Rows/AddRemoveSubroutineParameterController.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVPopUpButton.h"
#include "Triggers/TSubroutineTrigger.h"
#include "TriggerEditors/TriggerEditorBase.h"

class TSubroutineTriggerEditor : public TriggerEditorOf<TSubroutineTrigger>,
                                 public AddRemoveSubroutineParameterProtocol,
                                 public MacroCallerPopupMenuProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVView* parameterItems MEMBER i_parameterItems)
    Q_PROPERTY(QVButton* subroutineReturnsValue MEMBER i_subroutineReturnsValue)
    Q_PROPERTY(QVPopUpButton* subroutineCallers MEMBER i_subroutineCallersButton)
public:
    static std::unique_ptr<TSubroutineTriggerEditor> New();
    TSubroutineTriggerEditor() = default;
    ~TSubroutineTriggerEditor() override;

    QObject* setFieldsForSubroutine();
    Q_INVOKABLE void doSubroutineReturnsValueChanged(QObject* sender);
    void setParameterListForAddRemoveParameterChanged(const QStringList& parameters,
                                                      AddRemoveSubroutineParameterController* controller) override;
    std::optional<QString> macroCallerPopupMenuControllerMacroUID(MacroCallerPopupMenuController* controller) override;
    std::optional<bool> macroCallerPopupMenuControllerMatchExecuteSubroutines(MacroCallerPopupMenuController*) override
    {
        return true;
    }

    AddRemoveSubroutineParameterController* parameterItemsController() const { return i_parameterItemsController.get(); }
    QVButton* subroutineReturnsValue() const { return i_subroutineReturnsValue; }
    QVPopUpButton* subroutineCallersButton() const { return i_subroutineCallersButton; }

    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForSubroutine(); }

private:
    // The list and the pull-down need their views, which the layout binds after construction.
    void MakeControllers();

    QPointer<QVView> i_parameterItems;
    QPointer<QVButton> i_subroutineReturnsValue;
    QPointer<QVPopUpButton> i_subroutineCallersButton;
    std::unique_ptr<AddRemoveSubroutineParameterController> i_parameterItemsController;
    std::unique_ptr<MacroCallerPopupMenuController> i_subroutineCallers;
};
