// Controls set by program send nothing; the user's own changes send one action each.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QColorDialog>
#include <QLineEdit>
#include <QTest>

#include "HIFramework/QVButton.h"
#include "HIFramework/QVColorWell.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindow.h"
#include "UITestSupport.h"

namespace
{
class ActionRecorder : public QObject
{
    Q_OBJECT
public:
    struct Sent
    {
        QObject* sender;
        QVariant value;
    };
    std::vector<Sent> sent;
    Q_INVOKABLE void changed(QObject* sender)
    {
        auto* control = qobject_cast<QVControl*>(sender);
        sent.push_back({sender, control ? control->objectValue() : QVariant()});
    }
};
} // namespace

TEST(Controls, AFieldSetByProgramThenEditedThenSetAgainSendsExactlyOneAction)
{
    QVWindow window(QRectF(100, 100, 300, 120));
    auto* field = new QVTextField(QRectF(10, 80, 200, 24));
    auto* other = new QVTextField(QRectF(10, 40, 200, 24));
    window.contentView()->addSubview(field);
    window.contentView()->addSubview(other);
    ActionRecorder recorder;
    field->setTarget(&recorder);
    field->setAction("changed:");
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));

    field->setStringValue(QStringLiteral("abc"));
    ASSERT_TRUE(window.makeFirstResponder(field));
    // Leaving a field the user did not change sends nothing.
    ASSERT_TRUE(window.makeFirstResponder(other));
    ASSERT_TRUE(window.makeFirstResponder(field));
    EXPECT_TRUE(recorder.sent.empty());

    field->lineEdit()->end(false);
    QTest::keyClicks(field->lineEdit(), QStringLiteral("de"));
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(recorder.sent.size(), 1u);
    EXPECT_EQ(recorder.sent[0].sender, field);
    EXPECT_EQ(recorder.sent[0].value, QVariant(QStringLiteral("abcde")));

    // Qt ends the same edit again when the field loses focus; the program sets the same text.
    ASSERT_TRUE(window.makeFirstResponder(other));
    field->setStringValue(QStringLiteral("abcde"));
    EXPECT_EQ(recorder.sent.size(), 1u);
}

TEST(Controls, ButtonsPopUpsAndColourWellsSendOnlyForTheUser)
{
    QVWindow window(QRectF(100, 100, 300, 200));
    auto* toggle = new QVButton(QRectF(10, 160, 120, 22));
    toggle->setButtonType(QVButton::Switch);
    toggle->setTitle(QStringLiteral("Toggle"));
    auto* popUp = new QVPopUpButton(QRectF(10, 120, 120, 26));
    popUp->setItemTitles({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    auto* well = new QVColorWell(QRectF(10, 60, 40, 24));
    auto* push = new QVButton(QRectF(10, 20, 80, 28));
    ActionRecorder recorder;
    for (QVControl* control : std::initializer_list<QVControl*>{toggle, popUp, well, push})
    {
        window.contentView()->addSubview(control);
        control->setTarget(&recorder);
        control->setAction("changed:");
    }
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));

    toggle->setState(1);
    popUp->selectItemAtIndex(2);
    well->setColor(QColor(10, 20, 30));
    EXPECT_TRUE(recorder.sent.empty());
    EXPECT_EQ(popUp->titleOfSelectedItem(), QStringLiteral("Three"));

    QTest::mouseClick(toggle->button(), Qt::LeftButton, {}, QPoint(8, 11));
    ASSERT_EQ(recorder.sent.size(), 1u);
    EXPECT_EQ(recorder.sent.back().value, QVariant(qint64(0)));

    TestSupport::MenuDriver driver(popUp->menu());
    ASSERT_TRUE(driver.Open());
    ASSERT_TRUE(driver.Choose(QStringLiteral("Two")));
    ASSERT_EQ(recorder.sent.size(), 2u);
    EXPECT_EQ(recorder.sent.back().sender, popUp);
    EXPECT_EQ(recorder.sent.back().value, QVariant(qint64(1)));

    QTest::mouseClick(well, Qt::LeftButton, {}, QPoint(20, 12));
    ASSERT_TRUE(well->isActive());
    ASSERT_TRUE(well->chooser());
    well->chooser()->setCurrentColor(QColor(200, 100, 50));
    well->chooser()->accept();
    ASSERT_EQ(recorder.sent.size(), 3u);
    EXPECT_EQ(recorder.sent.back().value.value<QColor>(), QColor(200, 100, 50));

    QTest::mouseClick(well, Qt::LeftButton, {}, QPoint(20, 12));
    ASSERT_TRUE(well->isActive());
    qvr::qvr_deactivateContainedColorWells(window.contentView());
    EXPECT_FALSE(well->isActive());

    // A push button sends at every click, its value unchanged.
    QTest::mouseClick(push->button(), Qt::LeftButton);
    QTest::mouseClick(push->button(), Qt::LeftButton);
    EXPECT_EQ(recorder.sent.size(), 5u);
}

#include "ControlTests.moc"
