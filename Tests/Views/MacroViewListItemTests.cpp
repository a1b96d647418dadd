// The one-line macro row: where its icon, title and trigger go at the default text size, how the
// trigger gives up width to a long title, which colours each state draws with, and that a row
// out of sight puts its drawing off by 1 to 3 ms on the clock.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QApplication>
#include <QWidget>

#include "Defines/LargeText.h"
#include "Platform/Clock.h"
#include "TestSupport.h"
#include "Utility/Colors/NamedColors.h"
#include "Views/MacroViewListItem.h"

namespace
{
QImage Icon()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
}

// A row of `width` with a title and trigger, laid out.
std::unique_ptr<MacroViewListItem> Row(double width, const QString& title, const QString& trigger)
{
    auto row = std::make_unique<MacroViewListItem>();
    row->setImage(Icon());
    row->setTitle(title);
    row->setTrigger(trigger);
    row->setFrameSize(QSizeF(width, row->frame().height()));
    row->updateLayoutRects();
    return row;
}

double FullWidth(const QString& text)
{
    QFont font = QApplication::font();
    font.setPointSizeF(LargeText::Scale(11));
    return std::ceil(QFontMetricsF(font).horizontalAdvance(text));
}
} // namespace

TEST(MacroViewListItem, LaysOutIconTitleAndTriggerAtTheDefaultSize)
{
    ASSERT_EQ(LargeText::Get(), 11);
    const auto row = Row(350, u"Short"_qs, u"⌘K"_qs);
    EXPECT_EQ(row->imageFrame(), QRectF(6, 1, 16, 16));
    EXPECT_DOUBLE_EQ(row->titleFrame().x(), 28);
    EXPECT_DOUBLE_EQ(row->titleFrame().y(), 2);
    EXPECT_DOUBLE_EQ(row->frame().height(), std::max(MacroViewListItem::TextHeight() + 4, 19));
    // A trigger that fits sits 5 points from the right, the title ending 10 before it.
    EXPECT_DOUBLE_EQ(row->triggerFrame().right(), 350 - 5);
    EXPECT_DOUBLE_EQ(row->triggerFrame().width(), FullWidth(u"⌘K"_qs));
    EXPECT_DOUBLE_EQ(row->titleFrame().right(), row->triggerFrame().x() - 10);

    // Removing the trigger lets the title run to 5 points from the right.
    for (const QVariant& empty : {QVariant(), QVariant(QString()), QVariant(QVariantList())})
    {
        row->setTrigger(u"⌘K"_qs);
        row->updateLayoutRects();
        row->setTrigger(empty);
        row->updateLayoutRects();
        EXPECT_FALSE(row->hasTrigger());
        EXPECT_DOUBLE_EQ(row->titleFrame().right(), 350 - 5);
    }
}

TEST(MacroViewListItem, ALongTitleTakesWidthFromTheTriggerDownToItsMinimum)
{
    const QString longTitle = u"A macro whose name is far too long for a row three hundred points wide"_qs;
    const QString longTrigger = u"The hot key ⌃⌥⇧⌘F12 is pressed, or the macro is run by name"_qs;
    struct Case
    {
        QString trigger;
        double expectTriggerWidth;
    };
    const Case cases[] = {
        // keeps the column's width, that of the widest common hot key (under 0.33 × 300)
        {longTrigger, FullWidth(u"⌃⌥⇧⌘F12"_qs)},
        {u"⌘K"_qs, FullWidth(u"⌘K"_qs)}, // already narrower: keeps its full width
        {u"No Trigger"_qs, FullWidth(u"No Trigger"_qs)}, // not cut short beside a long title
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.trigger.toStdString());
        const auto row = Row(300, longTitle, c.trigger);
        EXPECT_DOUBLE_EQ(row->triggerFrame().width(), c.expectTriggerWidth);
        EXPECT_DOUBLE_EQ(row->triggerFrame().right(), 295);
        // The title is cut to what is left.
        EXPECT_LT(row->titleFrame().width(), FullWidth(longTitle));
        EXPECT_DOUBLE_EQ(row->titleFrame().right(), row->triggerFrame().x() - 10);
        // What it would need to show both in full.
        EXPECT_DOUBLE_EQ(row->desiredWidth(), FullWidth(longTitle) + FullWidth(c.trigger) + 10 + 28 + 5 + 20);
    }
}

TEST(MacroViewListItem, DrawsWithTheColoursOfItsState)
{
    using Colors = MacroViewListItem::MVColors;
    const auto same = [](const Colors& a, const Colors& b) {
        return a.background == b.background && a.enabled == b.enabled && a.disabled == b.disabled;
    };
    EXPECT_EQ(MacroViewListItem::normalColors().background, NamedColors::editorBoxBackground().Resolve());
    EXPECT_EQ(MacroViewListItem::normalColors().disabled, NamedColors::mvNormalDisabled().Resolve());
    EXPECT_EQ(MacroViewListItem::selectedFirstKeyColors().background,
              NamedColors::mvSelectedFirstKeyBackground().Resolve());
    EXPECT_EQ(MacroViewListItem::selectedFirstColors().enabled, NamedColors::mvSelectedFirstEnabled().Resolve());
    EXPECT_EQ(MacroViewListItem::selectedColors().disabled, NamedColors::mvSelectedDisabled().Resolve());

    QWidget window;
    window.resize(400, 100);
    auto row = Row(350, u"Row"_qs, QString());
    row->setParent(&window);
    window.show();
    EXPECT_TRUE(same(row->currentColors(), MacroViewListItem::normalColors()));
    // Selected in a list that does not have the focus.
    row->setSelected(true);
    EXPECT_TRUE(same(row->currentColors(), MacroViewListItem::selectedColors()));
    // The disabled text colour of the state's triple; the background stays.
    row->setItemEnabled(false);
    const QImage drawn = row->grab().toImage();
    EXPECT_EQ(drawn.pixelColor(int(row->frame().width()) - 2, 2), MacroViewListItem::selectedColors().background);
    row->setParent(nullptr);
}

TEST(MacroViewListItem, ARowOutOfSightDrawsOneToThreeMillisecondsLater)
{
    // The interface tests' own test clock (a scoped one would leave the real clock behind).
    const auto clock = std::dynamic_pointer_cast<Platform::TestClock>(Platform::Clock::Current());
    ASSERT_TRUE(clock);
    QWidget window;
    window.resize(400, 100);
    auto row = Row(350, u"Out of sight"_qs, QString());
    row->setParent(&window);
    row->setFrameOrigin(QPointF(0, 500));
    window.show();
    ASSERT_TRUE(row->visibleRect().isEmpty());
    const int before = row->fullDrawCount();
    (void)row->grab();
    EXPECT_EQ(row->fullDrawCount(), before);
    EXPECT_TRUE(row->asyncInProgress());
    clock->Advance(0.0009);
    EXPECT_TRUE(row->asyncInProgress());
    clock->Advance(0.0022);
    EXPECT_FALSE(row->asyncInProgress());
    // The postponed request draws in full, seen or not.
    (void)row->grab();
    EXPECT_EQ(row->fullDrawCount(), before + 1);
    row->setParent(nullptr);
}
