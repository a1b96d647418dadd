// Listing 200 installed plug-ins for the action catalogue: cold (every description read and
// parsed again) and with the descriptions cached, beside the bare peer in a process of its own:
// the system's python3 (not a version manager's shim) listing the same folders and reading each
// description with plistlib. Each description has a name, a script, a result choice and three
// parameters, written as XML by plistlib.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QProcess>

#include "Actions/Scripts/APlugIn.h"
#include "BenchSupport.h"

namespace
{
constexpr int kPlugIns = 200;

const char kWritePlugIns[] = R"PY(
import os, plistlib, sys
root, count = sys.argv[1], int(sys.argv[2])
for n in range(count):
    folder = os.path.join(root, "Plug In %03d" % n)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Quavrel Action.plist"), "wb") as f:
        plistlib.dump({"Name": "Plug In %d" % n, "Script": "run.sh", "Results": "Window|Variable",
                       "Parameters": [{"Label": "Word", "Type": "String", "Default": "w%d" % n},
                                      {"Label": "Lines", "Type": "Text", "Default": "one\ntwo"},
                                      {"Label": "Mode", "Type": "PopupMenu", "Default": "a", "Menu": "a|b|c"}]}, f)
)PY";

// What the catalogue needs: the folders whose description loads.
const char kListPlugIns[] = R"PY(
import os, plistlib, sys
root = sys.argv[1]
names = []
for name in os.listdir(root):
    path = os.path.join(root, name, "Quavrel Action.plist")
    if not os.path.isdir(os.path.join(root, name)) or not os.path.exists(path):
        continue
    try:
        with open(path, "rb") as f:
            if isinstance(plistlib.load(f), dict):
                names.append(name)
    except Exception:
        pass
if len(names) != int(sys.argv[2]):
    sys.exit(1)
)PY";

void BM_ListPlugInsCold(benchmark::State& state)
{
    for (auto _ : state)
    {
        APlugIn::ClearCache();
        if (APlugIn::ListPlugIns().size() != kPlugIns)
            state.SkipWithError("not every plug-in was listed");
    }
}
BENCHMARK(BM_ListPlugInsCold)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ListPlugInsCached(benchmark::State& state)
{
    APlugIn::ListPlugIns();
    for (auto _ : state)
        if (APlugIn::ListPlugIns().size() != kPlugIns)
            state.SkipWithError("not every plug-in was listed");
}
BENCHMARK(BM_ListPlugInsCached)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bare peer, started afresh each time as the catalogue would be read by a tool of its own.
void BM_Python3PlistlibListing(benchmark::State& state)
{
    for (auto _ : state)
    {
        const int status = QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                             {QStringLiteral("-c"), QString::fromUtf8(kListPlugIns),
                                              APlugIn::PlugInsFolder(), QString::number(kPlugIns)});
        if (status != 0)
            state.SkipWithError("the peer failed");
    }
}
BENCHMARK(BM_Python3PlistlibListing)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    const QVBenchmarkHome home;
    Platform::RecordMainThread();
    QCoreApplication app(argc, argv);
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"),
                          {QStringLiteral("-c"), QString::fromUtf8(kWritePlugIns), APlugIn::PlugInsFolder(),
                           QString::number(kPlugIns)}) != 0)
    {
        std::fprintf(stderr, "could not write the plug-ins\n");
        return 1;
    }
    return QVRunBenchmarks(argc, argv);
}
