// Number-or-calculation fields: what reaches the owner, the stepper kept in step, the group
// widened for a calculation, the result strip and the colouring from where evaluation fails.
// Typed through the field's own line edit; animations are instant on the test clock.
#include <QLineEdit>
#include <QTest>

#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/Numbers/NumberExpressionStepperController.h"
#include "EditorFields/Numbers/NumberExpressionStepperExpansionController1.h"
#include "EditorFields/TextFieldEditor.h"
#include "FieldsTestSupport.h"
#include "HIFramework/FlippedView.h"
#include "HIFramework/QVSlider.h"
#include "HIFramework/QVTextField.h"
#include "LogTestSupport.h"
#include "UITestSupport.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Tokens/Calculate.h"
#include "XCAF/XErrorHandler.h"

using namespace FieldsTest;

namespace
{
class NumberOwner : public NumberExpressionStepperProtocol
{
public:
    QStringList values;
    void numberExpressionStepperValueChangedTo(NumberExpressionStepperController*, const QString& text) override
    {
        values.append(text);
    }
};

// One field on its row: prefix, field, stepper, unit; the result strip below, and a view
// further down that must move out of the strip's way.
struct SingleField
{
    SingleField(QVView* content, bool withStepper)
    {
        container = new FlippedView(QRectF(0, 0, 360, 200));
        content->addSubview(container);
        prefix = new QVTextField(QRectF(10, 10, 20, 24));
        field = new ActionOnChangeTextField(QRectF(34, 10, 60, 24));
        container->addSubview(prefix);
        container->addSubview(field);
        if (withStepper)
        {
            stepper = new QVSlider(QRectF(96, 10, 40, 24));
            stepper->setMinValue(-100);
            stepper->setMaxValue(100);
            container->addSubview(stepper);
        }
        unit = new QVTextField(QRectF(140, 10, 40, 24));
        container->addSubview(unit);
        strip = new QVView(QRectF(10, 36, 330, 20));
        display = new QVTextField(QRectF(0, 0, 330, 20), strip);
        container->addSubview(strip);
        strip->setHidden(true);
        number = std::make_unique<NumberExpressionStepperController>(&owner, field, stepper, prefix);
        number->setTrailingText(unit);
        number->setCalculationDisplay(strip, display);
        expansion = std::make_unique<NumberExpressionStepperExpansionController1>(number.get());
        number->setExpansionController(expansion.get());
    }
    // Types over the whole text, as a user selecting it and typing does.
    void Type(const QString& text)
    {
        field->lineEdit()->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        else
            QTest::keyClicks(field->lineEdit(), text);
    }

    NumberOwner owner;
    FlippedView* container = nullptr;
    QVTextField* prefix = nullptr;
    ActionOnChangeTextField* field = nullptr;
    QVSlider* stepper = nullptr;
    QVTextField* unit = nullptr;
    QVView* strip = nullptr;
    QVTextField* display = nullptr;
    std::unique_ptr<NumberExpressionStepperController> number;
    std::unique_ptr<NumberExpressionStepperExpansionController1> expansion;
};

class NumberFieldTest : public FieldsFixture
{
protected:
    void SetUp() override
    {
        FieldsFixture::SetUp();
        window->setFrame(QRectF(100, 100, 400, 260));
        ASSERT_TRUE(TestSupport::ActivateForTest(window.get()));
    }
    std::unique_ptr<SingleField> Make(bool withStepper)
    {
        auto single = std::make_unique<SingleField>(window->contentView(), withStepper);
        EXPECT_TRUE(window->makeFirstResponder(single->field));
        return single;
    }
};
} // namespace

TEST_F(NumberFieldTest, PlainNumbersAndCalculations)
{
    const struct
    {
        bool stepper;
        const char* typed;
        bool widens;
    } cases[] = {
        {true, "12", false}, {true, "-7", false}, {true, "1.5", true}, {true, "+3", true},
        {true, "3 ", true},  {true, "a*2", true}, {false, "1.5", false}, {false, "-.5", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.typed << (c.stepper ? " with" : " without") << " stepper");
        auto single = Make(c.stepper);
        single->Type(c.typed);
        EXPECT_EQ(single->expansion->expanded(), c.widens);
        ASSERT_FALSE(single->owner.values.isEmpty());
        // Plain or not, the owner gets the text as typed, never an evaluated value.
        EXPECT_EQ(single->owner.values.last(), QString(c.typed));
        if (c.widens)
        {
            EXPECT_TRUE(single->stepper->isHidden());
            EXPECT_TRUE(single->unit->isHidden());
            EXPECT_EQ(single->field->frame().left(), 34);
            EXPECT_EQ(single->field->frame().right(), 340);
            EXPECT_FALSE(single->strip->isHidden());
        }
        else
        {
            EXPECT_EQ(single->field->frame(), QRectF(34, 10, 60, 24));
            EXPECT_TRUE(single->strip->isHidden());
            if (single->stepper)
            {
                EXPECT_EQ(single->stepper->intValue(), qvr::qvr_intValue(c.typed));
            }
        }
        single->container->deleteLater();
    }
}

TEST_F(NumberFieldTest, TheRangeOfAPlainNumber)
{
    ScopedLogPreferences log({});
    auto single = Make(true);
    single->number->setNumberValue("5");
    // Emptied, the field reads as 0, which lies within -100…100.
    single->Type("");
    EXPECT_EQ(single->owner.values, QStringList{""});
    EXPECT_EQ(single->stepper->intValue(), 0);

    single->number->setNumberValue("5");
    single->number->setMinimum(1);
    EXPECT_EQ(single->field->stringValue(), "5") << "within the new range nothing changes";
    single->owner.values.clear();
    single->Type("");
    EXPECT_TRUE(single->owner.values.isEmpty());
    EXPECT_EQ(single->field->stringValue(), "5") << "the stepper's value comes back";
    // Each keystroke is an edit of its own: "2" and "20" are taken, "200" is refused.
    single->Type("200");
    EXPECT_EQ(single->owner.values, (QStringList{"2", "20"}));
    EXPECT_EQ(single->field->stringValue(), "20");
    XErrorHandler::Flush();
    // Repeats of one message may be folded into one line.
    EXPECT_GE(log.Lines().filter("Number out of range").size(), 1);

    // A bound that moves past the value takes the value with it, without telling the owner.
    single->owner.values.clear();
    single->number->setMinimum(30);
    EXPECT_EQ(single->field->stringValue(), "30");
    EXPECT_EQ(single->stepper->intValue(), 30);
    single->number->setMaximum(10);
    EXPECT_EQ(single->field->stringValue(), "10");
    EXPECT_TRUE(single->owner.values.isEmpty());

    // Without a stepper the range is ±99999.
    auto free = Make(false);
    EXPECT_EQ(free->number->minimum(), -99999);
    EXPECT_EQ(free->number->maximum(), 99999);
    free->Type("100000");
    ASSERT_FALSE(free->owner.values.isEmpty());
    EXPECT_EQ(free->owner.values.last(), "10000");
}

TEST_F(NumberFieldTest, AWidenedFieldPassesEverythingOn)
{
    auto single = Make(true);
    single->Type("2*3");
    ASSERT_TRUE(single->expansion->expanded());
    single->Type("999999");
    EXPECT_EQ(single->owner.values.last(), "999999");
    single->number->setMinimum(1000000);
    EXPECT_EQ(single->field->stringValue(), "999999");
    // Widening is one-way.
    single->expansion->setExpanded(false, false);
    EXPECT_TRUE(single->expansion->expanded());
}

TEST_F(NumberFieldTest, LoadingAStoredValue)
{
    auto single = Make(true);
    const double below = single->strip->frame().top();
    single->number->setNumberValue("10+5");
    EXPECT_TRUE(single->expansion->expanded());
    EXPECT_FALSE(single->strip->isHidden());
    EXPECT_EQ(single->strip->frame().top(), below);
    EXPECT_EQ(single->display->stringValue(), "→ 15");
    EXPECT_TRUE(single->owner.values.isEmpty()) << "a loaded value is not an edit";

    auto plain = Make(true);
    plain->number->setNumberValue("42");
    EXPECT_FALSE(plain->expansion->expanded());
    EXPECT_TRUE(plain->strip->isHidden());
    EXPECT_EQ(plain->stepper->intValue(), 42);
}

TEST_F(NumberFieldTest, TheResultStripByErrorKind)
{
    auto single = Make(false);
    single->number->setNumberValue("LocalCount+1");
    EXPECT_EQ(single->display->stringValue(), "→ unavailable in the editor");
    EXPECT_TRUE(single->number->error());
    single->number->setNumberValue("1+");
    EXPECT_EQ(single->display->stringValue(), "→ invalid");
    single->number->setNumberValue("2*4");
    EXPECT_EQ(single->display->stringValue(), "→ 8");
    EXPECT_FALSE(single->number->error());
    EXPECT_FALSE(single->number->errorColorRange());
}

TEST_F(NumberFieldTest, ColouringFollowsTheErrorPosition)
{
    const struct
    {
        const char* text;
        CalculateErrorType kind;
    } cases[] = {
        {"1+)*2", CalculateErrorType::kSyntaxError},
        {"1+HEX(%Foo%)", CalculateErrorType::kTokenTextError},
        {"1+NoSuchVariable", CalculateErrorType::kUndefinedVariable},
        {"1+LocalCount", CalculateErrorType::kUndefinedLocalVariable},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        auto single = Make(false);
        CalculateError error;
        ASSERT_FALSE(Calculate::Calculate(c.text, &error));
        ASSERT_EQ(error.type, c.kind);
        single->Type(c.text);
        const auto& range = single->number->errorColorRange();
        if (c.kind == CalculateErrorType::kUndefinedLocalVariable)
        {
            ASSERT_TRUE(range);
            EXPECT_EQ(range->color, NamedColors::textNormal().Resolve());
        }
        else
        {
            ASSERT_TRUE(range);
            EXPECT_EQ(range->start, qsizetype(error.position));
            EXPECT_EQ(range->color, Calculate::ColorForError(c.kind, false).Resolve());
        }
        // Colouring leaves the caret where typing left it.
        EXPECT_EQ(single->field->lineEdit()->cursorPosition(), int(QString(c.text).size()));
        single->container->deleteLater();
    }
}

TEST_F(NumberFieldTest, TheStepperMovesTheField)
{
    auto single = Make(true);
    single->number->setNumberValue("3");
    single->stepper->setIntValue(7);
    single->number->doNumberStepperChanged(single->stepper);
    EXPECT_EQ(single->field->stringValue(), "7");
    EXPECT_EQ(single->field->lineEdit()->selectedText(), "7");
    EXPECT_EQ(single->owner.values, QStringList{"7"});
}

TEST(ArrowStrings, StylesAndTables)
{
    EXPECT_EQ(ArrowString::String(ArrowString::Style::Right), qvr::localized("RightArrowCharacter"));
    EXPECT_NE(ArrowString::String(ArrowString::Style::Right), "RightArrowCharacter") << "the key has a text";
    EXPECT_EQ(ArrowString::String(ArrowString::Style::None), "");
    EXPECT_EQ(ArrowString::String(ArrowString::Style(9)), "");
    EXPECT_EQ(ArrowString::kRightDownToCenterWidthHeight[1], ArrowString::Style::RightToCenter);
    EXPECT_EQ(ArrowString::kLeftLeft[4], ArrowString::Style::Left);
}

TEST(LeadingInteger, ReadsAsThePlatformDoes)
{
    const struct
    {
        const char* text;
        int32_t value;
    } cases[] = {{"", 0},        {"  42abc", 42}, {"-17", -17},  {"+8", 8},
                 {"x12", 0},     {"1.9", 1},      {"- 3", 0},    {"99999999999", INT32_MAX},
                 {"-99999999999", INT32_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(qvr::qvr_intValue(c.text), c.value) << c.text;
}
