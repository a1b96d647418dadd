#include "Actions/Text/ASearchReplaceClipboard.h"

namespace
{
const QString kActionKey = QStringLiteral("Action");
const QString kSearchKey = QStringLiteral("Search");
const QString kReplaceKey = QStringLiteral("Replace");
const QString kTargetPrefix = QStringLiteral("Target");
} // namespace

QV_DEFINE_ACTION_MAKER(ASearchReplaceClipboard)
{
    Q_UNUSED(kind);
    return std::make_unique<ASearchReplaceClipboard>();
}

const PlistFields<ASearchReplaceClipboard>& ASearchReplaceClipboard::Fields()
{
    static const PlistFields<ASearchReplaceClipboard> fields{
        PlistKey<&ASearchReplaceClipboard::mSearchType>(kActionKey, kSearchReplaceActionTypes, PlistWrite::Always),
        PlistKey<&ASearchReplaceClipboard::mSearch>(kSearchKey, QString(), PlistWrite::Always),
        PlistKey<&ASearchReplaceClipboard::mReplace>(kReplaceKey, QString(), PlistWrite::Always),
    };
    return fields;
}

void ASearchReplaceClipboard::SaveOtherKeys(QVariantMap& dictionary) const
{
    mTarget.SaveToDictionary(dictionary, kTargetPrefix);
}

void ASearchReplaceClipboard::LoadOtherKeys(const QVariantMap& dictionary)
{
    mTarget.InitializeFromDictionary(dictionary, kTargetPrefix);
}

HBaseAction* ASearchReplaceClipboard::CleanActionAfterInitialization(const QVariantMap& dictionary)
{
    auto* action = new ASearchReplace();
    action->ResetBaseProperties(dictionary);
    action->Source().InitializeFromClipboardTarget(mTarget);
    action->SetSearchType(mSearchType);
    action->SetSearch(mSearch);
    action->SetReplace(mReplace);
    return action;
}
