// The Macros window's Copy as XML of 1,000 selected macros (the shared generator's realistic
// mix): each macro's export dictionary (its own group holding only it) collected and written as
// XML property-list text; beside libplist writing the same dictionaries as XML (plist_to_xml of
// the one array), in a process of its own with default settings. Goal: at most 1.5 times the
// peer. The peer's times are replayed as its iterations; the paired benchmark alternates rounds
// of both and reports their medians and ratio.
//
// Run it as `Benchmarks/BenchCopyAsXML`.
#include "BenchGeneratedHome.h"
#include "BenchLibplistXMLPeer.h"
#include "BenchSupport.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include <plist/plist.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "MacrosWindow/MacroGroupViewListItemController.h"
#include "MacrosWindow/MacroViewListItemController.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "Platform/Platform.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Views/MacroViewListItem.h"
#include "Views/ViewList.h"
#include "XCAF/XPropertyList.h"

namespace
{
constexpr int kBenchMacroCount = 1000;

// The generated file of 1,000 macros, made once in a temporary folder.
const QVariant& TheFile()
{
    static const QVariant root = [] {
        static QTemporaryDir folder;
        const QString out = folder.filePath(QStringLiteral("generated.plist"));
        if (QProcess::execute(QStringLiteral("python3"), {QVMacroFileGeneratorPath(), out, QStringLiteral("--macros"),
                                                          QString::number(kBenchMacroCount)}) != 0)
            qFatal("The macro file generator \"%s\" failed (configure with -DQV_MAKE_MACRO_FILE=… or set "
                   "QV_MAKE_MACRO_FILE)",
                   qPrintable(QVMacroFileGeneratorPath()));
        QFile read(out);
        if (!read.open(QIODevice::ReadOnly))
            qFatal("The generated macro file cannot be read");
        return PlistFromData(read.readAll()).value_or(QVariant());
    }();
    return root;
}

struct BenchWindow
{
    MMacroDomain* domain = nullptr;
    MacrosWindowController* window = nullptr;
    MacrosWindowController::MacroControllers selected;
};

// The window with every macro of every group selected.
BenchWindow& Window()
{
    static BenchWindow made = [] {
        BenchWindow bench;
        QVLayoutLoader::InstallToolkitClasses();
        EditorFields::InstallClasses();
        MacrosWindowController::InstallClasses();
        TTriggerManagerDomain::CreateTriggerManagers();
        bench.domain = new MMacroDomain;
        bench.domain->LoadFromPropertyList(TheFile(), std::nullopt);
        bench.window = MacrosWindowController::Create({{QStringLiteral("ShowDisabledMacroGroups"), true}});
        if (!bench.window)
            qFatal("The Macros window cannot be made");
        MacrosWindowController::GroupControllers groups;
        for (const auto& row : bench.window->groupControllers())
            if (row->isMacroGroup())
                groups.push_back(row);
        bench.window->setSelectedGroupControllers(groups);
        bench.window->reloadMacros(false);
        QList<ViewListItem*> rows;
        for (const auto& row : bench.window->macroControllers())
            if (!row->isFilteredMacroHolder())
                rows.append(row->macroViewListItem());
        bench.window->macrosViewList()->setSelectedViews(rows);
        bench.selected = bench.window->selectedMacroViewControllersIncludingFiltered();
        if (int(bench.selected.size()) != kBenchMacroCount)
            qFatal("The window does not select 1,000 macros");
        return bench;
    }();
    return made;
}

qsizetype OursOnce()
{
    return MacrosWindowCommands::MacrosAsXML(Window().selected).size();
}

double OursMicroseconds()
{
    const auto start = std::chrono::steady_clock::now();
    const qsizetype length = OursOnce();
    const double elapsed = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    return length > 0 ? elapsed : -1;
}


// The export dictionaries of the selection, made once.
const QVariantList& ExportDictionaries()
{
    static const QVariantList macros = [] {
        QVariantList made;
        for (const auto& row : Window().selected)
            if (const MMacro* macro = row->macro())
                made.append(macro->GetOwningGroup()->CopyOneMacroToPropertyListForExport(macro));
        return made;
    }();
    return macros;
}

// The same export dictionaries for the peer, written once.
const QString& PeerFile()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QVariantList& macros = ExportDictionaries();
        const QString out = folder.filePath(QStringLiteral("macros.plist"));
        QFile file(out);
        const QVResult<QByteArray> bytes = PlistToData(macros);
        if (!bytes.ok() || !file.open(QIODevice::WriteOnly) || file.write(bytes.value()) != bytes.value().size())
            qFatal("The dictionaries for the peer cannot be written");
        return out;
    }();
    return path;
}

} // namespace

static void BM_CopyAsXMLOurs(benchmark::State& state)
{
    Window();
    for (auto _ : state)
        if (OursOnce() <= 0)
            return state.SkipWithError("Copy as XML failed");
}
BENCHMARK(BM_CopyAsXMLOurs)->Unit(benchmark::kMillisecond);

// The XML writer alone on the dictionaries already made: the part of Copy as XML that does the
// same work as the peer.
static void BM_DictionariesToXMLOurs(benchmark::State& state)
{
    const QVariantList& macros = ExportDictionaries();
    qsizetype length = 0;
    for (auto _ : state)
    {
        const QVResult<QByteArray> xml = PlistToData(macros, PlistFormat::XML);
        if (!xml)
            return state.SkipWithError("the XML writer failed");
        length = xml->size();
        benchmark::DoNotOptimize(xml->constData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * length);
}
BENCHMARK(BM_DictionariesToXMLOurs)->Unit(benchmark::kMillisecond);

static void BM_MacrosToXMLLibplistPeer(benchmark::State& state)
{
    LibplistXMLPeer::Replay(state, PeerFile());
}
BENCHMARK(BM_MacrosToXMLLibplistPeer)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_CopyAsXMLPairedRounds(benchmark::State& state)
{
    Window();
    // A round of each: the peer's median of 10 conversions in its process, ours of 10.
    LibplistXMLPeer::PairedRounds(state, 10, [] { return OursMicroseconds(); }, PeerFile());
}
BENCHMARK(BM_CopyAsXMLPairedRounds)->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return LibplistXMLPeer::Main(argc, argv, kBenchMacroCount, LibplistXMLPeer::ToXML);
}
