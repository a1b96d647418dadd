// Colouring script text: a 2,000-line JavaScript source in the editor's script text view with
// its colouring rules, and one keystroke in the middle of it (the text view reports the change,
// the rules colour the changed line again). The peer is a bare Qt program
// (Peers/BareScriptHighlighter.cpp): a QPlainTextEdit with a one-rule QSyntaxHighlighter, the
// same source and keystroke, in a process of its own in the same run.
//   Benchmarks/BenchScriptHighlighting   (both use the offscreen platform)
// Counters: keystroke_median_ms, peer_keystroke_ms, ratio (ours / peer's); whole_median_ms and
// peer_whole_ms for colouring the whole source once; uncoloured_keystroke_ms for the same
// keystroke in the same text view without the colouring rules (what the view itself costs).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTextBlock>
#include <QTextCursor>

#include "BenchEditorMain.h"
#include "Peers/BareScriptSource.h"

#include "EditorFields/ActionOnChangeTextView.h"
#include "EditorFields/Scripts/ScriptSyntaxHighlighter.h"
#include "HIFramework/QVWindow.h"
#include "QVBuiltPaths.h"

namespace
{
class CountingDelegate : public ActionOnChangeTextViewDelegate
{
public:
    int changes = 0;
    void doTextChanged(ActionOnChangeTextView*) override { ++changes; }
};

double Median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

void KeystrokeInATwoThousandLineJavaScriptSource(benchmark::State& state)
{
    QVWindow window(QRectF(100, 100, 640, 440));
    auto* view = new ActionOnChangeTextView(QRectF(10, 10, 600, 400));
    window.contentView()->addSubview(view);
    CountingDelegate delegate;
    view->setDelegate(&delegate);
    window.makeKeyAndOrderFront(nullptr);
    view->setActionStringValueInScriptFont(BareScriptSource::JavaScript(2000));
    ScriptSyntaxHighlighter highlighter(ScriptSyntaxHighlighter::Language::JavaScript, view->textEdit()->document());
    std::vector<double> keystrokes;
    std::vector<double> whole;
    for (auto _ : state)
    {
        QElapsedTimer timer;
        timer.start();
        highlighter.rehighlight();
        whole.push_back(double(timer.nsecsElapsed()) / 1e6);
        QTextCursor cursor(view->textEdit()->document()->findBlockByNumber(1000));
        cursor.movePosition(QTextCursor::EndOfBlock);
        view->textEdit()->setTextCursor(cursor);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        timer.restart();
        QApplication::sendEvent(view->textEdit(), &press);
        const double keystroke = double(timer.nsecsElapsed()) / 1e6;
        keystrokes.push_back(keystroke);
        state.SetIterationTime(keystroke / 1000);
    }
    // The same keystrokes with the rules taken off the document.
    highlighter.setDocument(nullptr);
    std::vector<double> uncoloured;
    for (size_t i = 0; i < keystrokes.size(); ++i)
    {
        QTextCursor cursor(view->textEdit()->document()->findBlockByNumber(1000));
        cursor.movePosition(QTextCursor::EndOfBlock);
        view->textEdit()->setTextCursor(cursor);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QElapsedTimer timer;
        timer.start();
        QApplication::sendEvent(view->textEdit(), &press);
        uncoloured.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    QProcess peer;
    peer.start(QString::fromUtf8(QV_BARE_SCRIPT_HIGHLIGHTER),
               {QString::number(keystrokes.size()), QStringLiteral("-platform"), QStringLiteral("offscreen")});
    peer.waitForFinished(120000);
    const QStringList figures = QString::fromUtf8(peer.readAllStandardOutput()).trimmed().split(u' ');
    const double ours = Median(keystrokes);
    const double peerKeystroke = figures.size() >= 2 ? figures[0].toDouble() : 0;
    state.counters["keystroke_median_ms"] = ours;
    state.counters["peer_keystroke_ms"] = peerKeystroke;
    state.counters["ratio"] = peerKeystroke > 0 ? ours / peerKeystroke : 0;
    state.counters["whole_median_ms"] = Median(whole);
    state.counters["peer_whole_ms"] = figures.size() >= 2 ? figures[1].toDouble() : 0;
    state.counters["uncoloured_keystroke_ms"] = Median(uncoloured);
    state.counters["reports"] = delegate.changes;
}
BENCHMARK(KeystrokeInATwoThousandLineJavaScriptSource)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
} // namespace

int main(int argc, char** argv)
{
    return QVOffscreenEditorBenchmarkMain(argc, argv);
}
