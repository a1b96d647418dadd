// The engine program on a private X server with openbox, started on a macro file that python3's
// plistlib wrote, with three xmessage clients standing for applications (each with a desktop
// entry of the test's own). Another X client holds Control and presses Tab through xdotool: the
// application switcher opens on its hot key, a second Tab moves on, letting go of Control brings
// the chosen client to the front (read back with xprop). Escape changes nothing; the quit key
// quits the selected client; the panel sits at 70 % of the screen's height. The same holds between
// a Qt and a GTK program.
#include <gtest/gtest.h>

#include <QFile>
#include <QScopeGuard>

#include <map>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include "AccessibleTestApplication.h"
#include "LogTestSupport.h"
#include "OutsidePrograms.h"
#include "Platform/Folders.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "X11TestClient.h"

using TestSupport::EngineMacroRuns;
using TestSupport::EngineOnX11;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{

const QString kSwitcherTitle = QStringLiteral("Quavrel Application Switcher");

QString ToolInX11EngineProgramSwitcher(const QString& display, const TestSupport::OutsideProgram& program,
                                       const QStringList& arguments)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    if (!tool.waitForFinished(10000))
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

QString Xdotool(const QString& display, const QStringList& arguments)
{
    return ToolInX11EngineProgramSwitcher(display, OutsideProgram("xdotool"), arguments);
}

// The WM_CLASS instance of the window _NET_ACTIVE_WINDOW names ("App2"), "" when none, as
// xprop reads it.
QString ActiveInstanceByXprop(const QString& display)
{
    const QString root = ToolInX11EngineProgramSwitcher(display, OutsideProgram("xprop"),
                                                        {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    const QString id = root.section(QStringLiteral("# "), 1).trimmed();
    if (id.isEmpty() || id == QLatin1String("0x0"))
        return {};
    const QString wmClass = ToolInX11EngineProgramSwitcher(display, OutsideProgram("xprop"),
                                                           {QStringLiteral("-id"), id, QStringLiteral("WM_CLASS")});
    return wmClass.section(u'"', 1, 1);
}

// What the waits poll, read on a connection of the test's own (a process per poll would load a
// busy machine more than the engine under test).
class Reader
{
public:
    explicit Reader(const QString& display) : mClient(display) {}
    bool Ok() const { return mClient.Ok(); }

    QByteArray Property(xcb_window_t window, xcb_atom_t property)
    {
        auto* reply = xcb_get_property_reply(
            mClient.Raw(), xcb_get_property(mClient.Raw(), 0, window, property, XCB_ATOM_ANY, 0, 1024), nullptr);
        QByteArray value;
        if (reply && reply->format == 8)
            value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        std::free(reply);
        return value;
    }
    QString Instance(xcb_window_t window)
    {
        return QString::fromLatin1(Property(window, XCB_ATOM_WM_CLASS).split('\0').value(0));
    }
    QString ActiveInstance()
    {
        if (mActiveRead.isValid() && mActiveRead.elapsed() < kReadEveryMs)
            return mActive;
        mActiveRead.start();
        const xcb_window_t active = mClient.ActiveWindow();
        mActive = active ? Instance(active) : QString();
        return mActive;
    }
    // A window the window manager manages (mapped) with this title or WM_CLASS instance.
    xcb_window_t Find(const QString& title, const QString& instance)
    {
        auto& [read, found] = mFound[title + u'\n' + instance];
        if (read.isValid() && read.elapsed() < kReadEveryMs)
            return found;
        read.start();
        found = FindNow(title, instance);
        return found;
    }
    xcb_window_t FindNow(const QString& title, const QString& instance)
    {
        for (const uint32_t window : mClient.Values(mClient.Root(), "_NET_CLIENT_LIST"))
            if ((!title.isEmpty() && (QString::fromUtf8(Property(window, mClient.Atom("_NET_WM_NAME"))) == title ||
                                      QString::fromUtf8(Property(window, XCB_ATOM_WM_NAME)) == title)) ||
                (!instance.isEmpty() && Instance(window) == instance))
                return window;
        return XCB_WINDOW_NONE;
    }
    bool SwitcherShown()
    {
        return Gated(mShown, [&] { return Find(kSwitcherTitle, QString()) != XCB_WINDOW_NONE; });
    }
    // How many of the clients show a window.
    int ClientsShown()
    {
        int shown = 0;
        for (int i = 1; i <= 3; ++i)
            if (Find(QString(), QStringLiteral("App%1").arg(i)))
                ++shown;
        return shown;
    }

private:
    // The waits ask thousands of times a second; between readings of the server the last answer
    // stands, so the test does not load the server it watches.
    static constexpr qint64 kReadEveryMs = 20;
    struct Reading
    {
        QElapsedTimer read;
        bool value = false;
    };
    bool Gated(Reading& reading, const std::function<bool()>& read)
    {
        if (!reading.read.isValid() || reading.read.elapsed() >= kReadEveryMs)
        {
            reading.read.start();
            reading.value = read();
        }
        return reading.value;
    }

    X11TestClient mClient;
    std::map<QString, std::pair<QElapsedTimer, xcb_window_t>> mFound;
    Reading mShown;
    QElapsedTimer mActiveRead;
    QString mActive;
};

QString SwitcherWindow(const QString& display)
{
    return Xdotool(display, {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                             kSwitcherTitle})
        .section(u'\n', 0, 0);
}

QString WriteMacroFile(const QString& windowType)
{
    const QString path = QDir::temp().filePath(QStringLiteral("SwitcherMacros.plist"));
    QProcess python;
    python.start(OutsideProgram("/usr/bin/python3"),
                 {TestSupport::Fixture(QStringLiteral("Engine/make-switcher-macros.py")), path, windowType});
    if (!python.waitForFinished(20000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
    {
        ADD_FAILURE() << "python3 did not write the macro file: " << python.readAllStandardError().toStdString();
        return {};
    }
    return path;
}

// Whether another client of `display` can grab the keyboard now (it lets go at once): no
// switcher holds it.
::testing::AssertionResult AnotherClientTakesTheKeyboard(const QString& display)
{
    X11TestClient other(display);
    if (!other.Ok())
        return ::testing::AssertionFailure() << "no second client";
    xcb_grab_keyboard_reply_t* grab = xcb_grab_keyboard_reply(
        other.Raw(),
        xcb_grab_keyboard(other.Raw(), 0, other.Root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    if (!grab)
        return ::testing::AssertionFailure() << "the grab had no reply";
    const uint8_t status = grab->status;
    std::free(grab);
    xcb_ungrab_keyboard(other.Raw(), XCB_CURRENT_TIME);
    xcb_flush(other.Raw());
    if (status != XCB_GRAB_STATUS_SUCCESS)
        return ::testing::AssertionFailure() << "the grab was refused (status " << int(status) << ")";
    return ::testing::AssertionSuccess();
}

// Three xmessage clients, App1 to App3, each with a desktop entry, activated in that order so
// App3 is in front and App2 was used before it.
class Clients
{
public:
    explicit Clients(const QString& display) : mDisplay(display), mReader(display)
    {
        const QString folder = Platform::DataHomeFolder() + QStringLiteral("/applications");
        QDir().mkpath(folder);
        for (int i = 1; i <= 3; ++i)
        {
            const QString name = QStringLiteral("App%1").arg(i);
            TestSupport::WriteFile(folder + QStringLiteral("/qvsw-app%1.desktop").arg(i),
                                   QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=xmessage -name %1 %1\n"
                                                  "StartupWMClass=%1\n")
                                       .arg(name)
                                       .toUtf8());
            auto process = std::make_unique<QProcess>();
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("DISPLAY"), display);
            process->setProcessEnvironment(environment);
            process->start(OutsideProgram("xmessage"), {QStringLiteral("-name"), name, name});
            mProcesses.push_back(std::move(process));
        }
    }
    ~Clients()
    {
        // The entries would name these programs for the later tests of the process.
        for (int i = 1; i <= 3; ++i)
            QFile::remove(Platform::DataHomeFolder() + QStringLiteral("/applications/qvsw-app%1.desktop").arg(i));
        for (auto& process : mProcesses)
        {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    QString Window(int i) const
    {
        return Xdotool(mDisplay, {QStringLiteral("search"), QStringLiteral("--classname"),
                                  QStringLiteral("^App%1$").arg(i)})
            .section(u'\n', 0, 0);
    }
    // The window manager gives the focus to each window it starts managing, so a client still
    // coming up would take the front from one activated before it: every client is managed first.
    ::testing::AssertionResult ActivateInOrder()
    {
        if (!RunMainLoopUntil([&] { return mReader.ClientsShown() == 3; }, 20))
            return ::testing::AssertionFailure() << "only " << mReader.ClientsShown() << " of the clients showed a window";
        for (int i = 1; i <= 3; ++i)
        {
            const QString name = QStringLiteral("App%1").arg(i);
            Xdotool(mDisplay, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), Window(i)});
            if (!RunMainLoopUntil([&] { return mReader.ActiveInstance() == name; }, 10))
                return ::testing::AssertionFailure() << name.toStdString() << " never became active ("
                                                     << mReader.ActiveInstance().toStdString() << " is)";
        }
        return ::testing::AssertionSuccess();
    }

private:
    QString mDisplay;
    Reader mReader;
    std::vector<std::unique_ptr<QProcess>> mProcesses;
};

struct WindowTypeCase
{
    const char* windowType;
    bool everything; // also Escape, the quit key and the placement
};

void PrintTo(const WindowTypeCase& c, std::ostream* os)
{
    *os << c.windowType;
}

class X11EngineProgramSwitcher : public ::testing::TestWithParam<WindowTypeCase>
{
};

TEST_P(X11EngineProgramSwitcher, ControlTabChoosesAndLettingGoSwitches)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QString file = WriteMacroFile(QString::fromLatin1(GetParam().windowType));
    ASSERT_FALSE(file.isEmpty());
    EngineMacroRuns runs;
    EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = file}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    Clients clients(display);
    ASSERT_TRUE(clients.ActivateInOrder());
    Reader reader(display);
    ASSERT_TRUE(reader.Ok());

    // Opens on App2 (used before the front one); the second Tab moves on to App1.
    Xdotool(display, {QStringLiteral("keydown"), QStringLiteral("ctrl")});
    Xdotool(display, {QStringLiteral("key"), QStringLiteral("Tab")});
    ASSERT_TRUE(runs.WaitFor(QStringLiteral("Switch"), 1, 20));
    ASSERT_TRUE(RunMainLoopUntil([&] { return reader.SwitcherShown(); }, 20));
    if (GetParam().everything)
    {
        const QString geometry =
            Xdotool(display, {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), SwitcherWindow(display)});
        const QString screen = Xdotool(display, {QStringLiteral("getdisplaygeometry")});
        const double height = screen.section(u' ', 1, 1).toDouble();
        double y = 0, h = 0;
        for (const QString& line : geometry.split(u'\n'))
        {
            if (line.startsWith(QLatin1String("Y=")))
                y = line.mid(2).toDouble();
            if (line.startsWith(QLatin1String("HEIGHT=")))
                h = line.mid(7).toDouble();
        }
        // 70 % of the screen less 10 points at either edge, from the bottom.
        EXPECT_NEAR(y + h / 2, height - (10 + (height - 20) * 0.7), 3) << geometry.toStdString();
    }
    Xdotool(display, {QStringLiteral("key"), QStringLiteral("Tab")});
    ASSERT_TRUE(runs.WaitFor(QStringLiteral("Switch"), 2, 20));
    Xdotool(display, {QStringLiteral("keyup"), QStringLiteral("ctrl")});
    EXPECT_TRUE(RunMainLoopUntil([&] { return reader.ActiveInstance() == QLatin1String("App1"); }, 20))
        << reader.ActiveInstance().toStdString();
    EXPECT_EQ(ActiveInstanceByXprop(display), QStringLiteral("App1")) << "as xprop reads it";
    EXPECT_TRUE(RunMainLoopUntil([&] { return !reader.SwitcherShown(); }, 20));
    if (!GetParam().everything)
        return;

    // Escape closes it and App1 stays in front.
    Xdotool(display, {QStringLiteral("keydown"), QStringLiteral("ctrl")});
    Xdotool(display, {QStringLiteral("key"), QStringLiteral("Tab")});
    ASSERT_TRUE(runs.WaitFor(QStringLiteral("Switch"), 3, 20));
    ASSERT_TRUE(RunMainLoopUntil([&] { return reader.SwitcherShown(); }, 20));
    Xdotool(display, {QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(RunMainLoopUntil([&] { return !reader.SwitcherShown(); }, 20));
    Xdotool(display, {QStringLiteral("keyup"), QStringLiteral("ctrl")});
    EXPECT_TRUE(RunMainLoopUntil([&] { return reader.ActiveInstance() == QLatin1String("App1"); }, 20));
    EXPECT_EQ(reader.ClientsShown(), 3);

    // The quit key marks the selected client (App3, used before App1); letting go quits it and
    // brings nothing else forward.
    Xdotool(display, {QStringLiteral("keydown"), QStringLiteral("ctrl")});
    Xdotool(display, {QStringLiteral("key"), QStringLiteral("Tab")});
    ASSERT_TRUE(runs.WaitFor(QStringLiteral("Switch"), 4, 20));
    ASSERT_TRUE(RunMainLoopUntil([&] { return reader.SwitcherShown(); }, 20));
    Xdotool(display, {QStringLiteral("key"), QStringLiteral("q")});
    Xdotool(display, {QStringLiteral("keyup"), QStringLiteral("ctrl")});
    EXPECT_TRUE(RunMainLoopUntil([&] { return reader.ClientsShown() == 2; }, 20));
    EXPECT_TRUE(clients.Window(3).isEmpty()) << "App3 quit";
    EXPECT_FALSE(ToolInX11EngineProgramSwitcher(display, OutsideProgram("xwininfo"),
                                                {QStringLiteral("-root"), QStringLiteral("-tree")})
                     .contains(QLatin1String("\"App3\"")))
        << "as xwininfo reads the tree";
    EXPECT_TRUE(RunMainLoopUntil([&] { return reader.ActiveInstance() == QLatin1String("App1"); }, 20));
    ASSERT_TRUE(RunMainLoopUntil([&] { return !reader.SwitcherShown(); }, 20));

    // The switcher's grab went with it: another client takes the keyboard.
    EXPECT_TRUE(AnotherClientTakesTheKeyboard(display));
}

INSTANTIATE_TEST_SUITE_P(WindowTypes, X11EngineProgramSwitcher,
                         ::testing::Values(WindowTypeCase{"IconGrid", true}, WindowTypeCase{"HorizontalIcons", false},
                                           WindowTypeCase{"VerticalList", false}, WindowTypeCase{"CoverFlow", false}),
                         [](const ::testing::TestParamInfo<WindowTypeCase>& info)
                         { return std::string(info.param.windowType); });

// The engine asked to quit while the switcher is up (Control still held): it closes the
// switcher without switching, lets go of the keyboard and exits cleanly.
TEST(X11EngineProgramSwitcherQuit, QuittingWhileOpenClosesItCleanly)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QString file = WriteMacroFile(QStringLiteral("IconGrid"));
    ASSERT_FALSE(file.isEmpty());
    EngineMacroRuns runs;
    EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = file}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    Clients clients(display);
    ASSERT_TRUE(clients.ActivateInOrder());
    Reader reader(display);
    ASSERT_TRUE(reader.Ok());
    const qsizetype logStart = TestSupport::EngineLogLines().size();

    Xdotool(display, {QStringLiteral("keydown"), QStringLiteral("ctrl")});
    const auto releaseControl = qScopeGuard([&] { Xdotool(display, {QStringLiteral("keyup"), QStringLiteral("ctrl")}); });
    Xdotool(display, {QStringLiteral("key"), QStringLiteral("Tab")});
    ASSERT_TRUE(runs.WaitFor(QStringLiteral("Switch"), 1, 20));
    ASSERT_TRUE(RunMainLoopUntil([&] { return reader.SwitcherShown(); }, 20));

    ASSERT_TRUE(engine.Quit());
    EXPECT_EQ(engine.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(engine.Process().exitCode(), 0);
    const QStringList lines = TestSupport::EngineLogLines().mid(logStart);
    EXPECT_EQ(lines.filter(QStringLiteral("Engine Quitting")).size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(RunMainLoopUntil([&] { return !reader.SwitcherShown(); }, 20));
    EXPECT_TRUE(RunMainLoopUntil([&] { return reader.ActiveInstance() == QLatin1String("App3"); }, 20))
        << reader.ActiveInstance().toStdString();

    EXPECT_TRUE(AnotherClientTakesTheKeyboard(display));
}

// The Qt and the GTK test programs, each with a desktop entry naming its window class.
TEST(X11EngineProgramSwitcherToolkits, LettingGoBringsTheQtOrTheGtkProgramForward)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_REQUIRE_GTK_TEST_PROGRAM();
    QV_PRIVATE_X_SERVER(display, true);
    const QString folder = Platform::DataHomeFolder() + QStringLiteral("/applications");
    QDir().mkpath(folder);
    const std::pair<const char*, const char*> programs[] = {{"Qt Program", "quavrel-accessible-test-app"},
                                                            {"GTK Program", "gtk-accessible-test-app.py"}};
    for (const auto& [name, wmClass] : programs)
        TestSupport::WriteFile(folder + QStringLiteral("/qvsw-%1.desktop").arg(QString::fromLatin1(wmClass).section(u'.', 0, 0)),
                               QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=true\nStartupWMClass=%2\n")
                                   .arg(QString::fromLatin1(name), QString::fromLatin1(wmClass))
                                   .toUtf8());
    // The entries would rename the test programs for the later tests of the process.
    const auto removeEntries = qScopeGuard([&] {
        for (const auto& [name, wmClass] : programs)
            QFile::remove(folder + QStringLiteral("/qvsw-%1.desktop").arg(QString::fromLatin1(wmClass).section(u'.', 0, 0)));
    });
    const QString file = WriteMacroFile(QStringLiteral("HorizontalIcons"));
    ASSERT_FALSE(file.isEmpty());
    EngineMacroRuns runs;
    EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = file}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    Reader reader(display);
    ASSERT_TRUE(reader.Ok());
    TestSupport::AccessibleTestApplication qt(display);
    ASSERT_TRUE(qt.WaitUntilReady());
    TestSupport::AccessibleTestApplication gtk(display, {}, TestSupport::AccessibleToolkit::Gtk);
    ASSERT_TRUE(gtk.WaitUntilReady());
    // Both managed before either is activated (a window coming up takes the focus).
    for (const auto& [name, wmClass] : programs)
        ASSERT_TRUE(RunMainLoopUntil([&] { return reader.Find(QString(), QString::fromLatin1(wmClass)) != XCB_WINDOW_NONE; }, 20))
            << name << " never showed a window";
    const auto activate = [&](qint64 pid, const char* wmClass)
    {
        const QString window = Xdotool(display, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--pid"), QString::number(pid)})
                                   .section(u'\n', 0, 0);
        Xdotool(display, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        return RunMainLoopUntil([&] { return reader.ActiveInstance() == QLatin1String(wmClass); }, 10);
    };
    ASSERT_TRUE(activate(qt.ProcessIdentifier(), "quavrel-accessible-test-app"));
    ASSERT_TRUE(activate(gtk.ProcessIdentifier(), "gtk-accessible-test-app.py"));

    // Each time the switcher opens on the program used before the front one.
    int opened = 0;
    for (const char* expected : {"quavrel-accessible-test-app", "gtk-accessible-test-app.py"})
    {
        SCOPED_TRACE(expected);
        Xdotool(display, {QStringLiteral("keydown"), QStringLiteral("ctrl")});
        Xdotool(display, {QStringLiteral("key"), QStringLiteral("Tab")});
        ASSERT_TRUE(runs.WaitFor(QStringLiteral("Switch"), ++opened, 20));
        ASSERT_TRUE(RunMainLoopUntil([&] { return reader.SwitcherShown(); }, 20));
        Xdotool(display, {QStringLiteral("keyup"), QStringLiteral("ctrl")});
        EXPECT_TRUE(RunMainLoopUntil([&] { return reader.ActiveInstance() == QLatin1String(expected); }, 20))
            << reader.ActiveInstance().toStdString();
        ASSERT_TRUE(RunMainLoopUntil([&] { return !reader.SwitcherShown(); }, 20));
    }
}

} // namespace
