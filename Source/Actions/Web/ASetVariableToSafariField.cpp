#include "Actions/Web/ASetVariableToSafariField.h"

#include "Actions/Sources/WebBrowserAction.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVDisplayText.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kVariableKey = QStringLiteral("Variable");
const QString kFieldKey = QStringLiteral("Field");
const QString kDefaultField = QStringLiteral("document.forms[0][0]");
} // namespace

QV_DEFINE_ACTION_MAKER(ASetVariableToSafariField)
{
    Q_UNUSED(kind);
    return std::make_unique<ASetVariableToSafariField>();
}

const PlistFields<ASetVariableToSafariField>& ASetVariableToSafariField::Fields()
{
    static const PlistFields<ASetVariableToSafariField> fields{};
    return fields;
}

void ASetVariableToSafariField::SaveOtherKeys(QVariantMap& dictionary) const
{
    mVariable.SaveToDictionary(dictionary, kVariableKey);
    dictionary.insert(kFieldKey, mField);
    mBrowser->SaveToDictionary(dictionary);
}

void ASetVariableToSafariField::LoadOtherKeys(const QVariantMap& dictionary)
{
    mVariable.LoadFromDictionary(dictionary, kVariableKey, QStringLiteral("VarName"));
    mField = PlistString(dictionary.value(kFieldKey)).value_or(kDefaultField);
    mBrowser = WebBrowserInterface::InitializeFromDictionary(dictionary);
}

void ASetVariableToSafariField::CopyOtherMembers(const ASetVariableToSafariField& from)
{
    mVariable = from.mVariable;
    mField = from.mField;
    mBrowser = from.mBrowser;
}

QString ASetVariableToSafariField::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("aSetVariableToSafariField_DescriptionFormat")), mVariable.GetName(),
                    GetWebBrowserName(), qvr::qvr_summaryText(mField, 50));
}

void ASetVariableToSafariField::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mVariable.GetName());
    searchee.Add(mField);
}

std::optional<QString> ASetVariableToSafariField::GetVariable() const
{
    return TokenText::GetResult(mVariable.GetName());
}

void ASetVariableToSafariField::SetVariableText(const QString& name)
{
    QVAssertText(!name.isNull(), "inVariable");
    mVariable = name.isNull() ? QString("") : name;
}

void ASetVariableToSafariField::SetField(const QString& field)
{
    QVAssertText(!field.isNull(), "inString");
    mField = field;
}

std::optional<QString> ASetVariableToSafariField::GetTransformationResult(CalculateError* error, float* credit,
                                                                          QString* message) const
{
    if (message)
        message->clear();
    if (error)
        *error = CalculateError();
    float expansion = 0;
    const QString field = TokenText::GetResult(mField, {.timeSaved = &expansion});
    if (credit)
        *credit = expansion;
    const std::optional<QString> value = WebBrowserAction(mBrowser).FieldValue(field);
    if (!value)
    {
        if (message)
            *message = QVFormat(QStringLiteral("Set Variable to %@ Field failed to get value of field %@"),
                                GetWebBrowserName(), mField);
        return QString();
    }
    return value;
}

float ASetVariableToSafariField::DoAction()
{
    QString message;
    float credit = 0;
    const std::optional<QString> result = GetTransformationResult(nullptr, &credit, &message);
    if (!message.isEmpty())
    {
        ThisActionFailed(message);
        return credit + 5;
    }
    const QString expanded = TokenText::GetResult(mVariable.GetName());
    if (const std::optional<QString> name = QVVariables::ValidVariable(expanded))
        QVVariables::Set(VariableInstanceInformation::FromCurrent(), *name, result.value_or(QString()),
                         QVVariables::kFromEngineAction);
    else
        ThisActionFailed(QVFormat(QStringLiteral("Set Variable to %@ Field failed to set variable “%@” (from “%@”)"),
                                  GetWebBrowserName(), expanded, mVariable.GetName()));
    return credit + 5;
}

void ASetVariableToSafariField::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mVariable.UpdateToDefaultValues(forNewAction);
}
