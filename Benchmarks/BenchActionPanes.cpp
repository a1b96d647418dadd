// Opening an action row's pane until it is painted: the row's first disclosure builds the pane
// from its layout and fills it. Each beside a bare Qt program (a process of its own in the same
// run) that builds the same controls in code and paints them: the Set Action Delay pane beside
// Peers/BareActionPane.cpp (three combo boxes, a line edit and a read-only text box), the Write
// File pane writing a typed text beside Peers/BareWriteFilePane.cpp (its source, format and
// encoding combo boxes, the text box with its token button, the path field with its button and
// their labels), and the Set Clipboard to Image pane with its image source sub-editor (a pasted
// picture shown) beside Peers/BareActionPane.cpp in its "image" mode.
//   Benchmarks/BenchActionPanes   (offscreen platform)
// Counters: ours_median_ms, peer_median_ms, ratio (ours / peer's).
#include "BenchEditorMain.h"
#include "BenchMacrosWindowWorld.h"
#include "BenchSupport.h"
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWindow>

#include "ActionEditors/ActionEditorRegistry.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVWindow.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "MacrosWindow/ActionList/ActionViewListItemController.h"
#include "MacrosWindow/ActionList/ActionViewListController.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "Triggers/TTriggerManagerDomain.h"

namespace
{
QString BenchPanesUID(int n)
{
    return QStringLiteral("7E8D0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

class BenchPanesSource : public ActionViewListSource
{
public:
    void actionViewListChange(ActionViewListController*, const QString&) override {}
};

// The row of `action`, disclosed until painted, beside the bare `peer` given `peerText`.
void OpenThePaneUntilPainted(benchmark::State& state, const QVariantMap& delay, const QString& peer,
                             const QString& peerText, const QStringList& peerMode = {})
{
    InstallMacrosWindowWorld();
    ActionEditorRegistry::InstallActionEditors();
    const auto macro = [](int n, const QVariantList& list) {
        return QVariantMap{{QStringLiteral("UID"), BenchPanesUID(n)},
                           {QStringLiteral("Name"), QStringLiteral("Macro %1").arg(n)},
                           {QStringLiteral("Triggers"), QVariantList()},
                           {QStringLiteral("Actions"), list}};
    };
    auto domain = std::make_unique<MMacroDomain>();
    domain->LoadFromPropertyList(
        QVariantMap{{QStringLiteral("MacroGroups"),
                     QVariantList{QVariantMap{{QStringLiteral("UID"), BenchPanesUID(1)},
                                              {QStringLiteral("Name"), QStringLiteral("Work")},
                                              {QStringLiteral("Macros"),
                                               QVariantList{macro(101, {delay}), macro(102, {})}}}}}},
        std::nullopt);
    MMacro* withPane = MMacroSerializedObject::FindMacroByUID(BenchPanesUID(101));
    MMacro* empty = MMacroSerializedObject::FindMacroByUID(BenchPanesUID(102));
    if (!withPane || !empty)
    {
        state.SkipWithError("the macros did not load");
        return;
    }
    QVWindow window(QRectF(0, 0, 600, 300));
    auto* scroll = new QVScrollView(QRectF(0, 0, 600, 300));
    window.contentView()->addSubview(scroll);
    auto* list = new ViewList(QRectF(0, 0, 600, 300));
    scroll->setDocumentView(list);
    BenchPanesSource source;
    auto controller = std::make_unique<ActionViewListController>(list, &source);
    window.show();
    for (int i = 0; i < 1000 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QImage canvas(600, 300, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (auto _ : state)
    {
        // Untimed: a fresh row, whose pane is not built yet.
        controller->setActions(empty->GetActionList());
        controller->setActions(withPane->GetActionList());
        ActionViewListItemController* row = controller->rows().empty() ? nullptr : controller->rows().front().get();
        if (!row)
        {
            state.SkipWithError("the list shows no row");
            return;
        }
        QElapsedTimer timer;
        timer.start();
        row->setDisclosed(true, false, false);
        window.render(&canvas);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
        if (!row->actionDetailView())
        {
            state.SkipWithError("the row built no pane");
            return;
        }
    }
    controller.reset();
    domain.reset();
    TTriggerManagerDomain::Terminate();
    Platform::XDesktop::Install(nullptr);
    const double ours = Median(times);
    const double peerMs = PeerMedianMsWithFile(peer, QStringLiteral("value.txt"), peerText, int(times.size()), peerMode);
    state.counters["ours_median_ms"] = ours;
    state.counters["peer_median_ms"] = peerMs;
    state.counters["ratio"] = peerMs > 0 ? ours / peerMs : 0;
}

void OpenTheSetActionDelayPaneUntilPainted(benchmark::State& state)
{
    OpenThePaneUntilPainted(state,
                            {{QStringLiteral("MacroActionType"), QStringLiteral("SetActionDelay")},
                             {QStringLiteral("ActionUID"), qint64(1)},
                             {QStringLiteral("Preference"), QStringLiteral("InterAction")},
                             {QStringLiteral("Value"), QStringLiteral("0.5")}},
                            QStringLiteral(QV_BARE_ACTION_PANE), QStringLiteral("0.5"));
}
BENCHMARK(OpenTheSetActionDelayPaneUntilPainted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

void OpenTheWriteFilePaneUntilPainted(benchmark::State& state)
{
    OpenThePaneUntilPainted(state,
                            {{QStringLiteral("MacroActionType"), QStringLiteral("WriteFile")},
                             {QStringLiteral("ActionUID"), qint64(1)},
                             {QStringLiteral("Source"), QStringLiteral("Text")},
                             {QStringLiteral("Text"), QStringLiteral("hello")},
                             {QStringLiteral("Destination"), QStringLiteral("~/Desktop/out.txt")},
                             {QStringLiteral("Format"), QStringLiteral("PlainText")},
                             {QStringLiteral("Format2"), QStringLiteral("PlainText")},
                             {QStringLiteral("Encoding"), QStringLiteral("UTF8")}},
                            QStringLiteral(QV_BARE_WRITE_FILE_PANE), QStringLiteral("hello"));
}
BENCHMARK(OpenTheWriteFilePaneUntilPainted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

void OpenTheSetClipboardToImagePaneUntilPainted(benchmark::State& state)
{
    QImage picture(48, 48, QImage::Format_ARGB32);
    picture.fill(QColor(40, 120, 220));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    OpenThePaneUntilPainted(state,
                            {{QStringLiteral("MacroActionType"), QStringLiteral("SetClipboardToImage")},
                             {QStringLiteral("ActionUID"), qint64(1)},
                             {QStringLiteral("Image"), png}},
                            QStringLiteral(QV_BARE_ACTION_PANE), QStringLiteral("0.5"), {QStringLiteral("image")});
}
BENCHMARK(OpenTheSetClipboardToImagePaneUntilPainted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
} // namespace

int main(int argc, char** argv)
{
    return QVOffscreenEditorBenchmarkMain(argc, argv);
}
