#include "Actions/Text/ASearchReplaceVariable.h"

namespace
{
const QString kActionKey = QStringLiteral("Action");
const QString kSearchKey = QStringLiteral("Search");
const QString kReplaceKey = QStringLiteral("Replace");
const QString kVariableKey = QStringLiteral("Variable");
} // namespace

QV_DEFINE_ACTION_MAKER(ASearchReplaceVariable)
{
    Q_UNUSED(kind);
    return std::make_unique<ASearchReplaceVariable>();
}

const PlistFields<ASearchReplaceVariable>& ASearchReplaceVariable::Fields()
{
    static const PlistFields<ASearchReplaceVariable> fields{
        PlistKey<&ASearchReplaceVariable::mSearchType>(kActionKey, kSearchReplaceActionTypes, PlistWrite::Always),
        PlistKey<&ASearchReplaceVariable::mVariable>(kVariableKey, QStringLiteral("VarName"), PlistWrite::Always),
        PlistKey<&ASearchReplaceVariable::mSearch>(kSearchKey, QString(), PlistWrite::Always),
        PlistKey<&ASearchReplaceVariable::mReplace>(kReplaceKey, QString(), PlistWrite::Always),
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
