#include "Actions/Variables/ASetDictionaryValue.h"

#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVDisplayText.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/QVDictionary.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kSetDictionaryValueDictionaryKey = QStringLiteral("Dictionary");
const QString kKeyKey = QStringLiteral("Key");
const QString kValueKey = QStringLiteral("Value");
const QString kSetDictionaryValueProcessingModeKey = QStringLiteral("ProcessingMode");
} // namespace

QV_DEFINE_ACTION_MAKER(ASetDictionaryValue)
{
    Q_UNUSED(kind);
    return std::make_unique<ASetDictionaryValue>();
}

const PlistFields<ASetDictionaryValue>& ASetDictionaryValue::Fields()
{
    static const PlistFields<ASetDictionaryValue> fields{
        PlistKey<&ASetDictionaryValue::mDictionary>(kSetDictionaryValueDictionaryKey, QStringLiteral("DictionaryName"),
                                                    PlistWrite::Always),
        PlistKey<&ASetDictionaryValue::mKey>(kKeyKey, QStringLiteral("Key"), PlistWrite::Always),
        PlistKey<&ASetDictionaryValue::mValue>(kValueKey, QStringLiteral("Value"), PlistWrite::Always),
        PlistKey<&ASetDictionaryValue::mProcessingMode>(kSetDictionaryValueProcessingModeKey, kTokenTextProcessingModes),
    };
    return fields;
}

QString ASetDictionaryValue::InternalGetActionDescriptionString() const
{
    return QVFormat(
        qvr::localized(QStringLiteral("aSetDictionaryValue_DescriptionFormat")).toUtf8().constData(),
        mDictionary, mKey, qvr::qvr_summaryText(mValue, 50));
}

void ASetDictionaryValue::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mDictionary);
    searchee.Add(mKey);
    searchee.Add(mValue);
}

float ASetDictionaryValue::DoAction()
{
    const QString expanded = TokenText::GetResult(mDictionary);
    const std::optional<QString> name = QVDictionary::ValidDictionaryName(expanded);
    if (!name)
    {
        ThisActionFailed(QVFormat("Set Dictionary Value failed to set dictionary “%@” (from “%@”)", expanded,
                                  mDictionary));
        return 1;
    }
    const QString key = TokenText::GetResult(mKey);
    float credit = 0;
    const QString value = TokenText::GetResult(mValue, {.mode = mProcessingMode, .timeSaved = &credit});
    QVDictionary::SetValue(*name, key, value);
    return credit + 1;
}
