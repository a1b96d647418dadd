// The heads-up panel's fade and close, its keyboard rules, and the name label's placement and
// shortening.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

#include "HIFramework/QVLayoutLoader.h"
#include "Platform/Clock.h"
#include "Themed/HUDContent.h"
#include "Themed/HUDDrawing.h"
#include "Themed/HUDPanel.h"
#include "Themed/HUDPanelController.h"
#include "Themed/ProgramSwitcherNameView.h"
#include "LogTestSupport.h"
#include "TestSupport.h"

namespace
{
Platform::TestClock& Clock()
{
    return *std::dynamic_pointer_cast<Platform::TestClock>(Platform::Clock::Current());
}

struct Keyed : QObject, HUDPanelController
{
    std::optional<bool> forceKey;
    std::optional<bool> ForceKey() const override { return forceKey; }
};

// Advances the clock in the fade's own ticks until the panel has closed; the seconds it took.
double SecondsUntilClosed(HUDPanel& panel, double limit)
{
    double elapsed = 0;
    while (panel.isVisible() && elapsed < limit)
    {
        Clock().Advance(0.005);
        elapsed += 0.005;
    }
    return elapsed;
}

QStringList Clusters(const QString& text)
{
    QStringList clusters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() >= 0)
    {
        clusters << text.mid(start, finder.position() - start);
        start = finder.position();
    }
    return clusters;
}
} // namespace

TEST(HUDPanel, ForceKeyIsTheControllersAnswerAndFalseWithoutOne)
{
    HUDPanel panel;
    EXPECT_FALSE(panel.ForceKey());
    EXPECT_FALSE(panel.canBecomeKeyWindow());
    {
        Keyed silent;
        panel.setController(&silent, &silent);
        EXPECT_FALSE(panel.ForceKey()) << "a controller that does not answer";
        Keyed keyed;
        keyed.forceKey = true;
        panel.setController(&keyed, &keyed);
        EXPECT_TRUE(panel.ForceKey());
        EXPECT_TRUE(panel.canBecomeMainWindow());
    }
    EXPECT_FALSE(panel.ForceKey()) << "the controller has gone";
}

TEST(HUDPanel, AWakePanelThatNeverTakesTheKeyboardFloatsWithoutFocus)
{
    HUDPanel panel;
    panel.awakeFromNib();
    const Qt::WindowFlags flags = panel.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::Tool));
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(panel.level(), 3);
}

TEST(HUDPanel, TheFadeLastsItsPeriodTimedFromTheFirstStart)
{
    struct Case
    {
        const char* name;
        double period;
        double startedEarlier; // StartClosingWindow this long before CloseWindow; negative: not called
    };
    const Case cases[] = {
        {"default period", 0.2, -1},
        {"0.35 s", 0.35, -1},
        {"StartClosingWindow first", 0.35, 0.1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HUDPanel panel;
        panel.setFadeOutPeriod(c.period);
        panel.show();
        const double begun = Clock().AbsoluteTime();
        if (c.startedEarlier >= 0)
        {
            panel.StartClosingWindow();
            EXPECT_TRUE(panel.IsClosing());
            Clock().Advance(c.startedEarlier);
        }
        panel.CloseWindow();
        EXPECT_EQ(panel.StartClosingAt(), begun);
        const double took = SecondsUntilClosed(panel, 2) + std::max(0.0, c.startedEarlier);
        EXPECT_FALSE(panel.isVisible());
        EXPECT_NEAR(took, c.period, 0.0051);
    }
}

TEST(HUDPanel, TheFadeLowersTheAlphaLinearly)
{
    HUDPanel panel;
    panel.setFadeOutPeriod(0.4);
    panel.show();
    panel.CloseWindow();
    Clock().Advance(0.1);
    EXPECT_NEAR(panel.windowOpacity(), 0.75, 0.02);
    Clock().Advance(0.1);
    EXPECT_NEAR(panel.windowOpacity(), 0.5, 0.02);
    Clock().Advance(0.3);
    EXPECT_FALSE(panel.isVisible());
}

TEST(HUDPanel, CloseWindowNowClosesOnTheNextTurnWithoutFading)
{
    HUDPanel panel;
    panel.show();
    panel.CloseWindowNow();
    EXPECT_TRUE(panel.IsClosing());
    EXPECT_TRUE(panel.isVisible());
    Clock().Advance(0.0001);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.windowOpacity(), 1.0);
}

TEST(HUDDrawing, NestedSavesSetTheCopyBlendOnceAndUnbalancedRestoresDoNothing)
{
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    HUDDrawing drawing;
    drawing.SaveContext(painter);
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_Source);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    drawing.SaveContext(painter);
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver) << "only the outermost save sets it";
    EXPECT_EQ(drawing.ContextDepth(), 2);
    drawing.RestoreContext(painter);
    drawing.RestoreContext(painter);
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
    drawing.RestoreContext(painter);
    EXPECT_EQ(drawing.ContextDepth(), 0);
    EXPECT_EQ(TestSupport::LogLines().filter(QStringLiteral("mContextSaved > 0")).size(), 1);
}

TEST(HUDDrawing, TheSelectedColoursComeFromTheBaseColour)
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    HUDDrawing drawing(QColor::fromHsvF(0.5f, 0.6f, 0.8f, 0.4f));
    drawing.SaveContext(painter);
    const QColor selected = drawing.SelectedBackgroundColorDown(false).Resolve().toHsv();
    const QColor pressed = drawing.SelectedBackgroundColorDown(true).Resolve().toHsv();
    const QColor outline = drawing.SelectedOutlineColor().Resolve();
    drawing.RestoreContext(painter);
    // The brightness factors are white 0.25 and 0.125: twice them times the base brightness.
    EXPECT_NEAR(selected.hsvHueF(), 0.5, 0.01);
    EXPECT_NEAR(selected.hsvSaturationF(), 0.6, 0.01);
    EXPECT_NEAR(selected.valueF(), 0.4, 0.01);
    EXPECT_NEAR(pressed.valueF(), 0.2, 0.01);
    EXPECT_NEAR(selected.alphaF(), 0.75, 0.01) << "never below 0.75";
    EXPECT_NEAR(outline.alphaF(), 0.8, 0.01) << "never below 0.8";
}

TEST(HUDNameLabel, TheBoxSitsOnMidWithinTheSpan)
{
    struct Case
    {
        const char* name;
        double textWidth, left, mid, right;
        double expectedX;
    };
    // The box is the text width + 24.
    const Case cases[] = {
        {"fits: centred on mid", 40, 0, 100, 300, 100 - 20 - 12},
        {"near the right edge: ends at right", 40, 0, 290, 300, 300 - 64},
        {"near the left edge: starts at left", 40, 50, 55, 300, 50},
        {"left-aligned by passing mid at left", 40, 10, 10, 300, 10},
        {"wider than the span: centred in it", 300, 0, 250, 200, 100 - 162},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QRectF box = HUDDrawing::NameLabelBox(c.textWidth, c.left, c.mid, c.right, 7);
        EXPECT_DOUBLE_EQ(box.x(), c.expectedX);
        EXPECT_DOUBLE_EQ(box.width(), c.textWidth + 24);
        EXPECT_DOUBLE_EQ(box.height(), 18);
        EXPECT_DOUBLE_EQ(box.y(), 7);
    }
}

TEST(HUDNameLabel, PressedTextSitsOnePointRightAndOneLower)
{
    const QRectF box(10, 20, 60, 18);
    const QRectF up = HUDDrawing::NameTextRect(box, false);
    const QRectF down = HUDDrawing::NameTextRect(box, true);
    EXPECT_EQ(down.x() - up.x(), 1);
    EXPECT_EQ(up.y() - down.y(), 1) << "y grows upwards";
}

TEST(HUDNameLabel, ALongNameLosesItsMiddleInWholeClusters)
{
    struct Case
    {
        const char* name;
        QString text;
        qsizetype fitsAt;
    };
    const Case cases[] = {
        {"plain", QStringLiteral("Application Switcher"), 10},
        {"emoji with skin tone and a family", QString::fromUtf8("ab👍🏽cd👨‍👩‍👧ef👍🏽gh"), 8},
        {"accented letters", QString::fromUtf8("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"), 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto shortened =
            HUDDrawing::ShortenNameInMiddle(c.text, [&](const QString& candidate) { return candidate.size() <= c.fitsAt; });
        ASSERT_TRUE(shortened);
        EXPECT_LE(shortened->size(), c.fitsAt);
        EXPECT_TRUE(shortened->contains(QChar(0x2026)));
        EXPECT_EQ(shortened->front(), c.text.front());
        const QStringList original = Clusters(c.text);
        for (const QString& cluster : Clusters(*shortened))
        {
            if (cluster != QString(QChar(0x2026)))
            {
                EXPECT_TRUE(original.contains(cluster)) << cluster.toStdString();
            }
        }
    }
    const auto fits = HUDDrawing::ShortenNameInMiddle(QStringLiteral("Short"), [](const QString&) { return true; });
    EXPECT_EQ(fits, QStringLiteral("Short"));
}
