#include "Actions/Text/AFilterVariable.h"

#include "Actions/Sources/VariableContainer.h"

namespace
{
const QString kFilterVariableActionKey = QStringLiteral("Action");
const QString kVariableKey = QStringLiteral("Variable");
} // namespace

QV_DEFINE_ACTION_MAKER(AFilterVariable)
{
    Q_UNUSED(kind);
    return std::make_unique<AFilterVariable>();
}

const PlistFields<AFilterVariable>& AFilterVariable::Fields()
{
    static const PlistFields<AFilterVariable> fields{
        PlistKey<&AFilterVariable::mVariable>(kVariableKey, QStringLiteral("VarName"), PlistWrite::Always),
        PlistKey<&AFilterVariable::mFilter>(kFilterVariableActionKey, kFilterActionFilters, PlistWrite::Always),
    };
    return fields;
}

HBaseAction* AFilterVariable::CleanActionAfterInitialization(const QVariantMap& dictionary)
{
    auto* action = new AFilter();
    action->ResetBaseProperties(dictionary);
    action->Source().InitializeFromVariable(mVariable);
    action->SetFilter(mFilter);
    return action;
}

void AFilterVariable::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mVariable = VariableContainer::DefaultName(mVariable, forNewAction);
}
