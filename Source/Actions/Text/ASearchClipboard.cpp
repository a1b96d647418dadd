#include "Actions/Text/ASearchClipboard.h"

namespace
{
const QString kSearchClipboardActionKey = QStringLiteral("Action");
const QString kSearchKey = QStringLiteral("Search");
const QString kSearchClipboardTargetPrefix = QStringLiteral("Target");
} // namespace

QV_DEFINE_ACTION_MAKER(ASearchClipboard)
{
    Q_UNUSED(kind);
    return std::make_unique<ASearchClipboard>();
}

const PlistFields<ASearchClipboard>& ASearchClipboard::Fields()
{
    static const PlistFields<ASearchClipboard> fields{
        PlistKey<&ASearchClipboard::mSearchType>(kSearchClipboardActionKey, kSearchVariableActionTypes, PlistWrite::Always),
        PlistKey<&ASearchClipboard::mSearch>(kSearchKey, QString(), PlistWrite::Always),
    };
    return fields;
}

void ASearchClipboard::SaveOtherKeys(QVariantMap& dictionary) const
{
    ASearchRegEx::SaveCaptures(dictionary, mCaptures);
    mTarget.SaveToDictionary(dictionary, kSearchClipboardTargetPrefix);
}

void ASearchClipboard::LoadOtherKeys(const QVariantMap& dictionary)
{
    ASearchRegEx::LoadCaptures(dictionary, mCaptures);
    mTarget.InitializeFromDictionary(dictionary, kSearchClipboardTargetPrefix);
}

HBaseAction* ASearchClipboard::CleanActionAfterInitialization(const QVariantMap& dictionary)
{
    auto* action = new ASearchRegEx();
    action->ResetBaseProperties(dictionary);
    action->Source().InitializeFromClipboardTarget(mTarget);
    action->SetSearchType(mSearchType);
    action->SetSearch(mSearch);
    action->SetCaptures(mCaptures);
    return action;
}
