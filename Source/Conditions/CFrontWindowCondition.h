// What the front window of the front application, or of a chosen application, is like. A
// chosen application that is not running has no front window (the front application's window
// is never tested in its place); a desktop whose windows cannot be read makes every kind false
// (logged).
#pragma once

#include "Conditions/CBaseCondition.h"
#include "Macros/MFrontWindowCondition.h"
#include "MFramework/XApplicationIdentifier.h"

class CFrontWindowCondition : public CBaseCondition
{
public:
    CFrontWindowCondition() = default;

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCondition& other) const override;
    std::unique_ptr<CBaseCondition> Clone() const override
    {
        return std::make_unique<CFrontWindowCondition>(*this);
    }
    ConditionType GetConditionType() const override { return ConditionType::FrontWindow; }
    bool ConditionTrue() override;
    QString GetConditionTypeSortDescription() const override;
    QString GetDescription() const override;

    bool IsFrontApplication() const { return mIsFrontApplication; }
    void SetIsFrontApplication(bool front) { mIsFrontApplication = front; }
    const XApplicationIdentifier& GetApplication() const { return mApplication; }
    void SetApplication(const XApplicationIdentifier& application) { mApplication = application; }

    bool mIsFrontApplication = true;
    XApplicationIdentifier mApplication;
    MFrontWindowCondition mWindowCondition{kFrontWindowExists};
};
