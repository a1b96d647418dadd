// What the tests of the engine's prompt windows share: the engine program on a private X server
// with openbox, started on a macro file a fixture script wrote with python3's plistlib, while a
// window of another client (the one the user works in) has the keyboard. Everything is read and
// driven as any other client would: xdotool presses keys, xwininfo and xprop report windows and
// focus, the log file says what the macros did.
//
//     QV_PRIVATE_X_SERVER(display, true);
//     const QString path = X11Prompt::WriteMacroFile("make-…-macros.py", {extra arguments});
//     X11Prompt::EngineBesideUsersWindow desktop(display);
//     ASSERT_TRUE(desktop.Start(path));
//     X11Prompt::Key(display, "F6");
//     ASSERT_NE(desktop.WaitForKeyboardIn("Quavrel"), 0u);
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSocketNotifier>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include "LogTestSupport.h"
#include "OutsidePrograms.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "X11TestClient.h"

namespace X11Prompt
{

// The engine's macro groups end with this line, once each.
inline const QString kMacroEnded = QStringLiteral("RemoveExecuteActionFailure for macro");

// What `program` printed on the X server `display`; empty when it did not finish in time.
inline QString Tool(const QString& display, const QString& program, const QStringList& arguments)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    if (!tool.waitForFinished(10000))
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput());
}

inline void Xdotool(const QString& display, const QStringList& arguments)
{
    Tool(display, TestSupport::OutsideProgram("xdotool"), arguments);
}

inline void Key(const QString& display, const QString& key)
{
    Xdotool(display, {QStringLiteral("key"), key});
}

// The window _NET_ACTIVE_WINDOW names, as xprop shows it; 0 for none.
inline uint32_t ActiveWindow(const QString& display)
{
    const QString text = Tool(display, TestSupport::OutsideProgram("xprop"),
                              {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    const auto match = QRegularExpression(QStringLiteral("# (0x[0-9a-fA-F]+)")).match(text);
    return match.hasMatch() ? match.captured(1).toUInt(nullptr, 16) : 0;
}

// The window that has the X input focus, which is where typed keys go; 0 for none.
inline uint32_t FocusWindow(const QString& display)
{
    return Tool(display, TestSupport::OutsideProgram("xdotool"), {QStringLiteral("getwindowfocus")})
        .trimmed()
        .toUInt();
}

// The viewable window titled `title` that xwininfo's tree lists; 0 when none shows.
inline uint32_t ShownWindow(const QString& display, const QString& title)
{
    const QString xwininfo = TestSupport::OutsideProgram("xwininfo");
    const QString tree = Tool(display, xwininfo, {QStringLiteral("-root"), QStringLiteral("-tree")});
    const QRegularExpression line(QStringLiteral("^\\s*(0x[0-9a-fA-F]+) \"") +
                                      QRegularExpression::escape(title) + QStringLiteral("\":"),
                                  QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(tree); it.hasNext();)
    {
        const QString id = it.next().captured(1);
        if (Tool(display, xwininfo, {QStringLiteral("-id"), id})
                .contains(QStringLiteral("Map State: IsViewable")))
            return id.toUInt(nullptr, 16);
    }
    return 0;
}

// Watches the window manager's list of the windows it manages (_NET_CLIENT_LIST on the root, as
// any pager does) from a client of its own and keeps the title of every window that joined it, so
// that a window shown only for a moment is seen however late the test looks. Events are read
// whenever the test's main loop runs.
class ClientListWatcher
{
public:
    explicit ClientListWatcher(const QString& display) : mClient(display)
    {
        mList = mClient.Atom("_NET_CLIENT_LIST");
        mName = mClient.Atom("_NET_WM_NAME");
        mUtf8 = mClient.Atom("UTF8_STRING");
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(mClient.Raw(), mClient.Root(), XCB_CW_EVENT_MASK, &mask);
        xcb_flush(mClient.Raw());
        mNotifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(mClient.Raw()), QSocketNotifier::Read);
        QObject::connect(mNotifier.get(), &QSocketNotifier::activated, [this] { Drain(); });
        Read();
    }

    // How many times a window titled `title` joined the list.
    int Appearances(const QString& title)
    {
        Drain();
        return mAppearances.value(title);
    }
    // Whether a window titled `title` is in the list now.
    bool Listed(const QString& title)
    {
        Drain();
        for (const QString& listed : std::as_const(mCurrent))
            if (listed == title)
                return true;
        return false;
    }

private:
    void Drain()
    {
        bool changed = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(mClient.Raw()))
        {
            if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY &&
                reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == mList)
                changed = true;
            std::free(event);
        }
        if (changed)
            Read();
    }
    QString Title(xcb_window_t window)
    {
        for (const auto& [atom, type] : {std::pair{mName, mUtf8}, std::pair{xcb_atom_t(XCB_ATOM_WM_NAME), xcb_atom_t(XCB_ATOM_STRING)}})
        {
            auto* reply = xcb_get_property_reply(
                mClient.Raw(), xcb_get_property(mClient.Raw(), 0, window, atom, type, 0, 1024), nullptr);
            QString title;
            if (reply && xcb_get_property_value_length(reply) > 0)
                title = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                          xcb_get_property_value_length(reply));
            std::free(reply);
            if (!title.isEmpty())
                return title;
        }
        return {};
    }
    void Read()
    {
        auto* reply = xcb_get_property_reply(
            mClient.Raw(), xcb_get_property(mClient.Raw(), 0, mClient.Root(), mList, XCB_ATOM_WINDOW, 0, 4096), nullptr);
        QHash<xcb_window_t, QString> now;
        if (reply)
        {
            const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_window_t));
            for (int i = 0; i < count; ++i)
            {
                const auto known = mCurrent.constFind(windows[i]);
                if (known != mCurrent.constEnd())
                    now.insert(windows[i], known.value());
                else
                {
                    const QString title = Title(windows[i]);
                    ++mAppearances[title];
                    now.insert(windows[i], title);
                }
            }
        }
        std::free(reply);
        mCurrent = now;
    }

    X11TestClient mClient;
    xcb_atom_t mList = XCB_ATOM_NONE;
    xcb_atom_t mName = XCB_ATOM_NONE;
    xcb_atom_t mUtf8 = XCB_ATOM_NONE;
    std::unique_ptr<QSocketNotifier> mNotifier;
    QHash<xcb_window_t, QString> mCurrent;
    QHash<QString, int> mAppearances;
};

// How many lines of the log hold `text`.
inline qsizetype LogLinesWith(const QString& text)
{
    return TestSupport::LogLines().filter(text).size();
}

// Waits until at least `atLeast` lines of the log hold `text`; the log when they did not come.
// The line may wait on keys sent by a tool started for them and on programs the engine starts,
// all from cold on a starved machine: the bound only stops a hang.
inline ::testing::AssertionResult Logged(const QString& text, qsizetype atLeast = 1)
{
    if (TestSupport::RunMainLoopUntil([&] { return LogLinesWith(text) >= atLeast; }, 60))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no \"" << text.toStdString() << "\":\n"
                                         << TestSupport::LogLines().join('\n').toStdString();
}

// Runs the fixture script Engine/`script` with the macro file's path and `arguments`; that path,
// or empty (the test failed with python3's message) when it did not write the file.
inline QString WriteMacroFile(const QString& script, const QStringList& arguments = {})
{
    const QString path =
        QDir::temp().filePath(QFileInfo(script).completeBaseName() + QStringLiteral(".plist"));
    QProcess python;
    // -B: the scripts' shared module is imported from the source tree, which stays as it is.
    python.start(
        TestSupport::OutsideProgram("/usr/bin/python3"),
        QStringList{QStringLiteral("-B"), TestSupport::Fixture(QStringLiteral("Engine/") + script), path} +
            arguments);
    if (!python.waitForFinished(20000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0)
    {
        ADD_FAILURE() << "python3 did not write the macro file: "
                      << python.readAllStandardError().toStdString();
        return {};
    }
    return path;
}

// The user's window, titled "Notes", made by another client and given the keyboard, then the
// engine started on a macro file (which quits when this goes; Engine().Quit() checks that it
// quits cleanly).
class EngineBesideUsersWindow
{
public:
    explicit EngineBesideUsersWindow(const QString& display) : mDisplay(display), mClient(display) {}

    // Ready when the engine has launched, answers on the bus and left the keyboard where it was.
    ::testing::AssertionResult Start(const QString& macroFile,
                                     const QString& debug = QStringLiteral("HExecuteActionListEntry EngineWindowHandling RunningApplications"))
    {
        if (!mClient.Ok())
            return ::testing::AssertionFailure() << "the user's client did not connect";
        mWindow = mClient.MakeWindow(QRect(60, 60, 400, 300), 0);
        mClient.SetTitle(mWindow, QStringLiteral("Notes"));
        mClient.Activate(mWindow);
        if (!TestSupport::RunMainLoopUntil([&] { return ActiveWindow(mDisplay) == mWindow; }, 10))
            return ::testing::AssertionFailure() << "the user's window did not take the keyboard";
        if (auto started = TestSupport::StartEngineOnX11(mEngine, {.path = macroFile}, debug); !started)
            return started;
        if (auto launched = mEngine.WaitUntilLaunched(); !launched)
            return launched;
        if (auto answered = TestSupport::EngineRoundTrip(); !answered)
            return answered;
        if (ActiveWindow(mDisplay) != mWindow)
            return ::testing::AssertionFailure() << "the engine took the keyboard at start";
        return ::testing::AssertionSuccess();
    }

    xcb_window_t UsersWindow() const { return mWindow; }
    TestSupport::EngineOnX11& Engine() { return mEngine; }

    // Waits until a viewable window titled `title` is the active one (and, with `focused`, has
    // the input focus too, so that typed keys go to it); that window, or 0.
    uint32_t WaitForKeyboardIn(const QString& title, bool focused = false)
    {
        uint32_t window = 0;
        const bool shown = TestSupport::RunMainLoopUntil(
            [&]
            {
                window = ShownWindow(mDisplay, title);
                return window != 0 && ActiveWindow(mDisplay) == window &&
                       (!focused || FocusWindow(mDisplay) == window);
            },
            15);
        return shown ? window : 0;
    }

    // Where the keyboard is, for a failure's message: the window titled `title`, the active and
    // the focused window, the user's window, and the engine's log so far.
    std::string Describe(const QString& title)
    {
        return QStringLiteral("\"%1\" shown: %2, active: %3, focus: %4, the user's: %5\n%6")
            .arg(title)
            .arg(ShownWindow(mDisplay, title))
            .arg(ActiveWindow(mDisplay))
            .arg(FocusWindow(mDisplay))
            .arg(mWindow)
            .arg(TestSupport::LogLines().join('\n'))
            .toStdString();
    }

    // Waits until no window titled `title` shows and the user's window is active again.
    ::testing::AssertionResult WaitForKeyboardBack(const QString& title)
    {
        if (TestSupport::RunMainLoopUntil(
                [&] { return ShownWindow(mDisplay, title) == 0 && ActiveWindow(mDisplay) == mWindow; }, 15))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "\"" << title.toStdString() << "\" shown: " << ShownWindow(mDisplay, title)
               << ", active: " << ActiveWindow(mDisplay) << ", the user's: " << mWindow;
    }

private:
    QString mDisplay;
    X11TestClient mClient;
    xcb_window_t mWindow = 0;
    TestSupport::EngineOnX11 mEngine;
};

} // namespace X11Prompt
