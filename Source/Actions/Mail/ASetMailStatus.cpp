#include "Actions/Mail/ASetMailStatus.h"

#include <cmath>
#include <limits>

#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/Calculate.h"
#include "XCAF/XErrorHandler.h"

const QString ASetMailStatus::kNotAvailable =
    QStringLiteral("Set Mail Status failed, mail is not available on this system");

namespace
{
const QString kCommandKey = QStringLiteral("Command");
constexpr float kTransformationCredit = 5;
// Within this of an integer, a value counts as that integer.
constexpr double kIntegerTolerance = 0.001;

QString CommandName(MailCommand command)
{
    return QString::fromLatin1(kMailCommandNames[int(command)]);
}
} // namespace

QV_DEFINE_ACTION_MAKER(ASetMailStatus)
{
    Q_UNUSED(kind);
    return std::make_unique<ASetMailStatus>();
}

const PlistFields<ASetMailStatus>& ASetMailStatus::Fields()
{
    static const PlistFields<ASetMailStatus> fields{
        PlistKey<&ASetMailStatus::mValue>(QStringLiteral("Value"), QStringLiteral("1"), PlistWrite::Always),
    };
    return fields;
}

void ASetMailStatus::SaveOtherKeys(QVariantMap& dictionary) const
{
    dictionary.insert(kCommandKey, CommandName(mCommand));
}

void ASetMailStatus::LoadOtherKeys(const QVariantMap& dictionary)
{
    const std::optional<MailCommand> command = kMailCommands.Find(dictionary.value(kCommandKey));
    if (!command)
        throw XException(QStringLiteral("good"), __FILE__, __LINE__);
    mCommand = *command;
}

bool ASetMailStatus::IsSimpleValue(int64_t& value) const
{
    value = -99;
    bool ok = false;
    const qlonglong number = mValue.toLongLong(&ok);
    if (ok && QString::number(number) == mValue)
        value = number;
    return value >= 0 && value <= MaximumValue();
}

std::optional<QString> ASetMailStatus::ValueNameForIndex(int64_t index) const
{
    if (index < 0 || index > MaximumValue())
        return std::nullopt;
    const QString key = mCommand == MailCommand::FlagIndex ? QStringLiteral("kMailFlagIndex%1")
                                                           : QStringLiteral("kMailStatus%1");
    return qvr::localized(key.arg(index));
}

QString ASetMailStatus::InternalGetActionDescriptionString() const
{
    QString value = mValue;
    int64_t index = 0;
    if (Calculate::SimpleIntegerValue(mValue, index))
        if (const std::optional<QString> name = ValueNameForIndex(index))
            value = *name;
    return QVFormat(qvr::localized(QStringLiteral("kSetMailStatus_DescriptionFormat")),
                    qvr::localized(QStringLiteral("kMail") + CommandName(mCommand)), value);
}

void ASetMailStatus::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mValue);
}

QString ASetMailStatus::GetVariableValue() const
{
    return Calculate::Calculate(QVFormat("%@ + 1", QString::fromLatin1(kMailCommandFunctions[int(mCommand)])));
}

std::optional<QString> ASetMailStatus::GetTransformationResult(CalculateError* error, float* credit,
                                                               QString* message, bool numeric) const
{
    if (credit)
        *credit = kTransformationCredit;
    QString why;
    std::optional<QString> answer;
    const std::optional<QString> result = Calculate::Calculate(mValue, error);
    double value = 0;
    if (!result)
        why = QVFormat("Set Mail Status failed to evaluate %@", mValue);
    else if (!Calculate::GetValue(result, value))
        why = QVFormat("Set Mail Status failed to calculate %@", mValue);
    else
    {
        if (mCommand != MailCommand::FlagIndex)
            value = std::fabs(value) > double(std::numeric_limits<float>::epsilon()) ? 1 : 0;
        // std::round rounds halves away from zero.
        const double rounded = std::round(value);
        if (std::fabs(value - rounded) <= kIntegerTolerance && rounded >= 0 && rounded <= double(MaximumValue()))
            answer = numeric ? QString::number(int64_t(rounded)) : ValueNameForIndex(int64_t(rounded));
    }
    if (!answer && why.isEmpty())
        why = QVFormat("Set Mail Status failed to determine %@", mValue);
    if (message)
        *message = answer ? QString() : why;
    return answer;
}

float ASetMailStatus::DoAction()
{
    QString message;
    const std::optional<QString> status = GetTransformationResult(nullptr, nullptr, &message, true);
    // A valid status would go to the selected messages of a mail program, which cannot be
    // asked for them here.
    ThisActionFailed(status ? kNotAvailable : message);
    return 0;
}
