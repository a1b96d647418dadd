// The engine program on a private X server with openbox, started on a macro file python3's
// plistlib wrote: switches the display mode (read back with xrandr), highlights a place (its
// window seen with xwininfo while the macro waits, and gone when it goes on), switches the
// desktop's appearance (read back with gsettings), sets the desktop picture (xprop and the pixels of
// the root window), gives a folder an icon (its ".directory") and shows the picture another
// client put on the CLIPBOARD in a window of its size.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "Defines/QVPreferences.h"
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
QString UIDInX11EngineScreenActions(int n)
{
    return QStringLiteral("5C4E0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

QString ToolInX11EngineScreenActions(const QString& display, const QString& program, const QStringList& arguments)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    if (!tool.waitForFinished(20000))
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// The size of the mode the output shows now, as xrandr lists it ("screen connected 800x600+0+0").
QString CurrentSize(const QString& display)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^\\S+ connected (?:primary )?(\\d+)x(\\d+)\\+"),
                           QRegularExpression::MultilineOption)
            .match(ToolInX11EngineScreenActions(display, OutsideProgram("xrandr"), {"--current"}));
    return match.hasMatch() ? match.captured(1) + QLatin1Char(',') + match.captured(2) : QString();
}

void Post(int n)
{
    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"), QVariantMap{{QStringLiteral("UID"), UIDInX11EngineScreenActions(n)}});
}

::testing::AssertionResult LoggedInX11EngineScreenActions(const QString& line)
{
    if (RunMainLoopUntil([&] { return TestSupport::LogLines().contains(QStringLiteral("Log: ") + line); }, 30))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no " << line.toStdString() << ":\n"
                                         << TestSupport::LogLines().join('\n').toStdString();
}
} // namespace

TEST(X11EngineScreenActions, ModeHighlightAppearanceAndPicture)
{
    QV_PRIVATE_X_SERVER(display, true);
    QV_REQUIRE_PRIVATE_BUS();
    const QString original = CurrentSize(display);
    ASSERT_FALSE(original.isEmpty());
    // A smaller mode on the server's output, as a display's driver would offer it.
    const QString output = QRegularExpression(QStringLiteral("^(\\S+) connected"), QRegularExpression::MultilineOption)
                               .match(ToolInX11EngineScreenActions(display, OutsideProgram("xrandr"), {"--current"}))
                               .captured(1);
    ASSERT_FALSE(output.isEmpty());
    ToolInX11EngineScreenActions(display, OutsideProgram("xrandr"),
         {"--newmode", "800x600_q", "38.25", "800", "832", "912", "1024", "600", "603", "607", "624", "-hsync", "+vsync"});
    ToolInX11EngineScreenActions(display, OutsideProgram("xrandr"), {"--addmode", output, "800x600_q"});

    const QString desk = QDir::temp().filePath(QStringLiteral("desk.png"));
    {
        QByteArray green;
        for (int i = 0; i < 100 * 50; ++i)
            green.append(char(0)).append(char(0xFF)).append(char(0)).append(char(0xFF));
        QFile file(desk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*qvr::dataRepresentationOfType(*QVImage::FromBGRA(100, 50, green), qvr::BitmapFileType::PNG));
    }
    const QString folder = QDir::temp().filePath(QStringLiteral("Icon Folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString macros = QDir::temp().filePath(QStringLiteral("ScreenMacros.plist"));
    QProcess python;
    python.start(OutsideProgram("/usr/bin/python3"),
                 {TestSupport::Fixture(QStringLiteral("Engine/make-screen-macros.py")), macros, original, desk, folder});
    ASSERT_TRUE(python.waitForFinished(20000) && python.exitCode() == 0) << python.readAllStandardError().toStdString();

    // The root's pixels are read below: the applications palette, on by default, would show
    // over them wherever an earlier run of the engine left it.
    QVPreferences::SetBoolean(QVPreferences::kShowApplicationsPaletteID, false);
    EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = macros}));
    ASSERT_TRUE(engine.WaitUntilLaunched());

    Post(10);
    ASSERT_TRUE(LoggedInX11EngineScreenActions(QStringLiteral("Resolution set")));
    EXPECT_TRUE(RunMainLoopUntil([&] { return CurrentSize(display) == QStringLiteral("800,600"); }, 10))
        << ToolInX11EngineScreenActions(display, OutsideProgram("xrandr"), {"--current"}).toStdString();
    Post(11);
    ASSERT_TRUE(LoggedInX11EngineScreenActions(QStringLiteral("Resolution back")));
    EXPECT_TRUE(RunMainLoopUntil([&] { return CurrentSize(display) == original; }, 10));

    // The highlight's window: the place grown by the padding of 10 on every side.
    const QRegularExpression hilite(QStringLiteral("70x60\\+-?\\d+\\+-?\\d+\\s+\\+90\\+110"));
    const auto shown = [&]
    { return hilite.match(ToolInX11EngineScreenActions(display, OutsideProgram("xwininfo"), {"-root", "-tree"})).hasMatch(); };
    Post(12);
    EXPECT_TRUE(RunMainLoopUntil(shown, 20));
    EXPECT_FALSE(TestSupport::LogLines().contains(QStringLiteral("Log: Highlight done")));
    ASSERT_TRUE(LoggedInX11EngineScreenActions(QStringLiteral("Highlight done")));
    // The window is destroyed as the action ends; the server hears of it at the engine's next
    // flush of its connection.
    EXPECT_TRUE(RunMainLoopUntil([&] { return !shown(); }, 10));

    const QString gsettings = QStandardPaths::findExecutable(OutsideProgram("gsettings"));
    if (!gsettings.isEmpty())
    {
        const auto scheme = [&]
        {
            return ToolInX11EngineScreenActions(display, gsettings, {"get", "org.gnome.desktop.interface", "color-scheme"}).trimmed();
        };
        Post(13);
        ASSERT_TRUE(LoggedInX11EngineScreenActions(QStringLiteral("Dark set")));
        EXPECT_EQ(scheme(), QStringLiteral("'prefer-dark'"));
        Post(14);
        ASSERT_TRUE(LoggedInX11EngineScreenActions(QStringLiteral("Toggled")));
        EXPECT_EQ(scheme(), QStringLiteral("'default'"));
    }

    // The desktop picture, with no desktop program: the root window's, published for others,
    // centred over red.
    Post(16);
    ASSERT_TRUE(LoggedInX11EngineScreenActions(QStringLiteral("Desktop picture set")));
    EXPECT_TRUE(ToolInX11EngineScreenActions(display, OutsideProgram("xprop"), {"-root", "_XROOTPMAP_ID"}).contains(QStringLiteral("pixmap id # 0x")));
    X11TestClient monitors(display);
    const QSize size = monitors.RootSize();
    EXPECT_EQ(monitors.RootPixel(5, 5), 0xFF0000u);
    EXPECT_EQ(monitors.RootPixel(size.width() / 2, size.height() / 2), 0x00FF00u);

    // Two monitors side by side: the picture centred on each, and the pixmap published before
    // freed.
    const auto published = [&]
    {
        return QRegularExpression(QStringLiteral("pixmap id # (0x[0-9a-f]+)"))
            .match(ToolInX11EngineScreenActions(display, OutsideProgram("xprop"), {"-root", "_XROOTPMAP_ID"}))
            .captured(1);
    };
    const QString first = published();
    const int half = size.width() / 2;
    ASSERT_TRUE(monitors.SetMonitors({QRect(0, 0, half, size.height()), QRect(half, 0, size.width() - half, size.height())}));
    const auto rootAt = [&](int x, int y) { return monitors.RootPixel(x, y); };
    // The engine hears of the monitors on its own; each run draws what it knows by then.
    EXPECT_TRUE(RunMainLoopUntil(
        [&]
        {
            const qsizetype had = TestSupport::LogLines().count(QStringLiteral("Log: Desktop picture set"));
            Post(16);
            return RunMainLoopUntil([&] { return TestSupport::LogLines().count(QStringLiteral("Log: Desktop picture set")) > had; }, 20) &&
                   rootAt(half / 2, size.height() / 2) == 0x00FF00u;
        },
        30));
    EXPECT_EQ(rootAt(half + half / 2, size.height() / 2), 0x00FF00u);
    EXPECT_EQ(rootAt(half, size.height() / 2), 0xFF0000u);
    const QString second = published();
    EXPECT_NE(second, first);
    xcb_connection_t* c = monitors.Raw();
    xcb_generic_error_t* error = nullptr;
    std::free(xcb_get_geometry_reply(c, xcb_get_geometry(c, xcb_drawable_t(first.toUInt(nullptr, 16))), &error));
    EXPECT_NE(error, nullptr) << "the first picture's pixmap " << first.toStdString() << " is still there";
    std::free(error);

    // Set File Icon: the folder's ".directory" names a PNG of the picture.
    Post(17);
    ASSERT_TRUE(LoggedInX11EngineScreenActions(QStringLiteral("Folder icon set")));
    const QRegularExpressionMatch iconLine = QRegularExpression(QStringLiteral("^Icon=(.+)$"), QRegularExpression::MultilineOption)
                                                 .match(QString::fromUtf8(TestSupport::ReadFile(folder + QStringLiteral("/.directory"))));
    ASSERT_TRUE(iconLine.hasMatch());
    const std::optional<QVImage> icon = QVImage::FromEncodedData(TestSupport::ReadFile(iconLine.captured(1)));
    ASSERT_TRUE(icon && icon->HasPixels());
    EXPECT_EQ(icon->PixelSize(), QSize(100, 50));

    // Display Image of a picture another client owns on the CLIPBOARD: a window of its size.
    const QString picture = QDir::temp().filePath(QStringLiteral("shown.png"));
    {
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*qvr::dataRepresentationOfType(*QVImage::FromBGRA(120, 60, QByteArray(120 * 60 * 4, char(0x60))),
                                                  qvr::BitmapFileType::PNG));
    }
    int clipboardChanges = 0;
    auto clipboardObserver = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_SystemClipboardChanged"), [&](const std::optional<QVariantMap>&) { ++clipboardChanges; });
    QProcess owner;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    owner.setProcessEnvironment(environment);
    owner.start(OutsideProgram("xclip"), {"-selection", "clipboard", "-t", "image/png", "-quiet", "-i", picture});
    ASSERT_TRUE(owner.waitForStarted());
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return ToolInX11EngineScreenActions(display, OutsideProgram("xclip"), {"-selection", "clipboard", "-t", "TARGETS", "-o"}).contains("image/png"); },
        10));
    // The engine has read the new clipboard when it says so.
    ASSERT_TRUE(RunMainLoopUntil([&] { return clipboardChanges > 0; }, 10));
    Post(15);
    ASSERT_TRUE(LoggedInX11EngineScreenActions(QStringLiteral("Image shown")));
    // The window the macro recorded as its last is the one shown, with room for the picture.
    const QVResult<QVariant> recorded =
        QVEngineBusService::Call(QStringLiteral("GetVariable"), {{kBusDirectKey, QStringLiteral("Shown Window")}});
    ASSERT_TRUE(recorded);
    QString info;
    EXPECT_TRUE(RunMainLoopUntil(
        [&]
        {
            info = ToolInX11EngineScreenActions(display, OutsideProgram("xwininfo"), {"-id", recorded->toString()});
            return info.contains(QStringLiteral("Map State: IsViewable"));
        },
        10));
    EXPECT_TRUE(info.contains(QStringLiteral("\"Display Image\""))) << info.toStdString();
    const auto field = [&](const char* label)
    { return QRegularExpression(QStringLiteral("%1:\\s*(\\d+)").arg(QLatin1String(label))).match(info).captured(1).toInt(); };
    EXPECT_GE(field("Width"), 120);
    EXPECT_GE(field("Height"), 60);
    // It has the keyboard, and a full stop closes it.
    ToolInX11EngineScreenActions(display, OutsideProgram("xdotool"), {"key", "period"});
    EXPECT_TRUE(RunMainLoopUntil(
        [&]
        {
            return !ToolInX11EngineScreenActions(display, OutsideProgram("xwininfo"), {"-id", recorded->toString()})
                        .contains(QStringLiteral("Map State: IsViewable"));
        },
        10));
    owner.terminate();
    owner.waitForFinished();

    ASSERT_TRUE(engine.Quit());
}
