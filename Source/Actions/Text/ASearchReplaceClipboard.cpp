#include "Actions/Text/ASearchReplaceClipboard.h"

namespace
{
const QString kSearchReplaceClipboardActionKey = QStringLiteral("Action");
const QString kSearchReplaceClipboardSearchKey = QStringLiteral("Search");
const QString kSearchReplaceClipboardReplaceKey = QStringLiteral("Replace");
const QString kSearchReplaceClipboardTargetPrefix = QStringLiteral("Target");
} // namespace

QV_DEFINE_ACTION_MAKER(ASearchReplaceClipboard)
{
    Q_UNUSED(kind);
    return std::make_unique<ASearchReplaceClipboard>();
}

const PlistFields<ASearchReplaceClipboard>& ASearchReplaceClipboard::Fields()
{
    static const PlistFields<ASearchReplaceClipboard> fields{
        PlistKey<&ASearchReplaceClipboard::mSearchType>(kSearchReplaceClipboardActionKey, kSearchReplaceActionTypes, PlistWrite::Always),
        PlistKey<&ASearchReplaceClipboard::mSearch>(kSearchReplaceClipboardSearchKey, QString(), PlistWrite::Always),
        PlistKey<&ASearchReplaceClipboard::mReplace>(kSearchReplaceClipboardReplaceKey, QString(), PlistWrite::Always),
    };
    return fields;
}

void ASearchReplaceClipboard::SaveOtherKeys(QVariantMap& dictionary) const
{
    mTarget.SaveToDictionary(dictionary, kSearchReplaceClipboardTargetPrefix);
}

void ASearchReplaceClipboard::LoadOtherKeys(const QVariantMap& dictionary)
{
    mTarget.InitializeFromDictionary(dictionary, kSearchReplaceClipboardTargetPrefix);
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
