#include "Actions/Files/ASetFileAttribute.h"

#include "Actions/Files/FileAttributeKey.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/Calculate.h"
#include "Utility/Tokens/CalculationEngine.h"
#include "Utility/Tokens/TokenText.h"

QV_DEFINE_ACTION_MAKER(ASetFileAttribute)
{
    Q_UNUSED(kind);
    return std::make_unique<ASetFileAttribute>();
}

const PlistFields<ASetFileAttribute>& ASetFileAttribute::Fields()
{
    static const PlistFields<ASetFileAttribute> fields{
        PlistKey<&ASetFileAttribute::mPath>(QStringLiteral("Path"), QString(""), PlistWrite::Always),
        PlistKey<&ASetFileAttribute::mValue>(QStringLiteral("Text"), QString(""), PlistWrite::Always)
            .ForNew(QStringLiteral("NOW()")),
    };
    return fields;
}

void ASetFileAttribute::SaveOtherKeys(QVariantMap& dictionary) const
{
    FileAttributeKey::Save(mAttribute, dictionary);
}

void ASetFileAttribute::LoadOtherKeys(const QVariantMap& dictionary)
{
    mAttribute = FileAttributeKey::Load(dictionary);
}

void ASetFileAttribute::CopyOtherMembers(const ASetFileAttribute& from)
{
    mAttribute = from.mAttribute;
}

QString ASetFileAttribute::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("qvSetFileAttributeTitleFormat")),
                    FileAttributes::GetAttributeName(mAttribute), mValue);
}

QStringList ASetFileAttribute::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("tag"),       QStringLiteral("modification"), QStringLiteral("creation"),
            QStringLiteral("date"),      QStringLiteral("invisible"),    QStringLiteral("permission"),
            QStringLiteral("group")};
}

void ASetFileAttribute::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mPath);
    searchee.Add(mValue);
}

QString ASetFileAttribute::GetVariableValue() const
{
    return FileAttributes::GetFileAttribute(mAttribute, mPath, nullptr).value_or(QString());
}

void ASetFileAttribute::GetTransformationMethod(bool* tokenText, bool* calculation) const
{
    FileAttributes::GetTransformationMethod(mAttribute, mValue, tokenText, calculation);
}

std::optional<QString> ASetFileAttribute::GetTransformationResult(CalculateError* error, float* credit,
                                                                  QString* message) const
{
    if (message)
        message->clear();
    bool tokenText = false;
    bool calculation = false;
    GetTransformationMethod(&tokenText, &calculation);
    if (calculation)
    {
        if (credit)
            *credit = 10;
        std::optional<QString> result = Calculate::Calculate(mValue, error);
        if (!result && message)
            *message = QVFormat("Set File Attribute failed to evaluate %@", mValue);
        return result;
    }
    if (tokenText)
    {
        float saved = 0;
        QString result = TokenText::GetResult(mValue, {.timeSaved = &saved});
        if (credit)
            *credit = saved;
        return result;
    }
    if (credit)
        *credit = 2;
    return mValue;
}

float ASetFileAttribute::DoAction()
{
    float credit = 0;
    QString message;
    const std::optional<QString> value = GetTransformationResult(nullptr, &credit, &message);
    if (!value)
    {
        ThisActionFailed(message);
        return credit;
    }
    credit += 10;
    QString failure;
    FileAttributes::SetFileAttribute(mAttribute, mPath, *value, &failure);
    if (!failure.isEmpty())
        ThisActionFailed(QVFormat("Set File Attribute %@", failure));
    return credit;
}
