// Texts shared by many search records, each kept once. Most of what macros add to their records
// repeats from macro to macro (action titles, descriptions of common actions), so records kept
// between searches hold numbers into one of these instead of the texts, and a search term is
// tried once per distinct text: the answers are kept per term, and texts added later (by records
// filled during the same search) are tried when first asked about. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QHash>
#include <QString>

class StringSearchPattern;

class StringSearchTexts
{
public:
    // The number of `text`, the same for equal texts.
    uint32_t Intern(const QString& text);
    const QString& Text(uint32_t number) const { return mTexts[number]; }
    size_t Count() const { return mTexts.size(); }
    void Reserve(size_t count)
    {
        mNumbers.reserve(qsizetype(count));
        mTexts.reserve(count);
    }

    // For every text by number, whether the pattern (between word boundaries for `asWord`) is
    // found in it.
    const std::vector<uint8_t>& Found(const StringSearchPattern& pattern, bool asWord) const;

private:
    struct Answers
    {
        uint64_t pattern = 0;
        QString text;
        bool asWord = false;
        std::vector<uint8_t> found;
    };

    QHash<QString, uint32_t> mNumbers;
    std::vector<QString> mTexts;
    // The texts of plain characters also as UTF-8, joined, so that a new term is one scan: where
    // each begins, and its number.
    std::string mJoined;
    std::vector<qsizetype> mStarts;
    std::vector<uint32_t> mJoinedNumbers;
    // The terms of the last few searches, the latest last.
    mutable std::vector<Answers> mAnswers;
};
