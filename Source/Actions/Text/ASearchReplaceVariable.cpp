#include "Actions/Text/ASearchReplaceVariable.h"

namespace
{
const QString kSearchReplaceVariableActionKey = QStringLiteral("Action");
const QString kSearchReplaceVariableSearchKey = QStringLiteral("Search");
const QString kSearchReplaceVariableReplaceKey = QStringLiteral("Replace");
const QString kSearchReplaceVariableVariableKey = QStringLiteral("Variable");
} // namespace

QV_DEFINE_ACTION_MAKER(ASearchReplaceVariable)
{
    Q_UNUSED(kind);
    return std::make_unique<ASearchReplaceVariable>();
}

const PlistFields<ASearchReplaceVariable>& ASearchReplaceVariable::Fields()
{
    static const PlistFields<ASearchReplaceVariable> fields{
        PlistKey<&ASearchReplaceVariable::mSearchType>(kSearchReplaceVariableActionKey, kSearchReplaceActionTypes, PlistWrite::Always),
        PlistKey<&ASearchReplaceVariable::mVariable>(kSearchReplaceVariableVariableKey, QStringLiteral("VarName"), PlistWrite::Always),
        PlistKey<&ASearchReplaceVariable::mSearch>(kSearchReplaceVariableSearchKey, QString(), PlistWrite::Always),
        PlistKey<&ASearchReplaceVariable::mReplace>(kSearchReplaceVariableReplaceKey, QString(), PlistWrite::Always),
    };
    return fields;
}

HBaseAction* ASearchReplaceVariable::CleanActionAfterInitialization(const QVariantMap& dictionary)
{
    auto* action = new ASearchReplace();
    action->ResetBaseProperties(dictionary);
    action->Source().InitializeFromVariable(mVariable);
    action->SetSearchType(mSearchType);
    action->SetSearch(mSearch);
    action->SetReplace(mReplace);
    return action;
}
