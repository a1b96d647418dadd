// The editor's scripting interface listing a macro's actions: Elements of the "actions" of the
// first macro of 200 actions in the generated macro file (the tool's realistic mix), each call making
// the action objects afresh (as after any commit), each with its XML snapshot, and the reply's
// specifiers; beside libplist converting the same 200 action dictionaries to XML text
// (plist_to_xml), in a process of its own with default settings. Goal: at most 1.5 times the
// peer. The peer's times are replayed as its iterations; the paired benchmark alternates rounds
// of both and reports their medians and ratio.
//
// Run it as `Benchmarks/BenchScriptingActions`.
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

#include "Actions/Framework/HActionType.h"
#include "Actions/Framework/HBaseAction.h"
#include "App/Scripting/QVASApplication.h"
#include "App/Scripting/QVEditorScripting.h"
#include "MFramework/QVBusService.h"
#include "Macros/MMacroDomain.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XPropertyList.h"

namespace
{
constexpr int kBenchActionCount = 200;

struct BenchFile
{
    QVariant root;
    QString groupUID;
    QString macroUID;
    QVariantList actions;
};

// The generated file, made once in a temporary folder, and its first macro of 200 actions.
const BenchFile& TheFile()
{
    static const BenchFile file = [] {
        static QTemporaryDir folder;
        const QString out = folder.filePath(QStringLiteral("generated.plist"));
        if (QProcess::execute(QStringLiteral("python3"), {QVMacroFileGeneratorPath(), out, QStringLiteral("--macros"),
                                                          QStringLiteral("1"), QStringLiteral("--actions"),
                                                          QString::number(kBenchActionCount)}) != 0)
            qFatal("The macro file generator failed");
        QFile read(out);
        if (!read.open(QIODevice::ReadOnly))
            qFatal("The generated macro file cannot be read");
        BenchFile made;
        made.root = PlistFromData(read.readAll()).value_or(QVariant());
        for (const QVariant& group : made.root.toMap().value(QStringLiteral("MacroGroups")).toList())
            for (const QVariant& macro : group.toMap().value(QStringLiteral("Macros")).toList())
                if (made.macroUID.isEmpty() && macro.toMap().value(QStringLiteral("Actions")).toList().size() == kBenchActionCount)
                {
                    QVariantMap only = group.toMap();
                    only.insert(QStringLiteral("Macros"), QVariantList{macro});
                    made.groupUID = only.value(QStringLiteral("UID")).toString();
                    made.macroUID = macro.toMap().value(QStringLiteral("UID")).toString();
                    made.actions = macro.toMap().value(QStringLiteral("Actions")).toList();
                    // That macro alone: the rest of the file would only add to the rebuilding of the
                    // application's collections that every call after a commit does.
                    QVariantMap root = made.root.toMap();
                    root.insert(QStringLiteral("MacroGroups"), QVariantList{only});
                    made.root = root;
                }
        if (made.macroUID.isEmpty())
            qFatal("The generated macro file has no macro of 200 actions");
        return made;
    }();
    return file;
}

const QVariantMap& ElementsArguments()
{
    static const QVariantMap arguments{
        {kBusDirectKey, QVariantMap{{QStringLiteral("key"), QStringLiteral("macros")},
                                    {QStringLiteral("uniqueID"), TheFile().macroUID},
                                    {QStringLiteral("container"), QVariantMap{{QStringLiteral("key"), QStringLiteral("macroGroups")},
                                                                              {QStringLiteral("uniqueID"), TheFile().groupUID}}}}},
        {QStringLiteral("key"), QStringLiteral("actions")}};
    return arguments;
}

// The model the editor holds: the macro loaded once.
MMacroDomain& Domain()
{
    static MMacroDomain* domain = [] {
        TTriggerManagerDomain::CreateTriggerManagers();
        auto* made = new MMacroDomain;
        made->LoadFromPropertyList(TheFile().root, std::nullopt);
        return made;
    }();
    return *domain;
}

// One Elements call as a script's arrives; the number of specifiers in its reply.
qsizetype ElementsOnce()
{
    QVASApplication::ClearCaches();
    qsizetype count = -1;
    QVEditorScripting::Perform(QStringLiteral("Elements"), ElementsArguments(),
                               QVBusReply([&](const QVariant& result) { count = result.toList().size(); },
                                          [&](int, const QString&) { count = -1; }));
    return count;
}

double OursMicroseconds()
{
    const auto start = std::chrono::steady_clock::now();
    const qsizetype count = ElementsOnce();
    const double elapsed = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    return count == kBenchActionCount ? elapsed : -1;
}


// The dictionaries for the peer, written once.
const QString& PeerFile()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString out = folder.filePath(QStringLiteral("actions.plist"));
        QFile file(out);
        const QVResult<QByteArray> bytes = PlistToData(TheFile().actions);
        if (!bytes.ok() || !file.open(QIODevice::WriteOnly) || file.write(bytes.value()) != bytes.value().size())
            qFatal("The dictionaries for the peer cannot be written");
        return out;
    }();
    return path;
}

} // namespace

static void BM_ElementsOfActionsOurs(benchmark::State& state)
{
    Domain();
    for (auto _ : state)
        if (ElementsOnce() != kBenchActionCount)
            return state.SkipWithError("Elements failed");
}
BENCHMARK(BM_ElementsOfActionsOurs)->Unit(benchmark::kMicrosecond);

static void BM_ActionsToXMLLibplistPeer(benchmark::State& state)
{
    LibplistXMLPeer::Replay(state, PeerFile());
}
BENCHMARK(BM_ActionsToXMLLibplistPeer)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

static void BM_ElementsPairedRounds(benchmark::State& state)
{
    Domain();
    // A round of each: the peer's median of 20 conversions in its process, ours of 20.
    LibplistXMLPeer::PairedRounds(state, 20, [] { return OursMicroseconds(); }, PeerFile());
}
BENCHMARK(BM_ElementsPairedRounds)->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return LibplistXMLPeer::Main(argc, argv, kBenchActionCount, [](plist_t root)
                                 {
                                     for (uint32_t i = 0; i < plist_array_get_size(root); ++i)
                                         LibplistXMLPeer::ToXML(plist_array_get_item(root, i));
                                 });
}
