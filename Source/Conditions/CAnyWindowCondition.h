// Whether any window of the front application, or of a chosen application, has a title that
// passes a text test. A chosen application that is not running has no windows; a desktop whose
// windows cannot be read makes the condition false (logged).
#pragma once

#include "Conditions/CBaseCondition.h"
#include "Conditions/GenericCondition.h"
#include "MFramework/XApplicationIdentifier.h"

class CAnyWindowCondition : public CBaseCondition
{
public:
    CAnyWindowCondition() = default;

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCondition& other) const override;
    std::unique_ptr<CBaseCondition> Clone() const override
    {
        return std::make_unique<CAnyWindowCondition>(*this);
    }
    ConditionType GetConditionType() const override { return ConditionType::AnyWindow; }
    bool ConditionTrue() override;
    QString GetConditionTypeSortDescription() const override;
    QString GetDescription() const override;

    bool IsFrontApplication() const { return mIsFrontApplication; }
    void SetIsFrontApplication(bool front) { mIsFrontApplication = front; }
    const XApplicationIdentifier& GetApplication() const { return mApplication; }
    void SetApplication(const XApplicationIdentifier& application) { mApplication = application; }

    bool mIsFrontApplication = true;
    XApplicationIdentifier mApplication;
    GenericCondition mOperator{kGenericConditionContains};
    QString mTitle;
};
