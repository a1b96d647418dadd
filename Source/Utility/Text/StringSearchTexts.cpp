#include "Utility/Text/StringSearchTexts.h"

#include <algorithm>

#include "Utility/Text/StringSearchPattern.h"

namespace
{

// A query has a few text terms and a smart group a few queries; more than this are asked about
// in turn, and the oldest answers are made again when needed.
constexpr size_t kAnswersKept = 16;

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

uint32_t StringSearchTexts::Intern(const QString& text)
{
    // Only strings with shared characters of their own: static and raw strings may not be held.
    const bool owned = text.data_ptr().isMutable();
    Recent& recent = mRecent[(reinterpret_cast<uintptr_t>(text.constData()) >> 4) % mRecent.size()];
    if (owned && recent.text.constData() == text.constData() && recent.text.size() == text.size())
        return Interned(recent.number);
    const auto found = mNumbers.constFind(text);
    if (found != mNumbers.constEnd())
    {
        if (owned)
            recent = Recent{text, *found};
        return Interned(*found);
    }
    const auto number = uint32_t(mTexts.size());
    mNumbers.insert(text, number);
    mTexts.push_back(text);
    mRounds.push_back(mRound);
    ++mUsedInRound;
    if (owned)
        recent = Recent{text, number};
    if (StringSearchPattern::IsJoinable(text))
    {
        if (!mJoined.empty())
            mJoined.push_back(StringSearchPattern::kSeparator);
        mStarts.push_back(qsizetype(mJoined.size()));
        mJoinedNumbers.push_back(number);
        mJoined.append(text.toUtf8().constData());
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
