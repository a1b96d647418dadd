// The clipboard preview: what it draws of each kind of clipboard (concealed text, images scaled
// to fit, non-text contents), that it rebuilds nothing for the same clipboard, that a huge text
// costs what its first thousand characters cost, and its dark-appearance background.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "ClipboardSwitcher/ClipboardDisplayView.h"
#include "ClipboardSwitcher/ClipboardSwitcherViewListItemController.h"
#include "Defines/QVAppearance.h"
#include "MFramework/CSClipboardDataSet.h"
#include "UITestSupport.h"
#include "Utility/Colors/NamedColors.h"

namespace
{
std::shared_ptr<XClipboardDataSet> PlainClipboard(const QString& text)
{
    return XClipboardDataSet::MakeShared(QVStyledText::FromPlain(text));
}

std::shared_ptr<XClipboardDataSet> ImageClipboard(int width, int height)
{
    QImage pixels(width, height, QImage::Format_ARGB32);
    pixels.fill(Qt::darkGreen);
    return XClipboardDataSet::MakeShared(*QVImage::FromQImage(pixels));
}

// Styled text in two dark colours, without backgrounds: legible only on a light background.
std::shared_ptr<XClipboardDataSet> DarkStyledClipboard()
{
    QVTextAttributes first;
    first.foreground = QVTextColor{20, 20, 60};
    QVTextAttributes second;
    second.foreground = QVTextColor{60, 20, 20};
    QVStyledText text(u"Dark"_qs, first);
    text.Append(u" words"_qs, second);
    return XClipboardDataSet::MakeShared(text);
}

QString Bullets(int count)
{
    return QString(count, QChar(u'●'));
}
} // namespace

TEST(ClipboardDisplayView, AConcealedTextShowsTwoCharactersUntilRevealedAndConcealsWhenSetAgain)
{
    const auto secret = PlainClipboard(u"hunter22"_qs);
    secret->SetConcealed(true);
    ClipboardDisplayContent content;
    content.setXclipboardDataSet(secret);
    ASSERT_TRUE(content.displayAttributedString());
    EXPECT_TRUE(content.concealed());
    EXPECT_EQ(content.displayAttributedString()->String(), u"hu"_qs + Bullets(6));

    EXPECT_TRUE(content.clearConcealed());
    EXPECT_EQ(content.displayAttributedString()->String(), u"hunter22"_qs);
    // The same clipboard again is concealed again; a second reveal of a revealed one does nothing.
    EXPECT_FALSE(content.clearConcealed());
    EXPECT_TRUE(content.setXclipboardDataSet(secret));
    EXPECT_EQ(content.displayAttributedString()->String(), u"hu"_qs + Bullets(6));
}

TEST(ClipboardDisplayView, ImagesScaleDownToFitTheViewAndCentreOnWholePoints)
{
    struct Case
    {
        QSizeF pixels;
        QRectF expect;
    };
    const QRectF view(0, 0, 300, 150);
    const Case cases[] = {
        {{2000, 500}, {0, 38, 300, 75}},   // wider than the view: by width, centred vertically
        {{400, 600}, {100, 0, 100, 150}},  // too tall after the width: by height
        {{100, 50}, {100, 50, 100, 50}},   // smaller: at its pixel size, centred
        {{301, 1}, {0, 75, 300, 1}},       // halves round away from zero
        {{300, 150}, {0, 0, 300, 150}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.pixels.width()).arg(c.pixels.height()).toStdString());
        EXPECT_EQ(ClipboardDisplayView::ImageRect(c.pixels, view), c.expect);
    }

    // An image clipboard is kind 2, wants its pixel size, and is drawn from its small image.
    ClipboardDisplayContent content;
    const auto image = ImageClipboard(2000, 500);
    image->SetConcealed(true);
    content.setXclipboardDataSet(image);
    EXPECT_EQ(content.clipboardDataKind(), 2);
    EXPECT_TRUE(content.displayingImage());
    EXPECT_FALSE(content.concealed());
    EXPECT_EQ(content.desiredSize(), QSizeF(2000, 500));
    EXPECT_FALSE(content.fullAttributedString());

    ClipboardDisplayView shown(QRectF(0, 0, 300, 150));
    shown.setContent(&content);
    shown.show();
    const QImage grabbed = shown.grab().toImage();
    EXPECT_EQ(TestSupport::PixelAt(grabbed, &shown, &shown, QPointF(150, 75)).rgb(), QColor(Qt::darkGreen).rgb());
    EXPECT_NE(TestSupport::PixelAt(grabbed, &shown, &shown, QPointF(150, 20)).rgb(), QColor(Qt::darkGreen).rgb());
    // A hidden preview draws nothing.
    shown.hide();
    EXPECT_NE(TestSupport::PixelAt(shown.grab().toImage(), &shown, &shown, QPointF(150, 75)).rgb(),
              QColor(Qt::darkGreen).rgb());
}

TEST(ClipboardDisplayView, TheSameClipboardWithTheSameContentsRebuildsNothing)
{
    const auto contents = PlainClipboard(u"Meeting notes"_qs);
    const auto named = CSClipboardDataSet::MakeShared(u"Notes"_qs, contents, u"UID-NOTES"_qs);
    ClipboardDisplayContent content;
    EXPECT_TRUE(content.setCsclipboardDataSet(named));
    const int built = content.rebuildCount();
    EXPECT_EQ(content.clipboardDataSetName(), u"Notes"_qs);
    EXPECT_EQ(content.clipboardDataSetUID(), u"UID-NOTES"_qs);

    EXPECT_FALSE(content.setCsclipboardDataSet(named));
    EXPECT_EQ(content.rebuildCount(), built);

    // New contents of the same named clipboard, and the same contents shown as a history entry,
    // are new data.
    named->SetClipboardDataSet(PlainClipboard(u"Other notes"_qs));
    EXPECT_TRUE(content.setCsclipboardDataSet(named));
    EXPECT_EQ(content.displayAttributedString()->String(), u"Other notes"_qs);
    EXPECT_TRUE(content.setXclipboardDataSet(named->GetClipboardDataSet()));
    EXPECT_FALSE(content.clipboardDataSetName());
    EXPECT_FALSE(content.setXclipboardDataSet(named->GetClipboardDataSet()));

    // Empty pointers are refused and change nothing.
    const int before = content.rebuildCount();
    EXPECT_FALSE(content.setXclipboardDataSet(nullptr));
    EXPECT_FALSE(content.setCsclipboardDataSet(nullptr));
    EXPECT_EQ(content.rebuildCount(), before);
    EXPECT_EQ(content.displayAttributedString()->String(), u"Other notes"_qs);
}

TEST(ClipboardDisplayView, FileDataShowsItsDigestAsKindThreeAndIsNeverConcealed)
{
    auto data = std::make_shared<XClipboardDataSet>();
    data->InsertClipData(u"application/x-archive-part"_qs, QByteArray("\x01\x02\x03 archive", 11));
    data->CompleteInitialization();
    data->SetConcealed(true);
    ClipboardDisplayContent content;
    content.setXclipboardDataSet(data);
    EXPECT_EQ(content.clipboardDataKind(), 3);
    EXPECT_FALSE(content.concealed());
    EXPECT_FALSE(content.displayingImage());
    ASSERT_TRUE(content.fullAttributedString());
    EXPECT_TRUE(content.fullAttributedString()->wasPlainText());
    EXPECT_TRUE(content.fullAttributedString()->String().contains(data->GetMD5NSString()));
    EXPECT_EQ(content.displayAttributedString()->String(), content.fullAttributedString()->String());
}

TEST(ClipboardDisplayView, AHugeTextIsCutToTheDrawnLengthBeforeAnythingIsLaidOut)
{
    QString text(u"\n\n"_qs);
    text += QString(5'000'000, QChar(u'a'));
    ClipboardDisplayContent content;
    content.setXclipboardDataSet(PlainClipboard(text));
    ASSERT_TRUE(content.displayAttributedString());
    EXPECT_EQ(content.displayAttributedString()->String(), QString(1000, QChar(u'a')));
    // One line: the preview is one line high whatever the full text holds.
    EXPECT_GT(content.desiredSize().height(), 0);
    EXPECT_LT(content.desiredSize().height(), 40);
    EXPECT_EQ(content.fullAttributedString()->Length(), text.size());
}

TEST(ClipboardDisplayView, DarkStyledTextDrawsOnItsBackgroundOrOnTheSelectionAtBrightnessPointEight)
{
    QVAppearance::ResetForTesting();
    QVAppearance::DesktopAppearanceChanged(true);
    ASSERT_TRUE(QVAppearance::IsDarkMode());
    ClipboardDisplayContent content;
    content.setXclipboardDataSet(DarkStyledClipboard());
    ASSERT_EQ(content.clipboardDataKind(), 1);
    ASSERT_TRUE(content.displayAttributedStringNeedsBackground());

    ClipboardDisplayView view(QRectF(0, 0, 200, 40));
    view.setContent(&content);
    view.show();
    const QPointF blank(190, 35);
    const QColor unfilled = view.palette().window().color();
    EXPECT_EQ(TestSupport::PixelAt(view.grab().toImage(), &view, &view, blank).rgb(),
              NamedColors::attributedStringTextBackground().Resolve().rgb());

    const QColor selection(40, 80, 200);
    view.setSelectedBackgroundColor(QVColor(selection));
    const QColor expect = ClipboardDisplayView::SelectionBrightness(selection);
    EXPECT_EQ(expect.toHsv().valueF(), 0.8f);
    EXPECT_EQ(expect.toHsv().hsvHue(), selection.toHsv().hsvHue());
    EXPECT_EQ(TestSupport::PixelAt(view.grab().toImage(), &view, &view, blank).rgb(), expect.rgb());

    // In the light appearance nothing is filled behind the text.
    QVAppearance::ResetForTesting();
    QVAppearance::DesktopAppearanceChanged(false);
    EXPECT_EQ(TestSupport::PixelAt(view.grab().toImage(), &view, &view, blank).rgb(), unfilled.rgb());
    QVAppearance::ResetForTesting();
}
