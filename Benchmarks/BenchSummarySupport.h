// What the summary benchmarks share: laying out and drawing a summary as the editor's pane does,
// and the bare peer (Peers/BareSummaryBrowser) doing the same with the same HTML in a process of
// its own. The including target gives it QV_BARE_SUMMARY_BROWSER (qv_built_paths).
#pragma once

#include "BenchSupport.h"

#include <algorithm>
#include <functional>
#include <vector>

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include "QVBuiltPaths.h"

inline void LayOutAndDraw(QTextBrowser& browser, QImage& canvas, const QString& html)
{
    browser.setHtml(html);
    browser.document()->setTextWidth(580);
    browser.document()->documentLayout()->documentSize();
    QPainter painter(&canvas);
    browser.document()->drawContents(&painter, QRectF(0, 0, 600, 800));
}

// The peer's median over `iterations` in milliseconds; -1 when it did not answer.
inline double PeerMedianMs(const QString& html, int iterations)
{
    return PeerMedianMsWithFile(QString::fromUtf8(QV_BARE_SUMMARY_BROWSER), QStringLiteral("summary.html"), html,
                                iterations);
}

// Times each round's `build` (the summary's HTML) with its layout and drawing, and reports the
// medians beside the peer's for the warm HTML. `prepare` runs before each round, untimed.
inline void TimeSummaryRounds(benchmark::State& state, const std::function<QString()>& build,
                              const std::function<void()>& prepare = {})
{
    QTextBrowser browser;
    browser.resize(600, 800);
    QImage canvas(600, 800, QImage::Format_ARGB32_Premultiplied);
    const QString warm = build();
    LayOutAndDraw(browser, canvas, warm);
    std::vector<double> times;
    std::vector<double> building;
    for (auto _ : state)
    {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        const QString html = build();
        building.push_back(double(timer.nsecsElapsed()) / 1e6);
        LayOutAndDraw(browser, canvas, html);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    std::nth_element(building.begin(), building.begin() + building.size() / 2, building.end());
    const double ours = times[times.size() / 2];
    const double peer = PeerMedianMs(warm, int(times.size()));
    state.counters["build_median_ms"] = building[building.size() / 2];
    state.counters["ours_median_ms"] = ours;
    state.counters["peer_median_ms"] = peer;
    state.counters["ratio"] = peer > 0 ? ours / peer : 0;
    state.counters["html_kb"] = double(warm.size() * 2) / 1024;
}
