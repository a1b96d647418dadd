// The alert with short and long texts and the progress panel with its bar at half and its
// barber pole, built as the engine builds them, so they can be looked at as a user sees them;
// and the drawing rules they show: the bar fills half its track at 50 %, and button 1 keeps its
// distance from the window's right edge however long its title.
#include <gtest/gtest.h>

#include <QPointer>

#include "HIFramework/QVButton.h"
#include "HIFramework/QVProgressIndicator.h"
#include "HIFramework/QVWindow.h"
#include "Prompts/DisplayProgressPanelController.h"
#include "Prompts/QVAlertController.h"
#include "ScreenRegistry.h"
#include "TestSupport.h"
#include "UITestSupport.h"

namespace
{
const QString kLongExplanation = QStringLiteral(
    "The copy replaces 214 files in the folder Reports, some of them changed since the last copy.\n\n"
    "Files that are open in another program are left as they are and listed in the log, so that "
    "they can be copied later.\n\n"
    "Stop ends the macro here; nothing has been copied yet.");
const QString kLongButton = QStringLiteral("Continue and Replace All Files");

struct AlertScreen
{
    std::unique_ptr<QWidget> window;
    QPointer<QVButton> button1;
    QPointer<QVButton> button2;
};

// The alert's window, taken from its controller once the texts are set.
AlertScreen BuildAlertScreen(const QString& title, const QString& explanation, const QString& button1)
{
    AlertScreen screen;
    QVAlertController* alert = QVAlertController::newAlertController();
    if (!alert)
    {
        screen.window = std::make_unique<QWidget>();
        return screen;
    }
    alert->setTitle(title);
    alert->setExplanation(explanation);
    alert->setButton1Text(button1);
    alert->setButton2Text(QStringLiteral("Stop"));
    screen.button1 = alert->button1();
    screen.button2 = alert->button2();
    screen.window.reset(alert->window());
    screen.window->setWindowTitle(QStringLiteral("Quavrel"));
    alert->setWindow(nullptr);
    delete alert;
    return screen;
}

struct ProgressScreen
{
    std::unique_ptr<QWidget> window;
    QPointer<QVProgressIndicator> bar;
};

// The one progress panel's window at `progress`, taken from it; the next request makes another.
ProgressScreen BuildProgressScreen(double progress)
{
    ProgressScreen screen;
    if (DisplayProgressPanelController* held = DisplayProgressPanelController::Current())
        held->doClose(nullptr);
    DisplayProgressPanelController* panel = nullptr;
    if (DisplayProgressPanelController::DisplayWithTitle(QStringLiteral("Copying Reports"), progress))
        panel = DisplayProgressPanelController::Current();
    if (!panel || !panel->window())
    {
        screen.window = std::make_unique<QWidget>();
        return screen;
    }
    screen.bar = progress < 0 ? panel->indeterminateProgressIndicator() : panel->progressIndicator();
    screen.window.reset(panel->window());
    panel->setWindow(nullptr);
    panel->doClose(nullptr);
    // Closing the panel stopped the pole; the picture shows it as it runs.
    if (progress < 0 && screen.bar)
        screen.bar->startAnimation(nullptr);
    return screen;
}

// How many pixels of `color` the row through the middle of `view` shows.
int PixelsOnMiddleRow(const QImage& image, const QWidget* window, const QVProgressIndicator* view, const QColor& color)
{
    int count = 0;
    const double middle = view->frame().height() / 2;
    for (int x = 0; x < int(view->frame().width()); ++x)
        count += TestSupport::PixelAt(image, window, view, QPointF(x + 0.5, middle)) == color;
    return count;
}

// The right-most column of `button`'s row that differs from the window's background, in the
// window's pixels.
int DrawnRightEdge(const QImage& image, const QWidget* window, const QVButton* button)
{
    const int row = button->mapTo(window, QPoint(0, button->height() / 2)).y();
    const QColor background = image.pixelColor(image.width() - 1, row);
    for (int x = image.width() - 1; x >= 0; --x)
        if (image.pixelColor(x, row) != background)
            return x;
    return -1;
}
} // namespace

QV_REGISTER_SCREEN(EngineAlertShort, "EngineAlert")
{
    return BuildAlertScreen(QStringLiteral("Copy the reports?"), QStringLiteral("The copy is about to start."),
                            QStringLiteral("Continue"))
        .window;
}

QV_REGISTER_SCREEN(EngineAlertLong, "EngineAlertLong")
{
    return BuildAlertScreen(QStringLiteral("Replace the files in Reports?"), kLongExplanation, kLongButton).window;
}

QV_REGISTER_SCREEN(DisplayProgressHalf, "DisplayProgress")
{
    return BuildProgressScreen(50).window;
}

QV_REGISTER_SCREEN(DisplayProgressIndeterminate, "DisplayProgressIndeterminate")
{
    return BuildProgressScreen(-1).window;
}

TEST(PromptScreens, TheBarAtHalfFillsHalfItsTrack)
{
    const QColor fill(0x2F, 0x7C, 0xE8);
    const QColor track(0xE4, 0xE4, 0xE4);
    const ProgressScreen screen = BuildProgressScreen(50);
    ASSERT_TRUE(screen.bar);
    screen.window->show();
    const QImage image = screen.window->grab().toImage();
    const int filled = PixelsOnMiddleRow(image, screen.window.get(), screen.bar, fill);
    const int empty = PixelsOnMiddleRow(image, screen.window.get(), screen.bar, track);
    ASSERT_GT(filled + empty, int(screen.bar->frame().width()) - 4) << "the bar's inside is not fill or track";
    EXPECT_NEAR(filled, (filled + empty) / 2.0, 1.0);
}

TEST(PromptScreens, ThePoleDrawsStripesOverTheWholeTrack)
{
    const ProgressScreen screen = BuildProgressScreen(-1);
    ASSERT_TRUE(screen.bar);
    screen.window->show();
    const QImage image = screen.window->grab().toImage();
    const int fill = PixelsOnMiddleRow(image, screen.window.get(), screen.bar, QColor(0x2F, 0x7C, 0xE8));
    const int stripes = PixelsOnMiddleRow(image, screen.window.get(), screen.bar, QColor(0x8C, 0xB8, 0xF2));
    EXPECT_GT(fill, 100);
    EXPECT_GT(stripes, 100);
    EXPECT_EQ(PixelsOnMiddleRow(image, screen.window.get(), screen.bar, QColor(0xE4, 0xE4, 0xE4)), 0)
        << "track showing through the pole";
}

TEST(PromptScreens, ButtonOneKeepsItsDistanceFromTheRightEdgeForShortAndLongTitles)
{
    // The layout's window is 440 wide and button 1 ends 14 points from its right edge.
    constexpr int kDistance = 14;
    struct Case
    {
        const char* name;
        QString button1;
        bool wider;
    } cases[] = {
        {"short title", QStringLiteral("Continue"), false},
        {"long title", kLongButton, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const AlertScreen screen = BuildAlertScreen(QStringLiteral("Replace?"), kLongExplanation, c.button1);
        ASSERT_TRUE(screen.button1 && screen.button2);
        screen.window->show();
        const QImage image = screen.window->grab().toImage();
        EXPECT_EQ(image.width(), 440) << "the window keeps the layout's width";
        EXPECT_NEAR(DrawnRightEdge(image, screen.window.get(), screen.button1), image.width() - kDistance - 1, 1);
        EXPECT_EQ(screen.button1->width() > 90, c.wider);
        // Button 2 sits left of button 1 by the layout's gap of 6, whatever button 1's width.
        EXPECT_EQ(screen.button1->x() - (screen.button2->x() + screen.button2->width()), 6);
    }
}
