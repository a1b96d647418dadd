// A parsed search query. Users type words, "quoted phrases", -exclusions and field terms
// (group:, name:, trigger:, hotkey:, created:3d, size:1000, enabled:, all: …); each term becomes
// one element whose text is a case-insensitive regular expression matching what was typed
// literally. Parsing never fails: a field term that fits no field is searched as plain text.
#pragma once

#include <vector>

#include <QString>
#include <QStringList>

#include "Utility/Text/StringSearchee.h"

class StringSearcher
{
public:
    // About 41.6 years: the results never change by themselves.
    static constexpr double kNextChangeNever = 1314000000.0;

    explicit StringSearcher(const QString& query);

    // No terms: callers decide what that means (a smart group ignores such a search string).
    bool Useless() const { return mElements.empty(); }
    // Some term is more than plain text.
    bool HasSpecial() const;
    // Every term is "all:" (or a lone colon) and none is excluded.
    bool MatchesAll() const;

    const std::vector<StringSearchee::Element>& Elements() const { return mElements; }
    // Some term, excluded or not, is of this kind.
    bool Uses(StringSearchee::Kind kind) const;

    // Tests a filled record; date terms that match may lower the next change.
    bool Matches(const StringSearchee& searchee) const
    {
        return searchee.PrivateMatches(mElements, mNextChange);
    }
    // The same for a record kept between searches and the elements of the same object that
    // change without it (see StringSearchee::PrivateMatches).
    bool Matches(const StringSearchee& kept, const StringSearchee& more) const
    {
        return kept.PrivateMatches(mElements, mNextChange, &more);
    }

    // Seconds after which the first record that matched by a date term stops matching;
    // kNextChangeNever when nothing matched by date. Matching lowers it, so it changes through a
    // read-only searcher too.
    double NextChange() const { return mNextChange; }
    double& NextChangeValue() const { return mNextChange; }

    // A term of kind created, modified or used: the results age by themselves.
    bool IsTimeSensitive() const;
    // The search field's sample texts, one after the other on each call, wrapping round (main
    // thread); and its fixed completions.
    static QString RandomInitialSearchString();
    static const QStringList& SearchStringCompletions();

private:
    void AddTerm(QString term);

    std::vector<StringSearchee::Element> mElements;
    mutable double mNextChange = kNextChangeNever;
};
