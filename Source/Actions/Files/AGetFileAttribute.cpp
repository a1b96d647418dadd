#include "Actions/Files/AGetFileAttribute.h"

#include "Actions/Files/FileAttributeKey.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/CalculationEngine.h"

QV_DEFINE_ACTION_MAKER(AGetFileAttribute)
{
    Q_UNUSED(kind);
    return std::make_unique<AGetFileAttribute>();
}

const PlistFields<AGetFileAttribute>& AGetFileAttribute::Fields()
{
    static const PlistFields<AGetFileAttribute> fields{
        PlistKey<&AGetFileAttribute::mPath>(QStringLiteral("Path"), QString(""), PlistWrite::Always),
    };
    return fields;
}

void AGetFileAttribute::SaveOtherKeys(QVariantMap& dictionary) const
{
    FileAttributeKey::Save(mAttribute, dictionary);
    mVariable.SaveToDictionary(dictionary, QStringLiteral("Variable"));
}

void AGetFileAttribute::LoadOtherKeys(const QVariantMap& dictionary)
{
    mAttribute = FileAttributeKey::Load(dictionary);
    mVariable.LoadFromDictionary(dictionary, QStringLiteral("Variable"), QStringLiteral("VarName"));
}

void AGetFileAttribute::CopyOtherMembers(const AGetFileAttribute& from)
{
    mAttribute = from.mAttribute;
    mVariable = from.mVariable;
}

QString AGetFileAttribute::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("qvGetFileAttributeTitleFormat")),
                    FileAttributes::GetAttributeName(mAttribute), mVariable.GetName());
}

void AGetFileAttribute::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mPath);
    searchee.Add(mVariable.GetName());
}

std::optional<QString> AGetFileAttribute::GetTransformationResult(CalculateError* error, float* credit,
                                                                  QString* message) const
{
    if (error)
        *error = CalculateError();
    if (credit)
        *credit = 5;
    if (message)
        message->clear();
    QString failure;
    const std::optional<QString> value = FileAttributes::GetFileAttribute(mAttribute, mPath, &failure);
    if (!value)
    {
        if (message)
            *message = failure.isEmpty() ? QVFormat("Get File Attribute failed for path %@ attribute %@", mPath,
                                                    kFileAttributeTypes.StoredName(mAttribute))
                                         : QVFormat("Get File Attributed %@", failure);
        return std::nullopt;
    }
    return value->isNull() ? QString("") : *value;
}

float AGetFileAttribute::DoAction()
{
    QString message;
    const std::optional<QString> value = GetTransformationResult(nullptr, nullptr, &message);
    if (!value)
    {
        ThisActionFailed(message);
        return 5;
    }
    QVVariables::Set(VariableInstanceInformation::FromCurrent(), mVariable.GetName(), *value,
                     QVVariables::kFromEngineAction);
    return 5;
}

void AGetFileAttribute::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mVariable.UpdateToDefaultValues(forNewAction);
}
