#include "Conditions/CUnreadableCondition.h"

#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

CUnreadableCondition::CUnreadableCondition(const QVariant& element, const QString& reason)
    : mElement(element), mReason(reason)
{
}

CUnreadableCondition::CUnreadableCondition(const CUnreadableCondition& other)
    : CBaseCondition(other), mElement(other.mElement), mReason(other.mReason)
{
}

void CUnreadableCondition::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    if (const std::optional<QVariantMap> kept = PlistDictionary(mElement))
        for (auto it = kept->constBegin(); it != kept->constEnd(); ++it)
            dictionary.insert(it.key(), it.value());
}

int CUnreadableCondition::CompareWithSame(const CBaseCondition& other) const
{
    const auto& theirs = static_cast<const CUnreadableCondition&>(other);
    if (PlistEqual(mElement, theirs.mElement))
        return 0;
    return ConditionSupport::CompareText(QVFormat("%@", mElement), QVFormat("%@", theirs.mElement)) < 0 ? -1
                                                                                                        : 1;
}

std::unique_ptr<CBaseCondition> CUnreadableCondition::Clone() const
{
    return std::make_unique<CUnreadableCondition>(*this);
}

ConditionType CUnreadableCondition::GetConditionType() const
{
    if (const std::optional<QVariantMap> dictionary = PlistDictionary(mElement))
        if (const std::optional<QString> name =
                PlistString(dictionary->value(QStringLiteral("ConditionType"))))
            if (const std::optional<ConditionType> type = ConditionTypeFromName(*name))
                return *type;
    return kUnreadableConditionType;
}

bool CUnreadableCondition::ConditionTrue()
{
    if (!mReported)
        QVLog("always", "A condition that could not be read (%@) is false: %@", mReason, mElement);
    mReported = true;
    return false;
}

QString CUnreadableCondition::GetConditionTypeDescription() const
{
    return qvr::localized(QStringLiteral("cUnreadableTitle"));
}

QString CUnreadableCondition::GetConditionEditorDescription() const
{
    return qvr::localized(QStringLiteral("ceUnreadableTitle"));
}

QString CUnreadableCondition::GetDescription() const
{
    return QVFormat(qvr::localized(QStringLiteral("cUnreadable_LongDescriptionFormat")).toUtf8().constData(),
                    mReason);
}
