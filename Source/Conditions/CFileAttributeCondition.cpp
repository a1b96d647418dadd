#include "Conditions/CFileAttributeCondition.h"

#include "XCAF/XErrorHandler.h"

namespace
{
const QString kAttributeKey = QStringLiteral("FileAttribute");
} // namespace

const PlistFields<CFileAttributeCondition>& CFileAttributeCondition::Fields()
{
    static const PlistFields<CFileAttributeCondition> fields{
        PlistKey<&CFileAttributeCondition::mAttribute>(kAttributeKey, kFileAttributeTypes,
                                                       PlistWrite::Always),
        PlistKey<&CFileAttributeCondition::mPath>(QStringLiteral("Path"), QString(), PlistWrite::Always),
        // The key's spelling is the file format's.
        PlistKey<&CFileAttributeCondition::mOperator>(QStringLiteral("FileAttrtibuteConditionType"),
                                                      kGenericConditionTypes, PlistWrite::Always,
                                                      kGenericConditionGreaterThan),
        PlistKey<&CFileAttributeCondition::mValue>(QStringLiteral("ConditionValue"), QString(),
                                                   PlistWrite::Always),
    };
    return fields;
}

void CFileAttributeCondition::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    Fields().Save(*this, dictionary);
}

void CFileAttributeCondition::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    if (!kFileAttributeTypes.Find(dictionary.value(kAttributeKey)))
        QVThrow(QStringLiteral("good"));
    Fields().Load(*this, dictionary);
}

int CFileAttributeCondition::CompareWithSame(const CBaseCondition& base) const
{
    const auto& other = static_cast<const CFileAttributeCondition&>(base);
    if (const int order = ConditionSupport::CompareValue(mOperator, other.mOperator))
        return order;
    if (const int order = ConditionSupport::CompareValue(mAttribute, other.mAttribute))
        return order;
    if (const int order = ConditionSupport::CompareText(mPath, other.mPath))
        return order;
    return GenericCondition(mOperator).RequiresValue() ? ConditionSupport::CompareText(mValue, other.mValue)
                                                       : 0;
}

bool CFileAttributeCondition::ConditionTrue()
{
    QString error;
    const std::optional<QString> text = FileAttributes::GetFileAttribute(mAttribute, mPath, &error);
    if (!error.isEmpty())
        return false;
    return GenericCondition(mOperator).ConditionMatches(text, mValue, true, false);
}

QString CFileAttributeCondition::GetDescription() const
{
    return ConditionSupport::LocalizedFormat("cFileAttribute_LongDescriptionFormat",
                                             FileAttributes::GetAttributeName(mAttribute), mPath,
                                             GenericCondition(mOperator).GetDescription(mValue));
}
