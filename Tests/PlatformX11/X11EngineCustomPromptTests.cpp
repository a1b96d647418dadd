// The engine program on a private X server with openbox, started on a macro file python3's
// plistlib wrote, while another client's window has the keyboard: a hot key opens a Custom HTML
// Prompt (a page of the helper program), keys typed by xdotool fill its field and tick its box,
// Return submits, the macro writes the values to a file and the keyboard goes back to the client.
// Prompts closed by their close box and cancelled by their page let their macros go on.
// A second hot key opens an asynchronous prompt where Set Next Engine Window placed it, a third
// reads its title through Execute JavaScript in Custom Prompt (checked over the bus), a fourth
// has its page close it; the helper program then leaves by itself after the idle time the
// preference sets. Everything is read as any other client reads it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <xcb/xcb.h>

#include "Defines/QVPreferences.h"
#include "Engine/QVEngineBusService.h"
#include "PrivateXServer.h"
#include "TestSupport.h"
#include "X11PromptTestSupport.h"

using TestSupport::RunMainLoopUntil;

namespace
{
// The helper programs the engine `parent` has running, as /proc shows them.
int HelperProcesses(qint64 parent)
{
    int count = 0;
    for (const QFileInfo& entry : QDir(QStringLiteral("/proc")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
    {
        bool number = false;
        entry.fileName().toLongLong(&number);
        if (!number)
            continue;
        QFile status(entry.filePath() + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(status.read(4096));
        if (text.contains(QStringLiteral("\nPPid:\t%1\n").arg(parent)) &&
            text.startsWith(QStringLiteral("Name:\tquavrel-htmlpro")))
            ++count;
    }
    return count;
}

// The absolute top left of the window `window` as xwininfo reports it.
QPoint WindowPlace(const QString& display, uint32_t window)
{
    const QString info = X11Prompt::Tool(display, TestSupport::OutsideProgram("xwininfo"),
                                         {QStringLiteral("-id"), QString::number(window)});
    const QRegularExpressionMatch x = QRegularExpression(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)")).match(info);
    const QRegularExpressionMatch y = QRegularExpression(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)")).match(info);
    return x.hasMatch() && y.hasMatch() ? QPoint(x.captured(1).toInt(), y.captured(1).toInt()) : QPoint(-1, -1);
}
// Asks the window manager to close `window`, as its close box does.
void CloseBox(const QString& display, uint32_t window)
{
    xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    static const char name[] = "_NET_CLOSE_WINDOW";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    message.data.data32[1] = 2; // from a pager, as a click on the frame is
    free(atom);
    xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}
} // namespace

TEST(X11EngineCustomPrompt, TypedFormIsSubmittedAndAnOpenPromptAnswersScripts)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QString written = QDir::temp().filePath(QStringLiteral("custom-prompt.txt"));
    QFile::remove(written);
    const QString path = X11Prompt::WriteMacroFile(QStringLiteral("make-custom-prompt-macros.py"), {written});
    ASSERT_FALSE(path.isEmpty());
    // The helper leaves soon after its last prompt, not after the default 30 s.
    QVPreferences::Set(QVPreferences::kHTMLPromptIdleSecondsID, 2.0);
    struct Restore
    {
        ~Restore() { QVPreferences::Remove(QVPreferences::kHTMLPromptIdleSecondsID); }
    } restore;
    X11Prompt::EngineBesideUsersWindow desktop(display);
    ASSERT_TRUE(desktop.Start(path));
    const qint64 engine = desktop.Engine().Process().processId();

    X11Prompt::Xdotool(display, {QStringLiteral("key"), QStringLiteral("F6")});
    ASSERT_NE(desktop.WaitForKeyboardIn(QStringLiteral("Custom Form"), true), 0u)
        << "active: " << X11Prompt::ActiveWindow(display) << " focus: " << X11Prompt::FocusWindow(display)
        << " shown: " << X11Prompt::ShownWindow(display, QStringLiteral("Custom Form")) << "\n"
        << X11Prompt::Tool(display, TestSupport::OutsideProgram("xwininfo"),
                           {QStringLiteral("-root"), QStringLiteral("-tree")})
               .toStdString()
        << "\n"
        << TestSupport::LogLines().join('\n').toStdString();
    // The field has the keyboard (autofocus); Tab goes to the box, back again to submit.
    X11Prompt::Xdotool(display, {QStringLiteral("type"), QStringLiteral("hello there")});
    X11Prompt::Xdotool(display, {QStringLiteral("key"), QStringLiteral("Tab")});
    X11Prompt::Xdotool(display, {QStringLiteral("key"), QStringLiteral("space")});
    X11Prompt::Xdotool(display, {QStringLiteral("key"), QStringLiteral("shift+Tab")});
    X11Prompt::Xdotool(display, {QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return X11Prompt::LogLinesWith(QStringLiteral("Log: Custom prompt written")) == 1; }, 15))
        << TestSupport::LogLines().join('\n').toStdString();
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.read(4096)), QStringLiteral("CP Text=hello there\n"
                                                                 "CP Box=1\n"
                                                                 "Button=Done\n"));
    file.close();
    EXPECT_TRUE(desktop.WaitForKeyboardBack(QStringLiteral("Custom Form")));

    // Closed by its close box: no button, and the macro goes on; Cancel in the page: "Cancel",
    // and the macro goes on too.
    X11Prompt::Xdotool(display, {QStringLiteral("key"), QStringLiteral("F10")});
    const uint32_t boxed = desktop.WaitForKeyboardIn(QStringLiteral("Boxed Prompt"));
    ASSERT_NE(boxed, 0u) << TestSupport::LogLines().join('\n').toStdString();
    CloseBox(display, boxed);
    EXPECT_TRUE(X11Prompt::Logged(QStringLiteral("Log: Boxed prompt ended with []")));
    EXPECT_TRUE(desktop.WaitForKeyboardBack(QStringLiteral("Boxed Prompt")));
    X11Prompt::Xdotool(display, {QStringLiteral("key"), QStringLiteral("F11")});
    EXPECT_TRUE(X11Prompt::Logged(QStringLiteral("Log: Cancelled prompt ended with [Cancel]")));
    EXPECT_TRUE(desktop.WaitForKeyboardBack(QStringLiteral("Cancelled Prompt")));

    // An asynchronous prompt stays open while its macro ends, where the macro placed it rather
    // than centred; another macro's script reads it.
    X11Prompt::Xdotool(display, {QStringLiteral("key"), QStringLiteral("F7")});
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            return X11Prompt::LogLinesWith(QStringLiteral("Log: Side prompt opened")) == 1 &&
                   X11Prompt::ShownWindow(display, QStringLiteral("Side Panel")) != 0;
        },
        20))
        << TestSupport::LogLines().join('\n').toStdString();
    EXPECT_EQ(HelperProcesses(engine), 1);
    const uint32_t side = X11Prompt::ShownWindow(display, QStringLiteral("Side Panel"));
    QPoint place;
    EXPECT_TRUE(RunMainLoopUntil([&] { return (place = WindowPlace(display, side)) == QPoint(30, 40); }, 10))
        << "the side panel's content is at " << place.x() << "," << place.y();
    X11Prompt::Xdotool(display, {QStringLiteral("key"), QStringLiteral("F8")});
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return X11Prompt::LogLinesWith(QStringLiteral("Log: Custom prompt title Side Panel")) == 1; },
        15))
        << TestSupport::LogLines().join('\n').toStdString();
    const QVResult<QVariant> title =
        QVEngineBusService::Call(QStringLiteral("GetVariable"), {{kBusDirectKey, QStringLiteral("CP Title")}});
    ASSERT_TRUE(title) << title.error().toStdString();
    EXPECT_EQ(title->toString(), QStringLiteral("Side Panel"));

    // Its page closes it; with no prompt left the helper goes by itself.
    X11Prompt::Xdotool(display, {QStringLiteral("key"), QStringLiteral("F9")});
    ASSERT_TRUE(X11Prompt::Logged(QStringLiteral("Log: Side prompt closing")));
    EXPECT_TRUE(RunMainLoopUntil([&] { return X11Prompt::ShownWindow(display, QStringLiteral("Side Panel")) == 0; }, 15));
    EXPECT_TRUE(RunMainLoopUntil([&] { return HelperProcesses(engine) == 0; }, 30))
        << "the helper is still running";

    EXPECT_TRUE(desktop.Engine().Quit());
}
