// The controls prompt windows are built from: the slider (range, tick marks, tick values only),
// the date picker in its own time zone, the secure field that never gives its text away, the
// prompt colour well whose panel is modeless and goes when the well resigns, and copies of a
// layout's views built afresh from the layout entry they came from.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QTimeZone>

#include "HIFramework/EngineWindowHandling.h"
#include "HIFramework/PFUIColorWell.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVDatePicker.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVSecureTextField.h"
#include "HIFramework/QVSlider.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVWindow.h"
#include "LogTestSupport.h"
#include "Prompts/QVPromptForUserInputController.h"
#include "TestSupport.h"
#include "UITestSupport.h"

using TestSupport::RunMainLoopUntil;

TEST(PromptControls, TheSliderKeepsItsRangeAndTakesOnlyTickValuesWhenAsked)
{
    struct Case
    {
        const char* name;
        int ticks;
        bool ticksOnly;
        double set;
        double shown;
    } cases[] = {
        {"any value", 0, false, 6.4, 6.4},      {"ticks drawn, any value", 11, false, 6.4, 6.4},
        {"tick values only", 11, true, 6.4, 6}, {"below the range", 11, true, -3, 0},
        {"above the range", 0, false, 12, 10},  {"three ticks", 3, true, 7.6, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QVSlider slider(QRectF(0, 0, 200, 22));
        slider.setMinValue(0);
        slider.setMaxValue(10);
        slider.setNumberOfTickMarks(c.ticks);
        slider.setAllowsTickMarkValuesOnly(c.ticksOnly);
        slider.setDoubleValue(c.set);
        EXPECT_DOUBLE_EQ(slider.doubleValue(), c.shown);
        EXPECT_EQ(slider.slider()->tickPosition() != QSlider::NoTicks, c.ticks > 0);
    }
    // The user's step on a tick-only slider moves one tick.
    QVSlider slider(QRectF(0, 0, 200, 22));
    slider.setMinValue(0);
    slider.setMaxValue(100);
    slider.setNumberOfTickMarks(5);
    slider.setAllowsTickMarkValuesOnly(true);
    slider.setDoubleValue(50);
    QTest::keyClick(slider.slider(), Qt::Key_Right);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 75);
}

TEST(PromptControls, TheDatePickerShowsItsMomentInItsOwnTimeZone)
{
    QVDatePicker picker(QRectF(0, 0, 200, 22));
    picker.setDatePickerElements(QVDatePicker::HourMinuteSecond);
    picker.setTimeZone(QTimeZone::utc());
    picker.setDateValue(QDateTime::fromSecsSinceEpoch(3661, QTimeZone::utc()));
    EXPECT_EQ(picker.stringValue(), QStringLiteral("01:01:01"));
    EXPECT_EQ(picker.dateValue().toSecsSinceEpoch(), 3661);
    // Another zone shows the same moment by its own clock.
    picker.setTimeZone(QTimeZone(3600 * 5));
    EXPECT_EQ(picker.stringValue(), QStringLiteral("06:01:01"));
    EXPECT_EQ(picker.dateValue().toSecsSinceEpoch(), 3661);
    picker.setDatePickerElements(QVDatePicker::YearMonthDay | QVDatePicker::HourMinute);
    EXPECT_EQ(picker.stringValue(), QStringLiteral("1970-01-01 06:01"));
}

TEST(PromptControls, TheSecureFieldNeverShowsOrCopiesItsText)
{
    QVWindow window(QRectF(100, 100, 300, 80));
    auto* field = new QVSecureTextField(QRectF(10, 10, 200, 22));
    window.contentView()->addSubview(field);
    window.show();
    field->setStringValue(QStringLiteral("hunter2"));
    EXPECT_EQ(field->stringValue(), QStringLiteral("hunter2"));
    EXPECT_EQ(field->lineEdit()->echoMode(), QLineEdit::Password);
    EXPECT_NE(field->lineEdit()->displayText(), QStringLiteral("hunter2"));
    QApplication::clipboard()->setText(QStringLiteral("before"));
    field->lineEdit()->selectAll();
    QTest::keyClick(field->lineEdit(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(field->lineEdit(), Qt::Key_X, Qt::ControlModifier);
    field->lineEdit()->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_EQ(field->stringValue(), QStringLiteral("hunter2"));
    EXPECT_EQ(field->lineEdit()->contextMenuPolicy(), Qt::NoContextMenu);
}

TEST(PromptControls, ThePromptColourWellsPanelIsModelessFollowsTheUserAndGoesWhenItResigns)
{
    QVWindow window(QRectF(100, 100, 300, 80));
    auto* well = new PFUIColorWell(QRectF(10, 10, 52, 22));
    window.contentView()->addSubview(well);
    window.show();
    well->setColor(QColor(255, 0, 0));
    QTest::mouseClick(well, Qt::LeftButton);
    QColorDialog* panel = well->chooser();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(RunMainLoopUntil([&] { return panel->isVisible(); }, 5));
    EXPECT_FALSE(panel->isModal());
    EXPECT_TRUE(panel->testOption(QColorDialog::DontUseNativeDialog));
    EXPECT_TRUE(well->isActive());
    // It is the engine window in front.
    EXPECT_EQ(EngineWindowHandling::FrontWindow().WindowId(), uint32_t(panel->winId()));
    // What the user picks in the panel is the well's colour at once.
    panel->setCurrentColor(QColor(0, 0, 255));
    EXPECT_EQ(well->color(), QColor(0, 0, 255));
    well->deactivate();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(well->isActive());
    // Colours chosen while resigned do not reach the well.
    panel->setCurrentColor(QColor(0, 255, 0));
    EXPECT_EQ(well->color(), QColor(0, 0, 255));
    EXPECT_NE(EngineWindowHandling::FrontWindow().WindowId(), uint32_t(panel->winId()));

    // Closed by the user, the panel hands the keyboard back to the well's window.
    QTest::mouseClick(well, Qt::LeftButton);
    ASSERT_TRUE(RunMainLoopUntil([&] { return panel->isVisible(); }, 5));
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(well->isActive());
    EXPECT_EQ(EngineWindowHandling::FrontWindow().Window(), &window);
    EngineWindowHandling::Clear();
}

TEST(PromptControls, ACopyOfALayoutViewIsBuiltFromItsLayoutEntry)
{
    VariableInstanceInformation::StartFakeInstance(
        VariableInstanceInformation(QUuid::createUuid(), QUuid::createUuid()));
    QPointer<QVPromptForUserInputController> controller =
        QVPromptForUserInputController::newPromptForUserInput();
    VariableInstanceInformation::FinishFakeInstance();
    ASSERT_TRUE(controller);
    QVButton* ok = controller->okButton();
    ok->setFrame(ok->frame().translated(-30, 5));
    ok->setTitle(QStringLiteral("Changed"));
    auto* copy = qobject_cast<QVButton*>(QVLayoutLoader::CopyView(ok));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, ok);
    EXPECT_EQ(copy->superview(), ok->superview());
    // Frame and mask as the template has them now; the other properties as the layout gave them.
    EXPECT_EQ(copy->frame(), ok->frame());
    EXPECT_EQ(copy->autoresizingMask(), ok->autoresizingMask());
    EXPECT_EQ(copy->title(), QStringLiteral("OK"));
    EXPECT_EQ(copy->keyEquivalent(), QStringLiteral("\r"));
    EXPECT_EQ(copy->action(), QByteArray("buttonPressed:"));
    EXPECT_EQ(copy->target(), controller.data());
    auto* slider = qobject_cast<QVSlider*>(QVLayoutLoader::CopyView(controller->sliderValue()));
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->maxValue(), 100);

    const ScopedLogPreferences log({});
    QVView loose;
    EXPECT_EQ(QVLayoutLoader::CopyView(&loose), nullptr);
    bool logged = false;
    for (const QString& line : ScopedLogPreferences::Lines())
        logged = logged || line.startsWith(QStringLiteral("Cannot copy view"));
    EXPECT_TRUE(logged);
    controller->Kill();
    RunMainLoopUntil([&] { return controller.isNull(); }, 5);
}
