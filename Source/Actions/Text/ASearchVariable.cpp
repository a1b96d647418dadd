#include "Actions/Text/ASearchVariable.h"

namespace
{
const QString kActionKey = QStringLiteral("Action");
const QString kSearchVariableSearchKey = QStringLiteral("Search");
const QString kSearchVariableVariableKey = QStringLiteral("Variable");
} // namespace

QV_DEFINE_ACTION_MAKER(ASearchVariable)
{
    Q_UNUSED(kind);
    return std::make_unique<ASearchVariable>();
}

const PlistFields<ASearchVariable>& ASearchVariable::Fields()
{
    static const PlistFields<ASearchVariable> fields{
        PlistKey<&ASearchVariable::mSearchType>(kActionKey, kSearchVariableActionTypes, PlistWrite::Always),
        PlistKey<&ASearchVariable::mVariable>(kSearchVariableVariableKey, QStringLiteral("VarName"), PlistWrite::Always),
        PlistKey<&ASearchVariable::mSearch>(kSearchVariableSearchKey, QString(), PlistWrite::Always),
    };
    return fields;
}

void ASearchVariable::SaveOtherKeys(QVariantMap& dictionary) const
{
    ASearchRegEx::SaveCaptures(dictionary, mCaptures);
}

void ASearchVariable::LoadOtherKeys(const QVariantMap& dictionary)
{
    ASearchRegEx::LoadCaptures(dictionary, mCaptures);
}

HBaseAction* ASearchVariable::CleanActionAfterInitialization(const QVariantMap& dictionary)
{
    auto* action = new ASearchRegEx();
    action->ResetBaseProperties(dictionary);
    action->Source().InitializeFromVariable(mVariable);
    action->SetSearchType(mSearchType);
    action->SetSearch(mSearch);
    action->SetCaptures(mCaptures);
    return action;
}
