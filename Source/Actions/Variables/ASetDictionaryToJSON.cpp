#include "Actions/Variables/ASetDictionaryToJSON.h"

#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVDisplayText.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/QVDictionary.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kDictionaryKey = QStringLiteral("Dictionary");
const QString kTextKey = QStringLiteral("Text");
const QString kProcessingModeKey = QStringLiteral("ProcessingMode");
const QString kOutputFormatKey = QStringLiteral("OutputFormat");
const QString kReplaceAllKeysKey = QStringLiteral("ReplaceAllKeys");
} // namespace

QV_DEFINE_ACTION_MAKER(ASetDictionaryToJSON)
{
    Q_UNUSED(kind);
    return std::make_unique<ASetDictionaryToJSON>();
}

const PlistFields<ASetDictionaryToJSON>& ASetDictionaryToJSON::Fields()
{
    static const PlistFields<ASetDictionaryToJSON> fields{
        PlistKey<&ASetDictionaryToJSON::mDictionary>(kDictionaryKey, QStringLiteral("DictionaryName"),
                                                     PlistWrite::Always),
        PlistKey<&ASetDictionaryToJSON::mText>(kTextKey, QString(), PlistWrite::Always),
        PlistKey<&ASetDictionaryToJSON::mProcessingMode>(kProcessingModeKey, kTokenTextProcessingModes),
        PlistKey<&ASetDictionaryToJSON::mOutputFormat>(kOutputFormatKey, kQVJSONOutputFormatTypeNames),
        // Replacing is the default here, so only false is written.
        PlistKey<&ASetDictionaryToJSON::mReplaceAllKeys>(kReplaceAllKeysKey, true),
    };
    return fields;
}

QString ASetDictionaryToJSON::InternalGetActionDescriptionString() const
{
    return QVFormat(
        qvr::localized(QStringLiteral("aSetDictionaryToJSON_DescriptionFormat")).toUtf8().constData(),
        mDictionary, qvr::qvr_summaryText(mText, 50));
}

void ASetDictionaryToJSON::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mDictionary);
    searchee.Add(mText);
}

QString ASetDictionaryToJSON::GetTransformationResult(float* credit, QString* message) const
{
    if (message)
        message->clear();
    return TokenText::GetResult(mText, {.mode = mProcessingMode, .conceal = kYes, .timeSaved = credit});
}

float ASetDictionaryToJSON::DoAction()
{
    float credit = 0;
    const QString json = TokenText::GetResult(mText, {.mode = mProcessingMode, .timeSaved = &credit});
    const QString expanded = TokenText::GetResult(mDictionary);
    const std::optional<QString> name = QVDictionary::ValidDictionaryName(expanded);
    if (!name)
    {
        ThisActionFailed(QVFormat("Set Dictionary to JSON failed with dictionary “%@” (from “%@”)", expanded,
                                  mDictionary));
        return credit + 0.02f;
    }
    if (!QVJSON::ToDictionary(json, *name, mReplaceAllKeys, mOutputFormat))
        // Shown with password variables concealed: the message reaches the log and the user.
        ThisActionFailed(QVFormat("Set Dictionary to JSON failed with JSON “%@”",
                                  TokenText::GetResult(mText, {.mode = mProcessingMode, .conceal = kYes})));
    return credit + 0.02f;
}
