// Whether a button-like control of the front window exists, is enabled, or is off, on or
// mixed. Asynchronous: the search runs through FindButton and the condition list polls until
// the result is in; an aborted search's late result is ignored. A window that cannot be read
// answers as "not found".
#pragma once

#include "Conditions/CBaseCondition.h"
#include "MFramework/FindButton.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "XCAF/XPlistFields.h"

class CButtonCondition : public CBaseCondition, public FindButton::ResultReceiver
{
public:
    enum Kind : int32_t
    {
        kExists = 0,
        kDoesNotExist,
        kIsEnabled,
        kIsNotEnabled,
        kExistsButIsNotEnabled,
        kIsOff,
        kIsOn,
        kIsMixed,
    };

    CButtonCondition() = default;
    // Settings and the last answer; never a running search (copying one is an assertion).
    CButtonCondition(const CButtonCondition& other);
    CButtonCondition& operator=(const CButtonCondition&) = delete;
    ~CButtonCondition() override;

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCondition& other) const override;
    std::unique_ptr<CBaseCondition> Clone() const override
    {
        return std::make_unique<CButtonCondition>(*this);
    }
    ConditionType GetConditionType() const override { return ConditionType::Button; }

    void ConditionTestStart() override;
    bool ConditionTestCompleted() override;
    void ConditionTestAbort() override;
    bool ConditionTrue() override { return mResult; }
    QString GetDescription() const override;

    void FindButtonResult(const std::optional<Platform::AccessibleElement>& element, bool sawDisabled) override;

    // What the answer reads of the control found.
    struct Control
    {
        bool hidden = false;
        bool enabled = true;
        std::optional<double> value; // AXValue when it is a number
    };
    // The answer of `kind` for the control found (none: nothing found).
    static bool Answer(Kind kind, const std::optional<Control>& control);

    FindButton::Selection mSelection = FindButton::kIs;
    Kind mKind = kIsEnabled;
    QString mButtonName = QStringLiteral("OK");

private:
    static const PlistFields<CButtonCondition>& Fields();

    ThreadFinishedActionToken mToken;
    QString mSearchKey;
    bool mResult = false;
};
