// Search and Replace: replaces the occurrences of a literal text or a regular expression in the
// text of a source and writes the result to a destination, by default back into the source.
// Plain text is replaced on its string and set back whole; styled text is edited keeping the
// styles of what it does not replace. The static routines serve the engine's scripting commands
// too. Regular-expression replacements go through the token scanner with the match as its
// context, so capture references ("$N", "${N}", "${name}", "$$") and, with tokens processed,
// escapes and case conversions apply.
//
// Patterns and texts come from clipboards and variables: every match runs under the time limit
// of the regular-expression layer and no result may grow past kMaxResultLength.
#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Framework/VariableTransformationAction.h"
#include "Actions/Sources/ActionTextDestination.h"
#include "Actions/Sources/ActionTextSource.h"
#include "Platform/QVResult.h"
#include "Utility/Text/QVRegexExtension.h"
#include "Utility/Text/QVStyledText.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XPlistFields.h"

enum SearchReplaceWhichType : int32_t
{
    kSearchReplaceAll = 0,
    kSearchReplaceFirst = 1,
    kSearchReplaceLast = 2,
};
inline constexpr const char* kSearchReplaceWhichTypeNames[] = {"All", "First", "Last"};
inline constexpr PlistEnum<SearchReplaceWhichType> kSearchReplaceWhichTypes{kSearchReplaceWhichTypeNames,
                                                                            kSearchReplaceAll};

enum SearchReplaceActionType : int32_t
{
    kSearchReplaceCaseSensitiveString = 0,
    kSearchReplaceIgnoreCaseString = 1,
    kSearchReplaceCaseSensitiveRegEx = 2,
    kSearchReplaceIgnoreCaseRegEx = 3,
};
inline constexpr const char* kSearchReplaceActionTypeNames[] = {"CaseSensitiveString", "IgnoreCaseString",
                                                                "CaseSensitiveRegEx", "IgnoreCaseRegEx"};
inline constexpr PlistEnum<SearchReplaceActionType> kSearchReplaceActionTypes{kSearchReplaceActionTypeNames,
                                                                              kSearchReplaceIgnoreCaseString};

class ASearchReplace : public HActionOf<ASearchReplace, HActionType::SearchReplace>,
                       public VariableTransformationAction
{
public:
    // The longest text one search and replace may build, in UTF-16 units. A few replacements of
    // every character can otherwise ask for gigabytes and minutes of work, and the result must
    // still fit in one bus reply (at most 96 MiB as UTF-8, under the bus's 128 MiB).
    static constexpr qsizetype kMaxResultLength = qsizetype(32) << 20;

    ASearchReplace();

    float DoAction() override;
    // The replacement on the source's text without writing it: the result, or none and a
    // message. `forEditor` reads the source the editor's safe way, and then a source that cannot
    // be read gives neither.
    float TryAction(std::optional<QVStyledText>& result, QString& message, bool forEditor = false) const;
    // TryAction's result as plain text (null without one).
    QString GetTransformationResult(float* credit, QString* message) const;
    // The editor's preview: the replacement on the source read the editor's safe way; none
    // when the editor cannot read it or the search fails.
    std::optional<QString> GetTransformationResult(CalculateError* error, float* credit,
                                                   QString* message) const override;
    std::optional<QString> GetVariable() const override { return std::nullopt; }
    // The source's current text, read as the destination asks; null when it cannot be read.
    QString GetVariableValue() const override;

    QString InternalGetActionDescriptionString() const override;
    void UpdateToDefaultValues(bool forNewAction) override;
    XIcon GetActionXIcon() const override;
    QStringList GetAddActionByNameExtraSearchString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    // A plain search text that looks like a pattern gets a warning in the editor.
    std::optional<QStringList> ActionCouldBeRegExStrings() const override;

    ActionTextSource& Source() { return mSource; }
    const ActionTextSource& Source() const { return mSource; }
    ActionTextDestination& Destination() { return mDestination; }
    const ActionTextDestination& Destination() const { return mDestination; }
    SearchReplaceActionType GetSearchType() const { return mSearchType; }
    void SetSearchType(SearchReplaceActionType type) { mSearchType = type; }
    const QString& GetSearch() const { return mSearch; }
    void SetSearch(const QString& search) { mSearch = search; }
    const QString& GetReplace() const { return mReplace; }
    void SetReplace(const QString& replace) { mReplace = replace; }
    SearchReplaceWhichType GetWhich() const { return mWhich; }
    void SetWhich(SearchReplaceWhichType which) { mWhich = which; }

    // ---- The text routines

    // Replaces the first match (`first`), else the last (`last`), else every match. With
    // `processTokens` the search text is token-expanded and the replacement is token text;
    // without, both are used as typed (in regular-expression mode capture references still
    // apply). Password variables are concealed: the callers answer outside the engine. Fails,
    // as soon as it knows, when the result would be longer than `maxLength`, and when the time
    // limit of regular expressions ended the search. `replaced` (may be null) receives the
    // number of replacements.
    static QVResult<QString> SearchAndReplaceForAppleScript(const QString& text, const QString& search,
                                                            const QString& replace, bool regex, bool caseSensitive,
                                                            bool processTokens, bool first, bool last,
                                                            qsizetype maxLength = kMaxResultLength,
                                                            qsizetype* replaced = nullptr);
    // Regular-expression replacement; a pattern that does not compile, or matches nothing,
    // gives the text unchanged, and one that the time limit ends fails. `credit` (may be null)
    // adds the expansions' time saved.
    static QVResult<QString> SearchAndReplaceProcessed(const QString& text, const QString& pattern,
                                                       const QString& replace, SearchReplaceWhichType which,
                                                       QVRegexOptions options, float* credit, bool processTokens = true,
                                                       qsizetype maxLength = kMaxResultLength,
                                                       ConcealPasswords conceal = kNo, qsizetype* replaced = nullptr);
    // Literal replacement; `options` ignores case with kQVRegexCaseInsensitive.
    static QVResult<QString> SearchAndReplaceStringProcessed(const QString& text, const QString& search,
                                                             const QString& replace, SearchReplaceWhichType which,
                                                             QVRegexOptions options,
                                                             qsizetype maxLength = kMaxResultLength,
                                                             qsizetype* replaced = nullptr);
    // The same two on styled text, in place: each replacement takes the style of the first
    // character it replaces (of the one before it when it replaces nothing), and the rest of
    // the text keeps its styles. The replacement of the literal form is used as given; that of
    // the pattern form is token text expanded for each match. On failure the text is unchanged.
    static QVResult<void> SearchAndReplaceProcessedString(QVStyledText& text, const QString& search,
                                                          const QString& replace, SearchReplaceWhichType which,
                                                          QVRegexOptions options,
                                                          qsizetype maxLength = kMaxResultLength);
    static QVResult<void> SearchAndReplaceProcessedSlow(QVStyledText& text, const QString& pattern,
                                                        const QString& replace, SearchReplaceWhichType which,
                                                        QVRegexOptions options, float* credit,
                                                        qsizetype maxLength = kMaxResultLength);
    // The failure of a result longer than `maxLength`.
    static QVFailure TooLong(qsizetype maxLength);

private:
    friend HActionOf;
    static const PlistFields<ASearchReplace>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const ASearchReplace& from);

    ActionTextSource mSource;
    SearchReplaceActionType mSearchType{};
    QString mSearch;
    QString mReplace;
    ActionTextDestination mDestination;
    SearchReplaceWhichType mWhich{};
};
