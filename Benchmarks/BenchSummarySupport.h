// What the summary benchmarks share: laying out and drawing a summary as the editor's pane does,
// and the bare peer (Peers/BareSummaryBrowser) doing the same with the same HTML in a process of
// its own. The including target defines QV_BARE_SUMMARY_BROWSER.
#pragma once

#include "BenchSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>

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
    return PeerMedianMsWithFile(QStringLiteral(QV_BARE_SUMMARY_BROWSER), QStringLiteral("summary.html"), html,
                                iterations);
}
