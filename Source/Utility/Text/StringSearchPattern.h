// The case-insensitive pattern of one query term, prepared once for the many texts that one
// search tests (every element of every macro). Query terms are regular expressions that match
// what the user typed literally, and most are plain ASCII words: against ASCII text such a term
// is decided by a case-insensitive substring search, and a phrase or hot-key term runs its
// regular expression only on texts that hold every ASCII run of it. Everything else goes through
// the regular-expression extension with its time limit, so every answer is the one the regular
// expression would give.
#pragma once

#include <vector>

#include <QString>

class StringSearchPattern
{
public:
    explicit StringSearchPattern(const QString& pattern);

    const QString& Pattern() const { return mPlain.regex; }

    // A case-insensitive search for the pattern anywhere in `text`; an empty pattern matches
    // nothing.
    bool FoundIn(const QString& text) const { return Search(mPlain, text); }
    // The same with the pattern between word boundaries.
    bool FoundAsWordIn(const QString& text) const { return Search(mWord, text); }

    // Whether a plain term searches identities too: it is at least four hexadecimal digits or
    // hyphens; for a whole-word term, a whole UUID.
    bool SearchesUIDs() const { return mHexadecimalLength >= 4; }
    bool SearchesUIDsAsWord() const { return mHexadecimalLength == 36; }

private:
    struct Form
    {
        QString regex;
        // ASCII runs that every match contains, in the order of the pattern.
        std::vector<QString> runs;
        // The pattern is one ASCII run and nothing else.
        bool literal = false;
        // The pattern was read atom by atom; otherwise only the regular expression decides.
        bool understood = false;
    };
    static Form Analyse(const QString& regex);
    static bool Search(const Form& form, const QString& text);

    Form mPlain;
    Form mWord;
    // The pattern's length when it is made only of hexadecimal digits and hyphens, else 0.
    qsizetype mHexadecimalLength = 0;
};
