// The styled previews both sides of the clipboard row benchmark draw: for entry i, 1,000
// characters of words in runs of two alternating colours, as (text, colour) pieces. Header only,
// Qt only, so the bare peer shares the input without linking anything of ours.
#pragma once

#include <utility>
#include <vector>

#include <QColor>
#include <QString>

inline std::vector<std::pair<QString, QColor>> ClipboardRowPieces(int entry)
{
    static const QColor colours[2] = {QColor(30, 30, 110), QColor(120, 30, 30)};
    std::vector<std::pair<QString, QColor>> pieces;
    int length = 0;
    for (int word = 0; length < 1000; ++word)
    {
        QString text = QStringLiteral("entry%1 word%2 ").arg(entry).arg(word);
        if (length + text.size() > 1000)
            text.truncate(1000 - length);
        length += int(text.size());
        pieces.emplace_back(text, colours[word % 2]);
    }
    return pieces;
}
