// The engine program on a private X server with openbox, started on a macro file python3's
// plistlib wrote, captures the front window onto the CLIPBOARD and finds pictures another client
// draws, checked with the standard tools (xclip, ImageMagick's import and compare, xwininfo) and
// the engine's variables read over the bus; with two RandR monitors the matches show in one
// overlay per monitor that a click passes through.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "Engine/QVEngineBusService.h"
#include "LogTestSupport.h"
#include "OutsidePrograms.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "Utility/Images/QVImage.h"
#include "Utility/Images/QVImageExtensions.h"
#include "X11TestClient.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::EngineMacroRuns;
using TestSupport::EngineOnX11;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{

QString UIDInX11EngineScreenImage(int n)
{
    return QStringLiteral("5A1E4B00-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

constexpr int kSide = 40;

// A square of colours (0xRRGGBB) that occur nowhere else on the screen; `seed` tells patterns apart.
std::vector<uint32_t> Pattern(int seed)
{
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < uint32_t(kSide); ++y)
        for (uint32_t x = 0; x < uint32_t(kSide); ++x)
            pixels.push_back(((x * 6 + seed * 40) & 0xFF) << 16 | ((y * 6 + x) & 0xFF) << 8 | ((seed * 97 + x * y) & 0xFF));
    return pixels;
}

bool SavePattern(const std::vector<uint32_t>& pixels, const QString& path)
{
    QByteArray bgra;
    for (const uint32_t pixel : pixels)
        bgra.append(char(pixel & 0xFF)).append(char((pixel >> 8) & 0xFF)).append(char((pixel >> 16) & 0xFF)).append(char(0xFF));
    const std::optional<QVImage> image = QVImage::FromBGRA(kSide, kSide, bgra);
    const std::optional<QByteArray> png = image ? qvr::dataRepresentationOfType(*image, qvr::BitmapFileType::PNG) : std::nullopt;
    QFile file(path);
    return png && file.open(QIODevice::WriteOnly) && file.write(*png) == png->size();
}

// A window on a plain grey ground with the pattern drawn at each of `places`, kept by the server
// as the window's background so that it redraws itself.
xcb_window_t PatternWindow(X11TestClient& client, QRect frame, const std::vector<uint32_t>& pattern,
                           const std::vector<QPoint>& places)
{
    std::vector<uint32_t> content(size_t(frame.width()) * frame.height(), 0x808080);
    for (const QPoint place : places)
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                content[size_t(place.y() + y) * frame.width() + place.x() + x] = pattern[size_t(y) * kSide + x];
    xcb_connection_t* c = client.Raw();
    const xcb_window_t window = client.MakeWindow(frame, QCoreApplication::applicationPid(), 0, false);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, pixmap, window, uint16_t(frame.width()), uint16_t(frame.height()));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    // Row by row, so no request passes the server's size limit.
    for (int y = 0; y < frame.height(); ++y)
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(frame.width()), 1, 0, int16_t(y), 0,
                      screen->root_depth, uint32_t(frame.width() * 4),
                      reinterpret_cast<const uint8_t*>(content.data() + size_t(y) * frame.width()));
    xcb_change_window_attributes(c, window, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_free_gc(c, gc);
    xcb_map_window(c, window);
    client.Sync();
    return window;
}

QByteArray ToolInX11EngineScreenImage(const QString& display, const QString& program, const QStringList& arguments,
                QByteArray* errors = nullptr)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    if (!tool.waitForFinished(20000))
        return {};
    if (errors)
        *errors = tool.readAllStandardError();
    return tool.readAllStandardOutput();
}

QPoint ToolCorner(const QString& display, xcb_window_t window)
{
    const QString info = QString::fromUtf8(ToolInX11EngineScreenImage(display, OutsideProgram("xwininfo"), {"-id", QString::number(window)}));
    auto field = [&](const char* label)
    {
        return QRegularExpression(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(label))).match(info).captured(1).toInt();
    };
    return QPoint(field("Absolute upper-left X"), field("Absolute upper-left Y"));
}

std::optional<QVariant> CallEngine(const QString& method, const QVariantMap& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kEngineBusName, kEngineBusPath, kEngineBusInterface, method);
    call << arguments;
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call, 20000);
    if (!RunMainLoopUntil([&] { return pending.isFinished(); }, 20))
        return std::nullopt;
    const QDBusMessage reply = pending.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().first().value<QDBusVariant>().variant();
}

QString VariableInX11EngineScreenImage(const QString& name)
{
    return CallEngine(QStringLiteral("GetVariable"), {{kBusDirectKey, name}}).value_or(QVariant()).toString();
}

::testing::AssertionResult RunMacroInX11EngineScreenImage(EngineMacroRuns& runs, int n, const QString& name, const QString& line)
{
    const qsizetype had = TestSupport::LogLines().count(line);
    const int started = runs.Count(name);
    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"), QVariantMap{{QStringLiteral("UID"), UIDInX11EngineScreenImage(n)}});
    if (auto ran = runs.WaitFor(name, started + 1); !ran)
        return ran;
    if (RunMainLoopUntil([&] { return TestSupport::LogLines().count(line) > had; }, 20))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name.toStdString() << " did not log " << line.toStdString() << ":\n"
                                         << TestSupport::LogLines().join('\n').toStdString();
}

} // namespace

TEST(X11EngineScreenImage, CapturesTheFrontWindowAndFindsPicturesOnTheScreen)
{
    QV_PRIVATE_X_SERVER(display, true);
    QV_REQUIRE_PRIVATE_BUS();
    const QString patternPath = QDir::temp().filePath(QStringLiteral("pattern.png"));
    const QString laterPath = QDir::temp().filePath(QStringLiteral("later.png"));
    ASSERT_TRUE(SavePattern(Pattern(1), patternPath));
    ASSERT_TRUE(SavePattern(Pattern(2), laterPath));
    const QString macros = QDir::temp().filePath(QStringLiteral("ScreenImageMacros.plist"));
    QProcess python;
    python.start(OutsideProgram("/usr/bin/python3"),
                 {TestSupport::Fixture(QStringLiteral("Engine/make-screen-image-macros.py")), macros, patternPath,
                  laterPath});
    ASSERT_TRUE(python.waitForFinished(20000) && python.exitCode() == 0) << python.readAllStandardError().toStdString();

    X11TestClient client(display);
    ASSERT_TRUE(client.Ok());
    // The pattern twice: once high on the left, once lower on the right.
    const xcb_window_t window =
        PatternWindow(client, QRect(200, 150, 320, 200), Pattern(1), {QPoint(30, 20), QPoint(200, 120)});
    client.SetTitle(window, QStringLiteral("Pattern Window"));

    EngineOnX11 engine;
    // The matching log says when each search starts.
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = macros},
                                              QStringLiteral("HExecuteActionListEntry MatchImage")));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    EngineMacroRuns runs;

    // Find Image, selection Top: the upper copy, at the window's corner plus where it was drawn.
    ASSERT_TRUE(RunMacroInX11EngineScreenImage(runs, 11, QStringLiteral("Find"), QStringLiteral("Log: Pattern looked for")));
    const QPoint corner = ToolCorner(display, window);
    EXPECT_EQ(VariableInX11EngineScreenImage(QStringLiteral("Found")),
              QStringLiteral("%1,%2,40,40,0").arg(corner.x() + 30).arg(corner.y() + 20));
    // The matches flash in one overlay over the whole screen.
    const auto overlayShown = [&]
    {
        return QString::fromUtf8(ToolInX11EngineScreenImage(display, OutsideProgram("xwininfo"), {"-root", "-tree"}))
            .contains(QStringLiteral("\"Found Images\""));
    };
    EXPECT_TRUE(RunMainLoopUntil(overlayShown, 10));
    // The overlay takes no focus: the pattern's window stays the active one.
    EXPECT_EQ(ToolInX11EngineScreenImage(display, OutsideProgram("xdotool"), {"getactivewindow"}).trimmed(), QByteArray::number(window));
    // A search while the matches flash sees the screen without them.
    ASSERT_TRUE(RunMacroInX11EngineScreenImage(runs, 13, QStringLiteral("Find Twice"), QStringLiteral("Log: Pattern looked for twice")));
    EXPECT_EQ(VariableInX11EngineScreenImage(QStringLiteral("Again")), VariableInX11EngineScreenImage(QStringLiteral("First")));
    EXPECT_EQ(VariableInX11EngineScreenImage(QStringLiteral("Again")), VariableInX11EngineScreenImage(QStringLiteral("Found")));

    // Screen Capture of the front window: what xclip reads off the CLIPBOARD is what import takes.
    ASSERT_TRUE(RunMacroInX11EngineScreenImage(runs, 10, QStringLiteral("Capture"), QStringLiteral("Log: Front window captured")));
    const QString captured = QDir::temp().filePath(QStringLiteral("captured.tiff"));
    const QString imported = QDir::temp().filePath(QStringLiteral("imported.png"));
    QFile out(captured);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(ToolInX11EngineScreenImage(display, OutsideProgram("xclip"), {"-selection", "clipboard", "-t", "image/tiff", "-o"}));
    out.close();
    // The front window is the window manager's frame around the client, as import's -frame takes it.
    ToolInX11EngineScreenImage(display, OutsideProgram("import"), {"-frame", "-window", QString::number(window), imported});
    QByteArray difference;
    ToolInX11EngineScreenImage(display, OutsideProgram("compare"), {"-metric", "AE", captured, imported, "null:"}, &difference);
    EXPECT_EQ(difference.trimmed(), "0")
        << "offered: " << ToolInX11EngineScreenImage(display, OutsideProgram("xclip"), {"-selection", "clipboard", "-t", "TARGETS", "-o"}).toStdString();

    // Waiting: the second pattern appears on another window once two searches found nothing.
    const auto searches = [] { return TestSupport::LogLines().filter(QStringLiteral("Screen Image Frame is ")).size(); };
    const qsizetype searched = searches();
    const int started = runs.Count(QStringLiteral("Wait"));
    const qsizetype had = TestSupport::LogLines().count(QStringLiteral("Log: Later pattern looked for"));
    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"), QVariantMap{{QStringLiteral("UID"), UIDInX11EngineScreenImage(12)}});
    ASSERT_TRUE(runs.WaitFor(QStringLiteral("Wait"), started + 1));
    ASSERT_TRUE(RunMainLoopUntil([&] { return searches() >= searched + 2; }, 20));
    EXPECT_EQ(TestSupport::LogLines().count(QStringLiteral("Log: Later pattern looked for")), had);
    const xcb_window_t later = PatternWindow(client, QRect(600, 400, 100, 80), Pattern(2), {QPoint(50, 30)});
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return TestSupport::LogLines().count(QStringLiteral("Log: Later pattern looked for")) > had; }, 20));
    const QPoint laterCorner = ToolCorner(display, later);
    EXPECT_EQ(VariableInX11EngineScreenImage(QStringLiteral("Waited")),
              QStringLiteral("%1,%2,40,40,0").arg(laterCorner.x() + 50).arg(laterCorner.y() + 30));
    ASSERT_TRUE(engine.Quit());
}

// The overlay windows the engine shows now, as "WIDTHxHEIGHT+X+Y" from xwininfo.
QStringList FoundImageOverlays(const QString& display)
{
    QStringList frames;
    const QString tree = QString::fromUtf8(ToolInX11EngineScreenImage(display, OutsideProgram("xwininfo"), {"-root", "-tree"}));
    const QRegularExpression line(QStringLiteral("\"Found Images\".*\\s(\\d+x\\d+)\\+-?\\d+\\+-?\\d+\\s+\\+(-?\\d+)\\+(-?\\d+)"));
    for (const QString& row : tree.split(QLatin1Char('\n')))
        if (const QRegularExpressionMatch match = line.match(row); match.hasMatch())
            frames << match.captured(1) + QLatin1Char('+') + match.captured(2) + QLatin1Char('+') + match.captured(3);
    frames.sort();
    return frames;
}

TEST(X11EngineScreenImage, MatchesOnTwoMonitorsShowInOneOverlayEachThatClicksPassThrough)
{
    QV_PRIVATE_X_SERVER(display, true);
    QV_REQUIRE_PRIVATE_BUS();
    const QString patternPath = QDir::temp().filePath(QStringLiteral("pattern.png"));
    ASSERT_TRUE(SavePattern(Pattern(1), patternPath));
    const QString macros = QDir::temp().filePath(QStringLiteral("ScreenImageMacros.plist"));
    QProcess python;
    python.start(OutsideProgram("/usr/bin/python3"),
                 {TestSupport::Fixture(QStringLiteral("Engine/make-screen-image-macros.py")), macros, patternPath,
                  patternPath});
    ASSERT_TRUE(python.waitForFinished(20000) && python.exitCode() == 0) << python.readAllStandardError().toStdString();

    X11TestClient client(display);
    ASSERT_TRUE(client.Ok());
    const QSize size = client.RootSize();
    const int half = size.width() / 2;
    ASSERT_TRUE(client.SetMonitors({QRect(0, 0, half, size.height()), QRect(half, 0, size.width() - half, size.height())}));
    // One copy of the pattern on each monitor.
    const xcb_window_t left = PatternWindow(client, QRect(50, 100, 200, 150), Pattern(1), {QPoint(30, 20)});
    const xcb_window_t right = PatternWindow(client, QRect(half + 50, 100, 200, 150), Pattern(1), {QPoint(60, 50)});
    client.SetTitle(left, QStringLiteral("Left Pattern"));
    client.SetTitle(right, QStringLiteral("Right Pattern"));
    // The window manager places new windows as it likes: put the right one on its monitor.
    ToolInX11EngineScreenImage(display, OutsideProgram("xdotool"),
                               {"windowmove", QString::number(right), QString::number(half + 50), "100"});
    ASSERT_TRUE(RunMainLoopUntil([&] { return ToolCorner(display, right).x() >= half; }, 10));
    ASSERT_LT(ToolCorner(display, left).x() + 200, half);

    EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = macros}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    EngineMacroRuns runs;

    // The engine hears of the monitors on its own: search until it shows one overlay per monitor.
    const QStringList expected = {QStringLiteral("%1x%2+0+0").arg(half).arg(size.height()),
                                  QStringLiteral("%1x%2+%3+0").arg(size.width() - half).arg(size.height()).arg(half)};
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            return RunMacroInX11EngineScreenImage(runs, 11, QStringLiteral("Find"), QStringLiteral("Log: Pattern looked for")) &&
                   RunMainLoopUntil([&] { return FoundImageOverlays(display) == expected; }, 2);
        },
        30))
        << FoundImageOverlays(display).join(QLatin1Char(' ')).toStdString();
    QElapsedTimer lastMatch;
    lastMatch.start();
    // Away from the boxes the screen shows through the overlay.
    const QPoint grey = ToolCorner(display, left) + QPoint(150, 100);
    EXPECT_EQ(client.RootPixel(grey.x(), grey.y()), 0x808080u);

    // Neither overlay takes the keyboard.
    const QString tree = QString::fromUtf8(ToolInX11EngineScreenImage(display, OutsideProgram("xwininfo"), {"-root", "-tree"}));
    QRegularExpressionMatchIterator ids = QRegularExpression(QStringLiteral("(0x[0-9a-f]+) \"Found Images\"")).globalMatch(tree);
    int overlays = 0;
    while (ids.hasNext())
    {
        ++overlays;
        const QString hints = QString::fromUtf8(ToolInX11EngineScreenImage(display, OutsideProgram("xprop"), {"-id", ids.next().captured(1), "WM_HINTS"}));
        EXPECT_TRUE(hints.contains(QStringLiteral("Client accepts input or input focus: False"))) << hints.toStdString();
    }
    EXPECT_EQ(overlays, 2);

    // A click on a pattern under the overlay reaches the pattern's window, once the window
    // manager's frame around the overlay lets input through as well.
    xcb_connection_t* c = client.Raw();
    const QRegularExpressionMatch leftOverlay =
        QRegularExpression(QStringLiteral("(0x[0-9a-f]+) \"Found Images\".*\\s\\d+x\\d+\\+-?\\d+\\+-?\\d+\\s+\\+0\\+0")).match(tree);
    ASSERT_TRUE(leftOverlay.hasMatch()) << tree.toStdString();
    xcb_query_tree_reply_t* parentage =
        xcb_query_tree_reply(c, xcb_query_tree(c, xcb_window_t(leftOverlay.captured(1).toUInt(nullptr, 16))), nullptr);
    ASSERT_NE(parentage, nullptr);
    const xcb_window_t frame = parentage->parent;
    std::free(parentage);
    const QPoint target = ToolCorner(display, left) + QPoint(10, 10);
    // The pointer's window is the one input goes to: not the overlay's frame once it lets input through.
    const auto underPointer = [&]
    {
        const QString where = QString::fromUtf8(ToolInX11EngineScreenImage(
            display, OutsideProgram("xdotool"),
            {"mousemove", QString::number(target.x()), QString::number(target.y()), "getmouselocation", "--shell"}));
        return QRegularExpression(QStringLiteral("WINDOW=(\\d+)")).match(where).captured(1).toUInt();
    };
    EXPECT_TRUE(RunMainLoopUntil([&] { return underPointer() != frame; }, 10)) << "frame " << frame;
    const uint32_t mask = XCB_EVENT_MASK_BUTTON_PRESS;
    xcb_change_window_attributes(c, left, XCB_CW_EVENT_MASK, &mask);
    client.Sync();
    ToolInX11EngineScreenImage(display, OutsideProgram("xdotool"), {"click", "1"});
    bool pressed = false;
    EXPECT_TRUE(RunMainLoopUntil(
        [&]
        {
            while (xcb_generic_event_t* event = xcb_poll_for_event(c))
            {
                if ((event->response_type & 0x7F) == XCB_BUTTON_PRESS &&
                    reinterpret_cast<xcb_button_press_event_t*>(event)->event == left)
                    pressed = true;
                std::free(event);
            }
            return pressed;
        },
        10));

    // The windows wait, idle, for ten seconds after the last match, then close.
    EXPECT_TRUE(RunMainLoopUntil([&] { return FoundImageOverlays(display).isEmpty(); }, 25));
    EXPECT_GE(lastMatch.elapsed(), 10000);
    ASSERT_TRUE(engine.Quit());
}
