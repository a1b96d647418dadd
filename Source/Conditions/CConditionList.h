// The ordered conditions and match mode that If Then Else, While, Until, Pause Until and Assert
// evaluate. Evaluation never blocks: ConditionResult starts every condition, then polls them in
// list order on this and later calls until the match mode can decide; conditions not needed
// any more are aborted. Its state lives only in the caller's slot, so the list itself never
// changes while it is evaluated, and a decided evaluation empties the slot: the next call
// starts afresh.
#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "Conditions/CBaseCondition.h"
#include "Conditions/ConditionTestExecutionInfo.h"

class StringSearchee;

class CConditionList
{
public:
    enum Match : int32_t
    {
        kAny = 0,
        kAll,
        kNone,
        kNotAll,
    };

    // Empty, "All".
    CConditionList() = default;
    CConditionList(const CConditionList& other);
    CConditionList& operator=(const CConditionList& other);
    CConditionList(CConditionList&&) noexcept = default;
    CConditionList& operator=(CConditionList&&) noexcept = default;
    ~CConditionList();

    // Reads "ConditionList" and "ConditionListMatch"; an unknown match name gives "All". An
    // element that is not a readable condition is kept as it is (CUnreadableCondition).
    void LoadFromPropertyList(const QVariant& dictionary);
    QVariantMap CopyToPropertyList() const;

    Match GetMatch() const { return mMatch; }
    void SetMatch(Match match) { mMatch = match; }
    qsizetype GetCount() const { return qsizetype(mConditions.size()); }
    const CBaseCondition& GetCondition(qsizetype index) const { return *mConditions[size_t(index)]; }
    void AppendCondition(std::unique_ptr<CBaseCondition> condition);
    // The editor's operations; indexes are 0 to GetCount() - 1. Setting the object already
    // there deletes nothing.
    void SetConditionAtIndex(qsizetype index, std::unique_ptr<CBaseCondition> condition);
    void RemoveConditionAtIndex(qsizetype index);
    void UpdateToDefaultValues(bool forNewAction);

    // Starts or continues an evaluation in `slot`.
    ConditionTestResult ConditionResult(std::unique_ptr<HBaseExecutionInfo>& slot);
    // Ends a running evaluation: every condition still in progress is aborted.
    void ConditionTestAbort(std::unique_ptr<HBaseExecutionInfo>& slot);

    QString GetConditionDisplayText() const;
    void AddMatchStrings(StringSearchee& searchee) const;

private:
    std::vector<std::unique_ptr<CBaseCondition>> mConditions;
    Match mMatch = kAll;
};
