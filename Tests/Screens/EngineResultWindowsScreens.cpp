// The engine's result windows built from their layouts with fixture text and images: the text
// results window (plain and styled), large text, Display Image (a picture and styled text), the
// preview panel (a message, a picture with a marked click point, text) and the search window.
// The drawing rules they show: the large text's background is the preference colour at half
// alpha, and the click point's crosshair is a red stroke over a wider black one.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>
#include <QPointer>

#include "Defines/QVPreferences.h"
#include "HIFramework/DisplayImageController.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "HIFramework/QuickLookController.h"
#include "LargeTextDrawing.h"
#include "MFramework/XClipboardDataSet.h"
#include "Platform/Clock.h"
#include "Prompts/DisplayLargeTextController.h"
#include "Prompts/SearchWindowController.h"
#include "Prompts/TextResultsWindowController.h"
#include "ScreenRegistry.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "Utility/Images/QVImage.h"
#include "Utility/Text/QVStyledText.h"

using TestSupport::RunMainLoopUntil;
using TestSupport::WithLargeText;

namespace
{
const QString kResultScreenText = QStringLiteral("Backup finished at 10:42\nCopied 1,204 files (3.1 GB) to "
                                                 "/media/backup/2026-12-20\nSkipped 3 files in use");

// The window as it is drawn now, kept as a picture so the window can close at once.
std::unique_ptr<QWidget> ResultScreenPicture(QWidget* window)
{
    auto label = std::make_unique<QLabel>();
    if (window)
    {
        const QPixmap grab = window->grab();
        label->setPixmap(grab);
        // Not adjustSize: it keeps a window within two thirds of the screen, and large text is
        // wider than that.
        label->resize(grab.size());
    }
    return label;
}

QVStyledText ResultScreenStyledText()
{
    QVStyledText styled;
    QVTextAttributes heading;
    heading.bold = true;
    heading.fontSize = 16;
    styled.Append(QStringLiteral("Build report\n"), heading);
    QVTextAttributes passed;
    passed.foreground = QVTextColor::RGB(0, 128, 0);
    styled.Append(QStringLiteral("412 passed  "), passed);
    QVTextAttributes failed;
    failed.foreground = QVTextColor::RGB(200, 0, 0);
    styled.Append(QStringLiteral("2 failed\n"), failed);
    styled.Append(QStringLiteral("See the log for details."), QVTextAttributes());
    return styled;
}

// A picture of blue and yellow squares, so its place in a window is easy to see.
QVImage ResultScreenImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(40, 90, 200));
    QPainter painter(&image);
    for (int x = 0; x < width; x += 20)
        for (int y = (x / 20) % 2 * 10; y < height; y += 20)
            painter.fillRect(x, y, 10, 10, QColor(250, 210, 40));
    painter.end();
    return *QVImage::FromQImage(image);
}

DisplayImageController* ResultScreenImageWindow(const std::shared_ptr<XClipboardDataSet>& contents)
{
    const QVResult<int64_t> number = DisplayImageController::DisplayImageWithContents(contents);
    if (!number)
        return nullptr;
    for (QVWindowController* controller :
         qvr::windowControllersWithClass(DisplayImageController::staticMetaObject))
        if (controller->window() && int64_t(controller->window()->winId()) == *number)
            return static_cast<DisplayImageController*>(controller);
    return nullptr;
}

void ResultScreenCloseAndWait(QVWindowController* controller)
{
    QPointer<QVWindowController> held(controller);
    if (held && held->window())
        held->window()->close();
    RunMainLoopUntil([&] { return held.isNull() || !held->window() || !held->window()->isVisible(); }, 5);
}

QuickLookController* ResultScreenPreview()
{
    QuickLookController* preview = QuickLookController::controllerCreating();
    if (preview)
        preview->show();
    return preview;
}
} // namespace

QV_REGISTER_SCREEN(TextResultsPlain, "TextResultsWindow")
{
    QVResult<TextResultsWindowController*> shown =
        TextResultsWindowController::DisplayWithTitle(QStringLiteral("Results"), kResultScreenText);
    std::unique_ptr<QWidget> picture = ResultScreenPicture(shown ? (*shown)->window() : nullptr);
    if (shown)
        ResultScreenCloseAndWait(*shown);
    return picture;
}

QV_REGISTER_SCREEN(TextResultsStyled, "TextResultsWindowStyled")
{
    QVResult<TextResultsWindowController*> shown =
        TextResultsWindowController::DisplayWithTitle(QStringLiteral("Results"), ResultScreenStyledText());
    std::unique_ptr<QWidget> picture = ResultScreenPicture(shown ? (*shown)->window() : nullptr);
    if (shown)
        ResultScreenCloseAndWait(*shown);
    return picture;
}

QV_REGISTER_SCREEN(LargeText, "DisplayLargeText")
{
    return WithLargeText(QStringLiteral("Meeting at 3"), [](DisplayLargeTextController* panel)
                         { return ResultScreenPicture(panel ? panel->window() : nullptr); });
}

QV_REGISTER_SCREEN(DisplayImagePicture, "DisplayImage")
{
    DisplayImageController* shown =
        ResultScreenImageWindow(XClipboardDataSet::MakeShared(ResultScreenImage(160, 90)));
    std::unique_ptr<QWidget> picture = ResultScreenPicture(shown ? shown->window() : nullptr);
    ResultScreenCloseAndWait(shown);
    return picture;
}

QV_REGISTER_SCREEN(DisplayImageText, "DisplayImageText")
{
    DisplayImageController* shown =
        ResultScreenImageWindow(XClipboardDataSet::MakeShared(ResultScreenStyledText()));
    std::unique_ptr<QWidget> picture = ResultScreenPicture(shown ? shown->window() : nullptr);
    ResultScreenCloseAndWait(shown);
    return picture;
}

QV_REGISTER_SCREEN(QuickLookMessage, "QuickLook")
{
    QuickLookController* preview = ResultScreenPreview();
    if (preview)
        preview->setMultiple();
    std::unique_ptr<QWidget> picture = ResultScreenPicture(preview ? preview->window() : nullptr);
    if (preview)
        preview->closeWindow();
    return picture;
}

QV_REGISTER_SCREEN(QuickLookClickPoint, "QuickLookClickPoint")
{
    QuickLookController* preview = ResultScreenPreview();
    if (preview)
        preview->setImage(ResultScreenImage(100, 50), 2, 5, 0);
    std::unique_ptr<QWidget> picture = ResultScreenPicture(preview ? preview->window() : nullptr);
    if (preview)
        preview->closeWindow();
    return picture;
}

QV_REGISTER_SCREEN(QuickLookText, "QuickLookText")
{
    QuickLookController* preview = ResultScreenPreview();
    if (preview)
        preview->setContents(XClipboardDataSet::MakeShared(ResultScreenStyledText()));
    std::unique_ptr<QWidget> picture = ResultScreenPicture(preview ? preview->window() : nullptr);
    if (preview)
        preview->closeWindow();
    return picture;
}

QV_REGISTER_SCREEN(SearchWindow, "Search")
{
    SearchWindowController* search = SearchWindowController::newSearchWindow();
    if (!search)
        return std::make_unique<QWidget>();
    search->setTitle(QStringLiteral("Search the Web"));
    search->setDefaultSearch(QStringLiteral("quarterly summary"));
    search->Show();
    std::unique_ptr<QWidget> picture = ResultScreenPicture(search->window());
    QPointer<SearchWindowController> held(search);
    search->Kill();
    RunMainLoopUntil([&] { return held.isNull() || held->IsComplete(); }, 5);
    delete held.data();
    return picture;
}

TEST(EngineResultWindowsScreens, TheLargeTextBackgroundIsThePreferenceColourAtHalfAlpha)
{
    const QVPreferences::PreferenceID colour{QString::fromLatin1(QVPreferences::kEngineDomain),
                                             QStringLiteral("DisplayLargeTextColor")};
    QVPreferences::Set(colour, QStringLiteral("3366CC"));
    const QColor drawn = WithLargeText(QStringLiteral("W"),
                                       [](DisplayLargeTextController* panel)
                                       {
                                           if (!panel || !panel->window())
                                               return QColor();
                                           QVWindow* window = panel->window();
                                           const QImage image = window->grab().toImage();
                                           // Halfway down the left margin: inside the panel's
                                           // rounded background, clear of the text.
                                           return image.pixelColor(12, image.height() / 2);
                                       });
    QVPreferences::Remove(colour);
    ASSERT_TRUE(drawn.isValid()) << "no large text panel";
    EXPECT_EQ(drawn.alpha(), 128);
    EXPECT_NEAR(drawn.red(), 0x33, 1);
    EXPECT_NEAR(drawn.green(), 0x66, 1);
    EXPECT_NEAR(drawn.blue(), 0xCC, 1);
}

TEST(EngineResultWindowsScreens, TheCrosshairIsARedStrokeOverAWiderBlackOne)
{
    // The click 5 pixels right of a 100 × 50 picture: the cross is centred at (120, 60) from
    // the bottom left of a 130 × 70 canvas, row 10 from the top.
    const QImage canvas = QuickLookController::ImageWithClickPoint(ResultScreenImage(100, 50), 2, 5, 0);
    ASSERT_EQ(canvas.size(), QSize(130, 70));
    struct Probe
    {
        const char* where;
        QPoint at; // top-down pixel
        QColor expected;
    };
    const Probe probes[] = {
        {"the horizontal stroke's middle", {125, 10}, Qt::red},
        {"just above its middle", {125, 9}, Qt::red},
        {"the black edge below", {125, 11}, Qt::black},
        {"the black edge above", {125, 8}, Qt::black},
        {"the vertical stroke's middle", {120, 15}, Qt::red},
        {"the black edge right of it", {121, 15}, Qt::black},
        {"the black edge left of it", {118, 15}, Qt::black},
    };
    for (const Probe& probe : probes)
    {
        SCOPED_TRACE(probe.where);
        EXPECT_EQ(canvas.pixelColor(probe.at), probe.expected);
    }
    // Beyond the black edge the canvas is clear again: outside the picture, nothing is drawn.
    EXPECT_EQ(canvas.pixelColor(125, 13).alpha(), 0);
    // The panel shows that canvas.
    QuickLookController* preview = ResultScreenPreview();
    ASSERT_NE(preview, nullptr);
    preview->setImage(ResultScreenImage(100, 50), 2, 5, 0);
    ASSERT_TRUE(preview->image());
    EXPECT_EQ(preview->image()->PixelSize(), QSize(130, 70));
    preview->closeWindow();
    EXPECT_TRUE(RunMainLoopUntil([] { return QuickLookController::controller() == nullptr; }, 5));
}
