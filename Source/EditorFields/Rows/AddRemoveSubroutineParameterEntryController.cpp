#include "EditorFields/Rows/AddRemoveSubroutineParameterEntryController.h"

using namespace QVVariablesEditor;

AddRemoveSubroutineParameterEntryController::AddRemoveSubroutineParameterEntryController(
    AddRemoveEntryProtocol* controller)
    : AddRemoveEntryController(controller)
{
}

AddRemoveSubroutineParameterEntryController::~AddRemoveSubroutineParameterEntryController() = default;

void AddRemoveSubroutineParameterEntryController::awakeFromNib()
{
    if (i_variablePopupMenu && i_parameter)
        i_variablePopupMenuController =
            std::make_unique<VariablePopupMenuController>(i_variablePopupMenu, i_parameter, this);
}

QVTextField* AddRemoveSubroutineParameterEntryController::setParameter(const QString& parameter)
{
    if (i_parameter)
        i_parameter->setStringValue(parameter);
    return i_parameter;
}

QString AddRemoveSubroutineParameterEntryController::parameter() const
{
    return i_parameter ? i_parameter->stringValue() : QString();
}

QVTextField* AddRemoveSubroutineParameterEntryController::desiredFirstResponder() const
{
    return hasInfo() ? i_parameter.data() : nullptr;
}

void AddRemoveSubroutineParameterEntryController::setHasInfo(bool hasInfo)
{
    AddRemoveEntryController::setHasInfo(hasInfo);
    if (i_parameter)
        i_parameter->setHidden(!hasInfo);
    if (i_variablePopupMenu)
        i_variablePopupMenu->setHidden(!hasInfo);
}

void AddRemoveSubroutineParameterEntryController::doParameterChanged(QObject*)
{
    variableChanged();
}

void AddRemoveSubroutineParameterEntryController::variablePopupMenuDidSetVariable(VariablePopupMenuController*)
{
    variableChanged();
}

void AddRemoveSubroutineParameterEntryController::variableChanged()
{
    if (!i_parameter)
        return;
    if (!SetVariableFieldColor(i_parameter, kColorDisallowIndex, kColorDisallowTextTokens, kColorDontSetLastSelected,
                               kColorDisallowEmpty))
        return;
    if (AddRemoveEntryProtocol* owner = controller())
        owner->addRemoveEntryReplaceWith(this, {this});
}
