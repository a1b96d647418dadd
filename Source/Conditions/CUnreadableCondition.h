// A list element that could not be read as a condition (an unknown type, a missing required
// key, not a dictionary at all). The editor saves the whole macro file, so dropping such an
// element would lose it for good: the list keeps it here as it was read and writes it back
// unchanged. Testing it is false, so "All of [A, ?, B]" stays false rather than becoming
// "All of [A, B]".
#pragma once

#include "Conditions/CBaseCondition.h"

class CUnreadableCondition : public CBaseCondition
{
public:
    // `reason` is the loader's message.
    CUnreadableCondition(const QVariant& element, const QString& reason);
    CUnreadableCondition(const CUnreadableCondition& other);

    QVariant ListElementValue() const override { return mElement; }

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap&) override {}
    int CompareWithSame(const CBaseCondition& other) const override;
    std::unique_ptr<CBaseCondition> Clone() const override;
    // The type the element names when it names one, else kUnreadableConditionType.
    ConditionType GetConditionType() const override;
    bool ConditionTrue() override;
    QString GetConditionTypeDescription() const override;
    QString GetConditionEditorDescription() const override;
    QString GetDescription() const override;

    const QVariant& Element() const { return mElement; }
    const QString& Reason() const { return mReason; }

private:
    QVariant mElement;
    QString mReason;
    bool mReported = false;
};

constexpr ConditionType kUnreadableConditionType = ConditionType(-1);
