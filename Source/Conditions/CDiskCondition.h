// Whether a mounted volume whose name is, contains or matches a title is present.
#pragma once

#include "Conditions/CBaseCondition.h"
#include "XCAF/XPlistFields.h"

class CDiskCondition : public CBaseCondition
{
public:
    enum Selection : int32_t
    {
        kIs = 0,
        kContains = 1,
        kMatches = 2,
    };
    enum Existence : int32_t
    {
        kExists = 0,
        kDoesNotExist = 1,
    };

    CDiskCondition() = default;

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCondition& other) const override;
    std::unique_ptr<CBaseCondition> Clone() const override { return std::make_unique<CDiskCondition>(*this); }
    ConditionType GetConditionType() const override { return ConditionType::Disk; }
    bool ConditionTrue() override;
    QString GetDescription() const override;

    Selection mSelection = kIs;
    Existence mExistence = kExists;
    QString mTitle;

private:
    static const PlistFields<CDiskCondition>& Fields();
};
