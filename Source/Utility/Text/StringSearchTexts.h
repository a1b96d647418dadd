// Texts shared by many search records, each kept once. Most of what macros add to their records
// repeats from macro to macro (action titles, descriptions of common actions), so records kept
// between searches hold numbers into one of these instead of the texts, and a search term is
// tried once per distinct text: the answers are kept per term, and texts added later (by records
// filled during the same search) are tried when first asked about. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <QString>

class StringSearchPattern;

// Appends `text` as UTF-8, for texts without surrogates (the plain and joinable texts of search
// records).
void AppendPlainUTF8(std::string& out, QStringView text);

class StringSearchTexts
{
public:
    // The number of `text`, the same for equal texts.
    uint32_t Intern(const QString& text);
    // Intern for a text expected to be the one numbered `expected` (what the same object added
    // at the same place last time): true when it is.
    bool InternAs(const QString& text, uint32_t expected)
    {
        if (expected >= mTexts.size())
            return false;
        // Type titles are the very strings kept here.
        const QString& kept = mTexts[expected];
        if (kept.size() != text.size() || (kept.constData() != text.constData() && kept != text))
            return false;
        Interned(expected);
        return true;
    }
    const QString& Text(uint32_t number) const { return mTexts[number]; }
    size_t Count() const { return mTexts.size(); }
    void Reserve(size_t count)
    {
        if (SlotsFor(count) > mSlots.size())
            Rehash(SlotsFor(count));
        mTexts.reserve(count);
        mRounds.reserve(count);
        // Growing the joined texts copies all of them at once (milliseconds at a few
        // megabytes), in the middle of whatever record is being filled; room untouched costs
        // no memory until used.
        mJoined.reserve(count * kJoinedBytesPerText);
        mStarts.reserve(count);
        mJoinedNumbers.reserve(count);
    }

    // Starts a round of fillings (the model changed, so every record is filled again). Texts are
    // never taken out, so records of earlier rounds stay valid; what the earlier round used tells
    // how many of the kept texts are still alive.
    void NewRound()
    {
        ++mRound;
        mUsedInLastRound = mUsedInRound;
        mUsedInRound = 0;
    }
    // Distinct texts interned in the current round and in the one before it.
    size_t UsedInRound() const { return mUsedInRound; }
    size_t UsedInLastRound() const { return mUsedInLastRound; }

    // For every text by number, whether the pattern (between word boundaries for `asWord`) is
    // found in it.
    const std::vector<uint8_t>& Found(const StringSearchPattern& pattern, bool asWord) const;

private:
    // A little more than the texts of generated macro files take, separator included.
    static constexpr size_t kJoinedBytesPerText = 64;

    struct Answers
    {
        uint64_t pattern = 0;
        QString text;
        bool asWord = false;
        std::vector<uint8_t> found;
    };

    struct Recent
    {
        QString text;
        uint32_t number = 0;
    };

    uint32_t Interned(uint32_t number);
    // Room for `count` texts with the table at most three quarters full.
    static size_t SlotsFor(size_t count)
    {
        size_t slotCount = 1024;
        while (slotCount / 4 * 3 < count)
            slotCount *= 2;
        return slotCount;
    }
    void Rehash(size_t slotCount);

    // The texts by their hash, open-addressed: the text's hash in the high half and its number
    // plus one in the low half, 0 where free. A filling adds hundreds of thousands of texts,
    // nearly all new on the first search: a slot that holds the hash is cheaper to add, grow and
    // compare than a node of a general hash table, and a probe past other texts reads nothing
    // but the slots.
    std::vector<uint64_t> mSlots;
    std::vector<QString> mTexts;
    // The very strings interned lately (type titles, a description added twice, a text that the
    // macro file holds once for many actions), by where their characters are: found again
    // without hashing. Each keeps its string, so its characters cannot change or be freed and
    // reused while it is here. A first filling of 10,000 macros finds a third of its texts here
    // with 64 places, over half with 1,024.
    std::array<Recent, 1024> mRecent;
    // The round in which each text was last interned.
    std::vector<uint32_t> mRounds;
    uint32_t mRound = 1;
    size_t mUsedInRound = 0;
    size_t mUsedInLastRound = 0;
    // The texts of plain characters also as UTF-8, joined, so that a new term is one scan: where
    // each begins, and its number.
    std::string mJoined;
    std::vector<qsizetype> mStarts;
    std::vector<uint32_t> mJoinedNumbers;
    // The terms of the last few searches, the latest last.
    mutable std::vector<Answers> mAnswers;
};
