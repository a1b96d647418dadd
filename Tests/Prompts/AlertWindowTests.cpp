// The alert panel from its layout: long explanations grow the window and keep it on a screen,
// long button titles widen their buttons from the right edge, Return and Escape choose, and the
// alert stays out of the engine window list.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include "HIFramework/EngineWindowHandling.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "Prompts/QVAlertController.h"
#include "TestSupport.h"
#include "UITestSupport.h"

using TestSupport::RunMainLoopUntil;

namespace
{
// An alert built as the engine builds one, closed and let go at the end.
struct AlertUnderTest
{
    AlertUnderTest() : alert(QVAlertController::newAlertController()) {}
    ~AlertUnderTest()
    {
        if (alert)
        {
            alert->Kill();
            RunMainLoopUntil([&] { return alert.isNull(); }, 5);
        }
    }
    QPointer<QVAlertController> alert;
};

QRectF VisibleFrameOf(const QVWindow* window)
{
    const auto screen = qvr::qvr_bestOrMainScreenForFrame(window->frame());
    return screen ? qvr::ScreenVisibleFrame(*screen) : QRectF();
}
} // namespace

TEST(AlertWindow, ALongExplanationGrowsTheWindowWhichStaysOnAScreen)
{
    AlertUnderTest short_;
    ASSERT_TRUE(short_.alert);
    short_.alert->setExplanation(QStringLiteral("One line."));
    const double shortHeight = short_.alert->window()->frame().height();

    AlertUnderTest long_;
    ASSERT_TRUE(long_.alert);
    QString paragraphs;
    for (int i = 0; i < 6; ++i)
        paragraphs += QStringLiteral("Paragraph %1 says enough words to wrap over more than one line of the alert.\n\n").arg(i);
    long_.alert->setExplanation(QStringLiteral("  ") + paragraphs);
    QVWindow* window = long_.alert->window();
    EXPECT_EQ(long_.alert->explanation(), paragraphs.trimmed());
    EXPECT_GT(window->frame().height(), shortHeight + 100);
    const QVWrappingTextField* field = long_.alert->explanationView();
    EXPECT_GE(field->frame().height(), field->HeightForWidth(paragraphs.trimmed(), field->frame().width()));
    // Kept on a screen where the desktop reports screens (this process's offscreen desktop has none).
    if (const QRectF visible = VisibleFrameOf(window); !visible.isEmpty())
        EXPECT_TRUE(visible.contains(window->frame()));

    // Shorter text shrinks it again.
    long_.alert->setExplanation(QStringLiteral("One line."));
    EXPECT_DOUBLE_EQ(window->frame().height(), shortHeight);
}

TEST(AlertWindow, LongButtonTitlesWidenFromTheRightAndShortOnesKeepTheLayoutWidth)
{
    AlertUnderTest built;
    ASSERT_TRUE(built.alert);
    QVAlertController& alert = *built.alert;
    alert.setButton1Text(QStringLiteral("OK"));
    alert.setButton2Text(QStringLiteral("No"));
    const QVAlertController::ButtonMetrics metrics = QVAlertController::MeasuredButtonMetrics();
    EXPECT_EQ(metrics.minimumWidth, 90);
    EXPECT_EQ(metrics.rightDistance, 14);
    EXPECT_EQ(metrics.gap, 6);
    const double superWidth = alert.button1()->superview()->frame().width();
    const QRectF short1 = alert.button1()->frame();
    EXPECT_EQ(short1.width(), 90);
    EXPECT_EQ(superWidth - short1.right(), 14);
    EXPECT_EQ(alert.button2()->frame().width(), 90);

    alert.setButton1Text(QStringLiteral("  Continue with every remaining step of the macro  "));
    EXPECT_EQ(alert.button1Text(), QStringLiteral("Continue with every remaining step of the macro"));
    const QRectF long1 = alert.button1()->frame();
    const QRectF moved2 = alert.button2()->frame();
    EXPECT_GT(long1.width(), 200);
    EXPECT_EQ(superWidth - long1.right(), 14);
    EXPECT_EQ(long1.left() - moved2.right(), 6);
    EXPECT_EQ(moved2.width(), 90);
    EXPECT_EQ(long1.y(), short1.y());

    // No second button: hidden, untitled.
    alert.setButton2Text(QString());
    EXPECT_TRUE(alert.button2()->isHidden());
    EXPECT_EQ(alert.button2Text(), QString());
}

TEST(AlertWindow, ReturnAndEscapeChooseAndTheBlockRunsAfterTheClose)
{
    struct Case
    {
        Qt::Key key;
        int result;
    } cases[] = {{Qt::Key_Return, 1}, {Qt::Key_Escape, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.result);
        EngineWindowHandling::Clear();
        AlertUnderTest built;
        ASSERT_TRUE(built.alert);
        QVAlertController* alert = built.alert;
        alert->setButton1Text(QStringLiteral("Continue"));
        alert->setButton2Text(QStringLiteral("Stop"));
        bool closedFirst = false;
        int ran = 0;
        const auto block = [&, alert](int button)
        {
            ran = button;
            closedFirst = alert->IsComplete() && !alert->window()->isVisible();
        };
        alert->setButton1action([&] { block(1); });
        alert->setButton2action([&] { block(2); });
        std::unique_ptr<HAlertWindowController> handle = alert->NewHandle();
        alert->Show();
        ASSERT_TRUE(RunMainLoopUntil([&] { return QApplication::activeWindow() == alert->window(); }, 5));
        EXPECT_EQ(alert->window()->windowTitle(), QStringLiteral("Quavrel"));
        // The alert is no engine window: closing it gives nothing back.
        EXPECT_EQ(EngineWindowHandling::WindowCount(), 0u);
        EXPECT_EQ(qvr::windowControllerWithClass<QVAlertController>(), alert);

        QTest::keyClick(alert->window(), c.key);
        EXPECT_EQ(ran, c.result);
        EXPECT_TRUE(closedFirst);
        EXPECT_TRUE(handle->IsComplete());
        EXPECT_EQ(handle->ResultButton(), c.result);
        // The controller goes once closed; the handle still answers.
        EXPECT_TRUE(RunMainLoopUntil([&] { return built.alert.isNull(); }, 5));
        EXPECT_EQ(handle->Button2Text(), QStringLiteral("Stop"));
        EXPECT_TRUE(QVPreferences::GetDictionary(QVPreferences::kAlert_LocationID).has_value());
        handle->ActionDestroyed();
    }
}

// The engine keeps one alert built ahead, out of sight: the next alert is that one, the one
// after is built once an alert has closed, and turning it off lets the kept one go.
TEST(AlertWindow, OneAlertIsKeptBuiltAheadAndIsTheNextOneShown)
{
    TestSupport::ScopedTestClock clock;
    const auto keptAhead = []
    {
        std::vector<QVWindow*> kept;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<QVWindow*>(widget);
                window && window->isHidden() && window->findChild<QWidget*>(QStringLiteral("explanation")))
                kept.push_back(window);
        return kept;
    };
    ASSERT_TRUE(keptAhead().empty());
    QVAlertController::KeepOneBuiltAhead(true, 1.0);
    clock.Advance(0.5);
    EXPECT_TRUE(keptAhead().empty()) << "built before its time";
    clock.Advance(0.5);
    ASSERT_EQ(keptAhead().size(), 1u);
    QPointer<QVWindow> ahead = keptAhead().front();
    // Hidden, it is still listed to screen readers, by the title it shows with.
    const QAccessibleInterface* listed = QAccessible::queryAccessibleInterface(ahead.data());
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->text(QAccessible::Name), QStringLiteral("Quavrel"));

    {
        AlertUnderTest shown;
        ASSERT_TRUE(shown.alert);
        EXPECT_EQ(shown.alert->window(), ahead.data());
        shown.alert->setExplanation(QStringLiteral("Built ahead, it shows as any other."));
        shown.alert->setButton1Text(QStringLiteral("Continue"));
        shown.alert->Show();
        ASSERT_TRUE(RunMainLoopUntil([&] { return QApplication::activeWindow() == ahead; }, 5));
        EXPECT_EQ(ahead->windowTitle(), QStringLiteral("Quavrel"));
        EXPECT_TRUE(keptAhead().empty());
    }
    // Closed: the next one is built from the run loop.
    EXPECT_TRUE(ahead.isNull());
    clock.Advance(0.1);
    ASSERT_EQ(keptAhead().size(), 1u);

    QPointer<QVWindow> next = keptAhead().front();
    QVAlertController::KeepOneBuiltAhead(false);
    EXPECT_TRUE(RunMainLoopUntil([&] { return next.isNull(); }, 5));
    EXPECT_TRUE(keptAhead().empty());
}
