// The weekday, interval, number and modifier widgets of the trigger, condition and action
// editors: the boxes ordered from the first day of the week, the interval shown in its unit, the
// typed-count rule, bounds that move the value, and the rule that only the user's changes are
// announced. Driven through the controls' own widgets, as a user clicks and types.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "Defines/QVPreferences.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVStepper.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindow.h"
#include "LogTestSupport.h"
#include "EditorFields/Rows/DayOfWeekController.h"
#include "EditorFields/Rows/ModifiersController.h"
#include "EditorFields/Rows/NumberStepperController.h"
#include "EditorFields/Rows/RepeatingTimeController.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "XCAF/XNotificationCenter.h"

namespace SmallEditorWidgetsTests
{
// Counts the in-process notifications of one name whose object is one widget.
class WidgetNotifications
{
public:
    WidgetNotifications(const char* name, QObject* widget)
    {
        XNotificationCenter::AddApplicationInternalObserver(
            this,
            [this, widget](const XNotification& notification)
            {
                if (notification.object.value<QObject*>() == widget && !notification.userInfo)
                    ++count;
            },
            QString::fromLatin1(name));
    }
    ~WidgetNotifications() { XNotificationCenter::RemoveApplicationInternalObserver(this); }
    int count = 0;
};

class SmallWidgetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QVWindow>(QRectF(100, 100, 420, 200));
        ASSERT_TRUE(TestSupport::ActivateForTest(window.get()));
    }
    void TearDown() override
    {
        QVPreferences::Remove(QVPreferences::kFirstDayOfWeekID);
        window.reset();
    }
    // Types over the field's text and presses Return, as a user finishing an entry does.
    static void TypeAndReturn(QVTextField* field, const QString& text)
    {
        field->window()->activateWindow();
        field->lineEdit()->setFocus();
        field->lineEdit()->selectAll();
        QTest::keyClicks(field->lineEdit(), text);
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    }
    std::unique_ptr<QVWindow> window;
};

// Seven switches Monday to Sunday from left to right, 30 points apart, as a host's layout has them.
struct WeekRow
{
    explicit WeekRow(QVView* content)
    {
        row = new QVView(QRectF(0, 0, 400, 40));
        content->addSubview(row);
        for (int i = 0; i < 7; ++i)
        {
            auto* box = new QVButton(QRectF(10 + 30 * i, 8, 26, 22));
            box->setButtonType(QVButton::Switch);
            row->addSubview(box);
            inLayoutOrder.append(box);
        }
        days.setView(row);
    }
    QVButton* Leftmost() const
    {
        QVButton* leftmost = nullptr;
        for (QVButton* box : days.buttonViews())
            if (!leftmost || box->frame().x() < leftmost->frame().x())
                leftmost = box;
        return leftmost;
    }
    QVView* row = nullptr;
    QList<QVButton*> inLayoutOrder;
    DayOfWeekController days;
};

TEST_F(SmallWidgetsTest, WeekdaysStartOnTheFirstDayOfTheWeek)
{
    const int locale = DayOfWeekController::LocaleFirstDayOfWeek();
    const struct
    {
        int stored; // 0: nothing stored
        int first;  // 1 Sunday … 7 Saturday
    } cases[] = {{1, 1}, {2, 2}, {7, 7}, {0, locale}, {8, locale}, {99, locale}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored);
        if (c.stored)
            QVPreferences::Set(QVPreferences::kFirstDayOfWeekID, uint32_t(c.stored));
        else
            QVPreferences::Remove(QVPreferences::kFirstDayOfWeekID);
        WeekRow week(window->contentView());
        week.days.awakeFromNib();
        ASSERT_EQ(week.days.buttonViews(), week.inLayoutOrder) << "the bit order is the layout's";
        // Weekday i of the mask (0 Monday … 6 Sunday) stands in slot ((9 - first) % 7 + i) % 7.
        for (int i = 0; i < 7; ++i)
            EXPECT_DOUBLE_EQ(week.days.buttonViews()[i]->frame().x(), 10 + 30 * (((9 - c.first) % 7 + i) % 7))
                << "weekday " << i;
        // The first day stands at the left; checking it sets its bit (Sunday 64, Monday 1 …).
        WidgetNotifications heard(DayOfWeekController::kChangedNotification, &week.days);
        week.Leftmost()->performClick(nullptr);
        EXPECT_EQ(week.days.dayOfWeekBits(), 1 << ((c.first + 5) % 7));
        EXPECT_EQ(heard.count, 1);
        delete week.row;
    }
}

TEST_F(SmallWidgetsTest, WeekdayBitsSetByTheHostPostNothing)
{
    WeekRow week(window->contentView());
    week.days.awakeFromNib();
    WidgetNotifications heard(DayOfWeekController::kChangedNotification, &week.days);
    week.days.setDayOfWeekBits(96);
    EXPECT_EQ(week.days.dayOfWeekBits(), 96);
    QList<int> states;
    for (QVButton* box : week.days.buttonViews())
        states.append(box->state());
    EXPECT_EQ(states, (QList<int>{0, 0, 0, 0, 0, 1, 1})) << "Saturday and Sunday";
    EXPECT_EQ(heard.count, 0);
}

TEST_F(SmallWidgetsTest, AWeekRowWithoutSevenBoxesIsReportedAndStillWorks)
{
    ScopedLogPreferences log({});
    WeekRow week(window->contentView());
    delete week.inLayoutOrder.takeLast();
    week.days.awakeFromNib();
    ASSERT_EQ(week.days.buttonViews().size(), 6);
    week.days.setDayOfWeekBits(0x7F);
    EXPECT_EQ(week.days.dayOfWeekBits(), 0x3F) << "the bits beyond the boxes are ignored";
    XErrorHandler::Flush();
    EXPECT_FALSE(log.Lines().filter("[views count] == 7").isEmpty());
}

// Count field, stepper (1 … 10000) and unit pop-up; hundredths only when asked for.
struct IntervalRow
{
    IntervalRow(QVView* content, bool hundredths)
    {
        text = new QVTextField(QRectF(10, 10, 60, 24));
        stepper = new QVStepper(QRectF(74, 10, 60, 24));
        stepper->setMinValue(1);
        stepper->setMaxValue(10000);
        units = new QVPopUpButton(QRectF(140, 10, 120, 26));
        const QStringList titles = {"hundredths", "seconds", "minutes", "hours"};
        for (int tag = hundredths ? 0 : 1; tag < 4; ++tag)
        {
            units->addItemWithTitle(titles[tag]);
            units->menu()->items().last()->setTag(tag);
        }
        for (QVView* view : {static_cast<QVView*>(text), static_cast<QVView*>(stepper), static_cast<QVView*>(units)})
            content->addSubview(view);
        interval = std::make_unique<RepeatingTimeController>(units, text, stepper);
    }
    ~IntervalRow()
    {
        delete text;
        delete stepper;
        delete units;
    }
    QVTextField* text;
    QVStepper* stepper;
    QVPopUpButton* units;
    std::unique_ptr<RepeatingTimeController> interval;
};

TEST_F(SmallWidgetsTest, AnIntervalShowsInItsLargestWholeUnit)
{
    const struct
    {
        double seconds;
        bool hundredths;
        int count;
        const char* unit;
        double readBack;
    } cases[] = {
        {0, true, 1, "seconds", 1},        {90, true, 90, "seconds", 90},   {120, true, 2, "minutes", 120},
        {7200, true, 2, "hours", 7200},    {0.5, true, 50, "hundredths", 0.5}, {0.5, false, 1, "seconds", 1},
        {1.004, true, 1, "seconds", 1},    {1.5, false, 2, "seconds", 2},  {3660, false, 61, "minutes", 3660},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.seconds << (c.hundredths ? " with" : " without") << " hundredths");
        IntervalRow row(window->contentView(), c.hundredths);
        WidgetNotifications heard(RepeatingTimeController::kChangedNotification, row.interval.get());
        row.interval->setRepeatTime(c.seconds);
        EXPECT_EQ(row.stepper->intValue(), c.count);
        EXPECT_EQ(row.text->stringValue(), QString::number(c.count));
        EXPECT_EQ(row.units->titleOfSelectedItem(), c.unit);
        EXPECT_DOUBLE_EQ(row.interval->repeatTime(), c.readBack);
        EXPECT_EQ(heard.count, 0);
    }
}

TEST_F(SmallWidgetsTest, TypedCountsFollowTheStepperRule)
{
    const struct
    {
        const char* typed;
        const char* shown;
        int stepper;
        int notifications;
        const char* beep; // nullptr: none
    } cases[] = {
        {"12abc", "12", 12, 1, "Invalid number"}, {"5", "5", 5, 0, nullptr},   {" 7", "7", 7, 1, "Invalid number"},
        {"0", "5", 5, 0, "Number out of range"},   {"20000", "5", 5, 0, "Number out of range"},
        {"-", "5", 5, 0, "Number out of range"},   {"abc", "5", 5, 0, "Number out of range"},
        {"40", "40", 40, 1, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        ScopedLogPreferences log({});
        IntervalRow row(window->contentView(), false);
        row.interval->setRepeatTime(5);
        WidgetNotifications heard(RepeatingTimeController::kChangedNotification, row.interval.get());
        TypeAndReturn(row.text, c.typed);
        EXPECT_EQ(row.text->stringValue(), c.shown);
        EXPECT_EQ(row.stepper->intValue(), c.stepper);
        EXPECT_EQ(heard.count, c.notifications);
        if (c.beep && QString(c.beep) == "Invalid number")
        {
            EXPECT_EQ(row.text->lineEdit()->selectedText(), c.shown) << "the number read is selected";
        }
        XErrorHandler::Flush();
        const QStringList lines = log.Lines();
        EXPECT_EQ(!lines.filter("Invalid number").isEmpty(), c.beep && QString(c.beep) == "Invalid number");
        EXPECT_EQ(!lines.filter("Number out of range").isEmpty(), c.beep && QString(c.beep) == "Number out of range");
    }
}

TEST_F(SmallWidgetsTest, StepperAndUnitChangesAreAnnounced)
{
    IntervalRow row(window->contentView(), true);
    row.interval->setRepeatTime(120);
    WidgetNotifications heard(RepeatingTimeController::kChangedNotification, row.interval.get());
    QTest::mouseClick(row.stepper->upButton(), Qt::LeftButton);
    EXPECT_EQ(row.text->stringValue(), "3");
    EXPECT_DOUBLE_EQ(row.interval->repeatTime(), 180);
    EXPECT_EQ(heard.count, 1);
    TestSupport::MenuDriver menu(row.units->menu());
    ASSERT_TRUE(menu.Open());
    ASSERT_TRUE(menu.Choose("hours"));
    EXPECT_EQ(heard.count, 2);
    EXPECT_DOUBLE_EQ(row.interval->repeatTime(), 3 * 3600) << "the count stays, the unit changes";
}

struct NumberRow
{
    NumberRow(QVView* content, int minimum, int maximum)
    {
        text = new QVTextField(QRectF(10, 60, 60, 24));
        stepper = new QVStepper(QRectF(74, 60, 60, 24));
        stepper->setMinValue(minimum);
        stepper->setMaxValue(maximum);
        content->addSubview(text);
        content->addSubview(stepper);
        number = std::make_unique<NumberStepperController>(text, stepper);
    }
    ~NumberRow()
    {
        delete text;
        delete stepper;
    }
    QVTextField* text;
    QVStepper* stepper;
    std::unique_ptr<NumberStepperController> number;
};

TEST_F(SmallWidgetsTest, ALoneMinusStartsANegativeNumber)
{
    const struct
    {
        int minimum;
        const char* typed;
        const char* shown;
        int value;
        int notifications;
    } cases[] = {
        {-10, "-", "-", 0, 1}, {1, "-", "3", 3, 0}, {-10, "-4", "-4", -4, 1}, {-10, "-4x", "-4", -4, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.typed << " from " << c.minimum);
        ScopedLogPreferences log({});
        NumberRow row(window->contentView(), c.minimum, 10);
        row.number->setNumberValue(3);
        WidgetNotifications heard(NumberStepperController::kChangedNotification, row.number.get());
        TypeAndReturn(row.text, c.typed);
        EXPECT_EQ(row.text->stringValue(), c.shown);
        EXPECT_EQ(row.number->numberValue(), c.value);
        EXPECT_EQ(heard.count, c.notifications);
        XErrorHandler::Flush();
        if (QString(c.typed) == "-" && c.minimum <= 0)
        {
            EXPECT_TRUE(log.Lines().filter("Invalid number").isEmpty()) << "accepted silently";
        }
    }
}

TEST_F(SmallWidgetsTest, BoundsMoveTheValueWithoutANotification)
{
    NumberRow row(window->contentView(), 0, 100);
    row.number->setNumberValue(5);
    WidgetNotifications heard(NumberStepperController::kChangedNotification, row.number.get());
    row.number->setMinimum(3);
    EXPECT_EQ(row.number->numberValue(), 5) << "a bound below the value leaves it";
    row.text->lineEdit()->setFocus();
    row.number->setMinimum(30);
    EXPECT_EQ(row.number->numberValue(), 30);
    EXPECT_EQ(row.text->stringValue(), "30");
    EXPECT_EQ(row.text->lineEdit()->selectedText(), "30") << "the field being edited shows it selected";
    row.number->setMaximum(20);
    EXPECT_EQ(row.number->numberValue(), 20);
    EXPECT_EQ(row.text->stringValue(), "20");
    EXPECT_EQ(row.number->minimum(), 30);
    EXPECT_EQ(row.number->maximum(), 20);
    EXPECT_EQ(heard.count, 0);

    row.number->setHidden(true);
    EXPECT_TRUE(row.number->isHidden());
    EXPECT_TRUE(row.stepper->isHidden());
}

class ModifierHost : public ModifiersControllerProtocol
{
public:
    QList<uint32_t> masks;
    void modifiersControllerModifiersChanged(ModifiersController*, uint32_t modifiers) override
    {
        masks.append(modifiers);
    }
};

TEST_F(SmallWidgetsTest, ModifierBoxesStandForTheirTags)
{
    auto* row = new QVView(QRectF(0, 100, 400, 40));
    window->contentView()->addSubview(row);
    // The host's mask: Shift, Control, Option, Command as four of its own bits.
    const uint32_t tags[] = {1u << 17, 1u << 18, 1u << 19, 1u << 20};
    for (int i = 0; i < 4; ++i)
    {
        auto* box = new QVButton(QRectF(10 + 40 * i, 8, 36, 22));
        box->setButtonType(QVButton::Switch);
        box->setTag(tags[i]);
        row->addSubview(box);
    }
    ModifierHost host;
    ModifiersController modifiers;
    modifiers.setView(row);
    modifiers.awakeFromNib();
    modifiers.setDelegate(&host);
    ASSERT_EQ(modifiers.buttonViews().size(), 4);

    modifiers.setModifierBits(tags[1] | tags[3] | 0x5);
    EXPECT_EQ(modifiers.modifierBits(), tags[1] | tags[3]) << "bits of no box are dropped";
    EXPECT_TRUE(host.masks.isEmpty());
    modifiers.buttonViews()[0]->performClick(nullptr);
    EXPECT_EQ(host.masks, QList<uint32_t>{tags[0] | tags[1] | tags[3]});
    delete row;
}

} // namespace SmallEditorWidgetsTests
