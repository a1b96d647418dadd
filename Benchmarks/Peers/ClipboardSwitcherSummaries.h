// The clipboards both sides of the clipboard switcher's search benchmark list: for entry i, a
// one-line summary of a few words drawn from a fixed list by i, and the search key typed. Header
// only, Qt only, so the bare peer shares the input without linking anything of ours.
#pragma once

#include <QString>
#include <QStringList>

inline QString ClipboardSwitcherSummary(int entry)
{
    static const QStringList words = {u"invoice"_qs, u"meeting"_qs, u"report"_qs, u"draft"_qs,  u"ticket"_qs,
                                      u"address"_qs, u"phone"_qs,   u"quote"_qs,  u"recipe"_qs, u"query"_qs,
                                      u"summary"_qs, u"notes"_qs,   u"link"_qs,   u"code"_qs,   u"budget"_qs};
    uint32_t x = 2463534242u + uint32_t(entry) * 2654435761u;
    QStringList picked;
    for (int i = 0; i < 5; ++i)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        picked << words.at(int(x % uint32_t(words.size())));
    }
    return QStringLiteral("%1 %2").arg(picked.join(u' ')).arg(entry);
}

// One key typed into an empty search: about a third of the summaries hold it.
inline QString ClipboardSwitcherSearchKey()
{
    return QStringLiteral("q");
}
