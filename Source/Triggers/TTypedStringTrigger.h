// A typed-string trigger fires its macro when the user types its text anywhere, like an
// abbreviation that expands: exactly, ignoring case, remembering the case typed, or as a
// regular expression that must match at the end of what was typed; optionally only after a word
// break, and with the typed text deleted before the macro runs. The typed-string manager
// watches the keyboard and records, at each match, the case typed and how much to delete.
#pragma once

#include <cstdint>

#include "Triggers/TBaseTrigger.h"
#include "XCAF/XPlistFields.h"

enum TypedStringTriggerCase : int32_t
{
    kTypedStringTriggerCaseExact = 0,
    kTypedStringTriggerCaseIgnore = 1,
    // Only in old files: read as Ignore with diacriticals not mattering.
    kTypedStringTriggerCaseIgnoreDiacriticals = 2,
    kTypedStringTriggerCaseRemember = 3,
    kTypedStringTriggerCaseMatch = 4,
};
inline constexpr const char* kTypedStringTriggerCaseNames[] = {"Exact", "Ignore", "IgnoreDiacriticals",
                                                               "Remember", "Match"};
inline constexpr PlistEnum<TypedStringTriggerCase> kTypedStringTriggerCases{kTypedStringTriggerCaseNames,
                                                                            kTypedStringTriggerCaseExact};

class TTypedStringTrigger : public TBaseTrigger
{
public:
    TTypedStringTrigger();

    TriggerType GetTriggerType() const override { return kTriggerTypeTypedString; }
    TTypedStringTrigger* GetAsTypedStringTrigger() override { return this; }
    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    long CompareWithSame(const TBaseTrigger& other) const override;
    std::unique_ptr<TBaseTrigger> Clone() const override;
    bool TriggerIsUseless() const override { return mTypedString.isEmpty(); }
    int SimulateDeletes() const override { return mSimulateDeletes ? int(mDeletes) : 0; }

    QString GetDescription() const override;
    QString GetShortDescription() const override;

    const QString& GetTypedString() const { return mTypedString; }
    bool GetOnlyAfterWordBreak() const { return mOnlyAfterWordBreak; }
    bool GetDiacriticalsMatter() const { return mDiacriticalsMatter; }
    bool GetSimulateDeletesFlag() const { return mSimulateDeletes; }
    TypedStringTriggerCase GetCase() const { return mCase; }
    // Settings as the editor sets them (a legacy IgnoreDiacriticals case is normalised).
    void SetSettings(const QString& typedString, TypedStringTriggerCase typedCase, bool onlyAfterWordBreak,
                     bool diacriticalsMatter, bool simulateDeletes);

    // 0, 1 or 2, as the manager recorded when the typed text matched: no cased letters or a
    // lower-case first letter, a capital first letter, all capitals.
    int32_t GetMatchedCase() const { return mTypedCase; }
    void SetMatchedCase(int32_t matchedCase) { mTypedCase = matchedCase; }
    int32_t GetDeletes() const { return mDeletes; }
    void SetDeletes(int32_t deletes) { mDeletes = deletes; }

    // The engine preference, read once per process: a lone tap of one modifier types its glyph.
    static bool AllowModifiersInTypedStrings();
    // Characters to delete for a matched text: modifier glyphs are not on the screen.
    static int MatchStringDeletes(const QString& text);

private:
    static const PlistFields<TTypedStringTrigger>& Fields();
    void NormaliseCase();

    QString mTypedString;
    bool mOnlyAfterWordBreak = false;
    bool mDiacriticalsMatter = true;
    bool mSimulateDeletes = true;
    TypedStringTriggerCase mCase = kTypedStringTriggerCaseExact;
    int32_t mTypedCase = 0;
    int32_t mDeletes = 0;
};
