// Tests the text that optical character recognition reads from an image. The recognition runs
// in an outside program; its state lives in the evaluation's slot, which the condition list owns
// while the test runs. A source without an image is an absent text; a screen that cannot be read
// or a recognition that fails answers false, whatever the operator.
#pragma once

#include "Actions/Sources/ActionImageSource.h"
#include "Conditions/CBaseCondition.h"
#include "Conditions/GenericCondition.h"
#include "XCAF/XPlistFields.h"

class COCRCondition : public CBaseCondition
{
public:
    COCRCondition();

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCondition& other) const override;
    std::unique_ptr<CBaseCondition> Clone() const override { return std::make_unique<COCRCondition>(*this); }
    ConditionType GetConditionType() const override { return ConditionType::OCR; }
    void ConditionTestStart(ConditionExecutionSlot& slot) override;
    bool ConditionTestCompleted(ConditionExecutionSlot& slot) override;
    void ConditionTestAbort(ConditionExecutionSlot& slot) override;
    bool ConditionTrue(ConditionExecutionSlot& slot) override;
    bool ConditionTrue() override;
    QString GetDescription() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    // Editor: the image's named clipboard is looked up again, and a language whose data is gone
    // gives way to the default one.
    void UpdateToDefaultValues(bool forNewAction) override;

    const QString& GetLanguage() const { return mLanguage; }
    void SetLanguage(const QString& language) { mLanguage = language; }

    ActionImageSource mImageSource;
    QString mLanguage;
    GenericConditionType mOperator = kGenericConditionIsNotEmpty;
    QString mValue;

private:
    static const PlistFields<COCRCondition>& Fields();
};
