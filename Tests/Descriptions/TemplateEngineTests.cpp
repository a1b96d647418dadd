#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QTextDocument>

#include "Descriptions/Template/MyTemplateFilters.h"
#include "Descriptions/Template/TemplateEngine.h"
#include "LogTestSupport.h"
#include "Utility/Images/QVImage.h"
#include "XCAF/XPropertyList.h"

namespace
{
QVImage SolidImage(int width, int height, QColor colour)
{
    QImage pixels(width, height, QImage::Format_ARGB32);
    pixels.fill(colour);
    return *QVImage::FromQImage(pixels);
}

QVariantMap Values()
{
    QVariantMap inner;
    inner.insert("name", "Inner");
    inner.insert("items", QVariantList{1, 2, 3});
    QVariantList conditions;
    for (const char* text : {"first", "second"})
        conditions << QVariantMap{{"text", QString::fromLatin1(text)}, {"on", QString::fromLatin1(text) == "first"}};
    return {
        {"text", "Hello"},
        {"markup", "<b>&</b>"},
        {"yes", true},
        {"no", false},
        {"zero", 0},
        {"three", 3},
        {"empty", ""},
        {"emptylist", QVariantList{}},
        {"emptymap", QVariantMap{}},
        {"null", PlistNullMarker()},
        {"inner", inner},
        {"conditions", conditions},
        {"real", 2.5},
    };
}

struct RenderCase
{
    const char* name;
    const char* templateText;
    const char* expected;
};

class TemplateRender : public ::testing::TestWithParam<RenderCase>
{
};

TEST_P(TemplateRender, GivesExactText)
{
    TemplateEngine engine;
    engine.loadFilters(std::make_shared<MyTemplateFilters>());
    EXPECT_EQ(engine.processTemplate(QString::fromUtf8(GetParam().templateText), Values()),
              QString::fromUtf8(GetParam().expected));
}

const RenderCase kRenderCases[] = {
    {"PlainText", "no markers\n\tat all", "no markers\n\tat all"},
    {"Insert", "<{{ text }}>", "<Hello>"},
    {"InsertWithoutBlanks", "<{{text}}>", "<Hello>"},
    {"MissingKeyIsEmpty", "<{{ nothing }}>", "<>"},
    {"NullMarkerIsEmpty", "<{{ null }}>", "<>"},
    {"NumberAsDigits", "{{ three }} {{ real }} {{ yes }}", "3 2.5 1"},
    {"Dotted", "{{ inner.name }}", "Inner"},
    {"DottedMissing", "<{{ inner.nothing.deeper }}>", "<>"},
    {"Count", "{{ inner.items.@count }} {{ emptylist.@count }}", "3 0"},
    {"InsertIsNotEncoded", "{{ markup }}", "<b>&</b>"},
    {"HTMLEncodeFilter", "{{ markup | htmlencode }}", "&#60;b&#62;&#38;&#60;/b&#62;"},
    {"URLEncodeFilter", "{{ markup | urlencode }}", "%3Cb%3E%26%3C%2Fb%3E"},
    {"IfTrue", "{% if yes %}Y{% /if %}", "Y"},
    {"IfWithoutBlank", "{%if yes%}Y{%/if%}", "Y"},
    {"IfTwoBlanks", "{% if yes  %}Y{% /if %}", "Y"},
    {"IfFalse", "{% if no %}Y{% /if %}", ""},
    {"IfZero", "{% if zero %}Y{% /if %}", ""},
    {"IfEmptyText", "{% if empty %}Y{% /if %}", ""},
    {"IfEmptyList", "{% if emptylist %}Y{% /if %}", ""},
    {"IfEmptyMap", "{% if emptymap %}Y{% /if %}", ""},
    {"IfNull", "{% if null %}Y{% /if %}", ""},
    {"IfAbsent", "{% if nothing %}Y{% /if %}", ""},
    {"IfNonEmptyText", "{% if text %}Y{% /if %}", "Y"},
    {"IfElse", "{% if no %}Y{% else %}N{% /if %}", "N"},
    {"AndNot", "{% if yes and not no %}Y{% /if %}{% if yes and not yes %}Z{% /if %}", "Y"},
    {"NotAnd", "{% if not no and not zero %}Y{% /if %}", "Y"},
    {"Or", "{% if no or three %}Y{% /if %}{% if no or zero %}Z{% /if %}", "Y"},
    {"GreaterThan", "{% if three > 0 %}A{% /if %}{% if zero > 0 %}B{% /if %}", "A"},
    {"EqualsNumber", "{% if three == 3 %}A{% /if %}{% if three == 4 %}B{% /if %}", "A"},
    {"CountCompared", "{% if inner.items.@count > 2 %}A{% /if %}{% if emptylist.@count > 0 %}B{% /if %}", "A"},
    {"EqualsText", "{% if text == \"Hello\" %}A{% /if %}{% if text != 'Hello' %}B{% /if %}", "A"},
    {"AbsentComparedIsFalse", "{% if nothing > 0 %}A{% /if %}", ""},
    {"Nested", "{% if yes %}a{% if no %}b{% else %}c{% /if %}d{% /if %}", "acd"},
    {"For", "{% for c in conditions %}[{{ c.text }}{% if c.on %}*{% /if %}]{% /for %}", "[first*][second]"},
    {"ForSeesOuterKeys", "{% for c in conditions %}{{ text }}{% /for %}", "HelloHello"},
    {"ForOverNothing", "<{% for c in nothing %}x{% /for %}>", "<>"},
    {"ForElse", "{% for c in emptylist %}x{% else %}none{% /for %}", "none"},
    {"LoopVariableEndsWithLoop", "{% for text in conditions %}{% /for %}{{ text }}", "Hello"},
};

INSTANTIATE_TEST_SUITE_P(Constructs, TemplateRender, ::testing::ValuesIn(kRenderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A malformed template or an unknown filter is a logged assertion; what can be rendered still is.
TEST(TemplateEngine, MalformedTemplatesAssertAndStillRender)
{
    struct Case
    {
        const char* templateText;
        const char* expected;
    } cases[] = {
        {"a{% if yes %}b", "ab"},
        {"a{% /if %}b", "ab"},
        {"a{% frobnicate %}b", "ab"},
        {"a{% if %}b{% /if %}", "a"},
        {"a{% if yes and %}b{% /if %}", "a"},
        {"{{ text | nosuchfilter }}", "Hello"},
        {"{% for %}x{% /for %}", "x"},
    };
    TemplateEngine engine;
    engine.loadFilters(std::make_shared<MyTemplateFilters>());
    for (const Case& c : cases)
    {
        ScopedLogPreferences logs({});
        EXPECT_EQ(engine.processTemplate(QString::fromUtf8(c.templateText), Values()), QString::fromUtf8(c.expected))
            << c.templateText;
        const QStringList lines = TestSupport::LogLines();
        EXPECT_FALSE(lines.filter("malformed").isEmpty() && lines.filter("unknown filter").isEmpty())
            << c.templateText << " logged: " << lines.join('\n').toStdString();
    }
}

TEST(TemplateEngine, SharedEngineIsOneWithTheFiveFiltersInOrder)
{
    TemplateEngine& engine = TemplateEngine::sharedDetailViewTemplateEngine();
    EXPECT_EQ(&engine, &TemplateEngine::sharedDetailViewTemplateEngine());
    EXPECT_EQ(MyTemplateFilters().filters(),
              QStringList({"htmlencode", "urlencode", "inlineimage", "imagewidth", "imageheight"}));
    EXPECT_EQ(engine.processTemplate("{{ v | imagewidth }}x{{ v | imageheight }}",
                                     {{"v", MyTemplateFilters::ImageValue(SolidImage(7, 5, Qt::red))}}),
              "7x5");
}

// Decodes a filter's result back into pixels: the quotes, the HTML encoding, the data URL and
// the TIFF all have to be right for this to work.
QImage DecodeInline(const QString& result)
{
    if (result.size() < 2 || !result.startsWith('"') || !result.endsWith('"'))
        return {};
    QTextDocument decoder;
    decoder.setHtml(result.mid(1, result.size() - 2));
    const QString url = decoder.toPlainText();
    const QString prefix = "data:image/tiff;base64,";
    if (!url.startsWith(prefix))
        return {};
    QByteArray tiff = QByteArray::fromBase64(url.mid(prefix.size()).toLatin1());
    QBuffer buffer(&tiff);
    QImageReader reader(&buffer, "tiff");
    return reader.read();
}

TEST(TemplateFilters, InlineImageSizesAndPassThrough)
{
    const QVImage image = SolidImage(20, 10, QColor(10, 200, 30));
    const QVariant value = MyTemplateFilters::ImageValue(image);
    MyTemplateFilters filters;
    struct Case
    {
        QStringList arguments;
        int width; // 0: the value comes back unchanged
        int height;
    } cases[] = {
        {{}, 0, 0},
        {{"16"}, 16, 16},
        {{"16", "8"}, 16, 8},
        {{"16", "8", "4"}, 0, 0},
        {{"-1"}, 20, 10},
        {{"-1", "4"}, 20, 4},
        {{"0"}, 0, 0},
        {{"12", "0"}, 0, 0},
        {{"wide"}, 0, 0},
        {{"-5"}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments.join(',').toStdString());
        const QVariant result = filters.filterInvoked("inlineimage", c.arguments, value);
        if (c.width == 0)
        {
            EXPECT_TRUE(MyTemplateFilters::ImageOf(result)) << "the image should come back unchanged";
            continue;
        }
        const QImage decoded = DecodeInline(result.toString());
        ASSERT_FALSE(decoded.isNull()) << result.toString().left(80).toStdString();
        EXPECT_EQ(decoded.size(), QSize(c.width, c.height));
        // Scaled without a tint: the middle keeps the image's colour.
        EXPECT_EQ(QColor(decoded.pixel(c.width / 2, c.height / 2)).rgb() & 0xFFFFFF, QColor(10, 200, 30).rgb() & 0xFFFFFF);
    }
    // Not an image: unchanged, whatever the arguments.
    EXPECT_EQ(filters.filterInvoked("inlineimage", {"16"}, QString("text")), QVariant(QString("text")));
    EXPECT_EQ(filters.filterInvoked("imagewidth", {}, QString("text")), QVariant(QString("text")));
}

TEST(TemplateFilters, InlineImageIsCachedByImageAndSize)
{
    const QVImage image = SolidImage(4, 4, Qt::blue);
    const QString a = MyTemplateFilters::InlineImage(image, 16, 16);
    EXPECT_EQ(MyTemplateFilters::InlineImage(image, 16, 16), a);
    EXPECT_TRUE(MyTemplateFilters::InlineImage(image, 16, 16).isSharedWith(a));
    EXPECT_NE(MyTemplateFilters::InlineImage(image, 8, 16), a);
    EXPECT_FALSE(MyTemplateFilters::InlineImage(SolidImage(4, 4, Qt::blue), 16, 16).isSharedWith(a));
}

TEST(TemplateFilters, HugeImagesAreScaledDownBeforeEncoding)
{
    const QVImage image = SolidImage(2, 1, Qt::white).WithPointSize(QSizeF(10000, 5000));
    const QImage decoded = DecodeInline(MyTemplateFilters().filterInvoked("inlineimage", {"-1"}, MyTemplateFilters::ImageValue(image)).toString());
    EXPECT_EQ(decoded.size(), QSize(MyTemplateFilters::kMaximumInlineSide, MyTemplateFilters::kMaximumInlineSide / 2));
}

TEST(TemplateFilters, InlineImageLoadsIntoARichTextDocument)
{
    TemplateEngine& engine = TemplateEngine::sharedDetailViewTemplateEngine();
    const QString html = engine.processTemplate("<img src={{ icon | inlineimage: 16 }} width=\"16\" height=\"16\" />",
                                                {{"icon", MyTemplateFilters::ImageValue(SolidImage(8, 8, Qt::red))}});
    QTextDocument document;
    document.setHtml(html);
    QImage drawn(32, 32, QImage::Format_ARGB32);
    drawn.fill(Qt::white);
    {
        QPainter painter(&drawn);
        document.drawContents(&painter);
    }
    bool sawRed = false;
    for (int y = 0; y < 32 && !sawRed; ++y)
        for (int x = 0; x < 32 && !sawRed; ++x)
            sawRed = QColor(drawn.pixel(x, y)) == QColor(Qt::red);
    EXPECT_TRUE(sawRed) << html.left(80).toStdString();
}
} // namespace
