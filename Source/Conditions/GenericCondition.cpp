#include "Conditions/GenericCondition.h"

#include <cfloat>
#include <cmath>

#include "Actions/Sources/ActionTextResult.h"
#include "Conditions/CBaseCondition.h"
#include "MFramework/XClipboardDataSet.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVRegexExtension.h"
#include "Utility/Tokens/Calculate.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPlistFields.h"
#include "XCAF/XPropertyList.h"

const char* const kGenericConditionNames[kGenericConditionCount] = {
    "ReturnsSuccess",  "ReturnsError",       "ReturnsStatus", "IsOK",        "IsNotOK",       "HasText",
    "DoesNotHaveText", "HasImage",           "DoesNotHaveImage", "Exists",   "DoesNotExist",  "IsEmpty",
    "IsNotEmpty",      "Is",                 "IsNot",         "Contains",    "DoesNotContain", "StartsWith",
    "EndsWith",        "IsBefore",           "IsAfter",       "Matches",     "DoesNotMatch",  "LessThan",
    "LessThanOrEqual", "Equal",              "GreaterThanOrEqual", "GreaterThan", "NotEqual", "ConformsTo",
    "DoesNotConformTo", "Otherwise",
};

const PlistEnum<GenericConditionType> kGenericConditionTypes{kGenericConditionNames, kGenericConditionContains};

namespace
{

// Operators 13 to 22, 29 and 30: those whose value is a text that may hold tokens.
bool IsTextOperator(GenericConditionType type)
{
    return (type >= kGenericConditionIs && type <= kGenericConditionDoesNotMatch) ||
           type == kGenericConditionConformsTo || type == kGenericConditionDoesNotConformTo;
}

QString NonNull(QString text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// The value as the operator compares it: tokens expanded for the text operators (text tokens
// only for the regular expressions, whose backslashes are the pattern's own).
QString ProcessedValue(GenericConditionType type, const QString& value, bool process)
{
    // The text helpers take a null text for a caller's mistake; an unset value is empty.
    if (!process || !IsTextOperator(type))
        return NonNull(value);
    const TokenTextProcessingModeType mode =
        (type == kGenericConditionMatches || type == kGenericConditionDoesNotMatch) ? kTextTokensOnly : kNormal;
    return NonNull(ConditionSupport::ExpandTokens(value, mode == kNormal));
}

QString Shortened(const QString& text)
{
    return text.size() > 50 ? text.left(50) : text;
}

bool NumbersEqual(double a, double b)
{
    const double difference = std::fabs(a - b);
    if (difference <= 1.0 / double(1 << 23))
        return true;
    return difference <= 100 * DBL_EPSILON * std::max(std::fabs(a), std::fabs(b));
}

bool NumericMatches(GenericConditionType type, const std::optional<QString>& text, const QString& value)
{
    if (!text)
    {
        QVLog("display", "Numeric condition failed to get text from source");
        return false;
    }
    double left = 0, right = 0;
    if (!Calculate::CalculateValue(*text, left))
    {
        QVLog("display", "Numeric condition failed to evaluate “%@”", Shortened(*text));
        return false;
    }
    if (!Calculate::CalculateValue(value, right))
    {
        QVLog("display", "Numeric condition failed to evaluate value “%@”", Shortened(value));
        return false;
    }
    switch (type)
    {
    case kGenericConditionLessThan:
        return left < right;
    case kGenericConditionLessThanOrEqual:
        return left <= right;
    case kGenericConditionEqual:
        return NumbersEqual(left, right);
    case kGenericConditionGreaterThanOrEqual:
        return left >= right;
    case kGenericConditionGreaterThan:
        return left > right;
    case kGenericConditionNotEqual:
    default:
        return !NumbersEqual(left, right);
    }
}

// The type identifiers that each kind of content conforms to, most specific first. Only what
// a clipboard data set can hold here is listed.
const QStringList& PlainTextTypes()
{
    static const QStringList types{QStringLiteral("public.utf8-plain-text"), QStringLiteral("public.plain-text"),
                                   QStringLiteral("public.text"), QStringLiteral("public.content"),
                                   QStringLiteral("public.data"), QStringLiteral("public.item")};
    return types;
}

const QStringList& StyledTextTypes()
{
    static const QStringList types{QStringLiteral("public.rtf"), QStringLiteral("public.text"),
                                   QStringLiteral("public.content"), QStringLiteral("public.data"),
                                   QStringLiteral("public.item")};
    return types;
}

const QStringList& ImageTypes()
{
    static const QStringList types{QStringLiteral("public.tiff"), QStringLiteral("public.png"),
                                   QStringLiteral("public.image"), QStringLiteral("public.content"),
                                   QStringLiteral("public.data"), QStringLiteral("public.item")};
    return types;
}

bool Conforms(const QStringList& types, const QString& identifier)
{
    for (const QString& type : types)
        if (qvr::qvr_caseInsensitiveIsEqualToString(type, identifier))
            return true;
    return false;
}

bool SetConforms(const XClipboardDataSet& set, const QString& identifier)
{
    if (set.HasImage() && Conforms(ImageTypes(), identifier))
        return true;
    if (const std::optional<QVStyledText> styled = set.AttributedString(false))
        return Conforms(styled->wasPlainText() ? PlainTextTypes() : StyledTextTypes(), identifier) ||
               Conforms(PlainTextTypes(), identifier);
    return false;
}
} // namespace

void GenericCondition::SaveToDictionary(QVariantMap& dictionary, const QString& key) const
{
    QVAssert(mType >= 0 && mType < kGenericConditionCount);
    const int index = (mType >= 0 && mType < kGenericConditionCount) ? mType : kGenericConditionContains;
    dictionary.insert(key, QString::fromLatin1(kGenericConditionNames[index]));
}

void GenericCondition::LoadFromDictionary(const QVariantMap& dictionary, const QString& key,
                                          GenericConditionType defaultType)
{
    mType = kGenericConditionTypes.Find(dictionary.value(key)).value_or(defaultType);
}

bool GenericCondition::RequiresValue() const
{
    return mType == kGenericConditionReturnsStatus ||
           (mType >= kGenericConditionIs && mType <= kGenericConditionDoesNotConformTo);
}

QString GenericCondition::GetDescription(const QString& value, int number, AddedText added) const
{
    const int index = (mType >= 0 && mType < kGenericConditionCount) ? mType : kGenericConditionContains;
    QString format = qvr::localized(QStringLiteral("qvGenericCondition") + QLatin1String(kGenericConditionNames[index]) +
                                    QStringLiteral("Description"));
    if (added != kAddNothing && IsTextOperator(mType))
        format = QVFormat(qvr::localized(added == kAddText ? QStringLiteral("qvGenericConditionAddTextDescription")
                                                           : QStringLiteral("qvGenericConditionAddResultDescription")),
                          format);
    if (format.contains(QStringLiteral("%@")))
        return QVFormat(format, value);
    if (format.contains(QStringLiteral("%d")))
        return QVFormat(format, number);
    return format;
}

bool GenericCondition::WindowTitleConditionMatches(const std::optional<QString>& title, const QString& value,
                                                   bool process, bool trim) const
{
    if (ConditionMatches(title, value, process, trim))
        return true;
    static const QString kBrowserSuffix = QStringLiteral(" - Google Chrome");
    const bool retried = mType == kGenericConditionIs || mType == kGenericConditionContains ||
                         mType == kGenericConditionEndsWith || mType == kGenericConditionMatches;
    if (!retried || !title || !title->endsWith(kBrowserSuffix))
        return false;
    return ConditionMatches(title->chopped(kBrowserSuffix.size()), value, process, trim);
}

bool GenericCondition::ConditionMatches(const std::optional<QString>& text, const QString& value, bool process,
                                        bool trim) const
{
    const QString always = NonNull(text.value_or(QString()));
    const QString compared = trim ? NonNull(qvr::qvr_stringByTrimmingWhitespace(always)) : always;
    const QString wanted = ProcessedValue(mType, value, process);
    switch (mType)
    {
    case kGenericConditionReturnsSuccess:
    case kGenericConditionReturnsError:
    case kGenericConditionReturnsStatus:
        return false;
    case kGenericConditionIsOK:
        return qvr::qvr_caseInsensitiveIsEqualToString(always, QStringLiteral("OK"));
    case kGenericConditionIsNotOK:
        return !qvr::qvr_caseInsensitiveIsEqualToString(always, QStringLiteral("OK"));
    case kGenericConditionHasText:
    case kGenericConditionExists:
        return text.has_value();
    case kGenericConditionDoesNotHaveText:
    case kGenericConditionDoesNotExist:
        return !text.has_value();
    case kGenericConditionHasImage:
        return false;
    case kGenericConditionDoesNotHaveImage:
        return true;
    case kGenericConditionIsEmpty:
        return always.isEmpty() || compared.isEmpty();
    case kGenericConditionIsNotEmpty:
        return !always.isEmpty() && !compared.isEmpty();
    case kGenericConditionIs:
        return qvr::qvr_caseInsensitiveIsEqualToString(always, wanted) ||
               qvr::qvr_caseInsensitiveIsEqualToString(compared, wanted);
    case kGenericConditionIsNot:
        return !qvr::qvr_caseInsensitiveIsEqualToString(always, wanted) &&
               !qvr::qvr_caseInsensitiveIsEqualToString(compared, wanted);
    case kGenericConditionContains:
        return !wanted.isEmpty() && qvr::qvr_caseInsensitiveContainsString(always, wanted);
    case kGenericConditionDoesNotContain:
        return wanted.isEmpty() || !qvr::qvr_caseInsensitiveContainsString(always, wanted);
    case kGenericConditionStartsWith:
        return qvr::qvr_caseInsensitiveHasPrefix(always, wanted) || qvr::qvr_caseInsensitiveHasPrefix(compared, wanted);
    case kGenericConditionEndsWith:
        return qvr::qvr_caseInsensitiveHasSuffix(always, wanted) || qvr::qvr_caseInsensitiveHasSuffix(compared, wanted);
    case kGenericConditionIsBefore:
        return QVLocalizedStandardCompare(always, wanted) < 0;
    case kGenericConditionIsAfter:
        return QVLocalizedStandardCompare(always, wanted) > 0;
    case kGenericConditionMatches:
        return qvr::isMatchedByRegex(always, wanted);
    case kGenericConditionDoesNotMatch:
        return !qvr::isMatchedByRegex(always, wanted);
    case kGenericConditionLessThan:
    case kGenericConditionLessThanOrEqual:
    case kGenericConditionEqual:
    case kGenericConditionGreaterThanOrEqual:
    case kGenericConditionGreaterThan:
    case kGenericConditionNotEqual:
        return NumericMatches(mType, text, value);
    case kGenericConditionConformsTo:
        return text.has_value() && Conforms(PlainTextTypes(), wanted);
    case kGenericConditionDoesNotConformTo:
        return !(text.has_value() && Conforms(PlainTextTypes(), wanted));
    case kGenericConditionOtherwise:
        return true;
    }
    QVAssertFailedValue("GenericCondition::ConditionMatches unknown operator", int(mType));
    return false;
}

bool GenericCondition::ConditionMatches(const ActionTextResult& result, const QString& value, bool process,
                                        bool trim) const
{
    if (result.clipboardDataSet)
        return ConditionMatches(result.clipboardDataSet, value, process, trim);
    return ConditionMatches(result.text, value, process, trim);
}

bool GenericCondition::ConditionMatches(const std::shared_ptr<XClipboardDataSet>& set, const QString& value,
                                        bool process, bool trim) const
{
    switch (mType)
    {
    case kGenericConditionHasImage:
        return set && set->HasImage();
    case kGenericConditionDoesNotHaveImage:
        return !set || !set->HasImage();
    case kGenericConditionConformsTo:
        return set && SetConforms(*set, ProcessedValue(mType, value, process));
    case kGenericConditionDoesNotConformTo:
        return !set || !SetConforms(*set, ProcessedValue(mType, value, process));
    default:
        return ConditionMatches(set ? set->PlainText() : std::nullopt, value, process, trim);
    }
}

bool GenericCondition::ConditionMatches(int status, int expectedStatus) const
{
    switch (mType)
    {
    case kGenericConditionReturnsSuccess:
        return status == 0;
    case kGenericConditionReturnsError:
        return status != 0;
    case kGenericConditionReturnsStatus:
        return status == expectedStatus;
    default:
        QVAssertFailedValue("false", int(mType));
        return false;
    }
}

bool GenericCondition::AppliesTo(GenericConditionType kind, int32_t sourceType, GenericConditionType current)
{
    // Source kinds (ActionTextSourceType): 0 Nothing, 1 Source, 2 Clipboard, 3 NamedClipboard,
    // 4 TriggerClipboard, 5 Variable, 6 Text, 7 Calculation, 8 EnvironmentVariable, 9 File.
    if (sourceType == 0 || sourceType == 1)
    {
        QVAssertFailed("false");
        sourceType = 2;
    }
    const bool clipboard = sourceType >= 2 && sourceType <= 4;
    switch (kind)
    {
    case kGenericConditionHasText:
    case kGenericConditionDoesNotHaveText:
    case kGenericConditionHasImage:
    case kGenericConditionDoesNotHaveImage:
    case kGenericConditionConformsTo:
    case kGenericConditionDoesNotConformTo:
        return clipboard;
    case kGenericConditionExists:
    case kGenericConditionDoesNotExist:
        return sourceType == 8 ||
               (sourceType == 5 && (current == kGenericConditionExists || current == kGenericConditionDoesNotExist));
    case kGenericConditionIsEmpty:
    case kGenericConditionIsNotEmpty:
        return sourceType >= 5 && sourceType <= 9;
    default:
        break;
    }
    if (kind >= kGenericConditionIs && kind <= kGenericConditionDoesNotMatch)
        return true;
    // The numeric kinds are the include set's to decide; the status kinds and Otherwise too.
    QVAssertFailed("false");
    return kind >= kGenericConditionLessThan && kind <= kGenericConditionNotEqual;
}
