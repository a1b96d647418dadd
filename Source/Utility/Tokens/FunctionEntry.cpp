#include "Utility/Tokens/FunctionEntry.h"

#include "Defines/QVOpen.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Text/StringSearcher.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kKey = QStringLiteral("kInsertFunction");

// The characters that "." in a regular expression does not match.
bool HoldsLineTerminator(const QString& line)
{
    for (const QChar c : line)
        if ((c >= u'\u000A' && c <= u'\u000D') || c == u'\u0085' || c == u'\u2028' || c == u'\u2029')
            return true;
    return false;
}
} // namespace

FunctionEntry::FunctionEntry(const QString& category, const QString& function, const QString& name)
    : mCategory(category), mFunction(function), mName(name)
{
}

std::optional<std::vector<FunctionEntry>> FunctionEntry::functions()
{
    return FunctionsFromText(qvr::localized(kKey));
}

std::optional<std::vector<FunctionEntry>> FunctionEntry::FunctionsFromText(const QString& text)
{
    if (text.isEmpty() || text.startsWith(kKey))
    {
        QVAssertMessage(false, "no localized kInsertFunction");
        return std::nullopt;
    }
    std::vector<FunctionEntry> entries;
    QString category;
    for (const QString& line : text.split(u'\n'))
    {
        if (line.isEmpty())
            continue;
        if (line == QLatin1String("###"))
            break;
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
        {
            category = line;
            continue;
        }
        if (HoldsLineTerminator(line))
        {
            QVAssertMessage(false, "kInsertFunction line does not split");
            return std::nullopt;
        }
        entries.emplace_back(category, line.left(colon), line.mid(colon + 1));
    }
    return entries;
}

QString FunctionEntry::justFunction() const
{
    const qsizetype bracket = mFunction.indexOf(u'(');
    return bracket < 0 ? mFunction : mFunction.left(bracket);
}

bool FunctionEntry::matches(const StringSearcher& searcher) const
{
    StringSearchee searchee;
    searchee.Add(mCategory);
    searchee.Add(mName);
    searchee.Add(mFunction);
    return searcher.Matches(searchee);
}

int FunctionEntry::compareCategoryFunction(const FunctionEntry& other) const
{
    return QString::compare(mCategory + u':' + justFunction(), other.mCategory + u':' + other.justFunction());
}

int FunctionEntry::compareFunction(const FunctionEntry& other) const
{
    return QString::compare(justFunction(), other.justFunction());
}

QString FunctionEntry::description() const
{
    return QStringLiteral("<FunctionEntry: 0x%1> : %2 (%3 -> %4)")
        .arg(quintptr(this), 0, 16)
        .arg(mCategory, mName, mFunction);
}

QString FunctionEntry::wikiURL() const
{
    return QVOpen::WikiLinkURL(QStringLiteral("function"), qvr::encodeURLField(wikiName()));
}
