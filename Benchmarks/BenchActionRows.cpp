// The rows of a macro's action list: selecting a macro of 200 actions in an edit-state Macros
// window until its rows are painted, beside a bare Qt program (Peers/BareActionRows.cpp, a
// process of its own in the same run) that builds 200 rows of the same controls (icon label,
// title label, tool button) in a QScrollArea and paints them; and one step of the action list
// updater over those 200 rows. The list's edits: pasting 500 actions after 200 until painted
// and showing a list of 1,000 actions, each beside the same peer adding as many rows (to 200
// shown, or to none); deleting 100 selected rows of 700 until painted. Lists in sight animate
// their relayouts for 0.3 s of the clock: the edits run on a virtual clock, so they measure the
// work and its frames, not the wait between frames (showing a list in sight animates too).
//   Benchmarks/BenchActionRows                 (offscreen platform)
//   QV_BENCH_X11=1 Benchmarks/BenchActionRows  (a private Xvfb, the peer on it too)
// Counters: ours_median_ms, peer_median_ms, ratio (ours / peer's); step_median_us; delete_median_ms.
#include "BenchEditorMain.h"
#include "BenchGuiXServer.h"
#include "BenchSupport.h"
#include "BenchMacrosWindowWorld.h"
#include <benchmark/benchmark.h>

#include <functional>

#include <QElapsedTimer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QWindow>

#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVWindow.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "HIFramework/QVViewExtensions.h"
#include "MacrosWindow/ActionListUpdater.h"
#include "MacrosWindow/ActionList/ActionViewListController.h"
#include "MacrosWindow/MacroEditDetailController.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "Platform/Clock.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "Triggers/TTriggerManagerDomain.h"

namespace
{
QString BenchRowsUID(int n)
{
    return QStringLiteral("7E8C0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// An edit-state Macros window over a macro of 200 comments and an empty one.
struct RowsWindow
{
    RowsWindow()
    {
        InstallMacrosWindowWorld();
        const QVariantList actions = CommentActions(200);
        const auto macro = [](int n, const QVariantList& list) {
            return QVariantMap{{QStringLiteral("UID"), BenchRowsUID(n)},
                               {QStringLiteral("Name"), QStringLiteral("Macro %1").arg(n)},
                               {QStringLiteral("Triggers"), QVariantList()},
                               {QStringLiteral("Actions"), list}};
        };
        domain = std::make_unique<MMacroDomain>();
        domain->LoadFromPropertyList(
            QVariantMap{{QStringLiteral("MacroGroups"),
                         QVariantList{QVariantMap{{QStringLiteral("UID"), BenchRowsUID(1)},
                                                  {QStringLiteral("Name"), QStringLiteral("Work")},
                                                  {QStringLiteral("Macros"),
                                                   QVariantList{macro(101, actions), macro(102, {})}}}}}},
            std::nullopt);
        window = MacrosWindowController::Create(
            {{QStringLiteral("EditState"), true},
             {QStringLiteral("SplitView"), QVariantList{220.0, 460.0}},
             {QStringLiteral("WindowPositionAndSize"), QStringLiteral("{{0, 0}, {1100, 1000}}")}});
        pane = window ? window->macroEditDetailController() : nullptr;
        if (pane && pane->view())
            window->showMacroEditDetail();
        large = MMacroSerializedObject::FindMacroByUID(BenchRowsUID(101));
        small = MMacroSerializedObject::FindMacroByUID(BenchRowsUID(102));
    }
    ~RowsWindow()
    {
        delete window;
        domain.reset();
        TTriggerManagerDomain::Terminate();
        Platform::XDesktop::Install(nullptr);
    }
    ViewList* list() const { return pane->rootActionViewListController()->actionsViewList(); }

    std::unique_ptr<MMacroDomain> domain;
    MacrosWindowController* window = nullptr;
    MacroEditDetailController* pane = nullptr;
    MMacro* large = nullptr;
    MMacro* small = nullptr;
};

class BenchRowsSource : public ActionViewListSource
{
public:
    void actionViewListChange(ActionViewListController*, const QString&) override {}
};

// The 200 rows' list in a window of its own, 600 by 800 points as the peer's scroll area, shown
// and exposed: the list makes the rows in sight.
struct RowsListWindow
{
    explicit RowsListWindow(double width = 600, double height = 800)
        : window(QRectF(0, 0, width, height))
    {
        scroll = new QVScrollView(QRectF(0, 0, width, height));
        window.contentView()->addSubview(scroll);
        list = new ViewList(QRectF(0, 0, width, 30 * 200));
        scroll->setDocumentView(list);
        controller = std::make_unique<ActionViewListController>(list, &source);
        window.show();
        for (int i = 0; i < 1000 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QVWindow window;
    QVScrollView* scroll = nullptr;
    ViewList* list = nullptr;
    BenchRowsSource source;
    std::unique_ptr<ActionViewListController> controller;
};

// The lists' clock: virtual for the benchmark's life, so an animated relayout does not wait.
struct BenchRowsVirtualClock
{
    BenchRowsVirtualClock() { Platform::Clock::Install(std::make_shared<Platform::TestClock>()); }
    ~BenchRowsVirtualClock() { Platform::Clock::Install(nullptr); }
};

void SelectAMacroOf200ActionsUntilItsRowsArePainted(benchmark::State& state)
{
    BenchRowsVirtualClock clock;
    RowsWindow rows;
    if (!rows.large || !rows.small)
    {
        state.SkipWithError("the macros did not load");
        return;
    }
    // The Macros window's own selection path: the edit pane given the macro, as choosing it in
    // the macro list does, and the action list's scroll view drawn.
    QWidget* drawn = rows.list()->enclosingScrollView();
    QVWindow* window = rows.window ? rows.window->window() : nullptr;
    if (window)
    {
        window->show();
        for (int i = 0; i < 1000 && !(window->windowHandle() && window->windowHandle()->isExposed()); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    if (!drawn || !window)
    {
        state.SkipWithError("the action list is not in a scroll view");
        return;
    }
    QImage canvas(drawn->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (auto _ : state)
    {
        // Untimed: another macro first, so each round builds the rows afresh.
        rows.pane->setMacro(rows.small);
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        rows.pane->setMacro(rows.large);
        QCoreApplication::processEvents();
        drawn->render(&canvas);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
    }
    QStringList titles;
    for (const auto& action : *rows.large->GetActionList())
        titles << action->GetActionDescriptionString();
    // The rows whose title bars the list made: those it showed.
    size_t built = 0;
    const auto& shownRows = rows.pane->rootActionViewListController()->rows();
    for (const auto& row : shownRows)
        built += row->titleBarLoaded() ? 1 : 0;
    if (shownRows.size() != 200 || built == 0)
    {
        state.SkipWithError("the list did not show the 200 actions");
        return;
    }
    state.counters["rows_built"] = double(built);
    state.SetLabel(QGuiApplication::platformName().toStdString());
    const double ours = Median(times);
    const double peer = PeerMedianMsWithFile(QStringLiteral(QV_BARE_ACTION_ROWS), QStringLiteral("titles.txt"),
                                             titles.join(u'\n'), int(times.size()));
    state.counters["ours_median_ms"] = ours;
    state.counters["peer_median_ms"] = peer;
    state.counters["ratio"] = peer > 0 ? ours / peer : 0;
}
BENCHMARK(SelectAMacroOf200ActionsUntilItsRowsArePainted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);


void OneUpdaterStepOver200Rows(benchmark::State& state)
{
    RowsWindow rows;
    if (!rows.large)
    {
        state.SkipWithError("the macro did not load");
        return;
    }
    RowsListWindow shown(420, 800);
    shown.controller->setActions(rows.large->GetActionList());
    QCoreApplication::processEvents();
    std::unique_ptr<ActionListUpdater> updater = ActionListUpdater::start(shown.list);
    std::vector<double> times;
    for (auto _ : state)
    {
        // Nothing in the rows wants refreshing: each step walks every row in sight to the end of
        // a pass.
        QElapsedTimer timer;
        timer.start();
        updater->update();
        const double us = double(timer.nsecsElapsed()) / 1e3;
        state.SetIterationTime(us / 1e6);
        times.push_back(us);
    }
    size_t inSight = 0;
    for (ViewListItem* row : shown.list->allSubviews())
        inSight += qvr::tzn_visibleRectIsEmpty(row) ? 0 : 1;
    updater.reset();
    state.counters["step_median_us"] = Median(times);
    state.counters["rows_in_sight"] = double(inSight);
}
BENCHMARK(OneUpdaterStepOver200Rows)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);

// A list of comments numbered from `first`, apart from any macro.
std::shared_ptr<HActionList> BenchRowsComments(int count, int first)
{
    auto list = std::make_shared<HActionList>();
    list->LoadActionsFromPropertyList(CommentActions(count, first));
    return list;
}

QString BenchRowsTitles(int count)
{
    QStringList titles;
    for (int i = 1; i <= count; ++i)
        titles << QStringLiteral("Step %1").arg(i);
    return titles.join(u'\n');
}


// The list's 200-row window on a virtual clock. Each round, `prepare` sets the list up untimed
// (the round's number gives its actions numbers of their own), the event loop runs as between two
// commands of the user, then `edit` and the painting of the window are timed.
struct EditRounds
{
    BenchRowsVirtualClock clock;
    RowsWindow rows;
    RowsListWindow shown;
    QImage canvas{600, 800, QImage::Format_ARGB32_Premultiplied};
    std::vector<double> times;

    void Run(benchmark::State& state, const std::function<void(int)>& prepare, const std::function<void()>& edit)
    {
        int round = 0;
        for (auto _ : state)
        {
            prepare(100000 * ++round);
            shown.window.render(&canvas);
            QCoreApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            edit();
            shown.window.render(&canvas);
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            state.SetIterationTime(ms / 1000);
            times.push_back(ms);
        }
    }
    // Ours beside the peer adding `added` rows of titles to `existing` shown ones.
    void ReportBesidePeer(benchmark::State& state, int added, int existing) const
    {
        const double ours = Median(times);
        const double peer = PeerMedianMsWithFile(
            QStringLiteral(QV_BARE_ACTION_ROWS), QStringLiteral("titles.txt"), BenchRowsTitles(added), int(times.size()),
            existing > 0 ? QStringList{QString::number(existing)} : QStringList());
        state.counters["ours_median_ms"] = ours;
        state.counters["peer_median_ms"] = peer;
        state.counters["ratio"] = peer > 0 ? ours / peer : 0;
    }
};

void PasteFiveHundredActionsAfterTwoHundredUntilPainted(benchmark::State& state)
{
    EditRounds rounds;
    std::shared_ptr<HActionList> pasted;
    rounds.Run(
        state,
        [&](int base) {
            rounds.shown.controller->setActions(BenchRowsComments(200, base));
            pasted = BenchRowsComments(500, base + 1000);
        },
        [&] { rounds.shown.controller->pasteSwallowActions(*pasted, ActionViewListController::kActionListInsertAtEnd); });
    if (rounds.shown.controller->rows().size() != 700 || rounds.shown.list->countOfSelectedViews() != 500)
        state.SkipWithError("the list did not take the 500 actions");
    else
        rounds.ReportBesidePeer(state, 500, 200);
}
BENCHMARK(PasteFiveHundredActionsAfterTwoHundredUntilPainted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

void ShowAListOfAThousandActionsUntilPainted(benchmark::State& state)
{
    EditRounds rounds;
    std::shared_ptr<HActionList> actions;
    rounds.Run(
        state,
        [&](int base) {
            actions = BenchRowsComments(1000, base);
            rounds.shown.controller->setActions(std::make_shared<HActionList>());
        },
        [&] { rounds.shown.controller->setActions(actions); });
    if (rounds.shown.controller->rows().size() != 1000)
        state.SkipWithError("the list did not show the 1,000 actions");
    else
        rounds.ReportBesidePeer(state, 1000, 0);
}
BENCHMARK(ShowAListOfAThousandActionsUntilPainted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

void DeleteAHundredSelectedRowsOfSevenHundredUntilPainted(benchmark::State& state)
{
    EditRounds rounds;
    std::vector<ActionViewListItemController*> deleting;
    rounds.Run(
        state,
        [&](int base) {
            ActionViewListController& controller = *rounds.shown.controller;
            controller.setActions(BenchRowsComments(700, base));
            QList<ViewListItem*> selected;
            for (size_t i = 10; i < 110; ++i)
                selected.append(controller.rows()[i]->view());
            rounds.shown.list->setSelectedViews(selected);
            deleting = controller.selectedControllers();
        },
        [&] { rounds.shown.controller->deleteActionControllers(deleting, QStringLiteral("Delete Action")); });
    if (rounds.shown.controller->rows().size() != 600)
        state.SkipWithError("the list did not delete the 100 rows");
    else
        state.counters["delete_median_ms"] = Median(rounds.times);
}
BENCHMARK(DeleteAHundredSelectedRowsOfSevenHundredUntilPainted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
} // namespace

int main(int argc, char** argv)
{
    // QV_BENCH_X11=1: the widgets (and the peer's) on a private X server rather than off screen.
    if (qEnvironmentVariableIsSet("QV_BENCH_X11"))
    {
        Platform::SetProcessRole(Platform::ProcessRole::Editor);
        QString display;
        return QVWidgetBenchmarkMainOnPrivateXServer(argc, argv, display);
    }
    return QVOffscreenEditorBenchmarkMain(argc, argv);
}
