// One case of the Switch action: an operator, a test value and the actions to run when the
// operator matches. Main thread only.
#pragma once

#include <memory>

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "Conditions/GenericCondition.h"

class HActionList;
class StringSearchee;

class HCaseEntry
{
public:
    // Contains, an empty test value, a new empty disclosed list.
    HCaseEntry();
    // Throws XException when `entry` is not a dictionary or its "Actions" is not an array.
    explicit HCaseEntry(const QVariant& entry);
    HCaseEntry(const HCaseEntry&) = delete;
    HCaseEntry& operator=(const HCaseEntry&) = delete;
    // Takes everything; the source keeps no test value and no list.
    HCaseEntry& operator=(HCaseEntry&& other) noexcept;
    ~HCaseEntry();

    // Resets to a default entry first.
    void LoadFromPropertyList(const QVariant& entry);
    QVariantMap CopyToPropertyList() const;
    // The same operator, test value and disclosed flag, and a deep copy of the list.
    std::unique_ptr<HCaseEntry> Clone() const;

    QString GetDescription() const;
    void AddMatchStringsForConditions(StringSearchee& searchee) const;
    void AddMatchStringsForActions(StringSearchee& searchee) const;

    const GenericCondition& GetCondition() const { return mCondition; }
    void SetCondition(GenericCondition condition) { mCondition = condition; }
    QString GetTestValue() const { return mTestValue; }
    void SetTestValue(const QString& value) { mTestValue = value; }
    // Null only after the entry was moved from.
    const std::shared_ptr<HActionList>& GetActionList() const { return mActions; }
    bool IsDisclosed() const { return mDisclosed; }
    void SetDisclosed(bool disclosed) { mDisclosed = disclosed; }

private:
    GenericCondition mCondition{kGenericConditionContains};
    QString mTestValue;
    std::shared_ptr<HActionList> mActions;
    bool mDisclosed = true;
};
