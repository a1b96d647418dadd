// The case-insensitive pattern of one query term, prepared once for the many texts that one
// search tests (every element of every macro). Query terms are regular expressions that match
// what the user typed literally, built from a few kinds of atom: characters, runs of white
// space, word boundaries and optional characters. Against plain ASCII text (nearly every text of
// a macro) a pattern of ASCII characters, white space and word boundaries is matched here
// directly, and other patterns run their regular expression only on texts that hold every ASCII
// run of them. Everything else goes through the regular-expression extension with its time
// limit, so every answer is the one the regular expression gives.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>

class StringSearchPattern
{
public:
    explicit StringSearchPattern(const QString& pattern);

    const QString& Pattern() const { return mPlain.regex; }
    // Tells patterns apart for as long as the process runs (unlike their addresses).
    uint64_t Serial() const { return mSerial; }

    // A case-insensitive search for the pattern anywhere in `text`; an empty pattern matches
    // nothing.
    bool FoundIn(const QString& text) const { return Search(mPlain, text); }
    // The same with the pattern between word boundaries.
    bool FoundAsWordIn(const QString& text) const { return Search(mWord, text); }

    // Texts of plain ASCII (below 0x80, neither the vertical tab nor kSeparator) and inert
    // characters, as UTF-8, joined by kSeparator. Whether the pattern (between word boundaries for
    // `asWord`) is found in one of them, when that can be told without the regular expression:
    // a match never spans a separator, which is neither white space nor a word character, just
    // as the ends of a text count. A pattern that could match the separator itself, or one that
    // only the regular expression can decide, leaves the answer open (nullopt).
    static constexpr char kSeparator = '\x01';
    // Characters from 0x80 that match like ASCII punctuation: punctuation other than connectors,
    // and symbols, that are neither word characters nor white space to the regular expression
    // and match nothing else ignoring case. Curly quotes, ellipses and hot-key glyphs are in
    // most macros, so texts holding them are still matched here; in joined texts they are
    // UTF-8.
    static bool IsInert(char16_t c);
    std::optional<bool> FoundInJoined(const char* joined, qsizetype length, bool asWord) const;
    // For many texts at once: calls `found` with a position in each text (from `from` on) that
    // holds a match, in order, and goes on from the position it returns (the start of the next
    // text). False, having called nothing, when only the regular expression can tell.
    bool FindEachInJoined(const char* joined, qsizetype length, bool asWord, qsizetype from,
                          const std::function<qsizetype(qsizetype)>& found) const;
    // Whether a text may be joined: ASCII but the vertical tab and kSeparator, and inert
    // characters.
    static bool IsJoinable(QStringView text);

    // Whether a plain term searches identities too: it is at least four hexadecimal digits or
    // hyphens; for a whole-word term, a whole UUID.
    bool SearchesUIDs() const { return mHexadecimalLength >= 4; }
    bool SearchesUIDsAsWord() const { return mHexadecimalLength == 36; }

    struct Atom
    {
        enum Type
        {
            kCharacter,
            kSpace,
            kBoundary,
        } type;
        // kCharacter: the two ASCII cases; kSpace: the least number of white-space characters.
        char16_t lower = 0;
        char16_t upper = 0;
        int least = 0;
    };

    // Atoms in order, with the character atom to look for first (-1 for none) and the number of
    // characters that come before it in a match.
    struct Sequence
    {
        std::vector<Atom> atoms;
        int anchor = -1;
        qsizetype anchorOffset = 0;
        // The atom after the anchor is a character too and is looked for with it.
        bool pair = false;
    };

private:
    struct Form
    {
        QString regex;
        // The whole pattern as atoms, when it has only ASCII characters, white space and word
        // boundaries; empty otherwise.
        Sequence whole;
        // Otherwise: the ASCII runs that every match contains, each as character atoms.
        std::vector<Sequence> runs;
    };
    static Form Analyse(const QString& regex);
    static bool Search(const Form& form, const QString& text);
    static std::optional<bool> SearchJoined(const Form& form, const char* joined, qsizetype length);

    Form mPlain;
    Form mWord;
    // The pattern's length when it is made only of hexadecimal digits and hyphens, else 0.
    qsizetype mHexadecimalLength = 0;
    uint64_t mSerial;
    // The pattern holds kSeparator, so joined texts are searched one by one.
    bool mMayMatchSeparator = false;
};
