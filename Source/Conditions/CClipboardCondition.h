// Tests the contents of the system, trigger or a named clipboard. A clipboard that holds
// nothing (an emptied named clipboard included) is tested as an absent text: IsEmpty,
// DoesNotExist and DoesNotHaveImage are true for it, the text operators false.
#pragma once

#include "Conditions/CBaseCondition.h"
#include "Conditions/GenericCondition.h"
#include "MFramework/ClipboardTarget.h"
#include "XCAF/XPlistFields.h"

class CClipboardCondition : public CBaseCondition
{
public:
    CClipboardCondition() = default;

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCondition& other) const override;
    std::unique_ptr<CBaseCondition> Clone() const override
    {
        return std::make_unique<CClipboardCondition>(*this);
    }
    ConditionType GetConditionType() const override { return ConditionType::Clipboard; }
    bool ConditionTrue() override;
    QString GetDescription() const override;
    // Editor: a named clipboard is looked up again.
    void UpdateToDefaultValues(bool forNewAction) override;

    ClipboardTarget mClipboard;
    GenericConditionType mOperator = kGenericConditionContains;
    QString mValue;

private:
    static const PlistFields<CClipboardCondition>& Fields();
};
