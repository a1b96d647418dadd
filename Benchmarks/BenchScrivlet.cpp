// One "string" evaluation through the engine's AppleScript client and the compile filter (its
// simulated engine answering "hello"), beside the bare peer: a plain C++ program that reads the
// same input and writes the same bytes, started with posix_spawn and read through pipes by this
// benchmark alone, in the same run. A third figure runs the client against the bare program, so
// what the filter program itself costs shows apart from the client's queue and conversion.
#include "BenchSupport.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Actions/Scripts/QVAppleScript.h"
#include "Platform/EngineEnvironment.h"
#include "QVBuiltPaths.h"

extern char** environ;

namespace
{
const QString kSource = QStringLiteral("text hello");

void BM_ScrivletStringEvaluation(benchmark::State& state)
{
    QVAppleScript::SetFilterPathForTesting(QString::fromUtf8(QV_SCRIVLET_PROGRAM));
    for (auto _ : state)
    {
        const QVariant result = QVAppleScript::Evaluate(QVAppleScript::Kind::String, kSource, 10);
        if (result != QVariant(QStringLiteral("hello")))
        {
            state.SkipWithError("the filter did not answer hello");
            break;
        }
    }
}
BENCHMARK(BM_ScrivletStringEvaluation)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClientWithBareProgram(benchmark::State& state)
{
    QVAppleScript::SetFilterPathForTesting(QString::fromUtf8(QV_BARE_SCRIVLET));
    for (auto _ : state)
    {
        const QVariant result = QVAppleScript::Evaluate(QVAppleScript::Kind::String, kSource, 10);
        if (result != QVariant(QStringLiteral("hello")))
        {
            state.SkipWithError("the bare program did not answer hello");
            break;
        }
    }
}
BENCHMARK(BM_ClientWithBareProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: spawn, write the source, read to the end, reap.
QByteArray RunBare()
{
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
        return QByteArray();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = QV_BARE_SCRIVLET;
    char word[] = "string";
    char* argv[] = {program.data(), word, nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    QByteArray output;
    if (spawned == 0)
    {
        const QByteArray input = kSource.toUtf8();
        (void)!write(in[1], input.constData(), size_t(input.size()));
        close(in[1]);
        char buffer[4096];
        ssize_t count = 0;
        while ((count = read(out[0], buffer, sizeof buffer)) > 0)
            output.append(buffer, qsizetype(count));
        int status = 0;
        waitpid(pid, &status, 0);
    }
    else
    {
        close(in[1]);
    }
    close(out[0]);
    return output;
}

void BM_BarePeer(benchmark::State& state)
{
    for (auto _ : state)
        if (RunBare().size() != 47)
        {
            state.SkipWithError("the bare program wrote something else");
            break;
        }
}
BENCHMARK(BM_BarePeer)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    // Before any thread: the filter's children get the simulated engine from this map.
    Platform::EngineEnvironment::SetValue(QStringLiteral("QUAVREL_SCRIVLET_ENGINE"), QStringLiteral("simulated"));
    return QVBenchmarkMain(argc, argv);
}
