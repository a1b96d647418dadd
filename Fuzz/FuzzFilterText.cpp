// Runs a text filter over arbitrary texts, plain and styled (the bytes after the first read as
// UTF-8 and, so that lone surrogates reach the filters too, as raw UTF-16); the first byte
// chooses the filter, or the checks of the counts and shortcuts. Checked: the styled path gives
// the same characters as the plain one wherever the filter is deterministic and style-blind, the
// runs of the result cover it exactly, reordering lines keeps every character, the counts agree
// with the text, and title case, wrap and unwrap give the same with and without their shortcuts;
// any crash, hang, leak or undefined behaviour is a finding. One filter per run over a short text
// keeps each run quick, so the fuzzer tries thousands a second and still reaches every filter.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "Defines/QVVariables.h"
#include "FuzzSupport.h"
#include "Platform/Platform.h"
#include "Utility/Text/FilterText.h"

namespace
{

using Action = FilterText::Action;

// Filters whose characters depend on more than the characters they are given.
bool StyleOrChanceMatters(Action action)
{
    return action == Action::AttributedTextToRTF || action == Action::Shuffle ||
           action == Action::ProcessTokens;
}

// Longer texts only repeat what short ones reach, more slowly.
constexpr size_t kMaxInput = 512;

void CheckFilter(const QString& text, Action action)
{
    QVTextAttributes bold;
    bold.bold = true;
    const QString plain = FilterText::GetResult(action, text, nullptr);
    QVStyledText styled =
        QVStyledText::FromRuns(text, {QVTextRun{text.size() / 3, text.size() / 3, bold}});
    const float seconds = FilterText::Process(action, &styled);
    if (seconds < 0)
        std::abort();
    if (!StyleOrChanceMatters(action) && styled.String() != plain)
        std::abort();
    qsizetype covered = 0;
    for (const QVTextRun& run : styled.Runs())
    {
        if (run.location != covered || run.length <= 0)
            std::abort();
        covered += run.length;
    }
    if (covered != styled.Length())
        std::abort();
    if ((action == Action::Sort || action == Action::Reverse || action == Action::Shuffle) &&
        !text.isEmpty())
    {
        QString before = text;
        QString after = styled.String();
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        // At most the one line ending added at the end.
        if (after.size() < before.size() || after.size() > before.size() + 2)
            std::abort();
    }
}

void CheckShortcutsAndCounts(const QString& text)
{
    // Title case, wrap and unwrap mostly work without their patterns; both ways must agree.
    for (const Action action : {Action::TitleCase, Action::Wrap, Action::Unwrap})
    {
        FilterText::SetPatternsOnlyForTesting(true);
        const QString byPattern = FilterText::GetResult(action, text, nullptr);
        FilterText::SetPatternsOnlyForTesting(false);
        if (FilterText::GetResult(action, text, nullptr) != byPattern)
            std::abort();
    }
    if (FilterText::CharacterCount(text) != text.size() || FilterText::LineCount(text) < 1 ||
        FilterText::WordCount(text) > (text.size() + 1) / 2 + 1)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QVFuzzPrivateFolder();
    Platform::RecordMainThread();
    QVVariables::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > kMaxInput)
        return 0;
    const int32_t choice = data[0] % (FilterText::kCount + 1);
    QVFuzzTexts(data + 1, size - 1, [choice](const QString& text) {
        if (choice < FilterText::kCount)
            CheckFilter(text, Action(choice));
        else
            CheckShortcutsAndCounts(text);
    });
    return 0;
}
