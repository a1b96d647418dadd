// The engine program on a private X server with openbox, started on a macro file python3's
// plistlib wrote, while another client's window has the keyboard: a hot key shows a text result
// in the text results window, which takes the keyboard; Return, the keypad's Enter and Escape
// each close it, and the keyboard goes back to the window the user was in. Large text shows in
// a panel above the others that leaves the keyboard where it is and goes after its period. Read
// and driven as any other client would: xdotool presses the keys, xwininfo and xprop report
// windows and focus. The search window opens its address through the desktop (a desktop entry of
// the test's own records it) on Return, and closes without opening anything on Escape or when
// the user goes to another window. Display Image shows a picture another client owns on the
// clipboard. What the windows show is read back as another client reads it: ImageMagick's import
// of the screen, compared pixel by pixel (the large text with the interface tests' drawing of it,
// made by a program of their own for a screen of the same size).
#include <gtest/gtest.h>

#include <vector>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>

#include "Actions/DesktopEntryRecorder.h"
#include "Defines/QVPreferences.h"
#include "XCAF/XNotificationCenter.h"
#include "OutsidePrograms.h"
#include "PrivateXServer.h"
#include "TestSupport.h"
#include "Utility/Images/QVImage.h"
#include "Utility/Images/QVImageExtensions.h"
#include "X11PromptTestSupport.h"
#include "X11WindowCapture.h"

namespace
{
// A picture no window draws by chance: four coloured quarters crossed by one-pixel white lines.
X11Capture::Pixels ResultWindowsPicture()
{
    X11Capture::Pixels picture;
    picture.width = 120;
    picture.height = 80;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
        {
            const uint32_t quarters[2][2] = {{0xE6281Eu, 0xFADC14u}, {0x143C3Cu, 0x1E3CDCu}};
            picture.rgb.push_back(x % 10 == 5 ? 0xFFFFFFu : quarters[y / 40][x / 60]);
        }
    return picture;
}

// The picture as a PNG file's bytes.
QByteArray ResultWindowsPNG(const X11Capture::Pixels& picture)
{
    QByteArray bgra;
    for (uint32_t pixel : picture.rgb)
    {
        const char bytes[4] = {char(pixel & 0xFF), char((pixel >> 8) & 0xFF), char((pixel >> 16) & 0xFF), char(0xFF)};
        bgra.append(bytes, 4);
    }
    const std::optional<QVImage> image = QVImage::FromBGRA(picture.width, picture.height, bgra);
    const std::optional<QByteArray> png = image ? qvr::dataRepresentationOfType(*image, qvr::BitmapFileType::PNG)
                                                : std::nullopt;
    return png.value_or(QByteArray());
}

// Where `picture` shows whole at its own size inside `captured`; (-1, -1) when it does not.
// Each pixel may differ by a level or two (the flipped drawing rounds), never by a blur: the
// one-pixel lines would spread into their neighbours.
QPoint ResultWindowsFind(const X11Capture::Pixels& captured, const X11Capture::Pixels& picture)
{
    constexpr int kTolerance = 3;
    for (int y = 0; y + picture.height <= captured.height; ++y)
        for (int x = 0; x + picture.width <= captured.width; ++x)
        {
            if (!X11Capture::Near(captured.At(x, y), picture.At(0, 0), kTolerance))
                continue;
            bool same = true;
            for (int py = 0; same && py < picture.height; ++py)
                for (int px = 0; same && px < picture.width; ++px)
                    same = X11Capture::Near(captured.At(x + px, y + py), picture.At(px, py), kTolerance);
            if (same)
                return QPoint(x, y);
        }
    return QPoint(-1, -1);
}

} // namespace

TEST(X11EngineResultWindows, TheTextResultsWindowTakesTheKeyboardAndItsKeysGiveItBack)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QString path = X11Prompt::WriteMacroFile(QStringLiteral("make-engine-window-macros.py"));
    ASSERT_FALSE(path.isEmpty());
    X11Prompt::EngineBesideUsersWindow desktop(display);
    ASSERT_TRUE(desktop.Start(path));
    const QString title = QStringLiteral("Quavrel - Text");

    int shown = 0;
    for (const char* key : {"Return", "KP_Enter", "Escape"})
    {
        SCOPED_TRACE(key);
        X11Prompt::Key(display, QStringLiteral("F6"));
        ASSERT_TRUE(X11Prompt::Logged(QStringLiteral("Log: Shown in a window"), ++shown));
        const uint32_t window = desktop.WaitForKeyboardIn(title, true);
        ASSERT_NE(window, 0u) << "active: " << X11Prompt::ActiveWindow(display);
        X11Prompt::Key(display, QString::fromLatin1(key));
        EXPECT_TRUE(desktop.WaitForKeyboardBack(title));
    }
    EXPECT_TRUE(desktop.Engine().Quit());
}

TEST(X11EngineResultWindows, LargeTextFloatsAboveWithoutTheKeyboardAndGoesAfterItsPeriod)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QString path = X11Prompt::WriteMacroFile(QStringLiteral("make-engine-window-macros.py"));
    ASSERT_FALSE(path.isEmpty());
    // Six digits: the colour at alpha 128.
    QVPreferences::Set(QVPreferences::kDisplayLargeTextColorID, QStringLiteral("C82800"));
    X11Prompt::EngineBesideUsersWindow desktop(display);
    ASSERT_TRUE(desktop.Start(path));

    X11Prompt::Key(display, QStringLiteral("F7"));
    ASSERT_TRUE(X11Prompt::Logged(QStringLiteral("Log: Shown large")));
    uint32_t panel = 0;
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return (panel = X11Prompt::ShownWindow(display, QStringLiteral("Quavrel"))) != 0; }, 15));
    const QString state =
        X11Prompt::Tool(display, TestSupport::OutsideProgram("xprop"),
                        {QStringLiteral("-id"), QString::number(panel), QStringLiteral("_NET_WM_STATE")});
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))) << state.toStdString();
    EXPECT_EQ(X11Prompt::ActiveWindow(display), desktop.UsersWindow());

    // What the screen shows, as the Screens drawing has it: the colour at half alpha, which
    // without a compositing manager is the colour over black (black in the rounded corners), and
    // white text as large as the screen allows. The panel is first drawn a little after it maps.
    const QRect place = X11Capture::Place(display, panel);
    ASSERT_FALSE(place.isEmpty());
    const uint32_t background = (200 * 128 / 255) << 16 | (40 * 128 / 255) << 8;
    X11Capture::Pixels screen;
    X11Capture::Pixels shown;
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&]
        {
            screen = X11Capture::CapturedScreen(display);
            shown = screen.Cut(place);
            return shown.width == place.width() && shown.height == place.height() &&
                   X11Capture::Near(shown.At(place.width() / 2, 2), background, 2);
        },
        10))
        << "the panel's top shows " << std::hex << (shown.Null() ? 0u : shown.At(shown.width / 2, 2));
    EXPECT_TRUE(X11Capture::Near(shown.At(0, 0), 0, 2)) << std::hex << shown.At(0, 0);
    QRect ink;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
            if (X11Capture::Near(shown.At(x, y), 0xFFFFFFu, 8))
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty()) << "no white text in the panel";
    // Fitted to 90 % of the width or 80 % of the line height's share of the height, whichever
    // comes first; the ink of "Big" is a little less than its line.
    const double filled = std::max(ink.width() / (0.9 * screen.width), ink.height() / (0.8 * screen.height));
    EXPECT_GT(filled, 0.6) << "ink " << ink.width() << "x" << ink.height();
    EXPECT_LE(filled, 1.02) << "ink " << ink.width() << "x" << ink.height();

    // And pixel for pixel: the same panel as the interface tests draw it, for a screen of this
    // size, in the font and colour the engine has, composed over black.
    const X11Capture::Pixels drawn = X11Capture::Drawing({QStringLiteral("large-text"), QStringLiteral("Big")}, screen.width, screen.height);
    ASSERT_FALSE(drawn.Null());
    EXPECT_TRUE(X11Capture::Same(shown, drawn, "large text"));

    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return X11Prompt::ShownWindow(display, QStringLiteral("Quavrel")) == 0; }, 20));
    EXPECT_EQ(X11Prompt::ActiveWindow(display), desktop.UsersWindow());
    EXPECT_TRUE(desktop.Engine().Quit());
}

TEST(X11EngineResultWindows, DisplayImageShowsTheClipboardsPictureAndItsKeysCloseIt)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QString path = X11Prompt::WriteMacroFile(QStringLiteral("make-engine-window-macros.py"));
    ASSERT_FALSE(path.isEmpty());
    X11Prompt::EngineBesideUsersWindow desktop(display);
    ASSERT_TRUE(desktop.Start(path));

    // The picture, owned on the CLIPBOARD by another client, once the engine has read it.
    const X11Capture::Pixels picture = ResultWindowsPicture();
    const QString file = QDir::temp().filePath(QStringLiteral("displayed.png"));
    {
        QFile out(file);
        const QByteArray png = ResultWindowsPNG(picture);
        ASSERT_FALSE(png.isEmpty());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(png) == png.size());
    }
    int clipboardChanges = 0;
    auto clipboardObserver = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_SystemClipboardChanged"), [&](const std::optional<QVariantMap>&) { ++clipboardChanges; });
    QProcess owner;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    owner.setProcessEnvironment(environment);
    owner.start(TestSupport::OutsideProgram("xclip"),
                {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), QStringLiteral("image/png"),
                 QStringLiteral("-quiet"), QStringLiteral("-i"), file});
    ASSERT_TRUE(owner.waitForStarted());
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return clipboardChanges > 0; }, 10));

    const QString title = QStringLiteral("Display Image");
    int shown = 0;
    for (const char* key : {"period", "space", "ctrl+w"})
    {
        SCOPED_TRACE(key);
        X11Prompt::Key(display, QStringLiteral("F9"));
        ASSERT_TRUE(X11Prompt::Logged(QStringLiteral("Log: Image shown"), ++shown));
        const uint32_t window = desktop.WaitForKeyboardIn(title, true);
        ASSERT_NE(window, 0u) << "active: " << X11Prompt::ActiveWindow(display);
        if (shown == 1)
        {
            // The picture whole and unchanged inside the window, once the window is drawn.
            const QRect place = X11Capture::Place(display, window);
            ASSERT_FALSE(place.isEmpty());
            EXPECT_TRUE(TestSupport::RunMainLoopUntil(
                [&] { return ResultWindowsFind(X11Capture::CapturedScreen(display).Cut(place), picture).x() >= 0; }, 10))
                << "the picture is not in the window at " << place.x() << "," << place.y();
        }
        X11Prompt::Key(display, QString::fromLatin1(key));
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return X11Prompt::ShownWindow(display, title) == 0; }, 15));
    }
    owner.terminate();
    owner.waitForFinished();
    EXPECT_TRUE(desktop.Engine().Quit());
}

TEST(X11EngineResultWindows, TheSearchWindowOpensItsAddressOnReturnAndNothingOtherwise)
{
    QV_REQUIRE_PRIVATE_BUS();
    if (QStandardPaths::findExecutable(TestSupport::OutsideProgram("gio")).isEmpty())
        GTEST_SKIP() << "gio is not installed";
    QV_PRIVATE_X_SERVER(display, true);
    DesktopEntryRecorder::InstallRecorder({"x-scheme-handler/https"});
    const QString path = X11Prompt::WriteMacroFile(QStringLiteral("make-engine-window-macros.py"));
    ASSERT_FALSE(path.isEmpty());
    X11Prompt::EngineBesideUsersWindow desktop(display);
    ASSERT_TRUE(desktop.Start(path));
    const QString title = QStringLiteral("Find Words");

    // Escape, then going to the user's window: each closes the window and the action completes.
    // Each types a text of its own first, over the preselected default, so that a search either
    // of them made wrongly would record an address of its own.
    struct Case
    {
        const char* how;
        const char* typed;
    };
    int searched = 0;
    for (const Case& c : {Case{"Escape", "escaped"}, Case{"the user's window", "left"}})
    {
        SCOPED_TRACE(c.how);
        X11Prompt::Key(display, QStringLiteral("F8"));
        ASSERT_NE(desktop.WaitForKeyboardIn(title, true), 0u)
            << "active: " << X11Prompt::ActiveWindow(display);
        X11Prompt::Xdotool(display, {QStringLiteral("type"), QString::fromLatin1(c.typed)});
        if (QString::fromLatin1(c.how) == u"Escape")
            X11Prompt::Key(display, QStringLiteral("Escape"));
        else
            X11Prompt::Xdotool(display,
                               {QStringLiteral("windowactivate"), QString::number(desktop.UsersWindow())});
        ASSERT_TRUE(X11Prompt::Logged(QStringLiteral("Log: Searched"), ++searched));
        EXPECT_TRUE(desktop.WaitForKeyboardBack(title));
    }
    // Return searches for the default text. The desktop's opener starts its handler on its own
    // time, so "nothing opened" above is known only from what the handler records in the end:
    // this one address, none of the texts the closed windows held.
    X11Prompt::Key(display, QStringLiteral("F8"));
    ASSERT_NE(desktop.WaitForKeyboardIn(title, true), 0u);
    X11Prompt::Key(display, QStringLiteral("Return"));
    ASSERT_TRUE(X11Prompt::Logged(QStringLiteral("Log: Searched"), ++searched));
    EXPECT_EQ(DesktopEntryRecorder::NextRecording(),
              QStringList{QStringLiteral("https://example.invalid/?q=a%20b")});
    EXPECT_TRUE(desktop.Engine().Quit());
}
