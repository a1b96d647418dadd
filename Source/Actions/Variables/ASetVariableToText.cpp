#include "Actions/Variables/ASetVariableToText.h"

#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "Utility/Text/LocalizedNames.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVDisplayText.h"
#include "Utility/Text/QVRegexExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kVariableKey = QStringLiteral("Variable");
const QString kSetVariableToTextTextKey = QStringLiteral("Text");
const QString kSetVariableToTextProcessingModeKey = QStringLiteral("ProcessingMode");
const QString kWhereKey = QStringLiteral("Where");

// Shown for the value of a target that does not resolve.
const QString kUnresolved = QStringLiteral("\u2047");

// Appending up to this many empty elements past the end is taken as meant; more is a mistake.
constexpr int64_t kMaxPadding = 100;

// The first "[" where the pattern "^(.*?)(\[.*)" would split: "." crosses no line break, so a
// line break before the bracket means no split.
qsizetype SplitAt(const QString& text)
{
    const qsizetype bracket = text.indexOf(u'[');
    if (bracket < 0)
        return -1;
    for (qsizetype i = 0; i < bracket; ++i)
    {
        const char16_t c = text.at(i).unicode();
        if (c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029 || c == 0x85)
            return -1;
    }
    return bracket;
}

QString WhereName(SetVariableToTextWhereType where)
{
    return kSetVariableToTextWhereTypes.StoredName(where);
}
} // namespace

QV_DEFINE_ACTION_MAKER(ASetVariableToText)
{
    Q_UNUSED(kind);
    return std::make_unique<ASetVariableToText>();
}

ASetVariableToText::Target ASetVariableToText::ParseVariable(const QString& entered)
{
    QString working;
    if (const qsizetype split = SplitAt(entered); split >= 0)
    {
        const QString base = TokenText::GetResult(entered.left(split));
        working =
            QVVariables::ValidVariable(base) ? base + entered.mid(split) : TokenText::GetResult(entered);
    }
    else
        working = TokenText::GetResult(entered);

    Target target;
    const qsizetype split = SplitAt(working);
    if (split < 0)
    {
        target.name = QVVariables::ValidVariable(working);
        return target;
    }
    const std::optional<QString> name = QVVariables::ValidVariable(working.left(split));
    if (!name)
        return target;
    // The index reader expects the suffix of a token, closed by "%".
    const QString suffix = working + u'%';
    QVRange range{0, split + 1};
    int64_t index = 0;
    QString separator;
    if (!TokenText::ExpandCommaIndexFor(suffix, range, nullptr, index, separator) ||
        range.end() != suffix.size() || index == 0)
        return target;
    target.name = name;
    target.index = index;
    target.separator = separator;
    return target;
}

ASetVariableToText::ASetVariableToText()
{
    TakeFieldDefaults();
}

const PlistFields<ASetVariableToText>& ASetVariableToText::Fields()
{
    static const PlistFields<ASetVariableToText> fields{
        PlistKey<&ASetVariableToText::mText>(kSetVariableToTextTextKey, QString(), PlistWrite::Always),
        PlistKey<&ASetVariableToText::mProcessingMode>(kSetVariableToTextProcessingModeKey, kTokenTextProcessingModes),
        PlistKey<&ASetVariableToText::mWhere>(kWhereKey, kSetVariableToTextWhereTypes),
    };
    return fields;
}

void ASetVariableToText::CopyOtherMembers(const ASetVariableToText& from)
{
    mVariable = from.mVariable;
}

void ASetVariableToText::SaveOtherKeys(QVariantMap& dictionary) const
{
    mVariable.SaveToDictionary(dictionary, kVariableKey);
}

void ASetVariableToText::LoadOtherKeys(const QVariantMap& dictionary)
{
    mVariable.LoadFromDictionary(dictionary, kVariableKey, QStringLiteral("VarName"));
}

QString ASetVariableToText::InternalGetActionDescriptionString() const
{
    static const LocalizedNames<SetVariableToTextWhereType> formats("a", kSetVariableToTextWhereTypes,
                                                                    "VariableToText_DescriptionFormat");
    const QString* format = formats.Find(mWhere);
    const QString key =
        format ? QString() : QStringLiteral("a%1VariableToText_DescriptionFormat").arg(WhereName(mWhere));
    return QVFormat(format ? *format : qvr::localized(key), mVariable.GetName(),
                    qvr::qvr_summaryText(mText, 50));
}

QString ASetVariableToText::GetNewActionTitle() const
{
    return qvr::localized(QStringLiteral("hk%1VariableToText").arg(WhereName(mWhere)));
}

void ASetVariableToText::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mVariable.GetName());
    searchee.Add(mText);
}

bool ASetVariableToText::CanFailWithSettings() const
{
    return !QVVariables::ValidVariable(mVariable.GetName());
}

void ASetVariableToText::SetVariableText(const QString& name)
{
    QVAssertText(!name.isNull(), "inVariable");
    mVariable = name.isNull() ? QString("") : name;
}

QString ASetVariableToText::Result(const Target& target, ConcealPasswords conceal, float* credit) const
{
    const QString text =
        TokenText::GetResult(mText, {.mode = mProcessingMode, .conceal = conceal, .timeSaved = credit});
    if (mWhere == kSetVariableToTextSet)
        return text;
    QString current = kUnresolved;
    if (target.name)
    {
        const VariableInstanceInformation scope = VariableInstanceInformation::FromCurrent();
        const QString value =
            conceal == kYes ? QVVariables::GetConcealPassword(scope, *target.name)
                            : *QVVariables::GetWithPassword(scope, *target.name, QVVariables::AllowNil::No);
        current = target.index == 0
                      ? value
                      : TokenText::ReplaceForStringArrayIndex(value, target.index, target.separator);
    }
    return mWhere == kSetVariableToTextPrepend ? text + current : current + text;
}

QString ASetVariableToText::GetTransformationResult(float* credit, QString* message) const
{
    if (message)
        message->clear();
    const Target target = mWhere == kSetVariableToTextSet ? Target{} : ParseVariable(mVariable.GetName());
    return Result(target, kYes, credit);
}

std::optional<QString> ASetVariableToText::GetTransformationResult(CalculateError* error, float* credit,
                                                                   QString* message) const
{
    if (error)
        *error = CalculateError();
    return GetTransformationResult(credit, message);
}

QString ASetVariableToText::GetVariableValue() const
{
    const Target target = ParseVariable(mVariable.GetName());
    if (!target.name)
        return kUnresolved;
    const QString value =
        QVVariables::GetConcealPassword(VariableInstanceInformation::FromCurrent(), *target.name);
    return target.index == 0 ? value
                             : TokenText::ReplaceForStringArrayIndex(value, target.index, target.separator);
}

float ASetVariableToText::DoAction()
{
    const Target target = ParseVariable(mVariable.GetName());
    float credit = 0;
    const QString result = Result(target, kNo, &credit);
    if (!target.name)
    {
        ThisActionFailed(QVFormat("Set Variable to Text failed to set variable “%@” (from “%@”)", QVariant(),
                                  mVariable.GetName()));
        return credit + 0.02f;
    }
    const VariableInstanceInformation scope = VariableInstanceInformation::FromCurrent();
    if (target.index == 0)
    {
        QVVariables::Set(scope, *target.name, result, QVVariables::kFromEngineAction);
        return credit + 0.02f;
    }
    QStringList elements =
        QVVariables::GetWithPassword(scope, *target.name, QVVariables::AllowNil::No)->split(target.separator);
    const int64_t count = elements.size();
    const int64_t position = target.index > 0 ? target.index - 1 : count + target.index;
    if (position < 0 || position >= count + kMaxPadding)
    {
        ThisActionFailed(QVFormat(
            "Set Variable to Text failed to set variable “%@” (from “%@”) because the index was out of range",
            *target.name, mVariable.GetName()));
        return credit + 0.02f;
    }
    if (result == QVVariables::kDeleteValue)
    {
        if (position < count)
            elements.removeAt(qsizetype(position));
    }
    else
    {
        while (elements.size() <= position)
            elements.append(QString());
        elements[qsizetype(position)] = result;
    }
    QVVariables::Set(scope, *target.name, elements.join(target.separator), QVVariables::kFromEngineAction);
    return credit + 0.02f;
}

bool ASetVariableToText::IsValidVariable(const QString& name)
{
    return ParseVariable(name).name.has_value();
}

bool ASetVariableToText::PossiblyValidVariable(const QString& name)
{
    if (name.contains(QLatin1Char('[')))
    {
        // A name the user types: matched under the regular expressions' time limit.
        return qvr::isMatchedByRegex(name, QStringLiteral("^.+\\[.+\\]"));
    }
    return name.contains(QLatin1Char('%'));
}

void ASetVariableToText::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mVariable.UpdateToDefaultValues(forNewAction);
}
