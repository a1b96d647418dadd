// The engine program on a private X server with openbox, started on a macro file python3's
// plistlib wrote: a hot key starts the screen rectangle picker; xdotool drags out a rectangle
// over a client of the test's own, which sees none of the clicks (the picker holds the
// pointer), the macro logs the rectangle, and afterwards the client gets typed keys again (the
// grabs are gone). Escape ends a second picker and cancels its macro, and a macro hot key on
// Escape does not fire while the picker is up but does afterwards. A picker whose action times
// out lets go of the pointer and the keyboard as its macro is aborted.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include "LogTestSupport.h"
#include "OutsidePrograms.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "X11TestClient.h"
#include "X11TypingWindow.h"

using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{
void XdotoolInX11Rect(const QString& display, const QStringList& arguments)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(environment);
    tool.start(OutsideProgram("xdotool"), arguments);
    tool.waitForFinished(10000);
}

// Whether some client holds the pointer: a grab of our own fails then.
bool PointerIsGrabbedInX11Rect(X11TestClient& client)
{
    const auto cookie = xcb_grab_pointer(client.Raw(), 0, client.Root(), XCB_EVENT_MASK_BUTTON_PRESS,
                                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                                         XCB_CURRENT_TIME);
    xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(client.Raw(), cookie, nullptr);
    const bool grabbed = !reply || reply->status != XCB_GRAB_STATUS_SUCCESS;
    free(reply);
    if (!grabbed)
        xcb_ungrab_pointer(client.Raw(), XCB_CURRENT_TIME);
    xcb_flush(client.Raw());
    return grabbed;
}

QString WriteRectMacros()
{
    const QString path = QDir::temp().filePath(QStringLiteral("RectMacros.plist"));
    QProcess python;
    python.start(OutsideProgram("/usr/bin/python3"),
                 {TestSupport::Fixture(QStringLiteral("Engine/make-rect-macros.py")), path});
    if (!python.waitForFinished(20000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
    {
        ADD_FAILURE() << "python3 did not write the macro file: " << python.readAllStandardError().toStdString();
        return {};
    }
    return path;
}

// Whether a full-screen override-redirect window (the picker's overlay) is viewable. Asked of
// the server without grabbing anything, so that asking never keeps the picker from its grab.
bool OverlayShownInX11Rect(const QString& display)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(environment);
    tool.start(OutsideProgram("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")});
    tool.waitForFinished(10000);
    const QString children = QString::fromUtf8(tool.readAllStandardOutput());
    const QRegularExpression child(QStringLiteral("^\\s*(0x[0-9a-fA-F]+) "), QRegularExpression::MultilineOption);
    for (auto it = child.globalMatch(children); it.hasNext();)
    {
        QProcess info;
        info.setProcessEnvironment(environment);
        info.start(OutsideProgram("xwininfo"), {QStringLiteral("-id"), it.next().captured(1)});
        info.waitForFinished(10000);
        const QString text = QString::fromUtf8(info.readAllStandardOutput());
        if (text.contains(QStringLiteral("Override Redirect State: yes")) &&
            text.contains(QStringLiteral("Map State: IsViewable")) && !text.contains(QStringLiteral("Width: 1\n")))
            return true;
    }
    return false;
}

qsizetype LinesInX11Rect(const QString& text)
{
    return TestSupport::LogLines().filter(text).size();
}
} // namespace

TEST(X11EnginePromptForRect, ADragIsPickedWithoutReachingTheClientAndTheGrabsGoAfterwards)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QString path = WriteRectMacros();
    ASSERT_FALSE(path.isEmpty());

    X11TypingWindow typing(display, QRect(20, 20, 500, 400));
    ASSERT_TRUE(typing.Ok());
    X11TestClient client(display);
    ASSERT_TRUE(client.Ok());
    client.Activate(typing.Window());

    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = path}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    ASSERT_TRUE(TestSupport::EngineRoundTrip());

    // Escape fires its macro while no picker is up.
    XdotoolInX11Rect(display, {QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(RunMainLoopUntil([&] { return LinesInX11Rect(QStringLiteral("Log: Escape fired")) == 1; }, 15));

    XdotoolInX11Rect(display, {QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("200")});
    XdotoolInX11Rect(display, {QStringLiteral("key"), QStringLiteral("F8")});
    ASSERT_TRUE(RunMainLoopUntil([&] { return OverlayShownInX11Rect(display); }, 15));
    ASSERT_TRUE(RunMainLoopUntil([&] { return PointerIsGrabbedInX11Rect(client); }, 15));
    XdotoolInX11Rect(display, {QStringLiteral("mousedown"), QStringLiteral("1")});
    XdotoolInX11Rect(display, {QStringLiteral("mousemove"), QStringLiteral("50"), QStringLiteral("260")});
    XdotoolInX11Rect(display, {QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(RunMainLoopUntil([&] { return LinesInX11Rect(QStringLiteral("Log: Picked ")) == 1; }, 15))
        << TestSupport::LogLines().join('\n').toStdString();
    EXPECT_EQ(LinesInX11Rect(QStringLiteral("Log: Picked 50,200,50,60")), 1)
        << TestSupport::LogLines().filter(QStringLiteral("Picked")).join('\n').toStdString();
    ASSERT_TRUE(RunMainLoopUntil([&] { return !PointerIsGrabbedInX11Rect(client); }, 15));
    typing.Poll();
    EXPECT_EQ(typing.Clicks(), 0);

    // The keyboard is free again: typed keys reach the client.
    client.Activate(typing.Window());
    XdotoolInX11Rect(display, {QStringLiteral("type"), QStringLiteral("free")});
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            typing.Poll();
            return typing.Text().size() >= 4;
        },
        15))
        << "got \"" << typing.Text().toStdString() << "\"";
    EXPECT_EQ(typing.Text(), QStringLiteral("free"));

    // Escape ends a picker and cancels its macro; the Escape macro does not fire meanwhile.
    XdotoolInX11Rect(display, {QStringLiteral("key"), QStringLiteral("F8")});
    ASSERT_TRUE(RunMainLoopUntil([&] { return OverlayShownInX11Rect(display); }, 15));
    ASSERT_TRUE(RunMainLoopUntil([&] { return PointerIsGrabbedInX11Rect(client); }, 15));
    const qsizetype ended = LinesInX11Rect(QStringLiteral("RemoveExecuteActionFailure for macro"));
    XdotoolInX11Rect(display, {QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return LinesInX11Rect(QStringLiteral("RemoveExecuteActionFailure for macro")) > ended; }, 15))
        << TestSupport::LogLines().join('\n').toStdString();
    ASSERT_TRUE(RunMainLoopUntil([&] { return !PointerIsGrabbedInX11Rect(client); }, 15));
    EXPECT_EQ(LinesInX11Rect(QStringLiteral("Log: Picked ")), 1);
    EXPECT_EQ(LinesInX11Rect(QStringLiteral("Log: Escape fired")), 1);
    // And once it has gone, Escape fires its macro again.
    XdotoolInX11Rect(display, {QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(RunMainLoopUntil([&] { return LinesInX11Rect(QStringLiteral("Log: Escape fired")) == 2; }, 15));

    // An aborted action ends its picker with it.
    XdotoolInX11Rect(display, {QStringLiteral("key"), QStringLiteral("F9")});
    ASSERT_TRUE(RunMainLoopUntil([&] { return OverlayShownInX11Rect(display); }, 15));
    ASSERT_TRUE(RunMainLoopUntil([&] { return PointerIsGrabbedInX11Rect(client); }, 15));
    ASSERT_TRUE(RunMainLoopUntil([&] { return !OverlayShownInX11Rect(display); }, 15));
    ASSERT_TRUE(RunMainLoopUntil([&] { return !PointerIsGrabbedInX11Rect(client); }, 15));
    EXPECT_EQ(LinesInX11Rect(QStringLiteral("Log: Timed out picker went on")), 0);
    client.Activate(typing.Window());
    XdotoolInX11Rect(display, {QStringLiteral("type"), QStringLiteral("again")});
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            typing.Poll();
            return typing.Text().size() >= 9;
        },
        15))
        << "got \"" << typing.Text().toStdString() << "\"";
    EXPECT_EQ(typing.Text(), QStringLiteral("freeagain"));

    EXPECT_TRUE(engine.Quit());
}
