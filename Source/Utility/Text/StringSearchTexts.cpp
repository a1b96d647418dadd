#include "Utility/Text/StringSearchTexts.h"

#include <algorithm>

#include <QHashFunctions>

#include "Utility/Text/StringSearchPattern.h"

void AppendPlainUTF8(std::string& out, QStringView text)
{
    for (const QChar character : text)
    {
        const char16_t c = character.unicode();
        if (c < 0x80)
        {
            out.push_back(char(c));
        }
        else if (c < 0x800)
        {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
        else
        {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
}

namespace
{

// A query has a few text terms and a smart group a few queries; more than this are asked about
// in turn, and the oldest answers are made again when needed.
constexpr size_t kAnswersKept = 16;

// Appends a joinable text (ASCII and inert characters, none of them surrogates) as UTF-8, up to a
// NUL character if it holds one, as its conversion to a C string would end there; for a text that
// is not joinable (StringSearchPattern::IsJoinable), leaves `out` as it was and returns false. One
// pass, as every text of the first filling is new and most of them are ASCII.
bool AppendIfJoinable(std::string& out, QStringView text)
{
    const size_t start = out.size();
    // Written in place: each UTF-16 unit takes at most three bytes, and the rest is cut off at
    // the end.
    out.resize(start + 3 * size_t(text.size()));
    char* to = out.data() + start;
    bool ended = false;
    for (const QChar character : text)
    {
        const char16_t c = character.unicode();
        if (c < 0x80)
        {
            if (c == 0x0B || c == char16_t(StringSearchPattern::kSeparator))
            {
                out.resize(start);
                return false;
            }
            ended = ended || c == 0;
            if (!ended)
                *to++ = char(c);
        }
        else
        {
            if (!StringSearchPattern::IsInert(c))
            {
                out.resize(start);
                return false;
            }
            if (ended)
                continue;
            if (c < 0x800)
            {
                *to++ = char(0xC0 | (c >> 6));
            }
            else
            {
                *to++ = char(0xE0 | (c >> 12));
                *to++ = char(0x80 | ((c >> 6) & 0x3F));
            }
            *to++ = char(0x80 | (c & 0x3F));
        }
    }
    out.resize(size_t(to - out.data()));
    return true;
}

} // namespace

uint32_t StringSearchTexts::Interned(uint32_t number)
{
    if (mRounds[number] != mRound)
    {
        mRounds[number] = mRound;
        ++mUsedInRound;
    }
    return number;
}

void StringSearchTexts::Rehash(size_t slotCount)
{
    std::vector<uint64_t> old(slotCount, 0);
    old.swap(mSlots);
    const size_t mask = slotCount - 1;
    for (const uint64_t slot : old)
    {
        if (slot == 0)
            continue;
        size_t at = (slot >> 32) & mask;
        while (mSlots[at] != 0)
            at = (at + 1) & mask;
        mSlots[at] = slot;
    }
}

uint32_t StringSearchTexts::Intern(const QString& text)
{
    // Only strings with shared characters of their own: static and raw strings may not be held.
    const bool owned = text.data_ptr().isMutable();
    Recent& recent = mRecent[(reinterpret_cast<uintptr_t>(text.constData()) >> 4) % mRecent.size()];
    if (owned && recent.text.constData() == text.constData() && recent.text.size() == text.size())
        return Interned(recent.number);
    if (SlotsFor(mTexts.size() + 1) > mSlots.size())
        Rehash(SlotsFor(mTexts.size() + 1));
    // Seeded as the process's hash tables are, so that a file cannot line its texts up in one
    // run of slots.
    const size_t full = qHash(QStringView(text), qGlobalQHashSeed());
    const auto hash = uint32_t(full ^ (full >> 32));
    const size_t mask = mSlots.size() - 1;
    size_t at = hash & mask;
    for (; mSlots[at] != 0; at = (at + 1) & mask)
    {
        if (uint32_t(mSlots[at] >> 32) != hash)
            continue;
        const auto number = uint32_t(mSlots[at]) - 1;
        const QString& kept = mTexts[number];
        if (kept.size() == text.size() && (kept.constData() == text.constData() || kept == text))
        {
            if (owned)
                recent = Recent{text, number};
            return Interned(number);
        }
    }
    const auto number = uint32_t(mTexts.size());
    mSlots[at] = uint64_t(hash) << 32 | (number + 1);
    mTexts.push_back(text);
    mRounds.push_back(mRound);
    ++mUsedInRound;
    if (owned)
        recent = Recent{text, number};
    const size_t joinedSize = mJoined.size();
    if (!mJoined.empty())
        mJoined.push_back(StringSearchPattern::kSeparator);
    const auto start = qsizetype(mJoined.size());
    if (AppendIfJoinable(mJoined, text))
    {
        mStarts.push_back(start);
        mJoinedNumbers.push_back(number);
    }
    else
    {
        mJoined.resize(joinedSize);
    }
    return number;
}

const std::vector<uint8_t>& StringSearchTexts::Found(const StringSearchPattern& pattern, bool asWord) const
{
    // By the pattern object first; then by its text, which the unchanged terms of the next
    // search (the next keystroke) share.
    Answers* answers = nullptr;
    for (auto it = mAnswers.rbegin(); it != mAnswers.rend() && !answers; ++it)
        if (it->pattern == pattern.Serial() && it->asWord == asWord)
            answers = &*it;
    for (auto it = mAnswers.rbegin(); it != mAnswers.rend() && !answers; ++it)
        if (it->asWord == asWord && it->text == pattern.Pattern())
        {
            it->pattern = pattern.Serial();
            answers = &*it;
        }
    if (!answers)
    {
        if (mAnswers.size() >= kAnswersKept)
            mAnswers.erase(mAnswers.begin());
        mAnswers.push_back(Answers{pattern.Serial(), pattern.Pattern(), asWord, {}});
        answers = &mAnswers.back();
    }
    std::vector<uint8_t>& found = answers->found;
    const size_t first = found.size();
    if (first == mTexts.size())
        return found;
    found.resize(mTexts.size(), 0);
    // The joined texts added since, in one scan when the scan can tell.
    const size_t firstJoined =
        size_t(std::lower_bound(mJoinedNumbers.begin(), mJoinedNumbers.end(), uint32_t(first)) -
               mJoinedNumbers.begin());
    const auto length = qsizetype(mJoined.size());
    bool scanned = firstJoined == mJoinedNumbers.size();
    if (!scanned)
        scanned = pattern.FindEachInJoined(
            mJoined.data(), length, asWord, mStarts[firstJoined],
            [&](qsizetype at)
            {
                const auto index =
                    size_t(std::upper_bound(mStarts.begin(), mStarts.end(), at) - mStarts.begin()) - 1;
                found[mJoinedNumbers[index]] = 1;
                return index + 1 < mStarts.size() ? mStarts[index + 1] : length + 1;
            });
    for (size_t number = first; number < mTexts.size(); ++number)
    {
        const bool joined = std::binary_search(mJoinedNumbers.begin() + qsizetype(firstJoined),
                                               mJoinedNumbers.end(), uint32_t(number));
        if (!scanned || !joined)
            found[number] = asWord ? pattern.FoundAsWordIn(mTexts[number]) : pattern.FoundIn(mTexts[number]);
    }
    return found;
}
