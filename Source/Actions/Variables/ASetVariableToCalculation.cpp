#include "Actions/Variables/ASetVariableToCalculation.h"

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVDisplayText.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/CachedLazyCleanLocale.h"
#include "Utility/Tokens/Calculate.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kSetVariableToCalculationVariableKey = QStringLiteral("Variable");
const QString kSetVariableToCalculationTextKey = QStringLiteral("Text");
const QString kUseFormatKey = QStringLiteral("UseFormat");
const QString kFormatKey = QStringLiteral("Format");

constexpr float kCredit = 10;

QString FailedToEvaluate(const QString& calculation)
{
    return QVFormat("Set Variable to Calculation failed to evaluate %@", calculation);
}

// A macro that formats in a loop uses one pattern again and again: building a formatter parses
// the pattern and loads the locale's symbols, which costs far more than formatting.
struct CachedFormatter
{
    QString pattern;
    QString locale;
    std::unique_ptr<icu::DecimalFormat> format;
};
} // namespace

QV_DEFINE_ACTION_MAKER(ASetVariableToCalculation)
{
    Q_UNUSED(kind);
    return std::make_unique<ASetVariableToCalculation>();
}

std::optional<QString> ASetVariableToCalculation::FormatNumber(double value, const QString& pattern)
{
    thread_local CachedFormatter cached;
    const QString locale = CachedLazyCleanLocale::UserLocaleIdentifier();
    if (!cached.format || cached.pattern != pattern || cached.locale != locale)
    {
        cached.format.reset();
        UErrorCode status = U_ZERO_ERROR;
        auto symbols =
            std::make_unique<icu::DecimalFormatSymbols>(icu::Locale(locale.toUtf8().constData()), status);
        if (U_FAILURE(status))
            return std::nullopt;
        const icu::UnicodeString icuPattern(reinterpret_cast<const UChar*>(pattern.utf16()),
                                            int32_t(pattern.size()));
        auto format = std::make_unique<icu::DecimalFormat>(icuPattern, symbols.release(), status);
        if (U_FAILURE(status))
            return std::nullopt;
        cached = {pattern, locale, std::move(format)};
    }
    icu::UnicodeString text;
    cached.format->format(value, text);
    if (text.isEmpty())
        return std::nullopt;
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

ASetVariableToCalculation::ASetVariableToCalculation()
{
    TakeFieldDefaults();
}

const PlistFields<ASetVariableToCalculation>& ASetVariableToCalculation::Fields()
{
    constexpr auto formatOn = [](const ASetVariableToCalculation& action) { return action.mUseFormat; };
    static const PlistFields<ASetVariableToCalculation> fields{
        PlistKey<&ASetVariableToCalculation::mCalculation>(kSetVariableToCalculationTextKey, QStringLiteral("1"), PlistWrite::Always),
        PlistKey<&ASetVariableToCalculation::mUseFormat>(kUseFormatKey, false, PlistWrite::Always),
        PlistKey<&ASetVariableToCalculation::mFormat>(kFormatKey, QStringLiteral("0.00"), PlistWrite::Always)
            .SavedWhen(formatOn),
    };
    return fields;
}

void ASetVariableToCalculation::CopyOtherMembers(const ASetVariableToCalculation& from)
{
    mVariable = from.mVariable;
}

void ASetVariableToCalculation::SaveOtherKeys(QVariantMap& dictionary) const
{
    mVariable.SaveToDictionary(dictionary, kSetVariableToCalculationVariableKey);
}

void ASetVariableToCalculation::LoadOtherKeys(const QVariantMap& dictionary)
{
    mVariable.LoadFromDictionary(dictionary, kSetVariableToCalculationVariableKey, QStringLiteral("VarName"));
}

QString ASetVariableToCalculation::InternalGetActionDescriptionString() const
{
    return QVFormat(
        qvr::localized(QStringLiteral("aSetVariableToCalculation_DescriptionFormat")),
        mVariable.GetName(), qvr::qvr_summaryText(mCalculation, 50));
}

void ASetVariableToCalculation::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mVariable.GetName());
    searchee.Add(mCalculation);
    if (mUseFormat)
        searchee.Add(mFormat);
}

void ASetVariableToCalculation::SetVariableText(const QString& name)
{
    QVAssertText(!name.isNull(), "inVariable");
    mVariable = name.isNull() ? QString("") : name;
}

std::optional<QString> ASetVariableToCalculation::GetVariable() const
{
    return TokenText::GetResult(mVariable.GetName());
}

std::optional<QString> ASetVariableToCalculation::GetTransformationResult(CalculateError* error,
                                                                          float* credit,
                                                                          QString* message) const
{
    if (message)
        message->clear();
    if (credit)
        *credit = kCredit;
    std::optional<QString> result = Calculate::Calculate(mCalculation, error);
    if (!result)
    {
        if (message)
            *message = FailedToEvaluate(mCalculation);
        return std::nullopt;
    }
    double value = 0;
    if (!mUseFormat || !Calculate::CalculateValue(*result, value))
        return result;
    const QString pattern = TokenText::GetResult(mFormat);
    std::optional<QString> formatted = FormatNumber(value, pattern);
    if (!formatted && message)
        *message = FailedToEvaluate(mCalculation);
    return formatted;
}

float ASetVariableToCalculation::DoAction()
{
    QString message;
    float credit = 0;
    const std::optional<QString> result = GetTransformationResult(nullptr, &credit, &message);
    if (result)
    {
        const QString expanded = TokenText::GetResult(mVariable.GetName());
        if (const std::optional<QString> name = QVVariables::ValidVariable(expanded))
            QVVariables::Set(VariableInstanceInformation::FromCurrent(), *name, *result,
                             QVVariables::kFromEngineAction);
        else
            message = QVFormat("Set Variable to Calculation failed to set variable “%@” (from “%@”)",
                               expanded, mVariable.GetName());
    }
    if (!message.isEmpty())
        ThisActionFailed(message);
    return credit;
}

void ASetVariableToCalculation::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mVariable.UpdateToDefaultValues(forNewAction);
}
