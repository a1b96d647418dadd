#include "Actions/Text/AFilterClipboard.h"

namespace
{
const QString kFilterClipboardActionKey = QStringLiteral("Action");
const QString kFilterClipboardTargetPrefix = QStringLiteral("Target");
} // namespace

QV_DEFINE_ACTION_MAKER(AFilterClipboard)
{
    Q_UNUSED(kind);
    return std::make_unique<AFilterClipboard>();
}

const PlistFields<AFilterClipboard>& AFilterClipboard::Fields()
{
    static const PlistFields<AFilterClipboard> fields{
        PlistKey<&AFilterClipboard::mFilter>(kFilterClipboardActionKey, kFilterTextActions, PlistWrite::Always),
    };
    return fields;
}

void AFilterClipboard::SaveOtherKeys(QVariantMap& dictionary) const
{
    mTarget.SaveToDictionary(dictionary, kFilterClipboardTargetPrefix);
}

void AFilterClipboard::LoadOtherKeys(const QVariantMap& dictionary)
{
    mTarget.InitializeFromDictionary(dictionary, kFilterClipboardTargetPrefix);
}

HBaseAction* AFilterClipboard::CleanActionAfterInitialization(const QVariantMap& dictionary)
{
    auto* action = new AFilter();
    action->ResetBaseProperties(dictionary);
    action->Source().InitializeFromClipboardTarget(mTarget);
    action->SetFilter(mFilter);
    return action;
}
