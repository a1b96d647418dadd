#include "TriggerEditors/TSubroutineTriggerEditor.h"

#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVLayoutLoader.h"
#include "Macros/MMacro.h"
#include "XCAF/XErrorHandler.h"

std::unique_ptr<TSubroutineTriggerEditor> TSubroutineTriggerEditor::New()
{
    auto pane = std::make_unique<TSubroutineTriggerEditor>();
    if (!LoadLayout(QStringLiteral("TSubroutineTrigger"), pane.get()))
        return nullptr;
    pane->MakeControllers();
    return pane;
}

TSubroutineTriggerEditor::~TSubroutineTriggerEditor()
{
    // The rows and the pull-down ask the pane as they go.
    i_parameterItemsController.reset();
    i_subroutineCallers.reset();
}

void TSubroutineTriggerEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(TSubroutineTriggerEditor::staticMetaObject,
                                       [] { return new TSubroutineTriggerEditor; });
}

void TSubroutineTriggerEditor::MakeControllers()
{
    i_parameterItemsController = std::make_unique<AddRemoveSubroutineParameterController>();
    i_parameterItemsController->setView(i_parameterItems);
    i_parameterItemsController->setDelegate(this);
    if (i_subroutineCallersButton)
        i_subroutineCallers = std::make_unique<MacroCallerPopupMenuController>(i_subroutineCallersButton, this);
}

QObject* TSubroutineTriggerEditor::setFieldsForSubroutine()
{
    if (!i_trigger)
    {
        QVAssertFailed("thisTrigger");
        return nullptr;
    }
    if (i_subroutineReturnsValue)
        qvr::setIntegerWithBooleanValue(i_subroutineReturnsValue, i_trigger->GetReturnsValue());
    if (!i_parameterItemsController)
        return nullptr;
    const QStringList parameters = i_trigger->GetParameters();
    i_parameterItemsController->setParameterList(parameters);
    return parameters.isEmpty() ? nullptr : i_parameterItemsController->desiredFirstResponder();
}

void TSubroutineTriggerEditor::doSubroutineReturnsValueChanged(QObject*)
{
    EditTrigger([this](TSubroutineTrigger& trigger)
                {
                    if (i_subroutineReturnsValue)
                        trigger.SetReturnsValue(qvr::qvr_booleanControlValue(i_subroutineReturnsValue));
                });
}

void TSubroutineTriggerEditor::setParameterListForAddRemoveParameterChanged(const QStringList& parameters,
                                                                            AddRemoveSubroutineParameterController*)
{
    EditTrigger([&](TSubroutineTrigger& trigger) { trigger.SetParameters(parameters); });
}

std::optional<QString> TSubroutineTriggerEditor::macroCallerPopupMenuControllerMacroUID(MacroCallerPopupMenuController*)
{
    if (!i_trigger)
    {
        QVAssertFailed("thisTrigger");
        return std::nullopt;
    }
    const MMacro* macro = i_controller ? i_controller->triggerEditorMacro(this) : nullptr;
    if (!macro)
    {
        QVAssertFailed("macro");
        return std::nullopt;
    }
    return macro->GetUID();
}
