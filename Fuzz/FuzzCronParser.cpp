// Parses arbitrary texts as cron expressions (the bytes as UTF-8, and as raw UTF-16 so that lone
// surrogates reach the parser). A parse either fails with a message and an empty entry, or
// succeeds with every field non-empty and a canonical text that parses back to the same entry;
// any crash, hang, leak, undefined behaviour or disagreement is a finding.
#include <cstdint>
#include <cstdlib>

#include <QString>

#include "FuzzSupport.h"
#include "Platform/Platform.h"
#include "Utility/Tokens/CronParser.h"

namespace
{

void Check(const QString& text)
{
    CronParser::Entry entry;
    const std::optional<QString> error = CronParser::ParseString(text, entry);
    if (error)
    {
        if (error->isEmpty() || !(entry == CronParser::Entry()))
            std::abort();
        return;
    }
    if (entry.minutes == 0 || entry.hours == 0 || entry.days == 0 || entry.months == 0 ||
        entry.weekdays == 0 || entry.years.none())
        std::abort();
    if (entry.minutes >> 60 || entry.hours >> 24 || entry.days >> 31 || entry.months >> 12)
        std::abort();
    // Sunday is 0 and 7 alike, except that @weekly sets 0 alone.
    const bool special = text.trimmed().startsWith(u'@');
    if (!special && ((entry.weekdays & 1) != 0) != ((entry.weekdays & 0x80) != 0))
        std::abort();
    QString canonical = CronParser::CanonicalEntryValue(entry);
    canonical.remove(QStringLiteral(" (match either Days and DOW)"));
    CronParser::Entry again;
    if (CronParser::ParseString(canonical, again))
        std::abort();
    // The match-either flag is only written back where both fields are restricted.
    again.matchEither = entry.matchEither;
    CronParser::Entry expected = entry;
    if (special && (expected.weekdays & 1))
        expected.weekdays |= 0x80;
    if (!(again == expected))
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
