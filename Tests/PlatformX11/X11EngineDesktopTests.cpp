// The engine program on a private X server with openbox, started on a macro file as a user starts
// it, asked for its desktop tokens over the bus as a script asks: screens are placed from the
// primary monitor's corner, and the front window and application follow the windows other
// clients make and activate, whatever those windows tell of their process.
#include <gtest/gtest.h>

#include <algorithm>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QProcess>

#include "AccessibleTestApplication.h"
#include "Engine/QVEngineBusService.h"
#include "EngineHealth.h"
#include "LogTestSupport.h"
#include "OutsidePrograms.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "X11TestClient.h"
#include "X11WishProgram.h"

using TestSupport::EngineOnX11;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{

QVariant EmptyMacroFile()
{
    return QVariantMap{
        {QStringLiteral("MacroDefaultsVersion"), qint64(1)},
        {QStringLiteral("MacroPreferencesVersion"), qint64(1)},
        {QStringLiteral("PreferenceSaveUUID"), QStringLiteral("5A1E4B00-0000-4000-8000-00000000D001")},
        {QStringLiteral("PreferenceSavedDate"), QStringLiteral("2026_12_18")},
        {QStringLiteral("MacroGroups"), QVariantList()},
    };
}

// The engine's expansion of `text`, asked over the bus as a script asks; the failure text when
// it answers none.
QString ProcessTokens(const QString& text)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kEngineBusName, kEngineBusPath, kEngineBusInterface,
                                                      QStringLiteral("ProcessTokens"));
    call << QVariantMap{{kBusDirectKey, text}};
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call, 20000);
    if (!RunMainLoopUntil([&] { return pending.isFinished(); }, 25))
        return QStringLiteral("(no answer)");
    const QDBusMessage reply = pending.reply();
    if (reply.type() == QDBusMessage::ErrorMessage || reply.arguments().isEmpty())
        return QStringLiteral("(failed: %1)").arg(reply.errorMessage());
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
}

// Waits until the engine expands `text` to `expected`; the last expansion when it never does.
testing::AssertionResult ExpandsTo(const QString& text, const QString& expected)
{
    QString last;
    if (RunMainLoopUntil([&] { return (last = ProcessTokens(text)) == expected; }, 15))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << text.toStdString() << " expands to \"" << last.toStdString()
                                       << "\", not \"" << expected.toStdString() << "\"";
}

} // namespace

TEST(X11EngineDesktop, ScreensAndThePointerArePlacedFromThePrimaryMonitor)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    X11TestClient client(display);
    ASSERT_TRUE(client.Ok());
    // The primary monitor sits right of the one at the root's corner.
    ASSERT_TRUE(client.SetMonitors({QRect(1280, 0, 640, 480), QRect(0, 0, 1280, 1024)}));
    EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = EmptyMacroFile()}));
    ASSERT_TRUE(engine.WaitUntilLaunched());

    EXPECT_TRUE(ExpandsTo(QStringLiteral("%Screen%Main%"), QStringLiteral("0,0,640,480")));
    EXPECT_TRUE(ExpandsTo(QStringLiteral("%Screen%1%"), QStringLiteral("-1280,0,1280,1024")));
    EXPECT_TRUE(ExpandsTo(QStringLiteral("%Screen%2%"), QStringLiteral("0,0,640,480")));
    xcb_warp_pointer(client.Raw(), XCB_NONE, client.Root(), 0, 0, 0, 0, 1290, 10);
    client.Sync();
    EXPECT_TRUE(ExpandsTo(QStringLiteral("%CurrentMouse%"), QStringLiteral("10,10")));
    xcb_warp_pointer(client.Raw(), XCB_NONE, client.Root(), 0, 0, 0, 0, 1000, 500);
    client.Sync();
    EXPECT_TRUE(ExpandsTo(QStringLiteral("%CurrentMouse%"), QStringLiteral("-280,500")));
    EXPECT_TRUE(engine.Quit());
}

// The front application and window follow activation to windows that name no process (Tk sets
// no _NET_WM_PID) and never keep answering the window in front before; one interpreter's windows
// of two classes are two applications, one named by the desktop entry of the test's own, the
// other by its class.
TEST(X11EngineDesktop, FrontWindowAndApplicationFollowWindowsThatNameNoProcess)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    X11TestClient client(display);
    ASSERT_TRUE(client.Ok());
    // One monitor over the whole root, so global frames are root frames.
    ASSERT_TRUE(client.SetMonitors({QRect(0, 0, 1920, 1080)}));
    X11WishProgram wish(display);
    if (!wish.Problem().isEmpty())
        GTEST_SKIP() << wish.Problem().toStdString();
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    const QString entries = (dataHome.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : dataHome) +
                            QStringLiteral("/applications");
    ASSERT_TRUE(QDir().mkpath(entries));
    ASSERT_TRUE(TestSupport::WriteFile(entries + QStringLiteral("/quavrel-ledger.desktop"),
                                       "[Desktop Entry]\nType=Application\nName=Quavrel Ledger\n"
                                       "Exec=quavrel-ledger-not-installed %F\nStartupWMClass=QvLedger\n"));
    EngineOnX11 engine;
    // The engine logs what the server refuses it.
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = EmptyMacroFile()}, QStringLiteral("X11")));
    ASSERT_TRUE(engine.WaitUntilLaunched());

    QProcess sleeper;
    sleeper.start(OutsideProgram("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(sleeper.waitForStarted());
    const xcb_window_t sleeping = client.MakeWindow(QRect(20, 20, 200, 100), sleeper.processId());
    client.SetTitle(sleeping, QStringLiteral("Sleeper Window"));
    ASSERT_TRUE(wish.Show({QStringLiteral("QvLedger"), QStringLiteral("Ledger Window"), QStringLiteral("220x120+400+300")}));
    ASSERT_TRUE(wish.Show({QStringLiteral("QvNotes"), QStringLiteral("Notes Window"), QStringLiteral("240x90+700+200")}));
    const xcb_window_t ledger = client.FindByClass(QStringLiteral("QvLedger"));
    const xcb_window_t notes = client.FindByClass(QStringLiteral("QvNotes"));
    ASSERT_NE(ledger, xcb_window_t(XCB_WINDOW_NONE));
    ASSERT_NE(notes, xcb_window_t(XCB_WINDOW_NONE));

    const QString tokens = QStringLiteral("%Application%1%|%FrontWindowName%|%FrontWindowFrame%");
    auto frame = [&](xcb_window_t window)
    {
        const QRect r = client.TopLevelRect(window);
        return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    const struct
    {
        const char* name;
        xcb_window_t window;
        QString application, title;
    } steps[] = {
        {"a window that names its process", sleeping, QStringLiteral("sleep"), QStringLiteral("Sleeper Window")},
        {"Tk window with a desktop entry", ledger, QStringLiteral("Quavrel Ledger"), QStringLiteral("Ledger Window")},
        {"the interpreter's other class", notes, QStringLiteral("QvNotes"), QStringLiteral("Notes Window")},
        {"back to the first", sleeping, QStringLiteral("sleep"), QStringLiteral("Sleeper Window")},
    };
    const qsizetype before = TestSupport::LogLines().size();
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        client.Activate(step.window);
        EXPECT_TRUE(ExpandsTo(tokens, step.application + u'|' + step.title + u'|' + frame(step.window)));
    }
    EXPECT_TRUE(engine.Quit());
    // Asking the server who made each window is answered, never refused.
    const QStringList lines = TestSupport::LogLines().mid(before);
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const QString& line) { return line.contains(u"X error"); }))
        << lines.join(u'\n').toStdString();
    sleeper.kill();
    sleeper.waitForFinished();
}

// Desktop entries name the windows the engine describes, read off its main thread: after the
// applications folder gains a 200 MB entry and an entry of its own among thousands, Tk windows
// are named by their entries (the huge one skipped, with one log line) while the engine stays
// small; the windows of a Qt and a GTK program are named by theirs.
// (Those two start their accessibility bridges, which the engine waits on for a bounded time of
// its own, so they come after the probed part.)
TEST(X11EngineDesktop, HugeDesktopEntriesNeverHoldTheEngine)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    X11TestClient client(display);
    ASSERT_TRUE(client.Ok());
    X11WishProgram wish(display);
    if (!wish.Problem().isEmpty())
        GTEST_SKIP() << wish.Problem().toStdString();
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    const QString entries = (dataHome.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : dataHome) +
                            QStringLiteral("/applications");
    ASSERT_TRUE(QDir().mkpath(entries));
    // The entries go with the test: later tests of the process share its data folder and would
    // see the test programs under these names.
    struct RemovedAtTheEnd
    {
        QString folder;
        ~RemovedAtTheEnd()
        {
            for (const QString& name : QDir(folder).entryList({QStringLiteral("quavrel-*.desktop"),
                                                               QStringLiteral("gtk-accessible-test-app.py.desktop")},
                                                              QDir::Files))
                QFile::remove(folder + u'/' + name);
        }
    } removed{entries};
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(TestSupport::WriteFile(entries + QStringLiteral("/quavrel-bulk-%1.desktop").arg(i),
                                           "[Desktop Entry]\nType=Application\nName=Bulk " + QByteArray::number(i) +
                                               "\nExec=/bin/true\nStartupWMClass=QvBulk" + QByteArray::number(i) + "\n"));
    // The test programs by the entries' IDs, which a window's class names whatever its case.
    ASSERT_TRUE(TestSupport::WriteFile(entries + QStringLiteral("/quavrel-accessible-test-app.desktop"),
                                       "[Desktop Entry]\nType=Application\nName=Quavrel Qt Program\nExec=/bin/true\n"));
    ASSERT_TRUE(TestSupport::WriteFile(entries + QStringLiteral("/gtk-accessible-test-app.py.desktop"),
                                       "[Desktop Entry]\nType=Application\nName=Quavrel GTK Program\nExec=/bin/true\n"));

    EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = EmptyMacroFile()}, QStringLiteral("X11")));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    // The first reading of the folders, at start, is waited for before anything is described;
    // what the engine must never be held by is the folder changing while it runs.
    TestSupport::EngineHealth starting(engine.Process());
    TestSupport::EngineHealth health(engine.Process());
    const auto named = [&](const QString& expected, TestSupport::EngineHealth& watch) {
        QString last;
        const bool ok = watch.ProbeUntil(
            [&] {
                watch.Measure([&] { last = ProcessTokens(QStringLiteral("%Application%1%")); });
                return last == expected;
            },
            20);
        return ok ? testing::AssertionSuccess() : testing::AssertionFailure() << "the front application is " << last.toStdString();
    };

    int placed = 0;
    const auto show = [&](const QString& wmClass) {
        if (!wish.Show({wmClass, wmClass + QStringLiteral(" Window"),
                        QStringLiteral("220x120+%1+300").arg(100 + 250 * (placed++ % 6))}))
            return false;
        const xcb_window_t shown = client.FindByClass(wmClass);
        if (shown == xcb_window_t(XCB_WINDOW_NONE))
            return false;
        client.Activate(shown);
        return true;
    };
    ASSERT_TRUE(show(QStringLiteral("QvBulk7")));
    ASSERT_TRUE(named(QStringLiteral("Bulk 7"), starting));

    // The folder changes while the engine runs: a huge entry and one for a Tk window's class.
    {
        QFile huge(entries + QStringLiteral("/quavrel-huge.desktop"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.write("[Desktop Entry]\nType=Application\nName=Quavrel Huge\nStartupWMClass=QvHuge\n") > 0);
        ASSERT_TRUE(huge.resize(qint64(200) * 1000 * 1000));
    }
    ASSERT_TRUE(TestSupport::WriteFile(entries + QStringLiteral("/quavrel-ledger.desktop"),
                                       "[Desktop Entry]\nType=Application\nName=Quavrel Ledger\nStartupWMClass=QvLedger\n"));
    // An application keeps the name it was first described with, and the engine describes one
    // without waiting for a reading of the folder (that is the point): so the Tk windows below
    // show once the engine has read the changed folder. Windows of classes never shown before,
    // whose entries came with the change, say when it has: the first named by its entry.
    constexpr int kProbes = 40;
    for (int i = 0; i < kProbes; ++i)
        ASSERT_TRUE(TestSupport::WriteFile(entries + QStringLiteral("/quavrel-probe-%1.desktop").arg(i),
                                           "[Desktop Entry]\nType=Application\nName=Quavrel Probe " +
                                               QByteArray::number(i) + "\nStartupWMClass=QvProbe" +
                                               QByteArray::number(i) + "\n"));
    bool read = false;
    for (int i = 0; i < kProbes && !read; ++i)
    {
        ASSERT_TRUE(show(QStringLiteral("QvProbe%1").arg(i)));
        QString front;
        ASSERT_TRUE(health.ProbeUntil(
            [&] {
                health.Measure([&] { front = ProcessTokens(QStringLiteral("%Application%1%")); });
                return front == QStringLiteral("QvProbe%1").arg(i) || front == QStringLiteral("Quavrel Probe %1").arg(i);
            },
            20))
            << "probe " << i << " never came to the front: " << front.toStdString();
        read = front == QStringLiteral("Quavrel Probe %1").arg(i);
    }
    ASSERT_TRUE(read) << "the engine never read the changed folder";
    const struct
    {
        const char* wmClass;
        const char* name;
    } windows[] = {
        {"QvLedger", "Quavrel Ledger"}, // the entry added while the engine ran
        {"QvHuge", "QvHuge"},           // the huge entry is never read: the class names it
        {"QvBulk2999", "Bulk 2999"},
    };
    for (const auto& window : windows)
    {
        SCOPED_TRACE(window.wmClass);
        ASSERT_TRUE(show(QString::fromLatin1(window.wmClass)));
        EXPECT_TRUE(named(QString::fromLatin1(window.name), health));
    }
    const QStringList skipped = TestSupport::LogLines().filter(QStringLiteral("Skipped the desktop entry"));
    ASSERT_EQ(skipped.size(), 1) << skipped.join(u'\n').toStdString();
    EXPECT_TRUE(skipped[0].contains(QStringLiteral("quavrel-huge.desktop"))) << skipped[0].toStdString();
    EXPECT_TRUE(starting.StayedSmall());
    EXPECT_TRUE(health.Healthy());

    TestSupport::AccessibleTestApplication qt(display);
    ASSERT_TRUE(qt.WaitUntilReady());
    EXPECT_TRUE(ExpandsTo(QStringLiteral("%Application%1%"), QStringLiteral("Quavrel Qt Program")));
    if (TestSupport::GtkTestProgramProblem().isEmpty())
    {
        TestSupport::AccessibleTestApplication gtk(display, {}, TestSupport::AccessibleToolkit::Gtk);
        ASSERT_TRUE(gtk.WaitUntilReady());
        EXPECT_TRUE(ExpandsTo(QStringLiteral("%Application%1%"), QStringLiteral("Quavrel GTK Program")));
    }
    else if (TestSupport::PrivateXServer::Required())
        ADD_FAILURE() << TestSupport::GtkTestProgramProblem().toStdString();
    EXPECT_TRUE(engine.Quit());
}
