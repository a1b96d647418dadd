// The condition panes: (1) a comparison pop-up filled by GenericConditionEditor::FillMenu with
// every kind a clipboard comparison can offer, popped up until it shows and drawn, beside a bare
// QMenu of the same titles (Peers/BareComparisonMenu.cpp, a process of its own in the same run);
// goal ≤ 2× the peer and under 30 ms. (2) The calculation pane's check of a 2,000-character
// expression per keystroke (the edit written, checked and coloured); goal under 2 ms median.
// Both on Qt's offscreen platform.
//   Benchmarks/BenchConditionPanes
// Counters: ours_median_ms, peer_median_ms, ratio, items; check_median_ms.
#include "BenchEditorMain.h"
#include "BenchSupport.h"
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QWindow>

#include "ConditionEditors/CCalculationConditionEditor.h"
#include "ConditionEditors/CWirelessNetworkConditionEditor.h"
#include "ConditionEditors/ConditionEditorRegistry.h"
#include "Conditions/CCalculationCondition.h"
#include "EditorFields/EditorFieldClasses.h"
#include "EditorFields/GenericConditionEditor.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVWindow.h"
#include "Platform/Clock.h"
#include "QVBuiltPaths.h"

namespace
{
class BenchMenuTarget : public QObject
{
public:
};

void ComparisonPopUpOpensUntilPainted(benchmark::State& state)
{
    QVLayoutLoader::InstallToolkitClasses();
    QVWindow window(QRectF(0, 0, 600, 300));
    auto* popup = new QVPopUpButton(QRectF(20, 20, 160, 26));
    window.contentView()->addSubview(popup);
    window.show();
    BenchMenuTarget target;
    const uint32_t everything = kGenericConditionIncludeOtherwise | kGenericConditionIncludeNumeric |
                                kGenericConditionIncludeStatus | kGenericConditionIncludeOK;
    const GenericCondition current(kGenericConditionContains);
    std::vector<double> times;
    int items = 0;
    for (auto _ : state)
    {
        GenericConditionEditor::SetMenu(current, popup);
        QElapsedTimer timer;
        timer.start();
        GenericConditionEditor::FillMenu(current, popup, &target, "doChanged:", 2, everything);
        QVMenu* menu = popup->menu();
        menu->popup(QPoint(100, 100));
        while (!menu->isVisible())
            QCoreApplication::processEvents();
        QImage canvas(menu->size(), QImage::Format_ARGB32_Premultiplied);
        menu->render(&canvas);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
        items = int(menu->items().size());
        menu->hide();
        QCoreApplication::processEvents();
    }
    QStringList titles;
    for (QVMenuItem* item : popup->menu()->items())
        titles << item->title();
    const double peer =
        PeerMedianMsWithFile(QString::fromUtf8(QV_BARE_COMPARISON_MENU), QStringLiteral("titles.txt"),
                             titles.join(QLatin1Char('\n')), int(times.size()));
    const double ours = Median(times);
    state.counters["ours_median_ms"] = ours;
    state.counters["peer_median_ms"] = peer;
    state.counters["ratio"] = peer > 0 ? ours / peer : 0;
    state.counters["items"] = items;
}
BENCHMARK(ComparisonPopUpOpensUntilPainted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

void CalculationCheckPerKeystroke(benchmark::State& state)
{
    QVLayoutLoader::InstallToolkitClasses();
    EditorFields::InstallClasses();
    ConditionEditorRegistry::InstallConditionEditors();
    QString expression;
    while (expression.size() < 1990)
        expression += QStringLiteral("(12+3)*4-5/6+");
    expression += QStringLiteral("1");
    CCalculationCondition condition;
    condition.mText = expression;
    auto pane = CCalculationConditionEditor::New();
    if (!pane)
    {
        state.SkipWithError("the pane did not load");
        return;
    }
    QVWindow window(QRectF(0, 0, 600, 100));
    window.contentView()->addSubview(pane->view());
    pane->SetupWithController(nullptr);
    window.show();
    pane->setCondition(&condition);
    std::vector<double> times;
    bool longer = false;
    for (auto _ : state)
    {
        // A keystroke: one character more or less at the end, reported by the field.
        longer = !longer;
        pane->calculationField()->lineEdit()->setText(longer ? expression + QStringLiteral("0") : expression);
        QElapsedTimer timer;
        timer.start();
        pane->doCalculationChanged(pane->calculationField());
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
    }
    state.counters["check_median_ms"] = Median(times);
    state.counters["characters"] = double(expression.size());
}
BENCHMARK(CalculationCheckPerKeystroke)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

// The wireless network pane from its compact to its full form: the selection changed, the
// batch of fades and the slide run under the test clock (so the frames take no real time), then
// the window is drawn. Beside a bare widget group of the same size resized in one step
// (Peers/BareWidgetGroupResize.cpp); goal ≤ 2× the peer and under 40 ms.
void WirelessNetworkPaneGrowsToItsFullForm(benchmark::State& state)
{
    QVLayoutLoader::InstallToolkitClasses();
    EditorFields::InstallClasses();
    ConditionEditorRegistry::InstallConditionEditors();
    const std::shared_ptr<Platform::Clock> realClock = Platform::Clock::Current();
    Platform::Clock::Install(std::make_shared<Platform::TestClock>());
    CWirelessNetworkCondition condition;
    condition.mMatchType = kWirelessNetworkMatchAny;
    auto pane = CWirelessNetworkConditionEditor::New();
    if (!pane)
    {
        Platform::Clock::Install(realClock);
        state.SkipWithError("the pane did not load");
        return;
    }
    QVWindow window(QRectF(0, 0, 520, 120));
    window.contentView()->addSubview(pane->view());
    pane->SetupWithController(nullptr);
    window.show();
    for (int i = 0; i < 1000 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    pane->setCondition(&condition);
    QImage canvas(520, 120, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (auto _ : state)
    {
        // Untimed: back to the compact form.
        pane->selectionPopup()->selectItemWithTag(CWirelessNetworkConditionEditor::kAnyConnectedTag);
        pane->doWirelessNetworkChanged(pane->selectionPopup());
        QElapsedTimer timer;
        timer.start();
        pane->selectionPopup()->selectItemWithTag(CWirelessNetworkConditionEditor::kNamedTagBase + 1);
        pane->doWirelessNetworkChanged(pane->selectionPopup());
        window.render(&canvas);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
    }
    const int compact = CWirelessNetworkConditionEditor::CompactHeight();
    const int full = CWirelessNetworkConditionEditor::FullHeight();
    pane.reset();
    Platform::Clock::Install(realClock);
    QProcess peer;
    peer.start(QString::fromUtf8(QV_BARE_WIDGET_GROUP_RESIZE),
               {QString::number(times.size()), QString::number(compact), QString::number(full),
                QStringLiteral("-platform"), QStringLiteral("offscreen")});
    double peerMs = -1;
    if (peer.waitForFinished(60000) && peer.exitCode() == 0)
        peerMs = peer.readAllStandardOutput().trimmed().toDouble();
    const double ours = Median(times);
    state.counters["ours_median_ms"] = ours;
    state.counters["peer_median_ms"] = peerMs;
    state.counters["ratio"] = peerMs > 0 ? ours / peerMs : 0;
    state.counters["compact"] = compact;
    state.counters["full"] = full;
}
BENCHMARK(WirelessNetworkPaneGrowsToItsFullForm)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(50);
} // namespace

int main(int argc, char** argv)
{
    return QVOffscreenEditorBenchmarkMain(argc, argv);
}
