// The input of the pick-by-name filter benchmark and its bare peer: 2,000 entry names and the
// text typed before each measured key, the same in both processes.
#pragma once

#include <QString>
#include <QStringList>

namespace PickByNameTexts
{
inline QStringList Texts()
{
    static const char* const words[] = {"Open",   "Paste",      "Mail",     "Notes",  "Terminal", "Window",
                                        "Resize", "Clipboard",  "Search",   "Toggle", "Music",    "Folder",
                                        "Backup", "Screenshot", "Calendar", "Invoice"};
    QStringList texts;
    for (int i = 0; i < 2000; ++i)
        texts << QStringLiteral("%1 %2 %3")
                     .arg(QString::fromLatin1(words[i % 16]), QString::fromLatin1(words[(i * 7 + 3) % 16]))
                     .arg(i);
    return texts;
}

// One key more than the text before it, alternating so that every key changes the matches.
inline QString Typed(int key)
{
    static const char* const typed[] = {"op", "ope", "pa", "pas", "no", "not", "cl", "cli"};
    return QString::fromLatin1(typed[key % 8]);
}
} // namespace PickByNameTexts
