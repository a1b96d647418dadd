// The editor's field controls where a user waits for them:
//  - completing a path (kind Path) in a folder of 5,000 files, the 1,000 that begin with the
//    typed word, against a bare QDir::entryList of the folder filtered the same way and sorted
//    with a QCollator;
//  - completing a variable name (kind Variable) among 10,000 stored variables, the 1,000 that
//    begin with it, against the names read from the same database with bare sqlite3, filtered
//    and sorted the same way;
//  - one keystroke to repainted text in a text view holding 50 KB, against a bare QPlainTextEdit
//    holding the same text.
// Each peer runs in a child process of its own with default settings (offscreen, as ours); its
// time is the mean over ten warm runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "BenchSupport.h"
#include "Defines/QVVariables.h"
#include "EditorFields/ActionOnChangeTextView.h"
#include "HIFramework/QVApplication.h"
#include "HIFramework/QVWindow.h"
#include "Utility/Text/Completions.h"

namespace
{
constexpr int kFiles = 5000;
constexpr int kVariables = 10000;
const QString kFileWord = QStringLiteral("file1");
const QString kVariableWord = QStringLiteral("Name1");
constexpr int kExpected = 1000;
constexpr qsizetype kViewText = 50 * 1024;

QString FolderPath()
{
    return QDir::tempPath() + QStringLiteral("/bench-fields-folder");
}

void MakeFolder()
{
    QDir(FolderPath()).removeRecursively();
    QDir().mkpath(FolderPath());
    for (int i = 0; i < kFiles; ++i)
    {
        QFile file(FolderPath() + QStringLiteral("/file%1").arg(i, 4, 10, QLatin1Char('0')));
        (void)file.open(QIODevice::WriteOnly);
    }
}

QString ViewText()
{
    QString text;
    while (text.size() < kViewText)
        text += QStringLiteral("The quick brown fox jumps over the lazy dog %1\n").arg(text.size());
    return text.left(kViewText);
}

// One key as a user types a line: a letter, and a line break every 40 keys, so that the lines
// stay as long as written text's whatever the number of keys; then the repaint it causes.
void TypeOneKey(QPlainTextEdit* edit, int& typed)
{
    const bool lineBreak = ++typed % 40 == 0;
    QKeyEvent press(QEvent::KeyPress, lineBreak ? Qt::Key_Return : Qt::Key_A, Qt::NoModifier,
                    lineBreak ? QStringLiteral("\r") : QStringLiteral("a"));
    QCoreApplication::sendEvent(edit, &press);
    edit->viewport()->repaint();
}

// ---- ours ----

void PathCompletion(benchmark::State& state)
{
    const QString text = FolderPath() + u'/' + kFileWord;
    const QVRange range = Completions::RangeForCompletion(Completions::kFieldKindPath, text,
                                                          Completions::PartialWordRange(text, text.size()));
    for (auto _ : state)
    {
        const auto list = Completions::ForTextView(Completions::kFieldKindPath, text, range);
        if (!list || list->size() != kExpected)
        {
            state.SkipWithError("wrong completions");
            return;
        }
    }
}

void VariableCompletion(benchmark::State& state)
{
    for (auto _ : state)
    {
        const auto list = Completions::ForTextView(Completions::kFieldKindVariable, kVariableWord,
                                                   QVRange(0, kVariableWord.size()));
        if (!list || list->size() != kExpected)
        {
            state.SkipWithError("wrong completions");
            return;
        }
    }
}

void Keystroke(benchmark::State& state)
{

    QVWindow window(QRectF(100, 100, 600, 400));
    auto* view = new ActionOnChangeTextView(QRectF(0, 0, 600, 400));
    window.contentView()->addSubview(view);
    view->setActionStringValue(ViewText());
    window.show();
    QPlainTextEdit* edit = view->textEdit();
    edit->setFocus();
    edit->moveCursor(QTextCursor::End);
    int typed = 0;
    for (auto _ : state)
        TypeOneKey(edit, typed);
    view->stopCompletionTimer();
}

// ---- the bare peers, each in a process of its own ----

int PeerPath()
{
    QCollator collator;
    collator.setNumericMode(true);
    const auto once = [&] {
        const QString upper = kFileWord.toUpper();
        QStringList names;
        for (const QString& name : QDir(FolderPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            if (name.toUpper().startsWith(upper))
                names.append(name);
        std::sort(names.begin(), names.end(), collator);
        return names.size();
    };
    return once();
}

int PeerVariables()
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QVVariables::DatabasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK)
        return -1;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM variables", -1, &statement, nullptr);
    QStringList names;
    while (sqlite3_step(statement) == SQLITE_ROW)
    {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        if (name.startsWith(kVariableWord, Qt::CaseInsensitive))
            names.append(name);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    std::sort(names.begin(), names.end(), collator);
    return int(names.size());
}

double PeerKeystroke()
{
    QWidget window;
    window.resize(600, 400);
    auto* edit = new QPlainTextEdit(&window);
    edit->resize(600, 400);
    edit->setPlainText(ViewText());
    window.show();
    edit->setFocus();
    edit->moveCursor(QTextCursor::End);
    int typed = 0;
    const auto once = [&] { TypeOneKey(edit, typed); };
    using Clock = std::chrono::steady_clock;
    for (int i = 0; i < 20; ++i)
        once();
    constexpr int kRuns = 200;
    const auto start = Clock::now();
    for (int i = 0; i < kRuns; ++i)
        once();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kRuns;
}

int RunPeer(const char* which)
{
    using Clock = std::chrono::steady_clock;
    double ms = 0;
    if (std::strcmp(which, "keystroke") == 0)
        ms = PeerKeystroke();
    else
    {
        const auto run = std::strcmp(which, "path") == 0 ? PeerPath : PeerVariables;
        if (run() != kExpected)
            return 1;
        constexpr int kRuns = 10;
        for (int i = 0; i < kRuns; ++i)
        {
            const auto start = Clock::now();
            if (run() != kExpected)
                return 1;
            ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
        ms /= kRuns;
    }
    std::printf("%f\n", ms);
    return 0;
}

// Argument 0: the folder listing; 1: the variable names; 2: the keystroke.
void BarePeer(benchmark::State& state)
{
    static const char* const kNames[] = {"path", "variables", "keystroke"};
    for (auto _ : state)
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--peer"), QString::fromLatin1(kNames[state.range(0)]), QStringLiteral("-platform"),
                     QStringLiteral("offscreen")});
        double ms = 0;
        if (!child.waitForFinished(120000) || child.exitCode() != 0 ||
            std::sscanf(child.readAllStandardOutput().constData(), "%lf", &ms) != 1)
        {
            state.SkipWithError("the peer process failed");
            return;
        }
        state.SetIterationTime(ms / 1e3);
    }
}

void FillVariables()
{
    QVVariables::Start();
    int stored = 0;
    for (int i = 0; i < kVariables; ++i)
        QVVariables::Set(QVVariables::NullInstance(), QStringLiteral("Name%1").arg(i, 4, 10, QLatin1Char('0')),
                         QStringLiteral("value"), QStringLiteral("bench"), [&](bool) { ++stored; });
    while (stored < kVariables)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
}
} // namespace

BENCHMARK(PathCompletion)->Unit(benchmark::kMillisecond);
BENCHMARK(VariableCompletion)->Unit(benchmark::kMillisecond);
BENCHMARK(Keystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BarePeer)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--peer") == 0)
    {
        QApplication app(argc, argv);
        return RunPeer(argv[2]);
    }
    QVBenchmarkHome home;
    Platform::RecordMainThread();
    const auto app = QVApplication::CreateGuiApplication(argc, argv, QStringLiteral("offscreen"));
    InstallQuavrelHooks();
    MakeFolder();
    FillVariables();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QVVariables::Finish();
    QDir(FolderPath()).removeRecursively();
    return 0;
}
