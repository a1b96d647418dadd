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

namespace
{
// Where the window `id` is on the screen, as xwininfo gives it; empty when it cannot say.
QRect ResultWindowsPlace(const QString& display, uint32_t id)
{
    const QString info = X11Prompt::Tool(display, TestSupport::OutsideProgram("xwininfo"),
                                         {QStringLiteral("-id"), QString::number(id)});
    const auto field = [&](const char* label)
    {
        const auto match = QRegularExpression(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(label))).match(info);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    const QRect place(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
    return place.width() > 0 && place.height() > 0 ? place : QRect();
}

// Opaque pixels as 0xRRGGBB, row by row.
struct ResultWindowsPixels
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;

    bool Null() const { return rgb.empty(); }
    uint32_t At(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
    ResultWindowsPixels Cut(const QRect& rect) const
    {
        const QRect inside = rect & QRect(0, 0, width, height);
        ResultWindowsPixels cut;
        if (inside.isEmpty())
            return cut;
        cut.width = inside.width();
        cut.height = inside.height();
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                cut.rgb.push_back(At(x, y));
        return cut;
    }
    static ResultWindowsPixels Of(const QVImage& image)
    {
        ResultWindowsPixels pixels;
        pixels.width = image.PixelSize().width();
        pixels.height = image.PixelSize().height();
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                pixels.rgb.push_back(image.PixelAt(x, y) & 0xFFFFFFu);
        return pixels;
    }
};

// The screen as another client captures it (ImageMagick's import of the root window); empty
// when import failed.
ResultWindowsPixels ResultWindowsCapturedScreen(const QString& display)
{
    const QString path = QDir::temp().filePath(QStringLiteral("result-windows-screen.png"));
    QFile::remove(path);
    X11Prompt::Tool(display, TestSupport::OutsideProgram("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
    const std::optional<QVImage> image = QVImage::FromEncodedData(TestSupport::ReadFile(path));
    return image && image->HasPixels() ? ResultWindowsPixels::Of(*image) : ResultWindowsPixels();
}

bool ResultWindowsNear(uint32_t pixel, uint32_t expected, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((pixel >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// A picture no window draws by chance: four coloured quarters crossed by one-pixel white lines.
ResultWindowsPixels ResultWindowsPicture()
{
    ResultWindowsPixels picture;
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
QByteArray ResultWindowsPNG(const ResultWindowsPixels& picture)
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
QPoint ResultWindowsFind(const ResultWindowsPixels& captured, const ResultWindowsPixels& picture)
{
    constexpr int kTolerance = 3;
    for (int y = 0; y + picture.height <= captured.height; ++y)
        for (int x = 0; x + picture.width <= captured.width; ++x)
        {
            if (!ResultWindowsNear(captured.At(x, y), picture.At(0, 0), kTolerance))
                continue;
            bool same = true;
            for (int py = 0; same && py < picture.height; ++py)
                for (int px = 0; same && px < picture.width; ++px)
                    same = ResultWindowsNear(captured.At(x + px, y + py), picture.At(px, py), kTolerance);
            if (same)
                return QPoint(x, y);
        }
    return QPoint(-1, -1);
}

// Large text for `text` on a screen of `width` × `height` as the interface tests draw it (the
// drawing program, started with this test's preferences and no display); empty, with a failure,
// when it could not draw.
ResultWindowsPixels ResultWindowsLargeTextDrawing(const QString& text, int width, int height)
{
    const QString path = QDir::temp().filePath(QStringLiteral("large-text-drawing.png"));
    QFile::remove(path);
    QProcess drawing;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "QT_FONT_DPI"})
        environment.remove(QString::fromLatin1(name));
    drawing.setProcessEnvironment(environment);
    drawing.start(QStringLiteral(QV_LARGE_TEXT_DRAWING), {path, text, QString::number(width), QString::number(height)});
    if (!drawing.waitForFinished(20000) || drawing.exitStatus() != QProcess::NormalExit || drawing.exitCode() != 0)
    {
        ADD_FAILURE() << "the large text was not drawn: " << drawing.readAllStandardError().toStdString();
        return {};
    }
    std::printf("%s", drawing.readAllStandardOutput().constData());
    const std::optional<QVImage> image = QVImage::FromEncodedData(TestSupport::ReadFile(path));
    return image && image->HasPixels() ? ResultWindowsPixels::Of(*image) : ResultWindowsPixels();
}

// Whether `captured` is `drawn`: the same size, every pixel within two levels a channel but for
// one in a thousand (along the glyphs' antialiased edges). Both come from the same raster drawing
// in the same font, so they agree exactly; the margin is for rounding, and stays well below what a
// changed text (over a tenth of the pixels, by up to 255 levels) or a colour four levels away
// (every background pixel) makes.
::testing::AssertionResult ResultWindowsSame(const ResultWindowsPixels& captured, const ResultWindowsPixels& drawn)
{
    if (captured.width != drawn.width || captured.height != drawn.height)
        return ::testing::AssertionFailure() << "captured " << captured.width << "x" << captured.height << ", drawn "
                                             << drawn.width << "x" << drawn.height;
    constexpr int kTolerance = 2;
    size_t different = 0;
    int most = 0;
    QRect where;
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < drawn.width; ++x)
        {
            int difference = 0;
            for (int shift : {0, 8, 16})
                difference = std::max(difference, std::abs(int((captured.At(x, y) >> shift) & 0xFF) -
                                                           int((drawn.At(x, y) >> shift) & 0xFF)));
            most = std::max(most, difference);
            if (difference > kTolerance)
            {
                ++different;
                where |= QRect(x, y, 1, 1);
            }
        }
    std::printf("large text: %zu of %zu pixels differ by more than %d levels, at most %d\n", different,
                drawn.rgb.size(), kTolerance, most);
    if (different * 1000 > drawn.rgb.size())
        return ::testing::AssertionFailure() << different << " of " << drawn.rgb.size() << " pixels differ by more than "
                                             << kTolerance << " levels (at most " << most << ") within (" << where.x()
                                             << ", " << where.y() << ") " << where.width() << "x" << where.height();
    return ::testing::AssertionSuccess();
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
    const QRect place = ResultWindowsPlace(display, panel);
    ASSERT_FALSE(place.isEmpty());
    const uint32_t background = (200 * 128 / 255) << 16 | (40 * 128 / 255) << 8;
    ResultWindowsPixels screen;
    ResultWindowsPixels shown;
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&]
        {
            screen = ResultWindowsCapturedScreen(display);
            shown = screen.Cut(place);
            return shown.width == place.width() && shown.height == place.height() &&
                   ResultWindowsNear(shown.At(place.width() / 2, 2), background, 2);
        },
        10))
        << "the panel's top shows " << std::hex << (shown.Null() ? 0u : shown.At(shown.width / 2, 2));
    EXPECT_TRUE(ResultWindowsNear(shown.At(0, 0), 0, 2)) << std::hex << shown.At(0, 0);
    QRect ink;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
            if (ResultWindowsNear(shown.At(x, y), 0xFFFFFFu, 8))
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty()) << "no white text in the panel";
    // Fitted to 90 % of the width or 80 % of the line height's share of the height, whichever
    // comes first; the ink of "Big" is a little less than its line.
    const double filled = std::max(ink.width() / (0.9 * screen.width), ink.height() / (0.8 * screen.height));
    EXPECT_GT(filled, 0.6) << "ink " << ink.width() << "x" << ink.height();
    EXPECT_LE(filled, 1.02) << "ink " << ink.width() << "x" << ink.height();

    // And pixel for pixel: the same panel as the interface tests draw it, for a screen of this
    // size, in the font and colour the engine has, composed over black.
    const ResultWindowsPixels drawn = ResultWindowsLargeTextDrawing(QStringLiteral("Big"), screen.width, screen.height);
    ASSERT_FALSE(drawn.Null());
    EXPECT_TRUE(ResultWindowsSame(shown, drawn));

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
    const ResultWindowsPixels picture = ResultWindowsPicture();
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
            const QRect place = ResultWindowsPlace(display, window);
            ASSERT_FALSE(place.isEmpty());
            EXPECT_TRUE(TestSupport::RunMainLoopUntil(
                [&] { return ResultWindowsFind(ResultWindowsCapturedScreen(display).Cut(place), picture).x() >= 0; }, 10))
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
