// The JavaScript source both sides of the script-colouring benchmark colour: `lines` lines of
// ordinary script (keywords, strings, numbers, comments, a block comment, %Token% texts),
// the same every run.
#pragma once

#include <QString>

namespace BareScriptSource
{
inline QString JavaScript(int lines)
{
    static const char* const kLines[] = {
        "function step%1(value) {",
        "    // keep the running total in range",
        "    let total = value * 3 + %1;",
        "    const label = \"item %1\" + '%Variable%Name%';",
        "    if (total > 1000) { return total - 0x1F; } else { total += 2.5e3; }",
        "    /* a block comment",
        "       that spans lines */",
        "    for (var i = 0; i < 10; i++) { total = total + i; }",
        "    return `done ${total}`;",
        "}",
    };
    QString text;
    for (int i = 0; i < lines; ++i)
    {
        const QString line = QString::fromLatin1(kLines[i % 10]);
        text += line.contains(QLatin1String("%1")) ? line.arg(i) : line;
        text += u'\n';
    }
    return text;
}
} // namespace BareScriptSource
