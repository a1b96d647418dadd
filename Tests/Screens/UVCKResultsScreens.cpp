// The update window's two pages built from its layout with the fixture answer's notes, and the
// drawing rules they show: bulleted notes are indented past the plain ones, and the download
// bar at half fills half its track.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPointer>

#include "HIFramework/QVProgressIndicator.h"
#include "HIFramework/QVTextView.h"
#include "HIFramework/QVWindow.h"
#include "Prompts/UVCKResultsWindowController.h"
#include "ScreenRegistry.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "Utility/Network/UVCKAnswer.h"

namespace
{
struct UpdateScreen
{
    std::unique_ptr<QWidget> window;
    QPointer<QVTextView> notes;
    QPointer<QVProgressIndicator> bar;
};

// The window as the update check opens it for the fixture answer, taken from its controller; on
// the progress page with the bar at `progress` when asked.
UpdateScreen BuildUpdateScreen(bool progressPage, double progress = 0)
{
    UpdateScreen screen;
    const std::optional<UVCKAnswer> answer =
        UVCKAnswer::Parse(TestSupport::ReadFile(TestSupport::Fixture(QStringLiteral("UVCK/Answer.txt"))), false);
    UVCKResultsWindowController* controller = nullptr;
    if (answer && UVCKResultsWindowController::DisplayUVCKResultsWithNewVersion(
                      answer->version, 0x11028000, answer->releaseNotes, answer->downloadURL, answer->md5))
        controller = UVCKResultsWindowController::Current();
    if (!controller)
    {
        screen.window = std::make_unique<QWidget>();
        return screen;
    }
    if (progressPage)
    {
        controller->SwitchToProgressWindow();
        controller->HTTPGetProgress(qint64(progress * 1000), 1000);
    }
    screen.notes = controller->releaseNotes();
    screen.bar = controller->indicator();
    screen.window.reset(controller->window());
    controller->setWindow(nullptr);
    controller->remindMeLater(nullptr);
    return screen;
}

// The left-most dark pixel on the text row at `y` of the notes, or -1.
int FirstInkOnRow(const QImage& image, const QWidget* window, const QVTextView* view, double y)
{
    for (int x = 0; x < int(view->frame().width()); ++x)
        if (TestSupport::PixelAt(image, window, view, QPointF(x + 0.5, y)).lightness() < 128)
            return x;
    return -1;
}
} // namespace

QV_REGISTER_SCREEN(UVCKResults, "UVCKResultsWindow2")
{
    return BuildUpdateScreen(false).window;
}

QV_REGISTER_SCREEN(UVCKProgress, "UVCKResultsWindow2Progress")
{
    return BuildUpdateScreen(true, 0.5).window;
}

TEST(UVCKScreens, BulletedNotesAreIndentedPastThePlainLines)
{
    const UpdateScreen screen = BuildUpdateScreen(false);
    ASSERT_TRUE(screen.notes);
    EXPECT_TRUE(screen.notes->string().contains(QString::fromUtf8("\n  • Palettes open twice as fast\n")));
    EXPECT_FALSE(screen.notes->string().contains(QStringLiteral("testers")));
    screen.window->show();
    const QImage image = screen.window->grab().toImage();
    QPlainTextEdit* edit = screen.notes->textEdit();
    // Rows through the middle of the first (plain) and second (bulleted) lines, in the view's
    // own unflipped coordinates.
    const QFontMetricsF metrics(edit->font());
    const double height = screen.notes->frame().height();
    const double inset = edit->document()->documentMargin() + edit->frameWidth();
    const double firstRow = height - (inset + metrics.height() * 0.5);
    const double secondRow = height - (inset + metrics.height() * 1.5);
    const int plain = FirstInkOnRow(image, screen.window.get(), screen.notes, firstRow);
    const int bulleted = FirstInkOnRow(image, screen.window.get(), screen.notes, secondRow);
    ASSERT_GE(plain, 0);
    ASSERT_GE(bulleted, 0);
    // Two spaces before the bullet.
    EXPECT_GT(bulleted, plain + int(metrics.horizontalAdvance(QStringLiteral("  "))) - 2);
}

TEST(UVCKScreens, TheDownloadBarAtHalfFillsHalfItsTrack)
{
    const UpdateScreen screen = BuildUpdateScreen(true, 0.5);
    ASSERT_TRUE(screen.bar);
    EXPECT_DOUBLE_EQ(screen.bar->doubleValue(), 0.5);
    screen.window->show();
    const QImage image = screen.window->grab().toImage();
    const QColor fill(0x2F, 0x7C, 0xE8);
    const QColor track(0xE4, 0xE4, 0xE4);
    int filled = 0;
    int empty = 0;
    const double middle = screen.bar->frame().height() / 2;
    for (int x = 0; x < int(screen.bar->frame().width()); ++x)
    {
        const QColor color = TestSupport::PixelAt(image, screen.window.get(), screen.bar, QPointF(x + 0.5, middle));
        filled += color == fill;
        empty += color == track;
    }
    ASSERT_GT(filled + empty, int(screen.bar->frame().width()) - 4) << "the bar's inside is not fill or track";
    EXPECT_NEAR(filled, (filled + empty) / 2.0, 1.0);
}
