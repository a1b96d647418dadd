// The input of the result-window benchmark and its bare peer, the same in both processes: a
// styled result of a little over 1 MB (lines in three colours, every fifth one bold) as runs, the
// same runs as HTML for the peer's QTextEdit, and the large text.
#pragma once

#include <vector>

#include <QRgb>
#include <QString>

namespace ResultWindowTexts
{
struct Run
{
    QString text;
    QRgb colour;
    bool bold;
};

inline std::vector<Run> StyledRuns()
{
    static const QRgb colours[] = {qRgb(0, 110, 0), qRgb(190, 0, 0), qRgb(20, 60, 200)};
    std::vector<Run> runs;
    qsizetype length = 0;
    for (int line = 0; length < 1024 * 1024; ++line)
    {
        const bool bold = line % 5 == 0;
        runs.push_back({QStringLiteral("%1 ").arg(line, 6, 10, QLatin1Char('0')), colours[line % 3], bold});
        runs.push_back({QStringLiteral("copied /srv/archive/%1/report-%2.pdf (%3 KB)")
                            .arg(line % 97)
                            .arg(line)
                            .arg(line * 37 % 9000),
                        colours[(line + 1) % 3], bold});
        runs.push_back({QStringLiteral(" ok\n"), colours[(line + 2) % 3], false});
        for (int i = 0; i < 3; ++i)
            length += runs[runs.size() - 1 - size_t(i)].text.size();
    }
    return runs;
}

inline QString StyledHTML()
{
    QString html = QStringLiteral("<html><body style=\"white-space: pre-wrap\">");
    for (const Run& run : StyledRuns())
    {
        QString text = run.text.toHtmlEscaped();
        text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        html += QStringLiteral("<span style=\"color:#%1;%2\">%3</span>")
                    .arg(run.colour & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                    .arg(run.bold ? QStringLiteral(" font-weight:bold") : QString())
                    .arg(text);
    }
    return html + QStringLiteral("</body></html>");
}

inline QString LargeText()
{
    return QStringLiteral("Meeting at 3");
}
} // namespace ResultWindowTexts
