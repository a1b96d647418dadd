// Opening the application pop-up that lists every application, with 1,500 desktop entries
// installed: with the installed-application cache warm (what every opening after the first
// costs) and cold (the first opening, or one after two idle minutes: every entry read and every
// icon found again). The peer is a bare Qt program that reads the same entries with its own line
// parsing (no QSettings), sorts the names and fills a QMenu with them and their icons at 16
// pixels, then shows it. Each figure is the time from the click to the shown, painted menu; the
// peer runs in a process of its own with default settings (offscreen, as ours) and reports the
// mean of ten runs after one warm-up.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QProcess>

#include "BenchSupport.h"
#include "EditorFields/Popups/ApplicationPopupMenuController.h"
#include "HIFramework/QVApplication.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindow.h"
#include "MFramework/CopyAllApplications.h"
#include "Platform/ApplicationIcons.h"
#include "Platform/Desktop.h"
#include "Platform/Simulated/SimulatedDesktop.h"

namespace
{
constexpr int kEntries = 1500;
constexpr int kIcons = 50;

QString EntriesFolder()
{
    return QDir::tempPath() + QStringLiteral("/bench-application-menu/applications");
}

QString IconPath(int i)
{
    return QDir::tempPath() + QStringLiteral("/bench-application-menu/icons/app%1.png").arg(i);
}

// Entries as packages install them, each naming one of fifty 48-pixel icons by its path.
void MakeEntries()
{
    QDir(QDir::tempPath() + QStringLiteral("/bench-application-menu")).removeRecursively();
    QDir().mkpath(EntriesFolder());
    QDir().mkpath(QFileInfo(IconPath(0)).path());
    for (int i = 0; i < kIcons; ++i)
    {
        QImage image(48, 48, QImage::Format_ARGB32);
        image.fill(QColor::fromHsv(i * 7, 200, 200));
        image.save(IconPath(i));
    }
    for (int i = 0; i < kEntries; ++i)
    {
        QFile file(EntriesFolder() + QStringLiteral("/bench-app-%1.desktop").arg(i, 4, 10, QLatin1Char('0')));
        (void)file.open(QIODevice::WriteOnly);
        file.write(QStringLiteral(
                       "[Desktop Entry]\nType=Application\nName=Application %1\nComment=An application of "
                       "the benchmark\nExec=/bin/false %%U\nIcon=%2\nCategories=Office;\nTerminal=false\n")
                       .arg((i * 7919) % kEntries)
                       .arg(IconPath(i % kIcons))
                       .toUtf8());
    }
}

void ShowAndClose(QMenu* menu)
{
    while (!menu->isVisible())
        QCoreApplication::processEvents();
    menu->repaint();
    menu->hide();
}

// ---- ours ----
class ApplicationMenuBench
{
public:
    ApplicationMenuBench() : mWindow(QRectF(100, 100, 400, 200))
    {
        mButton = new QVPopUpButton(QRectF(10, 10, 200, 24));
        mWindow.contentView()->addSubview(mButton);
        mWindow.show();
        mPopup = std::make_unique<ApplicationPopupMenuController>(mButton);
        // Every application from now on; that first opening is closed again.
        mPopup->doSelectMoreApplications(nullptr);
        ShowAndClose(mButton->menu());
    }
    void Open()
    {
        mButton->performClick(nullptr);
        ShowAndClose(mButton->menu());
    }
    qsizetype Items() const { return mButton->menu()->actions().size(); }

private:
    QVWindow mWindow;
    QVPopUpButton* mButton;
    std::unique_ptr<ApplicationPopupMenuController> mPopup;
};

void OpenWarm(benchmark::State& state)
{
    ApplicationMenuBench bench;
    for (auto _ : state)
        bench.Open();
    state.counters["items"] = double(bench.Items());
}

void OpenCold(benchmark::State& state)
{
    ApplicationMenuBench bench;
    for (auto _ : state)
    {
        state.PauseTiming();
        CopyAllApplications::ForgetCacheForTesting();
        Platform::ForgetApplicationIcons();
        state.ResumeTiming();
        bench.Open();
    }
    state.counters["items"] = double(bench.Items());
}

// ---- the bare peer, in a process of its own ----
struct PeerEntry
{
    QString name;
    QString icon;
};

QList<PeerEntry> PeerReadEntries()
{
    QList<PeerEntry> entries;
    for (const QString& file : QDir(EntriesFolder()).entryList({QStringLiteral("*.desktop")}, QDir::Files))
    {
        QFile entry(EntriesFolder() + u'/' + file);
        if (!entry.open(QIODevice::ReadOnly))
            continue;
        PeerEntry found;
        bool inGroup = false;
        bool application = false;
        for (const QByteArray& line : entry.read(64 * 1024).split('\n'))
        {
            if (line.startsWith('['))
                inGroup = line == "[Desktop Entry]";
            else if (!inGroup)
                continue;
            else if (line.startsWith("Name="))
                found.name = QString::fromUtf8(line.mid(5));
            else if (line.startsWith("Icon="))
                found.icon = QString::fromUtf8(line.mid(5));
            else if (line == "Type=Application")
                application = true;
        }
        if (application && !found.name.isEmpty())
            entries << found;
    }
    return entries;
}

double PeerOpenOnce(QWidget& anchor)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    QList<PeerEntry> entries = PeerReadEntries();
    QCollator collator;
    collator.setNumericMode(true);
    std::sort(entries.begin(), entries.end(),
              [&](const PeerEntry& a, const PeerEntry& b) { return collator.compare(a.name, b.name) < 0; });
    QMenu menu(&anchor);
    for (const PeerEntry& entry : entries)
        menu.addAction(QIcon(QPixmap::fromImage(
                           QImage(entry.icon).scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation))),
                       entry.name);
    menu.popup(anchor.mapToGlobal(QPoint(10, 10)));
    ShowAndClose(&menu);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int RunPeer()
{
    QWidget anchor;
    anchor.resize(400, 200);
    anchor.show();
    PeerOpenOnce(anchor);
    constexpr int kRuns = 10;
    double ms = 0;
    for (int i = 0; i < kRuns; ++i)
        ms += PeerOpenOnce(anchor);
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
            state.SkipWithError("the peer process failed");
            return;
        }
        state.SetIterationTime(ms / 1e3);
    }
}
} // namespace

BENCHMARK(OpenWarm)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(OpenCold)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BarePeer)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--peer") == 0)
    {
        QApplication app(argc, argv);
        return RunPeer();
    }
    QVBenchmarkHome home;
    Platform::RecordMainThread();
    const auto app = QVApplication::CreateGuiApplication(argc, argv, QStringLiteral("offscreen"));
    MakeEntries();
    CopyAllApplications::SetFoldersForTesting(QStringList{EntriesFolder()});
    Platform::XDesktop::Install(std::make_shared<Platform::SimulatedDesktop>());
    const int status = QVRunBenchmarks(argc, argv);
    QDir(QDir::tempPath() + QStringLiteral("/bench-application-menu")).removeRecursively();
    return status;
}
