// The engine program on a private X server with openbox, started on a macro file python3's
// plistlib wrote, clicks, drags, scrolls and types into a window of the test's; xev, listening on
// that window, says what arrived. Setting the keyboard layout is seen in what a key of the test's
// own types afterwards, and the user switch in the call log of dbusmock's logind.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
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
#include "PrivateSystemBus.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "Utility/Images/QVImage.h"
#include "Utility/Images/QVImageExtensions.h"
#include "X11TestClient.h"
#include "X11TestKeyboard.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::EngineMacroRuns;
using TestSupport::EngineOnX11;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{

QString UIDInX11EngineKeyboardMouse(int n)
{
    return QStringLiteral("5A1E4B00-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

constexpr int kSide = 40;
const QPoint kPatternAt(200, 120);

// Colours that occur nowhere else on the screen.
std::vector<uint32_t> Pattern()
{
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < uint32_t(kSide); ++y)
        for (uint32_t x = 0; x < uint32_t(kSide); ++x)
            pixels.push_back(((x * 6 + 77) & 0xFF) << 16 | ((y * 6 + x) & 0xFF) << 8 | ((31 + x * y) & 0xFF));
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

// A grey window with the pattern drawn into its background, which the server redraws itself.
xcb_window_t PatternWindow(X11TestClient& client, QRect frame, const std::vector<uint32_t>& pattern)
{
    std::vector<uint32_t> content(size_t(frame.width()) * frame.height(), 0x808080);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            content[size_t(kPatternAt.y() + y) * frame.width() + kPatternAt.x() + x] = pattern[size_t(y) * kSide + x];
    xcb_connection_t* c = client.Raw();
    const xcb_window_t window = client.MakeWindow(frame, QCoreApplication::applicationPid(), 0, false);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, pixmap, window, uint16_t(frame.width()), uint16_t(frame.height()));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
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

QByteArray ToolInX11EngineKeyboardMouse(const QString& display, const QString& program, const QStringList& arguments)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    if (!tool.waitForFinished(20000))
        return {};
    return tool.readAllStandardOutput();
}

QPoint ClientOrigin(const QString& display, xcb_window_t window)
{
    const QString info = QString::fromUtf8(ToolInX11EngineKeyboardMouse(display, OutsideProgram("xwininfo"), {"-id", QString::number(window)}));
    auto field = [&](const char* label)
    { return QRegularExpression(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(label))).match(info).captured(1).toInt(); };
    return QPoint(field("Absolute upper-left X"), field("Absolute upper-left Y"));
}

bool SetVariable(const QString& name, const QString& value)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(kEngineBusName, kEngineBusPath, kEngineBusInterface, QStringLiteral("SetVariable"));
    call << QVariantMap{{kBusDirectKey, name}, {QStringLiteral("to"), value}};
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call, 20000);
    return RunMainLoopUntil([&] { return pending.isFinished(); }, 20) && !pending.isError();
}

::testing::AssertionResult RunMacroInX11EngineKeyboardMouse(EngineMacroRuns& runs, int n, const QString& name, const QString& line)
{
    const qsizetype had = TestSupport::LogLines().count(line);
    const int started = runs.Count(name);
    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"), QVariantMap{{QStringLiteral("UID"), UIDInX11EngineKeyboardMouse(n)}});
    if (auto ran = runs.WaitFor(name, started + 1); !ran)
        return ran;
    if (RunMainLoopUntil([&] { return TestSupport::LogLines().count(line) > had; }, 20))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name.toStdString() << " did not log " << line.toStdString() << ":\n"
                                         << TestSupport::LogLines().join('\n').toStdString();
}

// xev on one window, its events summed up one a line: "ButtonPress 1 (20,20)", "KeyPress a",
// "MotionNotify (21,20)".
class EventWatcher
{
public:
    EventWatcher(const QString& display, xcb_window_t window)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        mXev.setProcessEnvironment(environment);
        // Line-buffered: each event is read as it happens.
        mXev.start(OutsideProgram("stdbuf"), {"-oL", OutsideProgram("xev"), "-id", QString::number(window), "-event",
                                              "button", "-event", "keyboard", "-event", "mouse"});
    }
    ~EventWatcher()
    {
        mXev.kill();
        mXev.waitForFinished(5000);
    }
    bool Started() { return mXev.waitForStarted(10000); }

    // Every event so far.
    const QStringList& Events()
    {
        mText += QString::fromUtf8(mXev.readAllStandardOutput());
        static const QRegularExpression button(
            QStringLiteral("^(ButtonPress|ButtonRelease) event.*?\\((-?\\d+),(-?\\d+)\\), root.*?button (\\d+),"),
            QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression key(
            QStringLiteral("^(KeyPress|KeyRelease) event.*?keycode \\d+ \\(keysym 0x[0-9a-f]+, ([^)]+)\\)"),
            QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression motion(QStringLiteral("^MotionNotify event.*?\\((-?\\d+),(-?\\d+)\\), root"),
                                               QRegularExpression::DotMatchesEverythingOption);
        // xev starts each event with an empty line, so the last block may still grow: the list is
        // read afresh each time, and a block counts once its first lines are there.
        mEvents.clear();
        for (const QString& text : mText.split(QStringLiteral("\n\n")))
        {
            const QString block = text.trimmed();
            if (const auto m = button.match(block); m.hasMatch())
                mEvents << QStringLiteral("%1 %2 (%3,%4)").arg(m.captured(1), m.captured(4), m.captured(2), m.captured(3));
            else if (const auto k = key.match(block); k.hasMatch())
                mEvents << k.captured(1) + u' ' + k.captured(2);
            else if (const auto n = motion.match(block); n.hasMatch())
                mEvents << QStringLiteral("MotionNotify (%1,%2)").arg(n.captured(1), n.captured(2));
        }
        return mEvents;
    }
    // The events since the last call that are not pointer motion.
    QStringList TakeButtonsAndKeys()
    {
        QStringList taken = Events().mid(mTaken).filter(QRegularExpression(QStringLiteral("^(Button|Key)")));
        mTaken = Events().size();
        return taken;
    }
    bool WaitFor(const QString& event, int count = 1)
    {
        return RunMainLoopUntil([&] { return Events().mid(mTaken).count(event) >= count; }, 20);
    }
    bool WaitForStarting(const QString& prefix, int count)
    {
        return RunMainLoopUntil([&] { return Events().mid(mTaken).filter(QRegularExpression(u'^' + prefix)).size() >= count; },
                                20);
    }

private:
    QProcess mXev;
    QString mText;
    QStringList mEvents;
    qsizetype mTaken = 0;
};

} // namespace

TEST(X11EngineKeyboardMouse, ClicksScrollsAndKeysReachAnotherClientsWindow)
{
    QV_PRIVATE_X_SERVER(display, true);
    QV_REQUIRE_PRIVATE_BUS();
    TestSupport::PrivateSystemBus systemBus;
    QV_REQUIRE_PRIVATE_SYSTEM_BUS(systemBus);
    const QString login = QStringLiteral("org.freedesktop.login1");
    ASSERT_TRUE(systemBus.StartTemplate(QStringLiteral("logind"), login));
    ASSERT_EQ(systemBus
                  .Call(login, QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.DBus.Mock"),
                        QStringLiteral("AddSession"),
                        {QStringLiteral("c2"), QStringLiteral("seat0"), uint(4242), QStringLiteral("otheruser"), false})
                  .type(),
              QDBusMessage::ReplyMessage);
    // Two layouts, as a user sets them up; the engine reads the keymap when it starts.
    ASSERT_TRUE(SetServerLayout(display, QStringLiteral("us,de")));

    const QString patternPath = QDir::temp().filePath(QStringLiteral("click-pattern.png"));
    ASSERT_TRUE(SavePattern(Pattern(), patternPath));
    const QString macros = QDir::temp().filePath(QStringLiteral("KeyboardMouseMacros.plist"));
    QProcess python;
    python.start(OutsideProgram("/usr/bin/python3"),
                 {TestSupport::Fixture(QStringLiteral("Engine/make-keyboard-mouse-macros.py")), macros, patternPath});
    ASSERT_TRUE(python.waitForFinished(20000) && python.exitCode() == 0) << python.readAllStandardError().toStdString();

    X11TestClient client(display);
    ASSERT_TRUE(client.Ok());
    const xcb_window_t window = PatternWindow(client, QRect(100, 80, 400, 260), Pattern());
    client.SetTitle(window, QStringLiteral("Click Target"));
    EventWatcher xev(display, window);
    ASSERT_TRUE(xev.Started());
    ToolInX11EngineKeyboardMouse(display, OutsideProgram("xdotool"), {"windowactivate", "--sync", QString::number(window)});

    EngineOnX11 engine;
    engine.AddEnvironment(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), systemBus.Address());
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = macros}, QStringLiteral("HExecuteActionListEntry PostMouse MouseMoveAndClick")));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    EngineMacroRuns runs;
    const QPoint origin = ClientOrigin(display, window);
    ASSERT_TRUE(SetVariable(QStringLiteral("WinX"), QString::number(origin.x())));
    ASSERT_TRUE(SetVariable(QStringLiteral("WinY"), QString::number(origin.y())));

    // Single, double, triple and right clicks; a drag by 50; a press held, then released.
    ASSERT_TRUE(RunMacroInX11EngineKeyboardMouse(runs, 30, QStringLiteral("Clicks"), QStringLiteral("Log: Clicks done")));
    ASSERT_TRUE(xev.WaitFor(QStringLiteral("ButtonRelease 1 (100,100)"))) << xev.Events().join('\n').toStdString();
    EXPECT_EQ(xev.TakeButtonsAndKeys(), (QStringList{
                                            "ButtonPress 1 (20,20)", "ButtonRelease 1 (20,20)",
                                            "ButtonPress 1 (40,20)", "ButtonRelease 1 (40,20)",
                                            "ButtonPress 1 (40,20)", "ButtonRelease 1 (40,20)",
                                            "ButtonPress 1 (60,20)", "ButtonRelease 1 (60,20)",
                                            "ButtonPress 1 (60,20)", "ButtonRelease 1 (60,20)",
                                            "ButtonPress 1 (60,20)", "ButtonRelease 1 (60,20)",
                                            "ButtonPress 3 (80,20)", "ButtonRelease 3 (80,20)",
                                            "ButtonPress 1 (20,60)", "ButtonRelease 1 (70,60)",
                                            "ButtonPress 1 (100,100)", "ButtonRelease 1 (100,100)",
                                        }));

    // A click that puts the pointer back where it was.
    const QByteArray before = ToolInX11EngineKeyboardMouse(display, OutsideProgram("xdotool"), {"getmouselocation"});
    ASSERT_TRUE(RunMacroInX11EngineKeyboardMouse(runs, 31, QStringLiteral("Restore"), QStringLiteral("Log: Restore done")));
    ASSERT_TRUE(xev.WaitFor(QStringLiteral("ButtonRelease 1 (150,20)"))) << xev.Events().join('\n').toStdString();
    EXPECT_EQ(ToolInX11EngineKeyboardMouse(display, OutsideProgram("xdotool"), {"getmouselocation"}), before);
    xev.TakeButtonsAndKeys();

    // 25 down: wheel clicks of 10, 8 and 7, each one press of button 5.
    ASSERT_TRUE(RunMacroInX11EngineKeyboardMouse(runs, 32, QStringLiteral("Scroll"), QStringLiteral("Log: Scroll done")));
    ASSERT_TRUE(xev.WaitForStarting(QStringLiteral("ButtonRelease 5 "), 3)) << xev.Events().join('\n').toStdString();
    EXPECT_EQ(xev.TakeButtonsAndKeys().filter(QStringLiteral("ButtonPress 5")).size(), 3);

    // Shift-A, then Option (Alt) held and released.
    ASSERT_TRUE(RunMacroInX11EngineKeyboardMouse(runs, 33, QStringLiteral("Keys"), QStringLiteral("Log: Keys done")));
    ASSERT_TRUE(xev.WaitFor(QStringLiteral("KeyRelease Alt_L"))) << xev.Events().join('\n').toStdString();
    EXPECT_EQ(xev.TakeButtonsAndKeys(), (QStringList{"KeyPress Shift_L", "KeyPress A", "KeyRelease A",
                                                     "KeyRelease Shift_L", "KeyPress Alt_L", "KeyRelease Alt_L"}));

    // The centre of the pattern the window draws.
    ASSERT_TRUE(RunMacroInX11EngineKeyboardMouse(runs, 34, QStringLiteral("Pattern"), QStringLiteral("Log: Pattern done")));
    const QString centre =
        QStringLiteral("(%1,%2)").arg(kPatternAt.x() + kSide / 2).arg(kPatternAt.y() + kSide / 2);
    ASSERT_TRUE(xev.WaitFor(QStringLiteral("ButtonRelease 1 ") + centre)) << xev.Events().join('\n').toStdString();
    EXPECT_EQ(xev.TakeButtonsAndKeys(), (QStringList{"ButtonPress 1 " + centre, "ButtonRelease 1 " + centre}));

    // German: the key that types y on a U.S. keyboard types z.
    ASSERT_TRUE(RunMacroInX11EngineKeyboardMouse(runs, 35, QStringLiteral("Layout"), QStringLiteral("Log: Layout done")));
    constexpr uint8_t kEvdevY = 21;
    Tap(client, {kEvdevY});
    ASSERT_TRUE(xev.WaitFor(QStringLiteral("KeyRelease z"))) << xev.Events().join('\n').toStdString();
    EXPECT_EQ(xev.TakeButtonsAndKeys(), (QStringList{"KeyPress z", "KeyRelease z"}));

    // The other user's session on our seat comes to the front.
    ASSERT_TRUE(RunMacroInX11EngineKeyboardMouse(runs, 36, QStringLiteral("Switch"), QStringLiteral("Log: Switch done")));
    const QStringList logindCalls = systemBus.MockCalls(login, QStringLiteral("/org/freedesktop/login1"));
    EXPECT_TRUE(logindCalls.contains(QStringLiteral("ActivateSession c2")))
        << logindCalls.join(", ").toStdString();
    ASSERT_TRUE(engine.Quit());
}
