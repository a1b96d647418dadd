#include "Actions/Web/ASetSafariFieldToText.h"

#include "Actions/Web/ASetVariableToSafariField.h"
#include "Actions/Sources/WebBrowserAction.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"

QV_DEFINE_ACTION_MAKER(ASetSafariFieldToText)
{
    Q_UNUSED(kind);
    return std::make_unique<ASetSafariFieldToText>();
}

const PlistFields<ASetSafariFieldToText>& ASetSafariFieldToText::Fields()
{
    static const PlistFields<ASetSafariFieldToText> fields{};
    return fields;
}

void ASetSafariFieldToText::SaveOtherKeys(QVariantMap& dictionary) const
{
    SaveFieldAndBrowser(dictionary, QStringLiteral("Text"), mText, true);
}

void ASetSafariFieldToText::LoadOtherKeys(const QVariantMap& dictionary)
{
    mText = PlistString(dictionary.value(QStringLiteral("Text"))).value_or(QString());
    LoadFieldAndBrowser(dictionary);
}

void ASetSafariFieldToText::CopyOtherMembers(const ASetSafariFieldToText& from)
{
    mText = from.mText;
    CopyFieldAndBrowser(from);
}

QString ASetSafariFieldToText::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("aSetSafariFieldToText_DescriptionFormat")), GetWebBrowserName(),
                    mField);
}

void ASetSafariFieldToText::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mField);
    searchee.Add(mText);
}

std::optional<QString> ASetSafariFieldToText::GetTransformationResult(CalculateError* error, float* credit,
                                                                      QString* message) const
{
    if (error)
        *error = CalculateError();
    if (message)
        message->clear();
    return TokenText::GetResult(mText, {.timeSaved = credit});
}

float ASetSafariFieldToText::DoAction()
{
    float textCredit = 0;
    const std::optional<QString> text = GetTransformationResult(nullptr, &textCredit, nullptr);
    if (!text)
    {
        QVAssertText(false, "result");
        return 0;
    }
    const unsigned long long token = StartToken();
    float fieldCredit = 0;
    const QString field = ExpandedField(&fieldCredit);
    WebBrowserAction(mBrowser).SetFieldValue(token, field, *text);
    return textCredit + fieldCredit + 10;
}

QString ASetSafariFieldToText::GetVariableValue() const
{
    ASetVariableToSafariField reader(mBrowser);
    reader.SetField(mField);
    return reader.GetTransformationResult(nullptr, nullptr, nullptr).value_or(QString());
}
