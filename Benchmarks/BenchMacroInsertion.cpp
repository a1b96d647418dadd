// Importing 1,000 macros (10 actions each, from the shared generator with another seed) into a
// model loaded from the generated 10,000-macro file, merging into its groups of the same names,
// with every imported macro's paste repairs and the check of all action UIDs that ends the
// insertion; and that check alone over the loaded model's 100,000 and more actions. The peer is
// python3's plistlib loading the same 1,000 macros' file, in a process of its own with default
// settings ("PlistlibPeer": its time is the child's warm load, its first load a counter). Goals:
// the merge at most half of the peer; the check at most 20 ms.
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "Actions/Framework/HActionList.h"
#include "BenchGeneratedHome.h"
#include "BenchSupport.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroSmartGroup.h"
#include "Platform/Platform.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XPropertyList.h"

namespace
{
QTemporaryDir& Folder()
{
    static QTemporaryDir folder;
    return folder;
}

QString Generated(const QString& name, const QStringList& options)
{
    const QString out = Folder().filePath(name);
    QProcess generator;
    generator.start(QStringLiteral("python3"), QStringList{QVMacroFileGeneratorPath(), out} + options);
    if (!generator.waitForFinished(180000) || generator.exitCode() != 0)
        qFatal("The macro file generator failed: %s", generator.readAllStandardError().constData());
    return out;
}

const QString& LoadedPath()
{
    static const QString path = Generated(QStringLiteral("loaded.plist"), {QStringLiteral("--macros"), QStringLiteral("10000")});
    return path;
}

// Ten groups named as ten of the loaded file's, so that they merge into them.
const QString& ImportedPath()
{
    static const QString path =
        Generated(QStringLiteral("imported.plist"), {QStringLiteral("--macros"), QStringLiteral("1000"), QStringLiteral("--groups"),
                                                     QStringLiteral("10"), QStringLiteral("--seed"), QStringLiteral("2")});
    return path;
}

QVariant ReadRoot(const QString& path)
{
    const QVResult<QVariant> root = PlistReadFile(path);
    if (!root)
        qFatal("The generated file cannot be read");
    return *root;
}

class LoadedModel
{
public:
    LoadedModel()
    {
        TTriggerManagerDomain::CreateTriggerManagers();
        MMacroGroup::ResetActivationStateForTesting();
        MMacroDomain::ResetEditorStateForTesting();
        mDomain = std::make_unique<MMacroDomain>();
        mDomain->LoadFromPropertyList(ReadRoot(LoadedPath()), std::nullopt);
        MMacroDomain::NoteActionUIDsInUse();
    }
    ~LoadedModel()
    {
        mDomain.reset();
        TTriggerManagerDomain::Terminate();
    }
    MMacroDomain& Domain() { return *mDomain; }

private:
    std::unique_ptr<MMacroDomain> mDomain;
};

void MergeThousandMacros(benchmark::State& state)
{
    LoadedModel model;
    const QVariant items = PlistDictionary(ReadRoot(ImportedPath()))->value(MMacroDomain::MacroGroupsKey());
    size_t imported = 0;
    for (auto _ : state)
    {
        std::vector<MMacro*> macros;
        std::vector<MMacroSmartGroup*> smartGroups;
        imported = model.Domain().MergePropertyListFromArray(items, false, macros, smartGroups);
        state.PauseTiming();
        for (MMacro* macro : macros)
            macro->GetOwningGroup()->DeleteMacro(macro);
        state.ResumeTiming();
    }
    state.counters["macros"] = double(imported);
}

// The same from the file's bytes, as an import reads them.
void ReadAndMergeThousandMacros(benchmark::State& state)
{
    LoadedModel model;
    QFile file(ImportedPath());
    if (!file.open(QIODevice::ReadOnly))
        qFatal("The generated file cannot be read");
    const QByteArray bytes = file.readAll();
    for (auto _ : state)
    {
        const QVResult<QVariant> root = PlistFromData(bytes);
        std::vector<MMacro*> macros;
        std::vector<MMacroSmartGroup*> smartGroups;
        model.Domain().MergePropertyListFromArray(PlistDictionary(*root)->value(MMacroDomain::MacroGroupsKey()), false,
                                                  macros, smartGroups);
        state.PauseTiming();
        for (MMacro* macro : macros)
            macro->GetOwningGroup()->DeleteMacro(macro);
        state.ResumeTiming();
    }
}

void CheckNoDuplicateActionUIDs(benchmark::State& state)
{
    LoadedModel model;
    size_t actions = 0;
    MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro* macro) {
        std::as_const(*macro).GetActionList()->DoForEveryActionAndSubAction([&](HBaseAction&) { ++actions; });
    });
    for (auto _ : state)
        MMacroDomain::CheckNoDuplicateActionUIDs();
    state.counters["actions"] = double(actions);
}

// plistlib in a bare python3: the first load, then the best of five more (warm).
const char kPlistlibPeer[] = R"PY(
import plistlib, sys, time
data = open(sys.argv[1], "rb").read()
t = time.perf_counter(); plistlib.loads(data); cold = time.perf_counter() - t
warm = min((lambda s: (plistlib.loads(data), time.perf_counter() - s)[1])(time.perf_counter()) for _ in range(5))
print("%f %f" % (cold * 1e3, warm * 1e3))
)PY";

void PlistlibPeer(benchmark::State& state)
{
    double cold = 0;
    for (auto _ : state)
    {
        QProcess child;
        child.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kPlistlibPeer), ImportedPath()});
        double values[2] = {};
        if (!child.waitForFinished(120000) || child.exitCode() != 0 ||
            std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf", &values[0], &values[1]) != 2)
        {
            state.SkipWithError("the peer process failed");
            return;
        }
        state.SetIterationTime(values[1] / 1e3);
        cold += values[0];
    }
    state.counters["cold_ms"] = cold / double(state.iterations());
}
} // namespace

BENCHMARK(MergeThousandMacros)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadAndMergeThousandMacros)->Unit(benchmark::kMillisecond);
BENCHMARK(CheckNoDuplicateActionUIDs)->Unit(benchmark::kMillisecond);
BENCHMARK(PlistlibPeer)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    // Imports are the editor's: its registry of action UIDs tells the imported copies apart.
    Platform::SetProcessRole(Platform::ProcessRole::Editor);
    return QVBenchmarkMain(argc, argv);
}
