// The field-kind badge, result displays, plain text with a font and the style sample, read from
// what they draw where the rule is about drawing.
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>

#include "EditorFields/FieldKindDisplay.h"
#include "EditorFields/SampleTextView.h"
#include "EditorFields/TextFieldEditor.h"
#include "FieldsTestSupport.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVTextView.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVStyledTextDocument.h"
#include "LogTestSupport.h"
#include "UITestSupport.h"
#include "Utility/Colors/NamedColors.h"

using namespace FieldsTest;

namespace
{
QImage Drawn(const std::function<void(QPainter&)>& draw, QSize size = QSize(200, 30))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    draw(painter);
    return image;
}

// Pixels of `image` within `rect` whose colour lies near `color`.
int PixelsNear(const QImage& image, const QRect& rect, const QColor& color, int tolerance = 60)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
        {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green()) +
                    std::abs(pixel.blue() - color.blue()) <
                tolerance)
                ++count;
        }
    return count;
}
} // namespace

TEST(FieldKindBadge, LettersAndTheSquareByKind)
{
    const struct
    {
        Completions::FieldKind kind;
        const char* letter;
    } cases[] = {
        {Completions::kFieldKindCalculation, "C"}, {Completions::kFieldKindToken, "T"},
        {Completions::kFieldKindTokenPath, "T"},   {Completions::kFieldKindVariable, "V"},
        {Completions::kFieldKindUnset, ""},        {Completions::kFieldKindNone, ""},
        {Completions::kFieldKindPath, ""},         {Completions::kFieldKindSearch, ""},
    };
    const QColor square = Drawn([](QPainter& p) { p.fillRect(QRect(0, 0, 1, 1), NamedColors::completionKindBackground().Resolve()); })
                              .pixelColor(0, 0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(FieldKindLetter(c.kind), QString::fromUtf8(c.letter));
        const QImage image = Drawn([&](QPainter& p) { DrawFieldKind(p, c.kind, QRectF(0, 0, 200, 30)); });
        // The square's corner at the right of the top edge, and nothing below it.
        const bool badge = *c.letter != 0;
        EXPECT_EQ(image.pixelColor(188, 0), badge ? square : QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(199, 11), badge ? square : QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(187, 5), QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(195, 13), QColor(Qt::white));
        // The letter: pixels of the square that are not its background.
        if (badge)
        {
            EXPECT_LT(PixelsNear(image, QRect(188, 0, 12, 12), square, 30), 144);
        }
    }

    // Only a focused box wider than 100 points shows it.
    const struct
    {
        double width;
        bool focused;
        bool shown;
    } widths[] = {{101, true, true}, {100, true, false}, {60, true, false}, {200, false, false}};
    for (const auto& w : widths)
    {
        SCOPED_TRACE(w.width);
        const QImage image = Drawn(
            [&](QPainter& p) { DrawFieldKindForBounds(p, Completions::kFieldKindVariable, QRectF(0, 0, w.width, 30), w.focused); });
        EXPECT_EQ(image.pixelColor(int(w.width) - 12, 0) != QColor(Qt::white), w.shown);
    }
}

TEST(ResultDisplay, ArrowColourAndSlantByErrorState)
{
    QVWindow window(QRectF(100, 100, 300, 80));
    auto* field = new QVTextField(QRectF(10, 20, 280, 30));
    window.contentView()->addSubview(field);
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));

    qvr::setDisplayResult(field, "");
    EXPECT_EQ(field->stringValue(), "→ ");

    const struct
    {
        const char* what;
        std::function<void()> set;
        QColor color;
        bool slanted;
    } cases[] = {
        {"result", [&] { qvr::setDisplayResult(field, "12.5"); }, NamedColors::textDull().Resolve(), false},
        {"syntax error", [&] { qvr::setDisplayResult(field, "12.5", CalculateErrorType::kSyntaxError); },
         NamedColors::textError().Resolve(), true},
        {"no error", [&] { qvr::setDisplayResult(field, "12.5", CalculateErrorType::kNone); },
         NamedColors::textDull().Resolve(), false},
        {"message", [&] { qvr::setDisplayMessageResult(field, "12.5"); }, NamedColors::textDull().Resolve(), true},
        {"undefined variable", [&] { qvr::setDisplayResult(field, "12.5", CalculateErrorType::kUndefinedVariable); },
         NamedColors::textWarning().Resolve(), true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.set();
        EXPECT_EQ(field->stringValue(), "→ 12.5");
        const auto style = qvr::displayResultStyle(field);
        ASSERT_TRUE(style);
        EXPECT_EQ(style->color, c.color);
        EXPECT_EQ(style->slanted, c.slanted);
        EXPECT_EQ(style->location, 2);
        EXPECT_EQ(style->length, 4);
        EXPECT_EQ(field->textColor(), NamedColors::textNormal().Resolve());
    }

    // What the field shows: the error colour over the result, not over the arrow.
    qvr::setDisplayResult(field, "88888", CalculateErrorType::kSyntaxError);
    const QImage shown = field->grab().toImage();
    const QColor error = NamedColors::textError().Resolve();
    EXPECT_GT(PixelsNear(shown, QRect(30, 0, shown.width() - 31, shown.height()), error), 5);
    qvr::setDisplayResult(field, "88888");
    EXPECT_EQ(PixelsNear(field->grab().toImage(), QRect(0, 0, shown.width(), shown.height()), error), 0);
}

TEST(PlainTextWithFont, SetsTextFontAndColourAndTypingKeepsThem)
{
    QVTextView view(QRectF(0, 0, 200, 60));
    QFont serif("DejaVu Serif");
    serif.setPointSize(17);
    qvr::qvr_safeSetPlainText(&view, QString("text"), serif, QColor(0, 0, 200));
    EXPECT_EQ(view.string(), "text");
    const QVStyledText styled = QVStyledTextDocument::FromDocument(*view.textEdit()->document());
    EXPECT_EQ(styled.AttributesAt(0).fontFamily, "DejaVu Serif");
    EXPECT_EQ(styled.AttributesAt(0).fontSize, 17);
    EXPECT_EQ(styled.AttributesAt(0).foreground, QVTextColor::RGB(0, 0, 200));
    EXPECT_EQ(view.textEdit()->currentCharFormat().foreground().color(), QColor(0, 0, 200));

    ScopedLogPreferences log({});
    qvr::qvr_safeSetPlainText(&view, QString("x"), std::nullopt, std::nullopt);
    EXPECT_EQ(log.Lines().filter("Assertion Failed: font").size(), 1);
    EXPECT_EQ(log.Lines().filter("Assertion Failed: color").size(), 1);
    EXPECT_EQ(view.textEdit()->currentCharFormat().foreground().color(), QColor(Qt::black));
}

TEST(StyleSample, HeightFollowsTheSampleWithAMinimum)
{
    QVWindow window(QRectF(100, 100, 300, 200));
    auto* sample = new SampleTextView(QRectF(10, 10, 200, 50));
    window.contentView()->addSubview(sample);
    EXPECT_EQ(sample->attributedString().String(), "Sample Text");

    QVTextAttributes tiny;
    tiny.fontSize = 5;
    sample->setAttributedString(QVStyledText("Sample Text", tiny));
    EXPECT_EQ(sample->frame().height(), 20);

    QVTextAttributes large;
    large.fontSize = 40;
    sample->setAttributedString(QVStyledText("Sample Text", large));
    EXPECT_GT(sample->frame().height(), 40);
    EXPECT_EQ(sample->frame().height(), sample->NeededHeight());

    // White inside a black outline.
    const QImage image = sample->grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));
}
