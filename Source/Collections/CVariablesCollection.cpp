#include "Collections/CVariablesCollection.h"

#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"

QStringList CVariablesCollection::CollectionTestGetResults()
{
    return QVVariables::List(VariableInstanceInformation::FromCurrent(),
                             QVVariables::IncludeLocalVariables::Yes);
}

QString CVariablesCollection::GetDescription() const
{
    return CollectionSupport::LocalizedText("clVariables_LongDescription");
}
