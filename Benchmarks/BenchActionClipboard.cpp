// Copying 200 action rows (the command: the item of the rows written and owned by the clipboard,
// here the pasteboard in memory) beside libplist's binary writer on the same array in a process
// of its own; and pasting 500 actions (read off the clipboard, made and inserted into an action
// list that is not drawn), beside libplist parsing the same bytes in this process. Goals: at most
// twice the peer, under 30 ms for the copy and 100 ms for the paste.
//
// Run it as `Benchmarks/BenchActionClipboard`.
#include "BenchLibplistXMLPeer.h"
#include "BenchSupport.h"

#include <chrono>

#include <plist/plist.h>

#include <QFile>
#include <QTemporaryDir>

#include "Actions/Framework/ActionPlists.h"
#include "Actions/Framework/HActionList.h"
#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "MacrosWindow/ActionList/ActionViewListController.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "Platform/MemoryPasteboard.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Views/ViewList.h"
#include "XCAF/XPropertyList.h"

namespace
{
constexpr int kCopiedRows = 200;
constexpr int kPastedActions = 500;

class BenchSource : public ActionViewListSource
{
public:
    void actionViewListChange(ActionViewListController*, const QString&) override {}
};

QVariantList BenchActions(int count)
{
    const char* const types[] = {"InsertText", "Pause", "Comment", "SetVariableToText", "Log"};
    QVariantList actions;
    for (int i = 0; i < count; ++i)
        actions.append(QVariantMap{{QStringLiteral("MacroActionType"), QString::fromLatin1(types[i % 5])},
                                   {QStringLiteral("ActionUID"), qint64(5000 + i)},
                                   {QStringLiteral("Text"), QStringLiteral("Some text %Variable%Name% %1").arg(i)},
                                   {QStringLiteral("Title"), QStringLiteral("Step %1").arg(i)},
                                   {QStringLiteral("Time"), QStringLiteral("0.1")}});
    return actions;
}

struct BenchList
{
    BenchSource source;
    ViewList* view = nullptr;
    std::unique_ptr<ActionViewListController> controller;
    std::shared_ptr<Platform::MemoryPasteboard> pasteboard;
};

BenchList& List()
{
    static BenchList* made = [] {
        auto* bench = new BenchList;
        QVLayoutLoader::InstallToolkitClasses();
        EditorFields::InstallClasses();
        MacrosWindowController::InstallClasses();
        TTriggerManagerDomain::CreateTriggerManagers();
        bench->pasteboard = std::make_shared<Platform::MemoryPasteboard>();
        Platform::XPasteboard::Install(bench->pasteboard);
        bench->view = new ViewList(QRectF(0, 0, 600, 400));
        bench->controller = std::make_unique<ActionViewListController>(bench->view, &bench->source);
        bench->controller->setActions(std::make_shared<HActionList>(BenchActions(kCopiedRows)));
        return bench;
    }();
    return *made;
}

std::vector<ActionViewListItemController*> AllRows()
{
    std::vector<ActionViewListItemController*> rows;
    for (const auto& row : List().controller->rows())
        rows.push_back(row.get());
    return rows;
}

double CopyMicroseconds()
{
    const std::vector<ActionViewListItemController*> rows = AllRows();
    const auto start = std::chrono::steady_clock::now();
    const std::optional<Platform::PasteboardContents> item = List().controller->controllersAsPasteboardItem(rows);
    const bool written = item && Platform::XPasteboard::Current().Write(*item);
    const double elapsed = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    return written ? elapsed : -1;
}

const QString& PeerFile()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString out = folder.filePath(QStringLiteral("actions.plist"));
        QFile file(out);
        const QVResult<QByteArray> bytes = PlistToData(BenchActions(kCopiedRows));
        if (!bytes.ok() || !file.open(QIODevice::WriteOnly) || file.write(bytes.value()) != bytes.value().size())
            qFatal("The actions for the peer cannot be written");
        return out;
    }();
    return path;
}

void ToBinary(plist_t node)
{
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &bytes, &length);
    benchmark::DoNotOptimize(bytes);
    plist_to_bin_free(bytes);
}
} // namespace

static void BM_CopyRowsOurs(benchmark::State& state)
{
    List();
    for (auto _ : state)
        if (CopyMicroseconds() < 0)
            return state.SkipWithError("the copy failed");
}
BENCHMARK(BM_CopyRowsOurs)->Unit(benchmark::kMillisecond);

static void BM_CopyRowsLibplistPeer(benchmark::State& state)
{
    LibplistXMLPeer::Replay(state, PeerFile());
}
BENCHMARK(BM_CopyRowsLibplistPeer)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_CopyRowsPairedRounds(benchmark::State& state)
{
    List();
    LibplistXMLPeer::PairedRounds(state, 10, [] { return CopyMicroseconds(); }, PeerFile());
}
BENCHMARK(BM_CopyRowsPairedRounds)->Iterations(10)->Unit(benchmark::kMillisecond);

// Paste: the copied item of 500 actions on the clipboard; each iteration reads it, makes the
// actions with UIDs of their own and inserts them into a list out of sight; the list is
// emptied again outside the timing.
static void BM_PasteActionsOurs(benchmark::State& state)
{
    BenchList& bench = List();
    const QVResult<QByteArray> bytes = PlistToData(BenchActions(kPastedActions));
    for (auto _ : state)
    {
        state.PauseTiming();
        bench.controller->setActions(std::make_shared<HActionList>());
        (void)Platform::XPasteboard::Current().Write({{ActionPlists::ActionArrayType(), bytes.value()}});
        state.ResumeTiming();
        bench.controller->pasteActions();
        if (bench.controller->actions()->Count() != kPastedActions)
            return state.SkipWithError("the paste failed");
    }
}
BENCHMARK(BM_PasteActionsOurs)->Unit(benchmark::kMillisecond);

static void BM_PasteBytesLibplistParse(benchmark::State& state)
{
    const QVResult<QByteArray> bytes = PlistToData(BenchActions(kPastedActions));
    for (auto _ : state)
    {
        plist_t root = nullptr;
        plist_from_bin(bytes.value().constData(), uint32_t(bytes.value().size()), &root);
        benchmark::DoNotOptimize(root);
        plist_free(root);
    }
}
BENCHMARK(BM_PasteBytesLibplistParse)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return LibplistXMLPeer::Main(argc, argv, kCopiedRows, ToBinary);
}
