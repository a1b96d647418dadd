#include "Utility/Tokens/TokenEntry.h"

#include <QRegularExpression>

#include "Defines/QVOpen.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Text/StringSearcher.h"
#include "Utility/Tokens/GenericiTunes.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kKey = QStringLiteral("kInsertToken");
} // namespace

TokenEntry::TokenEntry(const QString& category, const QString& token, const QString& name)
    : mCategory(category), mToken(QString(token).replace(QStringLiteral(";;;"), QStringLiteral(":"))), mName(name)
{
}

std::optional<std::vector<TokenEntry>> TokenEntry::tokens()
{
    return TokensFromText(GenericiTunes::ReplaceiTunesWithiTunesApplicationName(qvr::localized(kKey)));
}

std::optional<std::vector<TokenEntry>> TokenEntry::TokensFromText(const QString& text)
{
    if (text.isEmpty() || text.startsWith(kKey))
    {
        QVAssertMessage(false, "no localized kInsertToken");
        return std::nullopt;
    }
    std::vector<TokenEntry> entries;
    QString category;
    for (const QString& row : text.split(u'\n'))
    {
        if (row.isEmpty())
            continue;
        if (row == QLatin1String("###"))
            break;
        if (!row.contains(u':'))
        {
            category = row;
            continue;
        }
        // The token runs to the first "%" that a colon follows (the catalogue is split on every
        // opening of the insert menus, so by hand rather than by a pattern).
        const qsizetype split = row.indexOf(QLatin1String("%:"));
        if (split < 0)
        {
            QVAssertMessage(false, "kInsertToken line does not split");
            return std::nullopt;
        }
        entries.emplace_back(category, row.left(split + 1), row.mid(split + 2));
    }
    return entries;
}

TokenEntry TokenEntry::variableTokenEntry()
{
    return TokenEntry(QStringLiteral("Variables"), QStringLiteral("%Variable%VarName%"), QStringLiteral("Variable"));
}

TokenEntry TokenEntry::dictionaryTokenEntry()
{
    return TokenEntry(QStringLiteral("Dictionaries"), QStringLiteral("%Dictionary[Dictionary,Key]%"),
                      QStringLiteral("Dictionary"));
}

QString TokenEntry::wikiName() const
{
    QString name = mToken;
    if (name.startsWith(u'%'))
        name.remove(0, 1);
    if (const qsizetype percent = name.indexOf(u'%'); percent >= 0)
        name.truncate(percent);
    if (name.startsWith(u'|'))
        name.replace(0, 1, QStringLiteral("VBAR"));
    static const QRegularExpression base(QStringLiteral("\\A(Hex|Dec|Oct|Bin)\\d+"));
    const QRegularExpressionMatch match = base.match(name);
    if (match.hasMatch())
        name.replace(0, match.capturedLength(0), match.captured(1));
    return name;
}

bool TokenEntry::matches(const StringSearcher& searcher) const
{
    StringSearchee searchee;
    searchee.Add(mCategory);
    searchee.Add(mName);
    searchee.Add(mToken);
    return searcher.Matches(searchee);
}

int TokenEntry::compareCategoryToken(const TokenEntry& other) const
{
    return QVLocalizedStandardCompare(mCategory + u':' + mToken, other.mCategory + u':' + other.mToken);
}

int TokenEntry::compareToken(const TokenEntry& other) const
{
    return QVLocalizedStandardCompare(mToken, other.mToken);
}

int TokenEntry::compareName(const TokenEntry& other) const
{
    return QVLocalizedStandardCompare(mName, other.mName);
}

QString TokenEntry::description() const
{
    return QStringLiteral("<TokenEntry: 0x%1> : %2 (%3 -> %4)")
        .arg(quintptr(this), 0, 16)
        .arg(mCategory, mName, mToken);
}

QString TokenEntry::wikiURL() const
{
    return QVOpen::WikiLinkURL(QStringLiteral("token"), qvr::encodeURLField(wikiName()));
}
