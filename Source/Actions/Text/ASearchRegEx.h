// Search using Regular Expression: matches a pattern once against the text of a source and
// stores the whole match and each capture group in variables the user names, one name per slot
// (slot 0 the whole match). The list of names is kept fitted to the pattern: one slot per group
// plus one.
#pragma once

#include <cstdint>
#include <optional>

#include <QString>
#include <QStringList>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Sources/ActionTextSource.h"
#include "XCAF/XPlistFields.h"

enum SearchVariableActionType : int32_t
{
    kSearchVariableCaseSensitiveRegEx = 0,
    kSearchVariableIgnoreCaseRegEx = 1,
};
inline constexpr const char* kSearchVariableActionTypeNames[] = {"CaseSensitiveRegEx", "IgnoreCaseRegEx"};
inline constexpr PlistEnum<SearchVariableActionType> kSearchVariableActionTypes{kSearchVariableActionTypeNames,
                                                                                kSearchVariableIgnoreCaseRegEx};

class ASearchRegEx : public HActionOf<ASearchRegEx, HActionType::SearchRegEx>
{
public:
    // The slot-count cache is emptied when it holds more than this many patterns.
    static constexpr size_t kMaxCachedCaptureCounts = 100;

    ASearchRegEx();

    float DoAction() override;

    // The slots the pattern (its tokens expanded) needs: its groups plus one, 0 when it does not
    // compile.
    int RequiredCaptureCount() const;
    // Fits the list of names to RequiredCaptureCount().
    void SetRequiredCaptures();
    void SetSearch(const QString& pattern);
    const QString& GetSearch() const { return mSearch; }
    void SetCaptures(const QStringList& names);
    // The names, fitted to the pattern's current slot count.
    QStringList GetCaptures() const;
    SearchVariableActionType GetSearchType() const { return mSearchType; }
    void SetSearchType(SearchVariableActionType type) { mSearchType = type; }
    ActionTextSource& Source() { return mSource; }
    const ActionTextSource& Source() const { return mSource; }

    // The whole match and each group's text (empty for a group that took no part), or none when
    // nothing matches. With `compileCheck` a pattern that does not compile gives none before
    // the source is read. A `preview` reads the source as the editor may (nothing executed,
    // passwords concealed, files read only in part).
    std::optional<QStringList> PrivateGetCurrentResults(float* credit, bool compileCheck, bool preview = false) const;
    // What the editor shows as the results; a pattern that runs past the regular expressions'
    // time limit shows none.
    std::optional<QStringList> GetCurrentResults() const { return PrivateGetCurrentResults(nullptr, true, true); }

    QString InternalGetActionDescriptionString() const override;
    void UpdateToDefaultValues(bool forNewAction) override;
    XIcon GetActionXIcon() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    // The names under "Captures", as an array of strings. A value that is not an array is
    // dropped (the list stays as it is); an entry that is not a string counts as no name.
    static void SaveCaptures(QVariantMap& dictionary, const QStringList& captures);
    static void LoadCaptures(const QVariantMap& dictionary, QStringList& captures);

    // Entries in the slot-count cache (tests).
    static size_t CachedCaptureCountsForTesting();

private:
    friend HActionOf;
    static const PlistFields<ASearchRegEx>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const ASearchRegEx& from);

    ActionTextSource mSource;
    SearchVariableActionType mSearchType{};
    QString mSearch;
    QStringList mCaptures{QString("")};
};
