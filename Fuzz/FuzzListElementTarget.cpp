// Reads arbitrary texts as the bracketed index and separator of a list-element target, as Set
// Variable to Text reads "Name[index]separator" from a macro file (the bytes as UTF-8, and as
// raw UTF-16 so that lone surrogates reach the reader), then takes that element of a small list.
// A read either fails, leaving the range alone, or covers text that ends with the closing "%"
// with a separator that is never empty; the element taken is one of the list's pieces or empty. Any crash,
// hang, leak, undefined behaviour or disagreement is a finding.
#include <cstdint>
#include <cstdlib>

#include <QString>
#include <QStringList>

#include "FuzzSupport.h"
#include "Platform/Platform.h"
#include "Utility/Tokens/TokenText.h"

namespace
{

void Check(const QString& suffix)
{
    const QString text = QStringLiteral("List[") + suffix + u'%';
    const QVRange start{0, 5};
    QVRange range = start;
    int64_t index = 0;
    QString separator;
    if (!TokenText::ExpandCommaIndexFor(text, range, nullptr, index, separator))
    {
        if (range.location != start.location || range.length != start.length)
            std::abort();
        return;
    }
    if (range.location != 0 || range.end() > text.size() || text.at(range.end() - 1) != u'%' ||
        separator.isEmpty())
        std::abort();
    const QString list =
        QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}.join(separator);
    const QString element = TokenText::ReplaceForStringArrayIndex(list, index, separator);
    if (index != 0 && !element.isEmpty() && !list.split(separator).contains(element))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QVFuzzPrivateFolder();
    Platform::RecordMainThread();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QVFuzzTexts(data, size, Check);
    return 0;
}
