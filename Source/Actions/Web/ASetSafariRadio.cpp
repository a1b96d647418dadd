#include "Actions/Web/ASetSafariRadio.h"

#include "Actions/Sources/WebBrowserAction.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"

QV_DEFINE_ACTION_MAKER(ASetSafariRadio)
{
    Q_UNUSED(kind);
    return std::make_unique<ASetSafariRadio>();
}

const PlistFields<ASetSafariRadio>& ASetSafariRadio::Fields()
{
    static const PlistFields<ASetSafariRadio> fields{};
    return fields;
}

void ASetSafariRadio::SaveOtherKeys(QVariantMap& dictionary) const
{
    SaveFieldAndBrowser(dictionary, QStringLiteral("Value"), mValue, false);
}

void ASetSafariRadio::LoadOtherKeys(const QVariantMap& dictionary)
{
    // Read without a value, a radio action gets "1", though a new one starts empty.
    mValue = PlistString(dictionary.value(QStringLiteral("Value"))).value_or(QStringLiteral("1"));
    LoadFieldAndBrowser(dictionary);
}

void ASetSafariRadio::CopyOtherMembers(const ASetSafariRadio& from)
{
    mValue = from.mValue;
    CopyFieldAndBrowser(from);
}

QString ASetSafariRadio::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("aSetSafariRadio_DescriptionFormat")), GetWebBrowserName(), mField,
                    mValue);
}

void ASetSafariRadio::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mField);
    searchee.Add(mValue);
}

std::optional<QString> ASetSafariRadio::GetTransformationResult(CalculateError* error, float* credit,
                                                                QString* message) const
{
    if (error)
        *error = CalculateError();
    if (message)
        message->clear();
    return TokenText::GetResult(mValue, {.timeSaved = credit});
}

float ASetSafariRadio::DoAction()
{
    float valueCredit = 0;
    const std::optional<QString> value = GetTransformationResult(nullptr, &valueCredit, nullptr);
    if (!value)
    {
        QVAssertText(false, "result");
        return 0;
    }
    const unsigned long long token = StartToken();
    float fieldCredit = 0;
    const QString field = ExpandedField(&fieldCredit);
    WebBrowserAction(mBrowser).SetRadioValue(token, field, *value);
    return valueCredit + fieldCredit + 5;
}

QString ASetSafariRadio::GetVariableValue() const
{
    return WebBrowserAction(mBrowser).RadioValue(ExpandedField(nullptr)).value_or(QString());
}
