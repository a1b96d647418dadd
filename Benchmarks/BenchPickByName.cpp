// Type-to-filter in the pick-by-name window over 2,000 entries, from the moment the search
// delay's timer fires: the search, the order by learned use and name, the selection, the list's
// reload and its repaint. Beside it, the bare peer (Peers/BarePickByNameList.cpp): a QListView
// over a QSortFilterProxyModel of the same texts in a process of its own, timing its
// fixed-string filter and repaint for the same typed texts; its figures are reported as manual
// times of the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>

#include "BenchGuiSupport.h"
#include "HIFramework/QVApplication.h"
#include "Peers/PickByNameTexts.h"
#include "Platform/Clock.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Text/StringSearcher.h"
#include "Views/AddSimpleByName.h"
#include "QVBuiltPaths.h"

namespace
{
constexpr int kKeys = 40;

class Entry : public AddSimpleByNameEntryProtocol
{
public:
    explicit Entry(QString name) : mName(std::move(name)) { mSearchee.Add(mName); }
    bool matches(const StringSearcher& searcher) const override { return searcher.Matches(mSearchee); }
    QString byNameText() const override { return mName; }
    QString byNameInfo() const override { return QString(); }
    QString wikiURL() const override { return QString(); }

private:
    QString mName;
    StringSearchee mSearchee;
};

class Window : public AddSimpleByName
{
public:
    AddSimpleByNameEntries getAllEntries() override
    {
        AddSimpleByNameEntries entries;
        for (const QString& text : PickByNameTexts::Texts())
            entries.push_back(std::make_shared<Entry>(text));
        return entries;
    }
    // A learned list as the store gives one: a few names for the typed text.
    QStringList getOrderedMapping(const QString& search) override
    {
        return search.size() % 2
                   ? QStringList{QStringLiteral("Notes Open 17"), QStringLiteral("Paste Mail 5")}
                   : QStringList{};
    }
    void addOrderedMapping(const QString&, const QString&) override {}
    std::optional<QString> emptyLabelStringValue() override { return QStringLiteral("Pick"); }
    void commitWithEntries(const AddSimpleByNameEntries&, bool) override {}
};

void BM_PickByNameFilterOneKey(benchmark::State& state)
{
    auto clock = std::make_shared<Platform::TestClock>();
    Platform::Clock::Install(clock);
    auto* window = new Window;
    if (!window->SetupWithName(QStringLiteral("Pick"), QString()))
    {
        state.SkipWithError("the pick-by-name window could not be built");
        return;
    }
    QApplication::processEvents();
    QPlainTextEdit* field = window->searchField()->textEdit();
    int key = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const QString typed = PickByNameTexts::Typed(key++);
        field->selectAll();
        QTest::keyClicks(field, typed.left(typed.size() - 1));
        clock->Advance(1);
        QTest::keyClicks(field, typed.right(1));
        state.ResumeTiming();
        // The delay's timer fires: the search runs and the list shows the matches.
        clock->Advance(0.31);
        window->window()->repaint();
    }
    state.counters["matches"] = double(window->matchingEntries().size());
    window->Abandon();
    QApplication::processEvents();
    Platform::Clock::Install(nullptr);
}
BENCHMARK(BM_PickByNameFilterOneKey)->Unit(benchmark::kMillisecond)->Iterations(kKeys);

void BM_Peer_QListViewProxyFilterOneKey(benchmark::State& state)
{
    ReplayPeerTimes(state, QString::fromUtf8(QV_BARE_PICK_BY_NAME_LIST), {QString::number(kKeys)}, 60000);
}
BENCHMARK(BM_Peer_QListViewProxyFilterOneKey)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kKeys)
    ->UseManualTime();
} // namespace

int main(int argc, char** argv)
{
    Platform::TuneAllocator();
    Platform::RecordMainThread();
    return QVRunGuiBenchmarks(argc, argv);
}
