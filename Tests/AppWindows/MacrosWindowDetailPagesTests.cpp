// The detail area's pages that no editor shows: the disabled-groups page and its title, the page
// template with its appearance class and extra style, and the script that switches the class.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "Defines/QVAppearance.h"
#include "Defines/QVPreferences.h"
#include "LogTestSupport.h"
#include "Macros/MMacroDomain.h"
#include "MacrosWindow/DetailWebView.h"
#include "MacrosWindow/MacrosWindowDisabledGroupHolder.h"
#include "MacrosWindow/MacrosWindowHTML.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "UITestSupport.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
QVariantMap DetailPagesGroup(const QString& name, int n, bool active = true)
{
    QVariantMap group{{QStringLiteral("UID"), QStringLiteral("6C0F0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'))},
                      {QStringLiteral("Name"), name},
                      {QStringLiteral("Macros"), QVariantList()}};
    if (!active)
        group.insert(QStringLiteral("IsActive"), false);
    return group;
}

QString PNGAddress(const QColor& color)
{
    QImage image(12, 12, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return u"data:image/png;base64,"_qs + QString::fromLatin1(png.toBase64());
}

// `document` drawn whole at a width of 300.
QImage Drawn(QTextDocument& document)
{
    document.setTextWidth(300);
    QImage image(300, int(document.size().height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    document.drawContents(&painter, QRectF(0, 0, 300, image.height()));
    return image;
}

QImage DrawnAsGiven(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    return Drawn(document);
}

// The view hands the page's inline pictures to its document once, under short names: the page
// looks as the page itself would, and what callers read of it is the page as given.
TEST(MacrosWindowDetailPages, InlinePicturesShowAsThePageGivesThem)
{
    const QString red = PNGAddress(Qt::red);
    const QString blue = PNGAddress(Qt::blue);
    const QString page =
        u"<html><body class=\"LightMode\"><p>"
        // as the page templates write them, encoded, and the same picture twice
        u"<img src=\""_qs + qvr::encodeHTML(red) + u"\" width=\"24\" height=\"24\"> one "_qs + u"<img src=\""_qs +
        qvr::encodeHTML(red) + u"\"> two "_qs +
        // plainly written, at its own size
        u"<img src=\""_qs + blue + u"\"> three "_qs +
        // not a picture: left for the browser, which shows nothing of it
        u"<img src=\"data:image/png;base64,AAAA\"> <img src=\"data&#58;image&bogus;\"> "_qs +
        u"src=&quot;data:image in the text</p></body></html>"_qs;
    DetailWebView view;
    view.resize(300, 200);
    ASSERT_TRUE(view.loadHTMLString(page));
    EXPECT_EQ(view.pageText(), page);
    EXPECT_TRUE(view.document()->resource(QTextDocument::ImageResource, QUrl(u"qvpageimage:1"_qs)).isValid());
    const QImage shown = Drawn(*view.document());
    EXPECT_EQ(shown, DrawnAsGiven(page));
    // The pictures are drawn, not left out on both sides.
    bool redShown = false, blueShown = false;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
        {
            redShown = redShown || shown.pixel(x, y) == qRgb(255, 0, 0);
            blueShown = blueShown || shown.pixel(x, y) == qRgb(0, 0, 255);
        }
    EXPECT_TRUE(redShown);
    EXPECT_TRUE(blueShown);
    // A copy of the document, as Copy as Image makes at another width, has them too.
    const std::unique_ptr<QTextDocument> copy(view.document()->clone());
    EXPECT_EQ(Drawn(*copy), shown);
    EXPECT_TRUE(view.document()->toPlainText().contains(u"src=\"data:image in the text"_qs));

    // A change of appearance loads the page again with its pictures.
    view.setAppearanceClass(u"DarkMode"_qs);
    QString dark = page;
    dark.replace(u"LightMode"_qs, u"DarkMode"_qs);
    EXPECT_EQ(view.pageText(), dark);
    EXPECT_EQ(Drawn(*view.document()), DrawnAsGiven(dark));

    // The next page keeps none of them.
    const QString plain = u"<html><body><p>nothing</p></body></html>"_qs;
    ASSERT_TRUE(view.loadHTMLString(plain));
    EXPECT_FALSE(view.document()->resource(QTextDocument::ImageResource, QUrl(u"qvpageimage:1"_qs)).isValid());
    EXPECT_EQ(Drawn(*view.document()), DrawnAsGiven(plain));
}

// The page's blocks keep their shaped text between drawings: drawing it again, at another width
// (laid out and shaped afresh) or after an appearance swap draws what a plain document of the
// page draws with the view's font and wrapping.
TEST(MacrosWindowDetailPages, KeptShapedLinesDrawAsAPlainPage)
{
    const QString page =
        u"<html><body class=\"LightMode\"><h1>Summary</h1><table><tr><td>Type \u201cHello\u201d</td>"
        u"<td><b>then</b> <i>\u00e9t\u00e9</i> \u05e9\u05dc\u05d5\u05dd and \ufb01ne text long enough to wrap "
        u"over more than one line at the narrower width</td></tr></table><p>last</p></body></html>"_qs;
    DetailWebView view;
    view.resize(300, 200);
    view.show();
    ASSERT_TRUE(view.loadHTMLString(page));
    // The document drawn whole at the width it is laid out at.
    const auto drawn = [](QTextDocument& document) {
        const QSizeF size = document.size();
        QImage image(int(std::ceil(size.width())), int(std::ceil(size.height())), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        document.drawContents(&painter, QRectF(QPointF(0, 0), size));
        return image;
    };
    // A plain document of the page with the view's font and wrapping.
    const auto plain = [&](const QString& html) {
        QTextDocument document;
        document.setDefaultFont(view.document()->defaultFont());
        document.setDefaultTextOption(view.document()->defaultTextOption());
        document.setDocumentMargin(view.document()->documentMargin());
        document.setHtml(html);
        document.setTextWidth(view.document()->textWidth());
        return drawn(document);
    };
    QString dark = page;
    dark.replace(u"LightMode"_qs, u"DarkMode"_qs);
    const struct
    {
        const char* step;
        int viewWidth;
        bool swap;
    } steps[] = {{"first drawing", 300, false}, {"drawn again", 300, false}, {"narrower", 160, false},
                 {"narrower again", 160, false}, {"back to the first width", 300, false},
                 {"appearance swapped", 300, true}, {"swapped, drawn again", 300, false}};
    for (const auto& step : steps)
    {
        view.resize(step.viewWidth, 200);
        if (step.swap)
            view.setAppearanceClass(u"DarkMode"_qs);
        ASSERT_EQ(view.document()->textWidth(), view.viewport()->width()) << step.step;
        EXPECT_EQ(drawn(*view.document()), plain(view.pageText())) << step.step;
        for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next())
            EXPECT_TRUE(block.layout()->cacheEnabled()) << step.step << " block " << block.blockNumber();
    }
    EXPECT_EQ(view.pageText(), dark);
}

TEST(MacrosWindowDetailPages, TheDisabledGroupsTitleByCountAndShown)
{
    const struct
    {
        int disabled, shown;
        QString expected;
    } cases[] = {
        {0, 0, u"No Disabled Groups"_qs},          {1, 0, u"1 Disabled Group"_qs},
        {1, 1, u"1 Disabled Group (shown)"_qs},    {3, 0, u"3 Disabled Groups"_qs},
        {3, 1, u"3 Disabled Groups (1 shown)"_qs}, {3, 3, u"3 Disabled Groups (all shown)"_qs},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MacrosWindowDisabledGroupHolder::Title(c.disabled, c.shown), c.expected) << c.disabled << c.shown;
    // More shown than disabled is the caller's error: reported, and a title still comes.
    const ScopedLogPreferences log({});
    EXPECT_EQ(MacrosWindowDisabledGroupHolder::Title(1, 2), u"1 Disabled Groups (all shown)"_qs);
    EXPECT_TRUE(ScopedLogPreferences::Lines().join(u'\n').contains(u"displayed <= disabledGroups"_qs));
}

TEST(MacrosWindowDetailPages, TheDisabledGroupsPageListsThemInNaturalOrderEncoded)
{
    TTriggerManagerDomain::CreateTriggerManagers();
    {
        MMacroDomain domain;
        domain.LoadFromPropertyList(QVariantMap{{QStringLiteral("MacroGroups"), QVariantList{DetailPagesGroup(u"On"_qs, 1)}}},
                                    std::nullopt);
        const QString none = MacrosWindowHTML::DisplayContentForDisabledGroupHolder();
        EXPECT_TRUE(none.contains(u"No Disabled Groups"_qs));
        EXPECT_FALSE(none.contains(u"IconList"_qs));
        EXPECT_TRUE(none.contains(u"class=\"DisabledGroupsHolder\""_qs));
    }
    {
        MMacroDomain domain;
        domain.LoadFromPropertyList(
            QVariantMap{{QStringLiteral("MacroGroups"),
                         QVariantList{DetailPagesGroup(u"Group 10"_qs, 1, false), DetailPagesGroup(u"Group 2"_qs, 2, false),
                                      DetailPagesGroup(u"group 1"_qs, 3, false), DetailPagesGroup(u"A & <B>"_qs, 4, false),
                                      DetailPagesGroup(u"Shown"_qs, 5)}}},
            std::nullopt);
        const QString page = MacrosWindowHTML::DisplayContentForDisabledGroupHolder();
        EXPECT_TRUE(page.startsWith(u"<div class=\"MacroEntry MacroGroup\"><h1><img src=\"data"_qs));
        EXPECT_TRUE(page.contains(u"4 Disabled Groups</h1>"_qs));
        const qsizetype a = page.indexOf(u">A &#38; &#60;B&#62;</span>"_qs);
        const qsizetype one = page.indexOf(u">group 1</span>"_qs);
        const qsizetype two = page.indexOf(u">Group 2</span>"_qs);
        const qsizetype ten = page.indexOf(u">Group 10</span>"_qs);
        EXPECT_GE(a, 0);
        EXPECT_LT(a, one);
        EXPECT_LT(one, two);
        EXPECT_LT(two, ten);
        EXPECT_FALSE(page.contains(u"Shown"_qs));
        EXPECT_FALSE(page.contains(u"<B>"_qs));
        EXPECT_EQ(page.count(u"width=\"32\" height=\"32\""_qs), 5);
    }
    TTriggerManagerDomain::Terminate();
}

TEST(MacrosWindowDetailPages, TheAppearanceScriptSwapsTheBodyClassWithoutRenderingAgain)
{
    QVAppearance::DesktopAppearanceChanged(false);
    EXPECT_EQ(MacrosWindowHTML::JavaScriptToSetAppearance(), u"document.body.className=\"LightMode\";"_qs);
    DetailWebView view;
    const QString light = MacrosWindowHTML::DisplayContentForDetail(MacrosWindowHTML::NoSelection());
    EXPECT_TRUE(light.contains(u"<body class=\"LightMode\">"_qs));
    EXPECT_TRUE(light.contains(u"<div class=\"Message\">\n\tNothing Selected\n</div>"_qs));
    view.loadHTMLString(light);
    QVAppearance::DesktopAppearanceChanged(true);
    EXPECT_EQ(MacrosWindowHTML::JavaScriptToSetAppearance(), u"document.body.className=\"DarkMode\";"_qs);
    const int loads = view.loadCount();
    EXPECT_TRUE(view.evaluateJavaScript(MacrosWindowHTML::JavaScriptToSetAppearance()));
    EXPECT_EQ(view.loadCount(), loads + 1);
    QString dark = light;
    dark.replace(u"class=\"LightMode\""_qs, u"class=\"DarkMode\""_qs);
    EXPECT_EQ(view.pageText(), dark);
    // Any other script is refused.
    const ScopedLogPreferences log({});
    EXPECT_FALSE(view.evaluateJavaScript(u"document.body.innerHTML=\"x\";"_qs));
    EXPECT_EQ(view.pageText(), dark);
    QVAppearance::DesktopAppearanceChanged(false);

    // The extra style applies from the next page rendered.
    QVPreferences::Set(QVPreferences::kDetailDisplayExtraStyleID, u"body { letter-spacing: 1px; }"_qs);
    EXPECT_TRUE(MacrosWindowHTML::DisplayContentForDetail(u"x"_qs).contains(u"letter-spacing: 1px"_qs));
    QVPreferences::Remove(QVPreferences::kDetailDisplayExtraStyleID);
    EXPECT_FALSE(MacrosWindowHTML::DisplayContentForDetail(u"x"_qs).contains(u"letter-spacing"_qs));
}
} // namespace
