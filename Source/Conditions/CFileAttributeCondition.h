// Tests one attribute of a file (FileAttributes) against a value; an item or attribute that
// cannot be read makes it false whatever the operator.
#pragma once

#include "Conditions/CBaseCondition.h"
#include "Conditions/GenericCondition.h"
#include "MFramework/FileAttributes.h"
#include "XCAF/XPlistFields.h"

class CFileAttributeCondition : public CBaseCondition
{
public:
    CFileAttributeCondition() = default;

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    // Throws XException ("good") without a known "FileAttribute".
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCondition& other) const override;
    std::unique_ptr<CBaseCondition> Clone() const override
    {
        return std::make_unique<CFileAttributeCondition>(*this);
    }
    ConditionType GetConditionType() const override { return ConditionType::FileAttribute; }
    bool ConditionTrue() override;
    QString GetDescription() const override;

    FileAttributeType mAttribute = kFileAttributeModificationDate;
    QString mPath;
    GenericConditionType mOperator = kGenericConditionGreaterThan;
    // Changed within the last day.
    QString mValue = QStringLiteral("NOW()-86400");

private:
    static const PlistFields<CFileAttributeCondition>& Fields();
};
