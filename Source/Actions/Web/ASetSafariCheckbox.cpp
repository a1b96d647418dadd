#include "Actions/Web/ASetSafariCheckbox.h"

#include <cmath>
#include <limits>

#include "Actions/Sources/WebBrowserAction.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/Calculate.h"

QV_DEFINE_ACTION_MAKER(ASetSafariCheckbox)
{
    Q_UNUSED(kind);
    return std::make_unique<ASetSafariCheckbox>();
}

const PlistFields<ASetSafariCheckbox>& ASetSafariCheckbox::Fields()
{
    static const PlistFields<ASetSafariCheckbox> fields{};
    return fields;
}

void ASetSafariCheckbox::SaveOtherKeys(QVariantMap& dictionary) const
{
    SaveFieldAndBrowser(dictionary, QStringLiteral("Value"), mValue, false);
}

void ASetSafariCheckbox::LoadOtherKeys(const QVariantMap& dictionary)
{
    mValue = PlistString(dictionary.value(QStringLiteral("Value"))).value_or(QStringLiteral("1"));
    LoadFieldAndBrowser(dictionary);
}

void ASetSafariCheckbox::CopyOtherMembers(const ASetSafariCheckbox& from)
{
    mValue = from.mValue;
    CopyFieldAndBrowser(from);
}

QString ASetSafariCheckbox::InternalGetActionDescriptionString() const
{
    const QString key = mValue == QLatin1String("0")   ? QStringLiteral("aSetSafariCheckbox_DescriptionUncheckedFormat")
                        : mValue == QLatin1String("1") ? QStringLiteral("aSetSafariCheckbox_DescriptionCheckedFormat")
                                                       : QStringLiteral("aSetSafariCheckbox_DescriptionValueFormat");
    return QVFormat(qvr::localized(key), GetWebBrowserName(), mField, mValue);
}

void ASetSafariCheckbox::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mField);
    searchee.Add(mValue);
}

bool ASetSafariCheckbox::IsZero(double value)
{
    const double magnitude = std::abs(value);
    return magnitude < 1.1920928955078125e-7 ||
           magnitude <= 100 * std::numeric_limits<double>::epsilon() * magnitude;
}

std::optional<QString> ASetSafariCheckbox::GetTransformationResult(CalculateError* error, float* credit,
                                                                   QString* message) const
{
    if (credit)
        *credit = 5;
    if (message)
        message->clear();
    const std::optional<QString> calculated = Calculate::Calculate(mValue, error);
    double value = 0;
    if (calculated && Calculate::GetValue(calculated, value))
        return IsZero(value) ? QStringLiteral("0") : QStringLiteral("1");
    if (message)
        *message = QVFormat(QStringLiteral("Set %@ Checkbox failed to evaluate %@"), GetWebBrowserName(), mValue);
    return std::nullopt;
}

float ASetSafariCheckbox::DoAction()
{
    QString message;
    const std::optional<QString> result = GetTransformationResult(nullptr, nullptr, &message);
    float credit = 0;
    if (result)
    {
        QVAssertText(message.isEmpty(), "!cancelMessage");
        const unsigned long long token = StartToken();
        float fieldCredit = 0;
        const QString field = ExpandedField(&fieldCredit);
        WebBrowserAction(mBrowser).SetCheckboxValue(token, field, *result != QLatin1String("0"));
        credit = 5 + fieldCredit + 5;
    }
    if (!message.isEmpty())
        ThisActionFailed(message);
    return credit;
}

QString ASetSafariCheckbox::GetVariableValue() const
{
    bool checked = false;
    if (!WebBrowserAction(mBrowser).CheckboxValue(ExpandedField(nullptr), checked))
        return QString();
    return checked ? QStringLiteral("1") : QStringLiteral("0");
}
