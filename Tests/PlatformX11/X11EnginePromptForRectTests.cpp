// The engine program on a private X server with openbox, started on a macro file python3's
// plistlib wrote: a hot key starts the screen rectangle picker; xdotool drags out a rectangle
// over a client of the test's own, which sees none of the clicks (the picker holds the
// pointer), the macro logs the rectangle, and afterwards the client gets typed keys again (the
// grabs are gone). Escape ends a second picker and cancels its macro, and a macro hot key on
// Escape does not fire while the picker is up but does afterwards. A picker whose action times
// out lets go of the pointer and the keyboard as its macro is aborted.
#include <gtest/gtest.h>

#include <QDir>
#include <QMap>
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

// An active keyboard grab of the test's own; false when another client holds the keyboard.
bool GrabKeyboardInX11Rect(X11TestClient& client)
{
    xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(
        client.Raw(),
        xcb_grab_keyboard(client.Raw(), 0, client.Root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    const bool grabbed = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    free(reply);
    return grabbed;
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

// With `atLaunch`, the file also starts a picker as the engine starts.
QString WriteRectMacros(bool atLaunch = false)
{
    const QString path = QDir::temp().filePath(QStringLiteral("RectMacros.plist"));
    QProcess python;
    QStringList arguments{TestSupport::Fixture(QStringLiteral("Engine/make-rect-macros.py")), path};
    if (atLaunch)
        arguments << QStringLiteral("launch");
    python.start(OutsideProgram("/usr/bin/python3"), arguments);
    if (!python.waitForFinished(20000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
    {
        ADD_FAILURE() << "python3 did not write the macro file: " << python.readAllStandardError().toStdString();
        return {};
    }
    return path;
}

struct OverlayInX11Rect
{
    QRect frame;
    int depth = 0;
};

// The viewable override-redirect windows (the picker's overlays): root frames and depths. Asked
// of the server without grabbing anything, so that asking never keeps the picker from its grab.
// With `firstOnly`, it stops at the first: a picker with a short time-out may be gone before a
// walk over every window ends.
std::vector<OverlayInX11Rect> OverlaysInX11Rect(const QString& display, bool firstOnly = false)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(environment);
    tool.start(OutsideProgram("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")});
    tool.waitForFinished(10000);
    const QString children = QString::fromUtf8(tool.readAllStandardOutput());
    const QRegularExpression child(QStringLiteral("^\\s*(0x[0-9a-fA-F]+) "), QRegularExpression::MultilineOption);
    const QRegularExpression number(QStringLiteral("(Absolute upper-left X|Absolute upper-left Y|Width|Height|Depth):\\s+(-?\\d+)"));
    std::vector<OverlayInX11Rect> overlays;
    for (auto it = child.globalMatch(children); it.hasNext();)
    {
        QProcess info;
        info.setProcessEnvironment(environment);
        info.start(OutsideProgram("xwininfo"), {QStringLiteral("-id"), it.next().captured(1)});
        info.waitForFinished(10000);
        const QString text = QString::fromUtf8(info.readAllStandardOutput());
        if (!text.contains(QStringLiteral("Override Redirect State: yes")) ||
            !text.contains(QStringLiteral("Map State: IsViewable")))
            continue;
        QMap<QString, int> values;
        for (auto field = number.globalMatch(text); field.hasNext();)
        {
            const QRegularExpressionMatch match = field.next();
            values[match.captured(1)] = match.captured(2).toInt();
        }
        const QRect frame(values.value(QStringLiteral("Absolute upper-left X")),
                          values.value(QStringLiteral("Absolute upper-left Y")), values.value(QStringLiteral("Width")),
                          values.value(QStringLiteral("Height")));
        if (frame.width() > 1)
            overlays.push_back({frame, values.value(QStringLiteral("Depth"))});
        if (firstOnly && !overlays.empty())
            break;
    }
    return overlays;
}

bool OverlayShownInX11Rect(const QString& display)
{
    return !OverlaysInX11Rect(display, true).empty();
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

    // An aborted action ends its picker with it. The picker lives for its action's 3 s time-out,
    // which a busy machine may spend before this sees its grab, so only the overlay is waited for.
    XdotoolInX11Rect(display, {QStringLiteral("key"), QStringLiteral("F9")});
    ASSERT_TRUE(RunMainLoopUntil([&] { return OverlayShownInX11Rect(display); }, 15));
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

// Two monitors through RandR, the main one right of the one at the root's corner: each gets an
// overlay of its own, and a drag on the second is picked in global coordinates (origin at the
// main screen's corner).
TEST(X11EnginePromptForRect, TwoScreensGetTwoOverlaysAndADragOnTheSecondIsGlobal)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QString path = WriteRectMacros();
    ASSERT_FALSE(path.isEmpty());
    X11TestClient client(display);
    ASSERT_TRUE(client.Ok());
    auto* root = xcb_get_geometry_reply(client.Raw(), xcb_get_geometry(client.Raw(), client.Root()), nullptr);
    ASSERT_TRUE(root);
    const QRect whole(0, 0, root->width, root->height);
    free(root);
    ASSERT_TRUE(client.SetMonitors({QRect(1280, 0, 640, 480), QRect(0, 0, 1280, 1024)}));
    // Later tests in this process expect one screen over the whole root.
    struct RestoreMonitors
    {
        X11TestClient& client;
        QRect whole;
        ~RestoreMonitors() { client.SetMonitors({whole}); }
    } restore{client, whole};

    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = path}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    ASSERT_TRUE(TestSupport::EngineRoundTrip());

    // The log may hold lines of earlier tests in this process.
    const qsizetype picked = LinesInX11Rect(QStringLiteral("Log: Picked "));
    const qsizetype pickedHere = LinesInX11Rect(QStringLiteral("Log: Picked -1180,200,200,250"));
    XdotoolInX11Rect(display, {QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("200")});
    XdotoolInX11Rect(display, {QStringLiteral("key"), QStringLiteral("F8")});
    std::vector<OverlayInX11Rect> overlays;
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            overlays = OverlaysInX11Rect(display);
            return overlays.size() == 2;
        },
        15))
        << overlays.size() << " overlays";
    std::sort(overlays.begin(), overlays.end(),
              [](const OverlayInX11Rect& a, const OverlayInX11Rect& b) { return a.frame.x() < b.frame.x(); });
    EXPECT_EQ(overlays[0].frame, QRect(0, 0, 1280, 1024));
    EXPECT_EQ(overlays[1].frame, QRect(1280, 0, 640, 480));
    ASSERT_TRUE(RunMainLoopUntil([&] { return PointerIsGrabbedInX11Rect(client); }, 15));
    XdotoolInX11Rect(display, {QStringLiteral("mousedown"), QStringLiteral("1")});
    XdotoolInX11Rect(display, {QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("450")});
    XdotoolInX11Rect(display, {QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(RunMainLoopUntil([&] { return LinesInX11Rect(QStringLiteral("Log: Picked ")) > picked; }, 15))
        << TestSupport::LogLines().join('\n').toStdString();
    EXPECT_EQ(LinesInX11Rect(QStringLiteral("Log: Picked -1180,200,200,250")), pickedHere + 1)
        << TestSupport::LogLines().filter(QStringLiteral("Picked")).join('\n').toStdString();
    ASSERT_TRUE(RunMainLoopUntil([&] { return OverlaysInX11Rect(display).empty(); }, 15));
    EXPECT_TRUE(engine.Quit());
}

// Another client holds the keyboard when the picker starts: the picker says so in the log, still
// takes the pointer, ends by a click with its rectangle, and holds nothing afterwards.
TEST(X11EnginePromptForRect, AKeyboardHeldElsewhereIsLoggedAndAClickStillEndsThePicker)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QString path = WriteRectMacros(true);
    ASSERT_FALSE(path.isEmpty());
    X11TestClient client(display);
    ASSERT_TRUE(client.Ok());
    X11TestClient holder(display);
    ASSERT_TRUE(holder.Ok());
    ASSERT_TRUE(GrabKeyboardInX11Rect(holder));
    xcb_flush(holder.Raw());

    const QString refused = QStringLiteral("could not take the keyboard");
    const qsizetype refusedBefore = LinesInX11Rect(refused);
    const qsizetype picked = LinesInX11Rect(QStringLiteral("Log: Picked "));
    const qsizetype pickedHere = LinesInX11Rect(QStringLiteral("Log: Picked 50,200,50,60"));
    XdotoolInX11Rect(display, {QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("200")});
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = path}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    ASSERT_TRUE(RunMainLoopUntil([&] { return LinesInX11Rect(refused) > refusedBefore; }, 15))
        << TestSupport::LogLines().join('\n').toStdString();
    ASSERT_TRUE(RunMainLoopUntil([&] { return PointerIsGrabbedInX11Rect(client); }, 15));

    XdotoolInX11Rect(display, {QStringLiteral("mousedown"), QStringLiteral("1")});
    XdotoolInX11Rect(display, {QStringLiteral("mousemove"), QStringLiteral("50"), QStringLiteral("260")});
    XdotoolInX11Rect(display, {QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(RunMainLoopUntil([&] { return LinesInX11Rect(QStringLiteral("Log: Picked ")) > picked; }, 15))
        << TestSupport::LogLines().join('\n').toStdString();
    EXPECT_EQ(LinesInX11Rect(QStringLiteral("Log: Picked 50,200,50,60")), pickedHere + 1)
        << TestSupport::LogLines().filter(QStringLiteral("Picked")).join('\n').toStdString();
    ASSERT_TRUE(RunMainLoopUntil([&] { return !PointerIsGrabbedInX11Rect(client); }, 15));

    // The keyboard was never the picker's: once the holder lets go, anyone may take it.
    xcb_ungrab_keyboard(holder.Raw(), XCB_CURRENT_TIME);
    holder.Sync();
    EXPECT_TRUE(GrabKeyboardInX11Rect(client));
    xcb_ungrab_keyboard(client.Raw(), XCB_CURRENT_TIME);
    client.Sync();
    EXPECT_TRUE(engine.Quit());
}

// The overlay's two forms: without a compositing manager it paints the screen's picture in an
// ordinary window; once some client owns _NET_WM_CM_S0 (as a compositing manager does) it is a
// clear window with an alpha channel (32 bits deep) over the live screen.
TEST(X11EnginePromptForRect, TheOverlayIsClearARGBOnlyUnderACompositingManager)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QString path = WriteRectMacros();
    ASSERT_FALSE(path.isEmpty());
    X11TestClient client(display);
    ASSERT_TRUE(client.Ok());
    X11TestClient manager(display);
    ASSERT_TRUE(manager.Ok());
    const xcb_window_t owner = manager.MakeWindow(QRect(0, 0, 1, 1), 0, 0, false);
    const xcb_atom_t selection = manager.Atom("_NET_WM_CM_S0");

    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = path}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    ASSERT_TRUE(TestSupport::EngineRoundTrip());

    struct Case
    {
        const char* name;
        bool composited;
        int depth;
    } cases[] = {
        {"no compositing manager: the picture in a 24-bit window", false, 24},
        {"a compositing manager: a clear 32-bit window", true, 32},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        xcb_set_selection_owner(manager.Raw(), c.composited ? owner : XCB_NONE, selection, XCB_CURRENT_TIME);
        manager.Sync();
        const qsizetype ended = LinesInX11Rect(QStringLiteral("RemoveExecuteActionFailure for macro"));
        XdotoolInX11Rect(display, {QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("200")});
        XdotoolInX11Rect(display, {QStringLiteral("key"), QStringLiteral("F8")});
        std::vector<OverlayInX11Rect> overlays;
        ASSERT_TRUE(RunMainLoopUntil(
            [&]
            {
                overlays = OverlaysInX11Rect(display);
                return !overlays.empty();
            },
            15));
        EXPECT_EQ(overlays.front().depth, c.depth);
        ASSERT_TRUE(RunMainLoopUntil([&] { return PointerIsGrabbedInX11Rect(client); }, 15));
        XdotoolInX11Rect(display, {QStringLiteral("key"), QStringLiteral("Escape")});
        ASSERT_TRUE(RunMainLoopUntil(
            [&] { return LinesInX11Rect(QStringLiteral("RemoveExecuteActionFailure for macro")) > ended; }, 15));
        ASSERT_TRUE(RunMainLoopUntil([&] { return OverlaysInX11Rect(display).empty(); }, 15));
    }
    xcb_set_selection_owner(manager.Raw(), XCB_NONE, selection, XCB_CURRENT_TIME);
    manager.Sync();
    EXPECT_TRUE(engine.Quit());
}
