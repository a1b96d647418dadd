// Parses arbitrary texts as search queries (the bytes as UTF-8, and as raw UTF-16 so that lone
// surrogates reach the parser) and matches each against a record of every element kind. Every
// pattern the parser writes must compile, and the quick paths (one text, and texts kept together
// in one record) must agree with the regular expression itself; any crash, hang, leak, undefined
// behaviour or disagreement is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

#include <QString>

#include "FuzzSupport.h"
#include "Platform/Platform.h"
#include "Utility/Text/QVRegexExtension.h"
#include "Utility/Text/StringSearchTexts.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Text/StringSearcher.h"

namespace
{

using Kind = StringSearchee::Kind;

constexpr size_t kMaxInput = 256;

const QString kTexts[] = {
    QStringLiteral("Send Weekly Report: alpha\nbeta (x) a.b"),
    QString::fromUtf8("STRASSE Kelvin \xE2\x84\xAA \xC5\xBF stra\xC3\x9F"
                      "e"),
    QString::fromUtf8("\xE2\x8C\x83\xE2\x8C\xA5\xE2\x87\xA7\xE2\x8C\x98K"),
    QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427"),
    QString::fromUtf8("If \xE2\x80\x9C"
                      "alpha\xE2\x80\x9D\xE2\x80\xA6 x\xC3\x97y \xE2\x80\xBF\xC2\xA0k\xCC\x81\x01\x0B."),
};

const StringSearchee& Record()
{
    static const StringSearchee record = []
    {
        StringSearchee searchee;
        searchee.AddName(kTexts[0]);
        searchee.AddUID(kTexts[3]);
        searchee.AddSize(500);
        searchee.AddCreated(0, 1000);
        searchee.AddModified(0, 10);
        searchee.AddUsed(0, 99999);
        searchee.AddTrigger(kTexts[2]);
        searchee.AddHotKey(kTexts[2]);
        searchee.Add(kTexts[1]);
        searchee.AddAction(QStringLiteral("42"));
        searchee.AddNote(kTexts[0]);
        searchee.AddGroup(kTexts[1]);
        searchee.AddApp(kTexts[1]);
        searchee.AddGlobal();
        searchee.AddDeprecated();
        searchee.AddEnabled(true);
        return searchee;
    }();
    return record;
}

void Check(const QString& query)
{
    const StringSearcher searcher(query);
    if (searcher.Useless() != searcher.Elements().empty())
        std::abort();
    for (const StringSearchee::Element& element : searcher.Elements())
    {
        if (element.kind == Kind::kUID || element.kind < Kind::kText || element.kind > Kind::kAll)
            std::abort();
        if (element.text.isEmpty() || element.kind == Kind::kEnabled || element.kind == Kind::kAction)
            continue;
        if (!NSStringRegularExpressions::RegularExpressionWithPattern(element.text, kQVRegexCaseInsensitive))
            std::abort();
        if (element.kind != Kind::kText && element.kind != Kind::kWord)
            continue;
        // A record of one plain text answers exactly as the regular expression does.
        const QString pattern = element.kind == Kind::kWord
                                    ? QStringLiteral("\\b") + element.text + QStringLiteral("\\b")
                                    : element.text;
        bool anyFound = false;
        StringSearchee all;
        for (const QString& text : kTexts)
        {
            StringSearchee one;
            one.Add(text);
            all.Add(text);
            const bool found = qvr::rangeOfRegex(text, pattern, kQVRegexCaseInsensitive).found();
            anyFound = anyFound || found;
            double nextChange = StringSearcher::kNextChangeNever;
            if (one.PrivateMatches(element, nextChange) != found)
                std::abort();
        }
        // Texts kept together in one record are still searched each on its own, also when kept
        // once for many records, as macros keep them between searches.
        static const auto shared = std::make_shared<StringSearchTexts>();
        StringSearchee kept(shared);
        for (const QString& text : kTexts)
            kept.Add(text);
        kept.Squeeze();
        double nextChange = StringSearcher::kNextChangeNever;
        if (all.PrivateMatches(element, nextChange) != anyFound ||
            kept.PrivateMatches(element, nextChange) != anyFound)
            std::abort();
    }
    searcher.Matches(Record());
    if (searcher.NextChange() > StringSearcher::kNextChangeNever)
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
    // A query longer than this only repeats what short ones reach: each of its words is one
    // more pattern to compile and match, so long inputs slowed the runs to a few dozen a second.
    if (size > kMaxInput)
        return 0;
    QVFuzzTexts(data, size, Check);
    // A run that ends holding more memory than it started with makes libFuzzer scan the whole
    // heap for leaks, and the pattern cache kept nearly every run doing that (a few hundred runs
    // a second). So each run ends as the last one did: the cache emptied, and the thread's few
    // recent lookups (which hold their patterns too) taken by the same fixed patterns.
    NSStringRegularExpressions::EmptyCachesForTesting();
    for (const char* filler : {"fill-1", "fill-2", "fill-3", "fill-4"})
        NSStringRegularExpressions::RegularExpressionWithPattern(QString::fromLatin1(filler), kQVRegexNoOptions);
    return 0;
}
