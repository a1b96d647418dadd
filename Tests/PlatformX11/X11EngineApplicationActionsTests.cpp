// The engine program on a private X server with openbox, started on a macro file as a user starts
// it, launches, activates, hides, shows, quits and relaunches two test applications (processes of
// their own, installed through desktop entries) when the editor has it run its macros. What
// happened is read as any other client reads it: xprop, xwininfo and xdotool, the processes'
// exits and the arguments each start received.
#include <gtest/gtest.h>

#include <csignal>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include "LogTestSupport.h"
#include "MFramework/XApplicationIdentifier.h"
#include "OutsidePrograms.h"
#include "Platform/Folders.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::EngineMacroRuns;
using TestSupport::EngineOnX11;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{

QString StartsFile(const QString& wmClass)
{
    return QDir::homePath() + QStringLiteral("/%1.starts").arg(wmClass);
}

xcb_atom_t InternAtom(xcb_connection_t* c, const char* name)
{
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

// A test application: one window with its process identifier, class and title, closing (and so
// quitting) when the window manager asks; a "dock" kind shows only a panel. Every start appends
// "<pid>\t<arguments received>" to <HOME>/<class>.starts.
QV_TEST_CHILD(TestApplicationWindow)
{
    const QString display = arguments.value(0), wmClass = arguments.value(1), kind = arguments.value(2);
    QFile starts(StartsFile(wmClass));
    if (!starts.open(QIODevice::Append))
        return 2;
    starts.write((QStringList{QString::number(QCoreApplication::applicationPid())} + arguments.mid(3))
                     .join(u'\t')
                     .toUtf8() +
                 "\n");
    starts.close();

    xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(c))
        return 3;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 50, 50, kind == QLatin1String("dock") ? 400 : 240,
                      kind == QLatin1String("dock") ? 30 : 120, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL, values);
    const uint32_t pid = uint32_t(QCoreApplication::applicationPid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, InternAtom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    const QByteArray classes = wmClass.toLatin1() + '\0' + wmClass.toLatin1() + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        uint32_t(classes.size()), classes.constData());
    const QByteArray title = wmClass.toLatin1() + " window";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, uint32_t(title.size()),
                        title.constData());
    const xcb_atom_t deleteWindow = InternAtom(c, "WM_DELETE_WINDOW");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, InternAtom(c, "WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1,
                        &deleteWindow);
    if (kind == QLatin1String("dock"))
    {
        const xcb_atom_t dock = InternAtom(c, "_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, InternAtom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32,
                            1, &dock);
    }
    xcb_map_window(c, window);
    xcb_flush(c);
    while (xcb_generic_event_t* event = xcb_wait_for_event(c))
    {
        const bool closing = (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
                             reinterpret_cast<xcb_client_message_event_t*>(event)->data.data32[0] == deleteWindow;
        std::free(event);
        if (closing)
            break;
    }
    xcb_disconnect(c);
    return 0;
}

namespace
{

QString UIDInX11EngineApplicationActions(int n)
{
    return QStringLiteral("5A1E4B00-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// Installs a desktop entry whose program is this test program's application window.
QString InstallApplication(const QString& display, const QString& wmClass, const QString& name)
{
    const QString folder = Platform::DataHomeFolder() + QStringLiteral("/applications");
    QDir().mkpath(folder);
    const QString path = folder + u'/' + wmClass + QStringLiteral(".desktop");
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nStartupWMClass=%2\n"
                                         "Exec=%3 --qv-child TestApplicationWindow %4 %2 normal %F\n")
                              .arg(name, wmClass, QCoreApplication::applicationFilePath(), display);
    TestSupport::WriteFile(path, entry.toUtf8());
    return path;
}

// The time an action with a time-out may take here: launching, quitting and relaunching the test
// applications starts them from cold, which on a starved two-core machine can outlast the types'
// usual 20 seconds. The bound only stops a hang; what is checked is what the actions do.
constexpr double kActionTimeOut = 120;

QVariantMap ActionInX11EngineApplicationActions(const char* type, QVariantMap keys = {})
{
    keys.insert(QStringLiteral("MacroActionType"), QString::fromLatin1(type));
    keys.insert(QStringLiteral("TimeOutPeriod"), kActionTimeOut);
    return keys;
}

QVariantMap MacroInX11EngineApplicationActions(int n, const QString& name, QVariantList actions)
{
    actions.append(ActionInX11EngineApplicationActions("Log", {{QStringLiteral("Text"), name + QStringLiteral(" done")}}));
    return {{QStringLiteral("Name"), name},
            {QStringLiteral("UID"), UIDInX11EngineApplicationActions(n)},
            {QStringLiteral("Triggers"), QVariantList()},
            {QStringLiteral("Actions"), actions}};
}

QVariant MacroFileInX11EngineApplicationActions(const QVariantList& macros)
{
    return QVariantMap{
        {QStringLiteral("MacroDefaultsVersion"), qint64(1)},
        {QStringLiteral("MacroPreferencesVersion"), qint64(1)},
        {QStringLiteral("PreferenceSaveUUID"), QStringLiteral("5A1E4B00-0000-4000-8000-00000000A991")},
        {QStringLiteral("PreferenceSavedDate"), QStringLiteral("2026_12_18")},
        {QStringLiteral("MacroGroups"),
         QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Applications")},
                                  {QStringLiteral("UID"), UIDInX11EngineApplicationActions(1)},
                                  {QStringLiteral("Macros"), macros}}}},
    };
}

// One run of a command-line X client; its standard output.
QString Run(const QString& display, const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(10000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

class Desktop
{
public:
    explicit Desktop(QString display) : mDisplay(std::move(display)) {}

    // The windows of a process, as xdotool finds them.
    QStringList WindowsOf(qint64 pid) const
    {
        return Run(mDisplay, OutsideProgram("xdotool"), {QStringLiteral("search"), QStringLiteral("--pid"),
                                                         QString::number(pid)})
            .split(u'\n', Qt::SkipEmptyParts);
    }
    // The window of the process that names it, as a decimal number; empty while it has none.
    QString WindowOf(qint64 pid) const
    {
        for (const QString& window : WindowsOf(pid))
            if (Run(mDisplay, OutsideProgram("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_PID")})
                    .endsWith(QStringLiteral("= %1").arg(pid)))
                return window;
        return QString();
    }
    QString ActiveWindow() const
    {
        const QString line = Run(mDisplay, OutsideProgram("xprop"),
                                 {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
        QString hex = line.section(QStringLiteral("# "), 1).section(u',', 0, 0).trimmed();
        if (hex.startsWith(QLatin1String("0x")))
            hex = hex.mid(2);
        bool ok = false;
        const qulonglong id = hex.toULongLong(&ok, 16);
        return ok ? QString::number(id) : QString();
    }
    bool Hidden(const QString& window) const
    {
        return Run(mDisplay, OutsideProgram("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")})
            .contains(QStringLiteral("_NET_WM_STATE_HIDDEN"));
    }
    bool Viewable(const QString& window) const
    {
        return Run(mDisplay, OutsideProgram("xwininfo"), {QStringLiteral("-id"), window})
            .contains(QStringLiteral("Map State: IsViewable"));
    }

private:
    QString mDisplay;
};

// The starts recorded by a test application: process identifier and arguments.
QList<QStringList> Starts(const QString& wmClass)
{
    QFile file(StartsFile(wmClass));
    QList<QStringList> starts;
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty())
                starts << QString::fromUtf8(line).split(u'\t');
    return starts;
}

qint64 LastPid(const QString& wmClass)
{
    const QList<QStringList> starts = Starts(wmClass);
    return starts.isEmpty() ? 0 : starts.last().value(0).toLongLong();
}

// Gone, or a zombie nobody has reaped yet.
bool ProcessGone(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0)
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    return stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z ");
}

class EngineApplications
{
public:
    // Has the engine run the macro and waits for its closing log line.
    ::testing::AssertionResult RunMacro(int n, const QString& name)
    {
        XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"),
                                              QVariantMap{{QStringLiteral("UID"), UIDInX11EngineApplicationActions(n)}});
        const QString done = QStringLiteral("Log: %1 done").arg(name);
        if (!RunMainLoopUntil([&] { return TestSupport::LogLines().count(done) > mRuns.value(name); },
                              kActionTimeOut + 30))
            return ::testing::AssertionFailure() << name.toStdString() << " did not finish\n"
                                                 << TestSupport::LogLines().join(u'\n').toStdString();
        mRuns[name] = TestSupport::LogLines().count(done);
        return ::testing::AssertionSuccess();
    }

private:
    QMap<QString, int> mRuns;
};

} // namespace

TEST(X11EngineApplicationActions, MacrosLaunchSwitchHideShowQuitAndRelaunchApplications)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    for (const QString tool : {OutsideProgram("xprop"), OutsideProgram("xwininfo"), OutsideProgram("xdotool")})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool.toStdString() << " is not installed (scripts/setup.sh installs it)";
    // The starts of this run only: HOME outlasts a test (and a round of it) in one process.
    for (const QString& wmClass : {QStringLiteral("qvtestalpha"), QStringLiteral("qvtestbeta"), QStringLiteral("qvtestdock")})
        QFile::remove(StartsFile(wmClass));
    const QString alphaEntry = InstallApplication(display, QStringLiteral("qvtestalpha"), QStringLiteral("Alpha"));
    const QString betaEntry = InstallApplication(display, QStringLiteral("qvtestbeta"), QStringLiteral("Beta"));
    const QVariantMap alpha = XApplicationIdentifier(alphaEntry).CopyToPropertyList();
    const QVariantMap beta = XApplicationIdentifier(betaEntry).CopyToPropertyList();
    const QString document = QDir::homePath() + QStringLiteral("/a letter.txt");
    TestSupport::WriteFile(document, "Dear Beta\n");
    const auto specific = [](const QVariantMap& application, const char* kind)
    {
        return ActionInX11EngineApplicationActions("QuitSpecificApp", {{QStringLiteral("Action"), QString::fromLatin1(kind)},
                                          {QStringLiteral("Target"), QStringLiteral("Specific")},
                                          {QStringLiteral("Application"), application}});
    };
    const QVariantList macros{
        MacroInX11EngineApplicationActions(10, QStringLiteral("Launch"),
              {ActionInX11EngineApplicationActions("ActivateApplication", {{QStringLiteral("Application"), alpha}}),
               ActionInX11EngineApplicationActions("ActivateApplication", {{QStringLiteral("Application"), beta}})}),
        MacroInX11EngineApplicationActions(11, QStringLiteral("Last"), {ActionInX11EngineApplicationActions("SwitchToLastApplication")}),
        MacroInX11EngineApplicationActions(12, QStringLiteral("Next"), {ActionInX11EngineApplicationActions("SwitchToNextApplication"), ActionInX11EngineApplicationActions("BringWindowsForward")}),
        MacroInX11EngineApplicationActions(13, QStringLiteral("HideOthers"), {ActionInX11EngineApplicationActions("HideOthers")}),
        MacroInX11EngineApplicationActions(14, QStringLiteral("ShowAll"), {ActionInX11EngineApplicationActions("ShowAll")}),
        MacroInX11EngineApplicationActions(15, QStringLiteral("HideShowSpecific"),
              {ActionInX11EngineApplicationActions("HideSpecificApp", {{QStringLiteral("Application"), alpha}}),
               ActionInX11EngineApplicationActions("ShowSpecificApp", {{QStringLiteral("Application"), beta}})}),
        MacroInX11EngineApplicationActions(16, QStringLiteral("HideAll"), {ActionInX11EngineApplicationActions("HideAll")}),
        MacroInX11EngineApplicationActions(17, QStringLiteral("HideCurrent"),
              {ActionInX11EngineApplicationActions("ActivateApplication", {{QStringLiteral("Application"), beta}}), ActionInX11EngineApplicationActions("HideCurrent")}),
        MacroInX11EngineApplicationActions(18, QStringLiteral("HideFront"),
              {ActionInX11EngineApplicationActions("ActivateApplication", {{QStringLiteral("Application"), alpha}}),
               ActionInX11EngineApplicationActions("ActivateApplication", {{QStringLiteral("Application"), alpha},
                                              {QStringLiteral("AlreadyActivatedActionType"), QStringLiteral("Hide")}})}),
        MacroInX11EngineApplicationActions(19, QStringLiteral("Relaunch"), {specific(alpha, "QuitRelaunch")}),
        MacroInX11EngineApplicationActions(20, QStringLiteral("Open"),
              {ActionInX11EngineApplicationActions("QuitSpecificApp", {{QStringLiteral("Action"), QStringLiteral("ForceQuit")},
                                          {QStringLiteral("Target"), QStringLiteral("Specific")},
                                          {QStringLiteral("Application"), beta}}),
               ActionInX11EngineApplicationActions("ApplyModifiersToApplication",
                      {{QStringLiteral("Application"), beta}, {QStringLiteral("Modifiers"), document}})}),
        MacroInX11EngineApplicationActions(21, QStringLiteral("QuitOthers"),
              {ActionInX11EngineApplicationActions("ActivateApplication", {{QStringLiteral("Application"), alpha}}), ActionInX11EngineApplicationActions("QuitOthers")}),
        MacroInX11EngineApplicationActions(22, QStringLiteral("QuitAll"), {ActionInX11EngineApplicationActions("QuitAll")}),
        MacroInX11EngineApplicationActions(23, QStringLiteral("Switchers"),
              {ActionInX11EngineApplicationActions("ProgramSwitcher"), ActionInX11EngineApplicationActions("WindowSwitcher"), ActionInX11EngineApplicationActions("ApplicationLauncher")}),
        MacroInX11EngineApplicationActions(24, QStringLiteral("Modifiers"),
              {ActionInX11EngineApplicationActions("ApplyModifiersToApplication",
                      {{QStringLiteral("Application"), beta}, {QStringLiteral("Modifiers"), QStringLiteral("⇧⌘")}})}),
    };

    // A panel of another process: never quit, hidden or listed.
    auto dock = TestSupport::StartChild(QStringLiteral("TestApplicationWindow"),
                                        {display, QStringLiteral("qvtestdock"), QStringLiteral("dock")});
    ASSERT_TRUE(dock->waitForStarted());
    Desktop desktop(display);
    // The test applications are copies of this large program, started and ended from cold: the
    // waits for their windows and their ends are bounded at a minute only to stop a hang.
    QString dockWindow;
    ASSERT_TRUE(RunMainLoopUntil([&] { return !(dockWindow = desktop.WindowOf(dock->processId())).isEmpty(); }, 60));

    EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = MacroFileInX11EngineApplicationActions(macros)},
                                              QStringLiteral("HExecuteActionListEntry Activate")));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    EngineApplications run;

    // Launched through their entries, with no files; the last one launched is active.
    ASSERT_TRUE(run.RunMacro(10, QStringLiteral("Launch")));
    const qint64 alphaPid = LastPid(QStringLiteral("qvtestalpha")), betaPid = LastPid(QStringLiteral("qvtestbeta"));
    ASSERT_NE(alphaPid, 0);
    ASSERT_NE(betaPid, 0);
    EXPECT_EQ(Starts(QStringLiteral("qvtestalpha")).last().size(), 1) << "no files were given";
    QString alphaWindow, betaWindow;
    ASSERT_TRUE(RunMainLoopUntil([&] { return !(alphaWindow = desktop.WindowOf(alphaPid)).isEmpty(); }, 60));
    ASSERT_TRUE(RunMainLoopUntil([&] { return !(betaWindow = desktop.WindowOf(betaPid)).isEmpty(); }, 60));
    EXPECT_EQ(desktop.ActiveWindow(), betaWindow);

    ASSERT_TRUE(run.RunMacro(11, QStringLiteral("Last")));
    EXPECT_EQ(desktop.ActiveWindow(), alphaWindow);
    ASSERT_TRUE(run.RunMacro(12, QStringLiteral("Next")));
    EXPECT_EQ(desktop.ActiveWindow(), betaWindow);

    ASSERT_TRUE(run.RunMacro(13, QStringLiteral("HideOthers")));
    EXPECT_TRUE(RunMainLoopUntil([&] { return desktop.Hidden(alphaWindow); }, 60));
    EXPECT_FALSE(desktop.Hidden(betaWindow));
    ASSERT_TRUE(run.RunMacro(14, QStringLiteral("ShowAll")));
    EXPECT_TRUE(RunMainLoopUntil([&] { return !desktop.Hidden(alphaWindow) && desktop.Viewable(alphaWindow); }, 60));

    ASSERT_TRUE(run.RunMacro(15, QStringLiteral("HideShowSpecific")));
    EXPECT_TRUE(RunMainLoopUntil([&] { return desktop.Hidden(alphaWindow); }, 60));
    EXPECT_FALSE(desktop.Hidden(betaWindow));
    ASSERT_TRUE(run.RunMacro(14, QStringLiteral("ShowAll")));
    EXPECT_TRUE(RunMainLoopUntil([&] { return !desktop.Hidden(alphaWindow); }, 60));

    // No folder handler here: nothing comes forward, everything listed hides; the panel stays.
    ASSERT_TRUE(run.RunMacro(16, QStringLiteral("HideAll")));
    EXPECT_TRUE(RunMainLoopUntil([&] { return desktop.Hidden(alphaWindow) && desktop.Hidden(betaWindow); }, 60));
    EXPECT_TRUE(desktop.Viewable(dockWindow));
    ASSERT_TRUE(run.RunMacro(14, QStringLiteral("ShowAll")));
    EXPECT_TRUE(RunMainLoopUntil([&] { return !desktop.Hidden(alphaWindow) && !desktop.Hidden(betaWindow); }, 60));

    // Hide Current and Activate's Hide finish once another application is active.
    ASSERT_TRUE(run.RunMacro(17, QStringLiteral("HideCurrent")));
    EXPECT_TRUE(desktop.Hidden(betaWindow));
    ASSERT_TRUE(run.RunMacro(14, QStringLiteral("ShowAll")));
    ASSERT_TRUE(run.RunMacro(18, QStringLiteral("HideFront")));
    EXPECT_TRUE(desktop.Hidden(alphaWindow));
    ASSERT_TRUE(run.RunMacro(14, QStringLiteral("ShowAll")));

    // Quit and launch again through the entry: a new process with its own window.
    ASSERT_TRUE(run.RunMacro(19, QStringLiteral("Relaunch")));
    EXPECT_TRUE(RunMainLoopUntil([&] { return ProcessGone(alphaPid); }, 60));
    const qint64 relaunched = LastPid(QStringLiteral("qvtestalpha"));
    EXPECT_NE(relaunched, alphaPid);
    EXPECT_TRUE(RunMainLoopUntil([&] { return !desktop.WindowOf(relaunched).isEmpty(); }, 60));

    // Force quit, then open a file with it: it starts again with the file as its argument.
    ASSERT_TRUE(run.RunMacro(20, QStringLiteral("Open")));
    EXPECT_TRUE(RunMainLoopUntil([&] { return ProcessGone(betaPid); }, 60));
    const QList<QStringList> betaStarts = Starts(QStringLiteral("qvtestbeta"));
    ASSERT_EQ(betaStarts.size(), 2);
    EXPECT_EQ(betaStarts.last().mid(1), QStringList{document});
    const qint64 openedPid = betaStarts.last().value(0).toLongLong();

    // Quit with the glyphs of Shift and Command: done when it is gone.
    ASSERT_TRUE(run.RunMacro(24, QStringLiteral("Modifiers")));
    EXPECT_TRUE(ProcessGone(openedPid) || RunMainLoopUntil([&] { return ProcessGone(openedPid); }, 20));

    // Quit Others spares the front application; Quit All then quits it. The panel's process
    // survives both.
    ASSERT_TRUE(run.RunMacro(10, QStringLiteral("Launch")));
    const qint64 betaAgain = LastPid(QStringLiteral("qvtestbeta"));
    ASSERT_NE(betaAgain, openedPid);
    ASSERT_TRUE(RunMainLoopUntil([&] { return !desktop.WindowOf(betaAgain).isEmpty(); }, 60));
    ASSERT_TRUE(run.RunMacro(21, QStringLiteral("QuitOthers")));
    EXPECT_TRUE(RunMainLoopUntil([&] { return ProcessGone(betaAgain); }, 60));
    EXPECT_FALSE(ProcessGone(relaunched));
    ASSERT_TRUE(run.RunMacro(22, QStringLiteral("QuitAll")));
    EXPECT_TRUE(RunMainLoopUntil([&] { return ProcessGone(relaunched); }, 60));
    EXPECT_FALSE(ProcessGone(dock->processId()));

    // Each switcher opens (their own tests drive them): none of the actions fails.
    ASSERT_TRUE(run.RunMacro(23, QStringLiteral("Switchers")));
    const QStringList lines = TestSupport::LogLines();
    for (const char* window : {"application switcher", "window switcher", "application launcher"})
        EXPECT_FALSE(lines.contains(QStringLiteral("The %1 is not available on this system").arg(window)))
            << window << "\n" << lines.join(u'\n').toStdString();

    EXPECT_TRUE(engine.Quit());
    for (const QString& wmClass : {QStringLiteral("qvtestalpha"), QStringLiteral("qvtestbeta")})
        for (const QStringList& start : Starts(wmClass))
            ::kill(pid_t(start.value(0).toLongLong()), SIGKILL);
    dock->kill();
    dock->waitForFinished();
}
