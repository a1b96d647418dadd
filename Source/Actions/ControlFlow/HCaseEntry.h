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

    // ---- The editor's operations
    // The saved form as XML property-list text.
    QString GetCaseEntryXML() const;
    // Never null: text that is too long, not a property list of a dictionary or not a case gives
    // a new default case.
    static std::unique_ptr<HCaseEntry> CreateFromCaseEntryXML(const QString& xml);
    static constexpr qsizetype kMaximumXMLLength = 10 * 1024 * 1024;
    // The texts a warning shows: a plain-text test that may have been meant as a pattern.
    QStringList CouldBeIntendedRegExStrings() const;
    // The case's number for scripts, given on first use and unique among the living cases.
    uint64_t GetAppleScriptUID();
    // 0 and numbers of no living case give null.
    static HCaseEntry* GetCaseEntryForAppleScriptUID(uint64_t uid);
    // The number after which the counter starts again (at a random place), so numbers a script
    // may still hold are not soon reused.
    static constexpr uint64_t kAppleScriptUIDWrap = uint64_t(1) << 62;
    // For tests: where the counter stands.
    static void SetAppleScriptUIDCounterForTesting(uint64_t value);

private:
    GenericCondition mCondition{kGenericConditionContains};
    QString mTestValue;
    std::shared_ptr<HActionList> mActions;
    bool mDisclosed = true;
    uint64_t mAppleScriptUID = 0;
};
