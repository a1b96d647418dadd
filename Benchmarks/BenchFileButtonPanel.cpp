// The open panel of a file button offering shell scripts only, where a user waits for it: from
// the click to the first listing of a folder of 5,000 files (every row listed and its enabled
// state decided by the owner's filter: extension, executable bit and, without an extension, the
// content), against a bare QFileDialog with a name filter only, listing the same folder. The
// peer runs in a child process of its own with default settings (offscreen, as ours); each of
// its runs is a dialog of its own, so each is a first listing too.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QProcess>
#include <QSortFilterProxyModel>

#include "BenchEditorMain.h"
#include "Defines/QVFileTypes.h"
#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/Files/FileReferenceButton.h"
#include "EditorFields/Files/FileReferenceButtonController.h"
#include "HIFramework/QVWindow.h"

namespace
{
constexpr int kFiles = 5000;
using Clock = std::chrono::steady_clock;

QString FolderPath()
{
    return QDir::tempPath() + QStringLiteral("/bench-file-button-folder");
}

// A tenth scripts by extension, a tenth executables without one, the rest plain text.
void MakeFolder()
{
    QDir(FolderPath()).removeRecursively();
    QDir().mkpath(FolderPath());
    for (int i = 0; i < kFiles; ++i)
    {
        const QString name = i % 10 == 0   ? QStringLiteral("script%1.sh").arg(i)
                             : i % 10 == 1 ? QStringLiteral("tool%1").arg(i)
                                           : QStringLiteral("notes%1.txt").arg(i);
        QFile file(FolderPath() + u'/' + name);
        if (!file.open(QIODevice::WriteOnly))
            continue;
        file.write(i % 10 < 2 ? "#!/bin/sh\necho hi\n" : "words\n");
        file.close();
        ::chmod(QFile::encodeName(file.fileName()).constData(), i % 10 < 2 ? 0700 : 0600);
    }
}

// Waits until the model has listed the folder (`rows` of it), then asks every row whether it is
// enabled, as the list asks the rows it shows; the number of enabled files.
int ListAndDecide(QFileSystemModel* files, QAbstractItemModel* shown, QSortFilterProxyModel* proxy, int rows)
{
    bool loaded = false;
    const QMetaObject::Connection connection =
        QObject::connect(files, &QFileSystemModel::directoryLoaded, files,
                         [&](const QString& path) { loaded = loaded || path == FolderPath(); });
    const QModelIndex folder = files->index(FolderPath());
    while (!loaded || files->rowCount(folder) < rows)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QObject::disconnect(connection);
    const QModelIndex parent = proxy ? proxy->mapFromSource(folder) : folder;
    int enabled = 0;
    for (int row = 0; row < shown->rowCount(parent); ++row)
        if (shown->flags(shown->index(row, 0, parent)) & Qt::ItemIsEnabled)
            ++enabled;
    return enabled;
}

class ShellScriptOwner : public FileReferenceButtonDelegate
{
public:
    void fileReferenceButtonSetPath(FileReferenceButtonController*, const QString&) override {}
    bool fileReferenceButtonCanChooseDirectory(FileReferenceButtonController*) override { return false; }
    bool fileReferenceButtonShouldShowFilename(FileReferenceButtonController*, const QString& path) override
    {
        return QVFileTypes::ShouldShowShellScriptFilename(path);
    }
};

// ---- ours ----

void FileButtonPanel(benchmark::State& state)
{
    QVWindow window(QRectF(100, 100, 400, 80));
    auto* field = new ActionOnChangeTextField(QRectF(10, 30, 300, 24));
    field->setCompletionFieldKind(Completions::kFieldKindPath);
    auto* button = new FileReferenceButton(QRectF(320, 26, 60, 32));
    window.contentView()->addSubview(field);
    window.contentView()->addSubview(button);
    window.show();
    ShellScriptOwner owner;
    FileReferenceButtonController controller(&owner, field, button);
    controller.setPath(FolderPath() + QStringLiteral("/script0.sh"));
    for (auto _ : state)
    {
        const auto start = Clock::now();
        controller.doFileAction(nullptr);
        QVOpenPanel* panel = controller.panel();
        auto* proxy = panel ? qobject_cast<QSortFilterProxyModel*>(panel->proxyModel()) : nullptr;
        auto* files = proxy ? qobject_cast<QFileSystemModel*>(proxy->sourceModel()) : nullptr;
        if (!files)
        {
            state.SkipWithError("no panel");
            return;
        }
        const int enabled = ListAndDecide(files, proxy, proxy, kFiles);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (enabled != kFiles / 5)
        {
            state.SkipWithError("the filter offered the wrong files");
            return;
        }
        panel->reject();
        QCoreApplication::processEvents();
    }
}

// ---- the bare peer, in a process of its own ----

int RunPeer()
{
    constexpr int kRuns = 5;
    double ms = 0;
    for (int run = 0; run <= kRuns; ++run)
    {
        const auto start = Clock::now();
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(QStringLiteral("Shell scripts (*.sh)"));
        dialog.setDirectory(FolderPath());
        dialog.open();
        auto* files = dialog.findChild<QFileSystemModel*>();
        if (!files)
        {
            std::fprintf(stderr, "the dialog has no file model\n");
            return 1;
        }
        // A name filter hides the other files unless it only disables them.
        ListAndDecide(files, files, nullptr, files->nameFilterDisables() ? kFiles : kFiles / 10);
        // The first run warms the disk cache, as the benchmark's own warm-up does.
        if (run > 0)
            ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        dialog.reject();
        QCoreApplication::processEvents();
    }
    std::printf("%f\n", ms / kRuns);
    return 0;
}

void BarePeer(benchmark::State& state)
{
    for (auto _ : state)
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--peer"), QStringLiteral("-platform"), QStringLiteral("offscreen")});
        double ms = 0;
        if (!child.waitForFinished(120000) || child.exitCode() != 0 ||
            std::sscanf(child.readAllStandardOutput().constData(), "%lf", &ms) != 1)
        {
            std::fprintf(stderr, "peer: exit %d status %d: %s\n", child.exitCode(), int(child.exitStatus()),
                         child.readAllStandardError().constData());
            state.SkipWithError("the peer process failed");
            return;
        }
        state.SetIterationTime(ms / 1e3);
    }
}
} // namespace

BENCHMARK(FileButtonPanel)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BarePeer)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--peer") == 0)
    {
        QApplication app(argc, argv);
        return RunPeer();
    }
    MakeFolder();
    const int result = QVOffscreenEditorBenchmarkMain(argc, argv);
    QDir(FolderPath()).removeRecursively();
    return result;
}
