// Whether an application is running, active or hidden. A desktop that cannot list the running
// applications makes every kind false (logged): NotRunning is not true merely because nothing
// could be seen.
#pragma once

#include "Conditions/CBaseCondition.h"
#include "MFramework/XApplicationIdentifier.h"

class CApplicationCondition : public CBaseCondition
{
public:
    enum Kind : int32_t
    {
        kRunning = 0,
        kNotRunning,
        kActive,
        kNotActive,
        kRunningButNotActive,
        kHidden,
        kRunningButHidden,
        kNotHidden,
    };
    static constexpr int kKindCount = 8;
    static const char* const kAppConditionNames[kKindCount];

    CApplicationCondition();

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    // Throws XException "app" without an "Application" key.
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCondition& other) const override;
    std::unique_ptr<CBaseCondition> Clone() const override
    {
        return std::make_unique<CApplicationCondition>(*this);
    }
    ConditionType GetConditionType() const override { return ConditionType::Application; }
    bool ConditionTrue() override;
    QString GetDescription() const override;

    // The answer of `kind` for an application that is (or is not) running, active and hidden.
    static bool Answer(Kind kind, bool running, bool active, bool hidden);

    XApplicationIdentifier mApplication;
    Kind mKind = kActive;
};
