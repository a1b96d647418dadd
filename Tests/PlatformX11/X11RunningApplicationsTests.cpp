#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "MFramework/XApplicationIdentifier.h"
#include "OutsidePrograms.h"
#include "Platform/X11/X11Desktop.h"
#include "Platform/X11/X11Windows.h"
#include "PrivateXServer.h"
#include "TestSupport.h"
#include "X11TestClient.h"
#include "X11WishProgram.h"
#include "XCAF/HandleAppLaunchQuitReceiver.h"
#include "XCAF/HandleFrontAppChangedReceiver.h"
#include "XCAF/XRunningApplicationsList.h"

using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{

struct Recorder : HandleFrontAppChangedReceiver, HandleAppLaunchQuitReceiver
{
    QStringList log;
    void HandleFrontAppChanged(const QVRRunningApplication& now, const QVRRunningApplication&) override
    {
        log << QStringLiteral("front ") + now.name();
    }
    QString ReceiverClassName() const override { return QStringLiteral("Recorder"); }
    void HandleAppLaunched(const QVRRunningApplication& application) override
    {
        log << QStringLiteral("launched ") + application.name();
    }
    void HandleAppQuit(const QVRRunningApplication& application) override
    {
        log << QStringLiteral("quit ") + application.name();
    }
};

// Two programs with different executables own the test windows, so /proc tells them apart.
std::unique_ptr<QProcess> Start(const QString& program, const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->start(program, arguments);
    EXPECT_TRUE(process->waitForStarted());
    return process;
}

} // namespace

TEST(X11RunningApplications, LaunchesFrontChangesAndQuitsArriveInOrderAndOperationsAct)
{
    QV_PRIVATE_X_SERVER(display, true);
    X11TestClient client(display);
    auto opened = Platform::X11Desktop::Open(display);
    ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    auto desktop = *opened;
    Platform::XDesktop::Install(desktop);

    auto sleeper = Start(OutsideProgram("sleep"), {QStringLiteral("60")});
    const xcb_window_t first = client.MakeWindow(QRect(50, 50, 200, 100), sleeper->processId());
    // Until the list has settled on the one program: while the window manager is still coming
    // up, this process's own windows can show for a moment as an application of their own.
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            const auto applications = desktop->RunningApplications().value();
            return applications.size() == 1 && applications.front().processIdentifier == sleeper->processId();
        }));
    // And until the window manager has taken the window and made it active: on a busy machine it
    // may do so only after the next window shows, bringing this one forward again.
    ASSERT_TRUE(RunMainLoopUntil([&] { return client.ActiveWindow() == first; }));
    XRunningApplicationsList::Start();
    Recorder recorder;

    auto tail = Start(OutsideProgram("tail"), {QStringLiteral("-f"), QStringLiteral("/dev/null")});
    const xcb_window_t second = client.MakeWindow(QRect(300, 50, 200, 100), tail->processId());
    ASSERT_TRUE(RunMainLoopUntil([&] { return recorder.log.size() >= 2; }))
        << recorder.log.join(u',').toStdString();
    EXPECT_EQ(recorder.log, (QStringList{QStringLiteral("launched tail"), QStringLiteral("front tail")}));

    // Switching through the identity brings the other application forward.
    recorder.log.clear();
    const XApplicationIdentifier sleepApp(
        *XRunningApplicationsList::FirstApplicationWithName(QStringLiteral("sleep"), 0));
    sleepApp.Switch(true, false, false);
    ASSERT_TRUE(RunMainLoopUntil([&] { return !recorder.log.isEmpty(); }));
    EXPECT_EQ(recorder.log, QStringList{QStringLiteral("front sleep")});

    // Hiding minimises its windows; the application is then hidden, and still running.
    const QVRRunningApplication tailRecord = *XRunningApplicationsList::FirstApplicationWithName(QStringLiteral("tail"), 0);
    EXPECT_FALSE(tailRecord.isHidden());
    XApplicationIdentifier(tailRecord).Hide();
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            for (const Platform::DesktopWindow& window : desktop->Windows().value())
                if (window.windowNumber == qint64(second))
                    return !window.onScreen;
            return false;
        }));
    ASSERT_TRUE(RunMainLoopUntil([&] { return tailRecord.isHidden(); }));
    EXPECT_FALSE(tailRecord.isBackgroundApp());
    EXPECT_FALSE(recorder.log.contains(QStringLiteral("quit tail")));

    // Force-quitting ends the process; its window goes with it and the list reports the quit.
    recorder.log.clear();
    sleepApp.ForceQuit(false);
    ASSERT_TRUE(sleeper->waitForFinished(5000));
    xcb_destroy_window(client.Raw(), first);
    client.Sync();
    ASSERT_TRUE(RunMainLoopUntil([&] { return recorder.log.contains(QStringLiteral("quit sleep")); }))
        << recorder.log.join(u',').toStdString();

    XRunningApplicationsList::Stop();
    Platform::XDesktop::Install(nullptr);
    tail->kill();
    tail->waitForFinished();
}

TEST(X11RunningApplications, WindowKindsGiveBackgroundAndHidingWithoutWindowManagerKeepsTheApplication)
{
    QV_PRIVATE_X_SERVER(display, false);
    X11TestClient client(display);
    auto opened = Platform::X11Desktop::Open(display);
    ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    auto desktop = *opened;
    Platform::XDesktop::Install(desktop);

    auto sleeper = Start(OutsideProgram("sleep"), {QStringLiteral("60")});
    auto tail = Start(OutsideProgram("tail"), {QStringLiteral("-f"), QStringLiteral("/dev/null")});
    client.MakeWindow(QRect(50, 50, 200, 100), sleeper->processId());
    // A panel is all the other process shows: it is no application a user works in.
    const xcb_window_t panel = client.MakeWindow(QRect(0, 0, 400, 20), tail->processId(), 0, false);
    const xcb_atom_t dock = client.Atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(client.Raw(), XCB_PROP_MODE_REPLACE, panel, client.Atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                        32, 1, &dock);
    xcb_map_window(client.Raw(), panel);
    client.Sync();
    ASSERT_TRUE(RunMainLoopUntil([&] { return desktop->RunningApplications().value().size() == 2; }));
    for (const Platform::DesktopApplication& application : desktop->RunningApplications().value())
    {
        SCOPED_TRACE(application.name.toStdString());
        EXPECT_EQ(application.background, application.processIdentifier == tail->processId());
        EXPECT_FALSE(application.hidden);
    }

    XRunningApplicationsList::Start();
    Recorder recorder;
    const std::vector<QVRRunningApplication> foreground = XRunningApplicationsList::GetForegroundApplicationsSortedByUse();
    ASSERT_EQ(foreground.size(), 1u);
    EXPECT_EQ(foreground.front().name(), QStringLiteral("sleep"));
    EXPECT_EQ(XRunningApplicationsList::GetApplication(1)->name(), QStringLiteral("sleep"));

    // Without a window manager hiding unmaps the windows; the application stays listed, hidden.
    const QVRRunningApplication sleepRecord = foreground.front();
    ASSERT_TRUE(sleepRecord.hide());
    EXPECT_TRUE(sleepRecord.isHidden());
    XRunningApplicationsList::UpdateNow();
    EXPECT_TRUE(XRunningApplicationsList::FindApplicationWithRunningApplication(sleepRecord));
    EXPECT_FALSE(recorder.log.contains(QStringLiteral("quit sleep"))) << recorder.log.join(u',').toStdString();
    ASSERT_TRUE(sleepRecord.unhide());
    EXPECT_FALSE(sleepRecord.isHidden());

    XRunningApplicationsList::Stop();
    Platform::XDesktop::Install(nullptr);
    for (auto* process : {sleeper.get(), tail.get()})
    {
        process->kill();
        process->waitForFinished();
    }
}

// One interpreter showing windows of two WM_CLASS classes runs two applications, named by their
// classes, though Tk names no process on its windows: the server says which process made them.
// The first keeps the process identifier; the second is numbered apart and still reaches its
// process through the desktop's operations.
TEST(X11RunningApplications, OneInterpretersWindowsOfTwoClassesAreTwoApplications)
{
    QV_PRIVATE_X_SERVER(display, false);
    X11WishProgram wish(display);
    if (!wish.Problem().isEmpty())
        GTEST_SKIP() << wish.Problem().toStdString();
    auto opened = Platform::X11Desktop::Open(display);
    ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    auto desktop = *opened;
    Platform::XDesktop::Install(desktop);

    ASSERT_TRUE(wish.Show({QStringLiteral("QvJournal"), QStringLiteral("Journal"), QStringLiteral("200x100+10+10")}));
    ASSERT_TRUE(wish.Show({QStringLiteral("QvMemo"), QStringLiteral("Memo"), QStringLiteral("200x100+300+10")}));
    // The interpreter's applications, by name (windows other tests of the process left on the
    // server do not count).
    std::map<QString, qint64> numbers;
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            numbers.clear();
            for (const Platform::DesktopApplication& application : desktop->RunningApplications().value())
                if (QFileInfo(application.path).fileName().startsWith(QLatin1String("wish")))
                    numbers[application.name] = application.processIdentifier;
            return numbers.size() == 2;
        }));
    ASSERT_TRUE(numbers.contains(QStringLiteral("QvJournal")) && numbers.contains(QStringLiteral("QvMemo")))
        << "the applications are not named by their classes";
    const qint64 journal = numbers[QStringLiteral("QvJournal")];
    const qint64 memo = numbers[QStringLiteral("QvMemo")];
    EXPECT_EQ(journal, wish.ProcessIdentifier());
    EXPECT_GE(memo, Platform::kFirstNonProcessApplication);
    int seen = 0;
    for (const Platform::DesktopWindow& window : desktop->Windows().value())
    {
        if (window.title != QStringLiteral("Journal") && window.title != QStringLiteral("Memo"))
            continue;
        SCOPED_TRACE(window.title->toStdString());
        ++seen;
        EXPECT_EQ(window.processIdentifier, window.title == QStringLiteral("Journal") ? journal : memo);
    }
    EXPECT_EQ(seen, 2);

    ASSERT_TRUE(wish.Show({QStringLiteral("QvDraft"), QStringLiteral("Draft"), QStringLiteral("200x100+600+10")}));
    XRunningApplicationsList::Start();
    std::optional<QVRRunningApplication> memoRecord, draftRecord;
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            XRunningApplicationsList::UpdateNow();
            memoRecord = XRunningApplicationsList::FirstApplicationWithName(QStringLiteral("QvMemo"), 0);
            draftRecord = XRunningApplicationsList::FirstApplicationWithName(QStringLiteral("QvDraft"), 0);
            return memoRecord && draftRecord;
        }));
    const auto journalRecord = XRunningApplicationsList::FirstApplicationWithName(QStringLiteral("QvJournal"), 0);
    ASSERT_TRUE(journalRecord);
    EXPECT_FALSE(memoRecord->isTerminated());

    // An application that is not the whole process ends with its last window.
    ASSERT_TRUE(wish.Destroy(2));
    ASSERT_TRUE(RunMainLoopUntil([&] { return memoRecord->isTerminated(); }));
    EXPECT_FALSE(journalRecord->isTerminated());
    EXPECT_FALSE(draftRecord->isTerminated());

    // Force-quitting one of them ends the interpreter, and with it every one.
    ASSERT_TRUE(draftRecord->forceTerminate());
    ASSERT_TRUE(wish.Process().waitForFinished(5000));
    ASSERT_TRUE(RunMainLoopUntil([&] { return draftRecord->isTerminated(); }));
    EXPECT_TRUE(journalRecord->isTerminated());
    XRunningApplicationsList::Stop();
    Platform::XDesktop::Install(nullptr);
}

// How an application is described from what its window tells: its desktop entry's name (here an
// entry of the test's own that starts this very command line), else its WM_CLASS class, else its
// executable; a window of another host with no program of its name here is still a record, known
// by its class.
TEST(X11RunningApplications, ApplicationsAreNamedByEntryThenClassThenExecutable)
{
    const QString sleepPath = QStandardPaths::findExecutable(OutsideProgram("sleep"));
    ASSERT_FALSE(sleepPath.isEmpty());
    const QString entries = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
    ASSERT_TRUE(QDir().mkpath(entries));
    ASSERT_TRUE(TestSupport::WriteFile(entries + QStringLiteral("/quavrel-nap.desktop"),
                                       QStringLiteral("[Desktop Entry]\nType=Application\nName=Quavrel Nap\nExec=%1 61\n")
                                           .arg(sleepPath)
                                           .toUtf8()));
    auto napping = Start(OutsideProgram("sleep"), {QStringLiteral("61")});
    auto sleeping = Start(OutsideProgram("sleep"), {QStringLiteral("62")});
    const struct
    {
        const char* name;
        qint64 process;
        QString instance, wmClass;
        QString expectedName, expectedBundle;
        bool hasPath;
    } cases[] = {
        {"entry by command line", napping->processId(), QString(), QString(), QStringLiteral("Quavrel Nap"),
         QStringLiteral("quavrel-nap"), true},
        {"class", sleeping->processId(), QStringLiteral("nap"), QStringLiteral("Napper"), QStringLiteral("Napper"), QString(), true},
        {"executable", sleeping->processId(), QString(), QString(), QStringLiteral("sleep"), QString(), true},
        {"another host's program found here", 0, QStringLiteral("sh"), QStringLiteral("Shell"), QStringLiteral("Shell"),
         QString(), true},
        {"another host's program", 0, QStringLiteral("qv-remote-only"), QStringLiteral("QvRemote"),
         QStringLiteral("QvRemote"), QStringLiteral("QvRemote"), false},
    };
    qint64 number = Platform::kFirstNonProcessApplication + 100;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Platform::DesktopApplication described =
            Platform::DescribeApplication(++number, c.process, c.instance, c.wmClass);
        EXPECT_EQ(described.processIdentifier, number);
        EXPECT_EQ(described.name, c.expectedName);
        EXPECT_EQ(described.bundleIdentifier, c.expectedBundle);
        EXPECT_EQ(!described.path.isEmpty(), c.hasPath) << described.path.toStdString();
        const QVRRunningApplication record = QVRRunningApplication::RunningApplicationWithDescription(described);
        ASSERT_TRUE(record);
        EXPECT_EQ(record.name(), c.expectedName);
        EXPECT_FALSE(record.bundleIdentifier().isEmpty());
    }
    for (auto* process : {napping.get(), sleeping.get()})
    {
        process->kill();
        process->waitForFinished();
    }
}

// The desktop describes a running application by its desktop entry from when the entry is
// installed, and by its class again once the entry is removed, whatever it described before.
// (The running list's records keep the name they were made with, as long as they are held.)
TEST(X11RunningApplications, AnEntryInstalledOrRemovedRenamesARunningApplication)
{
    QV_PRIVATE_X_SERVER(display, false);
    X11WishProgram wish(display);
    if (!wish.Problem().isEmpty())
        GTEST_SKIP() << wish.Problem().toStdString();
    auto opened = Platform::X11Desktop::Open(display);
    ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    auto desktop = *opened;
    ASSERT_TRUE(wish.Show({QStringLiteral("QvAlmanac"), QStringLiteral("Almanac"), QStringLiteral("200x100+10+10")}));
    const auto named = [&](const QString& name, const QString& bundle) {
        return RunMainLoopUntil([&] {
            for (const Platform::DesktopApplication& application : desktop->RunningApplications().value())
                if (application.processIdentifier == wish.ProcessIdentifier())
                    return application.name == name && application.bundleIdentifier == bundle;
            return false;
        });
    };
    ASSERT_TRUE(named(QStringLiteral("QvAlmanac"), QString()));

    const QString entry = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications/quavrel-almanac.desktop");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(entry).path()));
    ASSERT_TRUE(TestSupport::WriteFile(entry, "[Desktop Entry]\nType=Application\nName=Quavrel Almanac\n"
                                              "Exec=/bin/true\nStartupWMClass=QvAlmanac\n"));
    EXPECT_TRUE(named(QStringLiteral("Quavrel Almanac"), QStringLiteral("quavrel-almanac")));
    ASSERT_TRUE(QFile::remove(entry));
    EXPECT_TRUE(named(QStringLiteral("QvAlmanac"), QString()));
}

// On a server that cannot say which process made a window (here one without the X-Resource
// extension, as for clients of other hosts) and without _NET_WM_PID, each window is an
// application of its own, named by its class; force-quitting it disconnects its client.
TEST(X11RunningApplications, WindowsOfNoKnownProcessAreApplicationsOfTheirOwn)
{
    const QString xvfb = QStandardPaths::findExecutable(OutsideProgram("Xvfb"));
    if (xvfb.isEmpty())
    {
        if (TestSupport::PrivateXServer::Required())
            FAIL() << "Xvfb is not installed";
        GTEST_SKIP() << "Xvfb is not installed";
    }
    QProcess server;
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                        QStringLiteral("-extension"), QStringLiteral("X-Resource"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("800x600x24")});
    QByteArray number;
    // As for the shared server: on a loaded two-core machine Xvfb's start alone can take 20 s.
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            number += server.readAllStandardOutput();
            return number.endsWith('\n') || server.state() == QProcess::NotRunning;
        },
        40))
        << "Xvfb did not report its display";
    const QString display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    {
        X11WishProgram wish(display);
        if (!wish.Problem().isEmpty())
            GTEST_SKIP() << wish.Problem().toStdString();
        auto opened = Platform::X11Desktop::Open(display);
        ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
        auto desktop = *opened;
        ASSERT_TRUE(wish.Show({QStringLiteral("QvRemote"), QStringLiteral("First"), QStringLiteral("100x80+10+10")}));
        ASSERT_TRUE(wish.Show({QStringLiteral("QvRemote"), QStringLiteral("Second"), QStringLiteral("100x80+200+10")}));
        std::vector<Platform::DesktopApplication> applications;
        ASSERT_TRUE(RunMainLoopUntil([&] { return (applications = desktop->RunningApplications().value()).size() == 2; }));
        for (const Platform::DesktopApplication& application : applications)
        {
            EXPECT_EQ(application.name, QStringLiteral("QvRemote"));
            EXPECT_EQ(application.bundleIdentifier, QStringLiteral("QvRemote"));
            EXPECT_GE(application.processIdentifier, Platform::kFirstNonProcessApplication);
            EXPECT_TRUE(QVRRunningApplication::RunningApplicationWithDescription(application));
        }
        EXPECT_NE(applications[0].processIdentifier, applications[1].processIdentifier);
        std::set<qint64> owners;
        for (const Platform::DesktopWindow& window : desktop->Windows().value())
            owners.insert(window.processIdentifier);
        EXPECT_EQ(owners, (std::set<qint64>{applications[0].processIdentifier, applications[1].processIdentifier}));

        const qint64 first = applications[0].processIdentifier;
        EXPECT_TRUE(desktop->IsProcessRunning(first));
        ASSERT_TRUE(desktop->TerminateApplication(first, true).ok());
        // The client goes, with every window it made.
        ASSERT_TRUE(wish.Process().waitForFinished(5000));
        ASSERT_TRUE(RunMainLoopUntil([&] { return !desktop->IsProcessRunning(first); }));
        EXPECT_TRUE(desktop->RunningApplications().value().empty());
    }
    server.kill();
    server.waitForFinished();
}
