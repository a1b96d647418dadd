#include "Actions/Variables/ASetVariablesToJSON.h"

#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVDisplayText.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kPrefixKey = QStringLiteral("Prefix");
const QString kSetVariablesToJSONTextKey = QStringLiteral("Text");
const QString kSetVariablesToJSONProcessingModeKey = QStringLiteral("ProcessingMode");
} // namespace

QV_DEFINE_ACTION_MAKER(ASetVariablesToJSON)
{
    Q_UNUSED(kind);
    return std::make_unique<ASetVariablesToJSON>();
}

const PlistFields<ASetVariablesToJSON>& ASetVariablesToJSON::Fields()
{
    static const PlistFields<ASetVariablesToJSON> fields{
        PlistKey<&ASetVariablesToJSON::mPrefix>(kPrefixKey, QStringLiteral("JSON"), PlistWrite::Always),
        PlistKey<&ASetVariablesToJSON::mText>(kSetVariablesToJSONTextKey, QString(), PlistWrite::Always),
        PlistKey<&ASetVariablesToJSON::mProcessingMode>(kSetVariablesToJSONProcessingModeKey, kTokenTextProcessingModes),
        PlistKey<&ASetVariablesToJSON::mOutputFormat>(QStringLiteral("OutputFormat"), kQVJSONOutputFormatTypeNames),
        PlistKey<&ASetVariablesToJSON::mReplaceAllKeys>(QStringLiteral("ReplaceAllKeys"), false),
    };
    return fields;
}

QString ASetVariablesToJSON::InternalGetActionDescriptionString() const
{
    return QVFormat(
        qvr::localized(QStringLiteral("aSetVariablesToJSON_DescriptionFormat")).toUtf8().constData(), mPrefix,
        qvr::qvr_summaryText(mText, 50));
}

void ASetVariablesToJSON::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mPrefix);
    searchee.Add(mText);
}

void ASetVariablesToJSON::SetPrefix(const QString& prefix)
{
    QVAssertText(!prefix.isNull(), "inPrefix");
    mPrefix = prefix.isNull() ? QString("") : prefix;
}

QString ASetVariablesToJSON::GetTransformationResult(float* credit, QString* message) const
{
    if (message)
        message->clear();
    return TokenText::GetResult(mText, {.mode = mProcessingMode, .conceal = kYes, .timeSaved = credit});
}

float ASetVariablesToJSON::DoAction()
{
    float credit = 0;
    const QString json = TokenText::GetResult(mText, {.mode = mProcessingMode, .timeSaved = &credit});
    const QString prefix = TokenText::GetResult(mPrefix);
    if (!prefix.isEmpty() && !QVVariables::ValidVariable(prefix))
    {
        ThisActionFailed(
            QVFormat("Set Variables to JSON failed with prefix “%@” (from “%@”)", prefix, mPrefix));
        return credit + 0.02f;
    }
    const bool replaceAll = mReplaceAllKeys && !prefix.isEmpty();
    if (!QVJSON::ToVariables(json, VariableInstanceInformation::FromCurrent(), prefix, replaceAll,
                             mOutputFormat, QVVariables::kFromEngineAction))
        // Shown with password variables concealed: the message reaches the log and the user.
        ThisActionFailed(QVFormat("Set Variables to JSON failed with JSON “%@”",
                                  TokenText::GetResult(mText, {.mode = mProcessingMode, .conceal = kYes})));
    return credit + 0.02f;
}
