// Pairs and rectangles of number fields: stacking for a calculation, the 30-point rows, the
// views below making room, and the groups shown and hidden as a pane's options change.
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/Numbers/NumberExpressionStepperController.h"
#include "EditorFields/Numbers/NumberExpressionStepperExpansionController2.h"
#include "EditorFields/Numbers/NumberExpressionStepperExpansionController4.h"
#include "FieldsTestSupport.h"
#include "HIFramework/FlippedView.h"
#include "HIFramework/QVSlider.h"
#include "HIFramework/QVTextField.h"
#include "UITestSupport.h"

using namespace FieldsTest;

namespace
{
class GroupOwner : public NumberExpressionStepperProtocol
{
public:
    QStringList values;
    void numberExpressionStepperValueChangedTo(NumberExpressionStepperController*, const QString& text) override
    {
        values.append(text);
    }
};

// `count` fields on one row of a flipped container, each with prefix, stepper and unit, 150
// points apart per pair; a view on the next row stands for the rest of the pane.
struct Group
{
    Group(QVView* content, int count)
    {
        container = new FlippedView(QRectF(0, 0, 380, 240));
        content->addSubview(container);
        for (int i = 0; i < count; ++i)
        {
            const double x = 10 + (i / 2) * 180 + (i % 2) * 85;
            prefix[i] = new QVTextField(QRectF(x, 10, 14, 24));
            field[i] = new ActionOnChangeTextField(QRectF(x + 16, 10, 40, 24));
            stepper[i] = new QVSlider(QRectF(x + 58, 10, 12, 24));
            stepper[i]->setMinValue(0);
            stepper[i]->setMaxValue(1000);
            unit[i] = new QVTextField(QRectF(x + 72, 10, 10, 24));
            for (QVView* view : {static_cast<QVView*>(prefix[i]), static_cast<QVView*>(field[i]),
                                 static_cast<QVView*>(stepper[i]), static_cast<QVView*>(unit[i])})
                container->addSubview(view);
            number[i] = std::make_unique<NumberExpressionStepperController>(&owner, field[i], stepper[i], prefix[i]);
            number[i]->setTrailingText(unit[i]);
        }
        below = new QVView(QRectF(10, 40, 300, 24));
        container->addSubview(below);
        if (count == 2)
            pair = std::make_unique<NumberExpressionStepperExpansionController2>(number[0].get(), number[1].get());
        else
            rect = std::make_unique<NumberExpressionStepperExpansionController4>(number[0].get(), number[1].get(),
                                                                                 number[2].get(), number[3].get());
        for (int i = 0; i < count; ++i)
            number[i]->setExpansionController(pair ? static_cast<NumberExpressionStepperExpansionProtocol*>(pair.get())
                                                   : rect.get());
    }
    void Type(int index, const QString& text)
    {
        QLineEdit* edit = field[index]->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    double Below() const { return below->frame().top(); }
    double Height() const { return container->frame().height(); }

    GroupOwner owner;
    FlippedView* container = nullptr;
    QVTextField* prefix[4] = {};
    ActionOnChangeTextField* field[4] = {};
    QVSlider* stepper[4] = {};
    QVTextField* unit[4] = {};
    QVView* below = nullptr;
    std::unique_ptr<NumberExpressionStepperController> number[4];
    std::unique_ptr<NumberExpressionStepperExpansionController2> pair;
    std::unique_ptr<NumberExpressionStepperExpansionController4> rect;
};

class NumberGroupTest : public FieldsFixture
{
protected:
    void SetUp() override
    {
        FieldsFixture::SetUp();
        window->setFrame(QRectF(100, 100, 400, 300));
        ASSERT_TRUE(TestSupport::ActivateForTest(window.get()));
    }
    std::unique_ptr<Group> Make(int count) { return std::make_unique<Group>(window->contentView(), count); }
};
} // namespace

TEST_F(NumberGroupTest, APairStacksOnceForACalculation)
{
    auto group = Make(2);
    group->Type(1, "x+1");
    ASSERT_TRUE(group->pair->expanded());
    EXPECT_FALSE(group->pair->displayCalculation()) << "pairs show no result strip";
    EXPECT_EQ(group->field[0]->frame(), QRectF(26, 10, 334, 24));
    EXPECT_EQ(group->field[1]->frame(), QRectF(26, 40, 334, 24));
    EXPECT_EQ(group->prefix[1]->frame().topLeft(), QPointF(10, 40));
    EXPECT_TRUE(group->stepper[0]->isHidden() && group->stepper[1]->isHidden());
    EXPECT_TRUE(group->unit[0]->isHidden() && group->unit[1]->isHidden());
    EXPECT_EQ(group->Below(), 70);
    EXPECT_EQ(group->Height(), 270);
    group->Type(0, "y*2");
    EXPECT_EQ(group->Below(), 70) << "a stacked pair adds no more rows";
    EXPECT_EQ(group->field[1]->frame().top(), 40);
    EXPECT_EQ(group->owner.values.last(), "y*2");

    // Hidden and shown again as a whole, the rows go and come back.
    group->pair->setHidden(true);
    EXPECT_TRUE(group->field[0]->isHidden() && group->field[1]->isHidden());
    EXPECT_EQ(group->Below(), 40);
    group->pair->setHidden(false);
    EXPECT_EQ(group->Below(), 70);
    group->pair->setHidden2(true);
    EXPECT_EQ(group->Below(), 40);
    EXPECT_FALSE(group->field[0]->isHidden());
}

TEST_F(NumberGroupTest, ANarrowPairHidesAllItsParts)
{
    auto group = Make(2);
    group->pair->setHidden(true);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(group->field[i]->isHidden() && group->prefix[i]->isHidden() && group->stepper[i]->isHidden() &&
                    group->unit[i]->isHidden());
    EXPECT_EQ(group->Below(), 40) << "a narrow pair keeps its row";
    group->pair->setHidden1No();
    EXPECT_FALSE(group->field[0]->isHidden());
    EXPECT_TRUE(group->field[1]->isHidden());
}

TEST_F(NumberGroupTest, ARectangleStacksIntoFourRows)
{
    auto group = Make(4);
    EXPECT_EQ(group->rect->offset34(), 180);
    group->Type(2, "10+5");
    ASSERT_TRUE(group->rect->expanded());
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(group->field[i]->frame(), QRectF(26, 10 + 30 * i, 334, 24));
        EXPECT_EQ(group->prefix[i]->frame().topLeft(), QPointF(10, 10 + 30 * i));
        EXPECT_TRUE(group->stepper[i]->isHidden());
    }
    EXPECT_EQ(group->Below(), 130);
    EXPECT_EQ(group->rect->GroupHeight(), 120);
    group->rect->set34Hidden(true);
    EXPECT_EQ(group->Below(), 70);
    group->rect->set34Hidden(false);
    group->rect->set12Hidden(true);
    EXPECT_EQ(group->field[2]->frame().top(), 10) << "the second pair takes the first pair's rows";
    EXPECT_EQ(group->Below(), 70);
    group->rect->set12Hidden(false);
    EXPECT_EQ(group->field[2]->frame().top(), 70);
    EXPECT_EQ(group->Below(), 130);
}

TEST_F(NumberGroupTest, TheSecondPairStandsInForTheFirst)
{
    auto group = Make(4);
    const QRectF own = group->field[2]->frame();
    group->rect->set12Hidden(true);
    EXPECT_EQ(group->field[2]->frame(), own.translated(-180, 0));
    EXPECT_EQ(group->stepper[3]->frame().left(), group->stepper[1]->frame().left());
    EXPECT_EQ(group->Below(), 40) << "the row keeps its height";
    group->rect->set12Hidden(false);
    EXPECT_EQ(group->field[2]->frame(), own);

    // Loading a calculation while the first pair is hidden stacks the second pair in its rows.
    group->rect->set12Hidden(true);
    group->number[3]->setNumberValue("2*3");
    ASSERT_TRUE(group->rect->expanded());
    EXPECT_EQ(group->field[2]->frame().top(), 10);
    EXPECT_EQ(group->field[3]->frame().top(), 40);
    EXPECT_EQ(group->Below(), 70);
}

TEST_F(NumberGroupTest, HidingTheWholeRectangle)
{
    const struct
    {
        bool keepLine;
        bool expanded;
        double below;
    } cases[] = {{false, false, 10}, {true, false, 40}, {false, true, 10}, {true, true, 40}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "keepLine " << c.keepLine << " expanded " << c.expanded);
        auto group = Make(4);
        group->rect->setKeepLine(c.keepLine);
        if (c.expanded)
            group->number[0]->setNumberValue("1+1");
        group->rect->setHidden(true);
        EXPECT_TRUE(group->rect->isHidden());
        EXPECT_EQ(group->Below(), c.below);
        EXPECT_EQ(group->rect->GroupHeight(), c.keepLine ? 30 : 0);
        group->rect->setHidden(true);
        EXPECT_EQ(group->Below(), c.below) << "hiding a hidden group changes nothing";
        group->rect->setHidden(false);
        EXPECT_EQ(group->Below(), c.expanded ? 130 : 40);
        group->container->deleteLater();
    }
}

namespace
{
QString NumberScreensFolder()
{
    const QString folder = qEnvironmentVariable("QV_SCREENS_DIR", QStringLiteral(QV_SCREENS_DIR));
    QDir().mkpath(folder);
    return folder;
}

// Pixels of `image` within `rect` near `color`.
int NumberPixelsNear(const QImage& image, const QRect& rect, const QColor& color)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
        {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green()) +
                    std::abs(pixel.blue() - color.blue()) <
                90)
                ++count;
        }
    return count;
}
} // namespace

// Every hidden combination of a rectangle, narrow and stacked, drawn for looking at; the rows
// are probed at their 30-point steps.
TEST_F(NumberGroupTest, ScreensOfRectanglesInEveryHiddenCombination)
{
    const struct
    {
        const char* name;
        bool first;
        bool second;
        bool keepLine;
    } combinations[] = {{"Both", true, true, false},       {"FirstHidden", false, true, false},
                        {"SecondHidden", true, false, false}, {"NoneKeepLine", false, false, true},
                        {"None", false, false, false}};
    for (bool expanded : {false, true})
        for (const auto& c : combinations)
        {
            SCOPED_TRACE(testing::Message() << c.name << (expanded ? " stacked" : " narrow"));
            auto group = Make(4);
            group->rect->setKeepLine(c.keepLine);
            group->rect->setPrefixArrowStyles(ArrowString::kRightDownWidthHeight);
            EXPECT_EQ(group->prefix[2]->stringValue(), ArrowString::Width());
            for (int i = 0; i < 4; ++i)
                group->number[i]->setNumberValue(QString::number(10 * (i + 1)));
            if (!c.first && !c.second)
                group->rect->setHidden(true);
            else if (!c.first)
                group->rect->set12Hidden(true);
            else if (!c.second)
                group->rect->set34Hidden(true);
            if (expanded)
                group->number[c.first ? 0 : 2]->setNumberValue("5*2");
            const int height = group->rect->GroupHeight();
            const int expectedHeight = (c.first || c.second) ? (expanded ? 60 * (int(c.first) + int(c.second)) : 30)
                                                             : (c.keepLine ? 30 : 0);
            EXPECT_EQ(height, expectedHeight);
            EXPECT_EQ(group->Below(), 10 + height);
            if (expanded && c.first && c.second)
                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ(group->field[i]->frame().top(), 10 + 30 * i);
            if (expanded && !c.first && c.second)
            {
                EXPECT_EQ(group->field[2]->frame().top(), 10);
                EXPECT_EQ(group->field[3]->frame().top(), 40);
            }
            if (!expanded && !c.first && c.second)
                EXPECT_EQ(group->field[2]->frame().left(), group->field[0]->frame().left());
            EXPECT_TRUE(group->container->grab().toImage().save(
                NumberScreensFolder() +
                QStringLiteral("/NumberRect%1%2.png").arg(c.name, expanded ? "Stacked" : "Narrow")));
            group->container->deleteLater();
        }
}

TEST_F(NumberGroupTest, ScreensOfPairsAndTheErrorColour)
{
    auto group = Make(2);
    group->pair->setPrefixArrowStyles(ArrowString::kRightDownRightDown);
    EXPECT_EQ(group->prefix[1]->stringValue(), ArrowString::Down());
    EXPECT_TRUE(group->container->grab().toImage().save(NumberScreensFolder() + "/NumberPairNarrow.png"));
    group->number[0]->setNumberValue("1+)*2");
    ASSERT_TRUE(group->pair->expanded());
    group->field[0]->lineEdit()->setFocus();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return group->field[0]->lineEdit()->hasFocus(); }));
    group->number[0]->updateCalculationDisplay();
    QLineEdit* edit = group->field[0]->lineEdit();
    const QImage image = edit->grab().toImage();
    EXPECT_TRUE(group->container->grab().toImage().save(NumberScreensFolder() + "/NumberPairStackedError.png"));
    const auto& range = group->number[0]->errorColorRange();
    ASSERT_TRUE(range);
    EXPECT_EQ(range->start, 2);
    // The error colour is drawn, and only from the error on: the "1+" before it stays normal.
    // The text starts a few pixels in: the "1" lies well before the error, the "*2" well after.
    const QFontMetrics metrics = edit->fontMetrics();
    const QRect before(0, 0, metrics.horizontalAdvance("1") + 2, image.height());
    const QRect after(metrics.horizontalAdvance("1+)") + 4, 0, 60, image.height());
    EXPECT_GT(NumberPixelsNear(image, after, range->color), 0);
    EXPECT_EQ(NumberPixelsNear(image, before, range->color), 0);
}

// Stored values loaded one after another into the same field draw their own colours at once:
// the error colour from the error on, and nothing of an earlier value's colours.
TEST_F(NumberGroupTest, LoadedValuesDrawTheirOwnErrorColour)
{
    auto group = Make(2);
    QLineEdit* edit = group->field[0]->lineEdit();
    const QFontMetrics metrics = edit->fontMetrics();
    struct Case
    {
        const char* stored;
        int errorAt; // -1: no error
    };
    const Case cases[] = {{"1+)*2", 2}, {"2*4+1", -1}, {"7+)*5", 2}, {"7*5+1", -1}};
    QColor errorColor;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        group->number[0]->setNumberValue(QString::fromUtf8(c.stored));
        ASSERT_EQ(group->field[0]->stringValue(), QString::fromUtf8(c.stored));
        const QImage image = edit->grab().toImage();
        const auto& range = group->number[0]->errorColorRange();
        if (c.errorAt < 0)
        {
            EXPECT_FALSE(range);
            ASSERT_TRUE(errorColor.isValid());
            EXPECT_EQ(NumberPixelsNear(image, image.rect(), errorColor), 0);
            continue;
        }
        ASSERT_TRUE(range);
        EXPECT_EQ(range->start, c.errorAt);
        errorColor = range->color;
        const QRect before(0, 0, metrics.horizontalAdvance("1") + 2, image.height());
        const QRect after(metrics.horizontalAdvance("1+)") + 4, 0, 60, image.height());
        EXPECT_GT(NumberPixelsNear(image, after, range->color), 0);
        EXPECT_EQ(NumberPixelsNear(image, before, range->color), 0);
    }
}
