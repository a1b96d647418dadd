// Stand-in: the macro search language. A search string is split at white space into terms;
// a record matches when every term is found, ignoring case, in one of its elements. The term
// "all:" matches everything. Date terms, and with them a validity below "never", arrive with
// the search language itself.
#pragma once

#include <QString>
#include <QStringList>

class StringSearchee;

class StringSearcher
{
public:
    // 1.314e9 seconds (about 41.6 years): the results never change by themselves.
    static constexpr double kValidityNever = 1.314e9;

    explicit StringSearcher(const QString& searchString);

    // No terms (the empty string, or only white space).
    bool Useless() const { return mTerms.isEmpty(); }
    // Every term is "all:".
    bool MatchesAll() const;
    // Whether the record matches; may lower the validity.
    bool Matches(const StringSearchee& searchee);

    double Validity() const { return mValidity; }

private:
    QStringList mTerms;
    double mValidity = kValidityNever;
};
