#include "Actions/Variables/ASetJSONValue.h"

#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVDisplayText.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kTargetKey = QStringLiteral("Target");
const QString kSetJSONValueTextKey = QStringLiteral("Text");
const QString kSetJSONValueProcessingModeKey = QStringLiteral("ProcessingMode");
const QString kSetJSONValueOutputFormatKey = QStringLiteral("OutputFormat");
} // namespace

QV_DEFINE_ACTION_MAKER(ASetJSONValue)
{
    Q_UNUSED(kind);
    return std::make_unique<ASetJSONValue>();
}

const PlistFields<ASetJSONValue>& ASetJSONValue::Fields()
{
    static const PlistFields<ASetJSONValue> fields{
        PlistKey<&ASetJSONValue::mTarget>(kTargetKey, QStringLiteral("VariableName.field{field}[1]"),
                                          PlistWrite::Always),
        PlistKey<&ASetJSONValue::mText>(kSetJSONValueTextKey, QString(), PlistWrite::Always),
        PlistKey<&ASetJSONValue::mProcessingMode>(kSetJSONValueProcessingModeKey, kTokenTextProcessingModes),
        PlistKey<&ASetJSONValue::mOutputFormat>(kSetJSONValueOutputFormatKey, kQVJSONOutputFormatTypeNames),
    };
    return fields;
}

QString ASetJSONValue::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("aSetJSONValue_DescriptionFormat")).toUtf8().constData(),
                    mTarget, qvr::qvr_summaryText(mText, 50));
}

void ASetJSONValue::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mTarget);
    searchee.Add(mText);
}

void ASetJSONValue::SetTarget(const QString& target)
{
    QVAssertText(!target.isNull(), "inTarget");
    mTarget = target.isNull() ? QString("") : target;
}

QString ASetJSONValue::GetTransformationResult(float* credit, QString* message) const
{
    if (message)
        message->clear();
    return TokenText::GetResult(mText, {.mode = mProcessingMode, .conceal = kYes, .timeSaved = credit});
}

float ASetJSONValue::DoAction()
{
    float credit = 0;
    const QString value = TokenText::GetResult(mText, {.mode = mProcessingMode, .timeSaved = &credit});
    const QString target = TokenText::GetResult(mTarget);
    if (!QVJSON::SetValue(target, VariableInstanceInformation::FromCurrent(), mOutputFormat, value,
                          QVVariables::kFromEngineAction))
        // Shown with password variables concealed: the message reaches the log and the user.
        ThisActionFailed(QVFormat("Set JSON Value “%@” to JSON “%@”",
                                  TokenText::GetResult(mTarget, {.conceal = kYes}),
                                  TokenText::GetResult(mText, {.mode = mProcessingMode, .conceal = kYes})));
    return credit + 0.02f;
}
