#include "Utility/Tokens/DecodeBarSeparated.h"

const QStringList& DecodeBarSeparated::entries()
{
    Process();
    return mEntries;
}

const QString& DecodeBarSeparated::defaultValue()
{
    Process();
    return mDefault;
}

void DecodeBarSeparated::Process()
{
    if (mProcessed)
        return;
    QString text = input;
    // A leading bar expands the whole list first (a variable holding a|b|c), and then the
    // entries are taken as they are.
    const bool expandWhole = text.startsWith(u'|');
    if (expandWhole)
        text = TokenText::GetResult(text.mid(1), {.mode = processingMode});
    const QStringList pieces = text.split(u'|');
    for (qsizetype i = 0; i < pieces.size(); ++i)
    {
        const QString piece =
            expandWhole ? pieces.at(i) : TokenText::GetResult(pieces.at(i), {.mode = processingMode});
        if (i == 0)
            mDefault = piece;
        if (removeDuplicatesExceptDash && piece != u"-")
            mEntries.removeAll(piece);
        mEntries.append(piece);
    }
    mProcessed = true;
}
