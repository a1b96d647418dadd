// A pop-up button's chosen item is selected before the item's own action runs, so the action sees
// the user's choice and may select another item, which then stands; the button's action follows.
#include <gtest/gtest.h>

#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindow.h"
#include "TestSupport.h"
#include "UITestSupport.h"

namespace
{
class ChoiceOrderRecorder : public QObject
{
    Q_OBJECT
public:
    QVPopUpButton* button = nullptr;
    int selectedInItemAction = -2;
    int buttonActions = 0;
    int selectInstead = -1;
    Q_INVOKABLE void itemChosen(QObject*)
    {
        selectedInItemAction = button->indexOfSelectedItem();
        if (selectInstead >= 0)
            button->selectItemAtIndex(selectInstead);
    }
    Q_INVOKABLE void buttonChanged(QObject*) { ++buttonActions; }
};
} // namespace

TEST(PopUpChoiceOrder, TheItemIsSelectedBeforeItsActionWhichMaySelectAnother)
{
    QVWindow window(QRectF(100, 100, 300, 100));
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    auto* button = new QVPopUpButton(QRectF(10, 10, 160, 24));
    window.contentView()->addSubview(button);
    ChoiceOrderRecorder recorder;
    recorder.button = button;
    button->setTarget(&recorder);
    button->setAction("buttonChanged:");
    for (const char* title : {"One", "Two", "Three"})
        button->menu()->addItemWithTitle(QString::fromLatin1(title), "itemChosen:")->setTarget(&recorder);
    button->selectItemAtIndex(0);

    const struct
    {
        int selectInstead;
        int finallySelected;
    } cases[] = {{-1, 1}, {2, 2}, {0, 0}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.selectInstead);
        recorder.selectInstead = test.selectInstead;
        recorder.selectedInItemAction = -2;
        button->performClick(nullptr);
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return button->menu()->isVisible(); }, 5));
        TestSupport::MenuDriver driver(button->menu());
        ASSERT_TRUE(driver.Choose(QStringLiteral("Two")));
        EXPECT_EQ(recorder.selectedInItemAction, 1);
        EXPECT_EQ(button->indexOfSelectedItem(), test.finallySelected);
    }
    // The button's own action followed the first choice; later ones chose the same value again.
    EXPECT_EQ(recorder.buttonActions, 1);
}

#include "PopUpChoiceOrderTests.moc"
