#include "Utility/Text/StringSearchTexts.h"

#include "Utility/Text/StringSearchPattern.h"

namespace
{

// A query has a few text terms and a smart group a few queries; more than this are asked about
// in turn, and the oldest answers are made again when needed.
constexpr size_t kAnswersKept = 16;

} // namespace

uint32_t StringSearchTexts::Intern(const QString& text)
{
    const auto found = mNumbers.constFind(text);
    if (found != mNumbers.constEnd())
        return *found;
    const auto number = uint32_t(mTexts.size());
    mNumbers.insert(text, number);
    mTexts.push_back(text);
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
    for (size_t number = found.size(); number < mTexts.size(); ++number)
        found.push_back(asWord ? pattern.FoundAsWordIn(mTexts[number]) : pattern.FoundIn(mTexts[number]));
    return found;
}
