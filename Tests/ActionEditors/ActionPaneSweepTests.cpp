// Every action pane with a field-binding table, driven through its controls as a user drives
// them: each edit of a bound control is one commit that changes its key alone, a pane opened
// again shows what was stored, and a pane out of sight writes nothing.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include "ActionEditors/Shared/ActionPaneFields.h"
#include "ActionPaneTest.h"
#include "EditorFields/Numbers/NumberExpressionStepperController.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"
#include "MFramework/CSClipboardDomain.h"
#include "UITestSupport.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

using TestSupport::RunMainLoopUntil;

namespace
{
// The panes with a table, each over the fixture of its action class.
const char* const kSweptPanes[] = {
    "ASetActionDelay",
    "ASetNextEngineWindow",
    "AFile",
    "AReadFile",
    "AWriteFile",
    "ANewFolder",
    "AGetFileAttribute",
    "ASetFileAttribute",
    "ASplitPath",
    "ASetFileIcon",
    "AOpen1File",
    "AInsertText",
    "ASearchReplace",
    "APasteByName",
    "ASearchRegEx",
    "ASubstring",
    "ASetKeychainPasswordToText",
    "ASetVariableToKeychainPassword",
    "AUseVariable",
    "ASetVariableToText",
    "ASetVariableToCalculation",
    "ACopyClipboard",
    "ADeletePastClipboard",
    "ASetClipboardToImage",
    "ASetClipboardToFileReference",
};

QString Shown(const ActionPaneField& field, const QVControl* control)
{
    if (const auto* popUp = qobject_cast<const QVPopUpButton*>(control);
        popUp && field.control == ActionPaneControl::NamedClipboard)
        return popUp->titleOfSelectedItem();
    if (const auto* popUp = qobject_cast<const QVPopUpButton*>(control))
        return QString::number(popUp->indexOfSelectedItem());
    if (const auto* box = qobject_cast<const QVButton*>(control); box && field.control == ActionPaneControl::CheckBox)
        return QString::number(box->state());
    return control->stringValue();
}

// The key's value changed, every other key as it was; for a clipboard, whose keys share a
// prefix, the keys that begin with it.
::testing::AssertionResult OnlyKeyChanged(const QVariantMap& before, const QVariantMap& after,
                                          const ActionPaneField& field)
{
    const QString key = QString::fromLatin1(field.key);
    const auto ours = [&](const QString& name)
    { return field.control == ActionPaneControl::NamedClipboard ? name.startsWith(key) : name == key; };
    QVariantMap a = before, b = after, mineBefore, mineAfter;
    for (const QString& name : before.keys())
        if (ours(name))
            mineBefore.insert(name, a.take(name));
    for (const QString& name : after.keys())
        if (ours(name))
            mineAfter.insert(name, b.take(name));
    if (PlistEqual(mineBefore, mineAfter))
        return ::testing::AssertionFailure() << key.toStdString() << " did not change";
    if (!PlistEqual(a, b))
        return ::testing::AssertionFailure() << "keys other than " << key.toStdString() << " changed";
    return ::testing::AssertionSuccess();
}

// A user's edit of the control: a digit typed at the end of a field, another item chosen from
// a pop-up's menu, a click on a check box.
::testing::AssertionResult EditAsUser(const ActionPaneField& field, QVControl* control)
{
    switch (field.control)
    {
    case ActionPaneControl::Text:
    case ActionPaneControl::Number:
    case ActionPaneControl::VariableName:
    case ActionPaneControl::FilePath:
    case ActionPaneControl::FileSavePath:
    {
        QLineEdit* edit = qobject_cast<QVTextField*>(control)->lineEdit();
        edit->setFocus();
        edit->end(false);
        QTest::keyClick(edit, Qt::Key_7);
        return ::testing::AssertionSuccess();
    }
    case ActionPaneControl::CheckBox:
        QTest::mouseClick(qobject_cast<QVButton*>(control)->button(), Qt::LeftButton);
        return ::testing::AssertionSuccess();
    case ActionPaneControl::NamedClipboard:
    {
        // Another clipboard than the one shown, never a new one.
        auto* popUp = qobject_cast<QVPopUpButton*>(control);
        const QString shown = popUp->titleOfSelectedItem();
        TestSupport::MenuDriver driver(popUp->menu());
        popUp->performClick(nullptr);
        if (!RunMainLoopUntil([&] { return popUp->menu()->isVisible(); }, 5))
            return ::testing::AssertionFailure() << "the menu of " << field.outlet << " did not open";
        for (const TestSupport::MenuDriver::Item& item : driver.Items())
            if (item.enabled && !item.separator && !item.submenu && item.title != shown &&
                !item.title.startsWith(u"New"_qs))
                return driver.Choose(item.title);
        driver.Close();
        return ::testing::AssertionFailure()
               << "the menu of " << field.outlet << " offers no other clipboard";
    }
    case ActionPaneControl::PopUpByIndex:
    case ActionPaneControl::PopUpByTag:
        break;
    }
    auto* popUp = qobject_cast<QVPopUpButton*>(control);
    const QStringList titles = popUp->itemTitles();
    const QString other = titles.at((popUp->indexOfSelectedItem() + 1) % titles.size());
    TestSupport::MenuDriver driver(popUp->menu());
    popUp->performClick(nullptr);
    if (!RunMainLoopUntil([&] { return popUp->menu()->isVisible(); }, 5))
        return ::testing::AssertionFailure() << "the menu of " << field.outlet << " did not open";
    return driver.Choose(other);
}

// A token chosen from the field's own token menu: the first item of its last submenu.
::testing::AssertionResult InsertTokenAsUser(QVPopUpButton* tokens)
{
    TestSupport::MenuDriver driver(tokens->menu());
    if (auto opened = driver.Open(); !opened)
        return opened;
    std::optional<QString> category;
    for (const TestSupport::MenuDriver::Item& item : driver.Items())
        if (item.submenu && item.enabled)
            category = item.title;
    QVMenu* submenu = category ? driver.OpenSubmenu(*category) : nullptr;
    if (!submenu)
    {
        driver.Close();
        return ::testing::AssertionFailure() << "the token menu has no category";
    }
    TestSupport::MenuDriver inner(submenu);
    for (const TestSupport::MenuDriver::Item& item : inner.Items())
        if (item.enabled && !item.separator && !item.submenu && !item.title.isEmpty())
            return inner.Choose(item.title);
    driver.Close();
    return ::testing::AssertionFailure() << "the category " << category->toStdString() << " offers no token";
}

class ActionPaneSweep : public ::testing::TestWithParam<const char*>
{
};

TEST_P(ActionPaneSweep, EachBoundControlCommitsItsKeyOnceAndReopensAsStored)
{
    const QString name = QString::fromLatin1(GetParam());
    auto action = ActionPaneFixture(name);
    ASSERT_TRUE(action) << "no fixture for " << GetParam();
    ActionPaneTestOwner owner(std::move(action));
    ActionPaneUnderTest built = BuildActionPane(owner);
    ASSERT_TRUE(built.pane) << "no pane for " << GetParam();
    ActionPaneBinder* binder = built.pane->paneFields();
    ASSERT_NE(binder, nullptr);
    ASSERT_TRUE(TestSupport::ActivateForTest(built.window.get()));
    EXPECT_TRUE(owner.commits.isEmpty()) << "filling the controls commits nothing";

    int edited = 0;
    // From the last row: the controls that decide what the others show come first in a table.
    const auto rows = binder->rows();
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
    {
        const ActionPaneField& field = *row;
        SCOPED_TRACE(field.outlet);
        QVControl* control = binder->control(field.outlet);
        ASSERT_NE(control, nullptr);
        if (control->isHiddenOrHasHiddenAncestor())
            continue; // not used by the fixture's settings
        const QVariantMap before = owner.plist();
        owner.commits.clear();
        ASSERT_TRUE(EditAsUser(field, control));
        EXPECT_EQ(owner.commits, QStringList{u"Action Change"_qs});
        EXPECT_TRUE(OnlyKeyChanged(before, owner.plist(), field));
        ++edited;
        if (field.tokenMenu)
        {
            auto* tokens = built.pane->property(field.tokenMenu).value<QVPopUpButton*>();
            ASSERT_NE(tokens, nullptr);
            const QVariantMap beforeToken = owner.plist();
            owner.commits.clear();
            ASSERT_TRUE(InsertTokenAsUser(tokens));
            EXPECT_EQ(owner.commits, QStringList{u"Action Change"_qs});
            EXPECT_TRUE(OnlyKeyChanged(beforeToken, owner.plist(), field));
        }
    }
    EXPECT_GT(edited, 0) << "the fixture shows no bound control";

    // Opened again over what was stored, the pane shows the same values.
    ActionPaneTestOwner again(owner.mAction->Clone());
    ActionPaneUnderTest reopened = BuildActionPane(again);
    ASSERT_TRUE(reopened.pane);
    for (const ActionPaneField& field : binder->rows())
    {
        SCOPED_TRACE(field.outlet);
        EXPECT_EQ(Shown(field, reopened.pane->paneFields()->control(field.outlet)).toStdString(),
                  Shown(field, binder->control(field.outlet)).toStdString());
    }
    EXPECT_TRUE(again.commits.isEmpty());
}

TEST_P(ActionPaneSweep, APaneOutOfSightWritesNothing)
{
    ActionPaneTestOwner owner(ActionPaneFixture(QString::fromLatin1(GetParam())));
    ActionPaneUnderTest built = BuildActionPane(owner);
    ASSERT_TRUE(built.pane);
    const QVariantMap before = owner.plist();
    built.pane->actionDetailView()->setHidden(true);
    ActionPaneBinder* binder = built.pane->paneFields();
    for (const ActionPaneField& field : binder->rows())
    {
        SCOPED_TRACE(field.outlet);
        QVControl* control = binder->control(field.outlet);
        if (auto* popUp = qobject_cast<QVPopUpButton*>(control))
            popUp->selectItemAtIndex((popUp->indexOfSelectedItem() + 1) % int(popUp->itemTitles().size()));
        else if (auto* box = qobject_cast<QVButton*>(control))
            box->setState(box->state() ? 0 : 1);
        else
            qobject_cast<QVTextField*>(control)->lineEdit()->insert(u"9"_qs);
        // As the control reports an edit.
        if (NumberExpressionStepperController* number = binder->number(field.outlet))
            number->doNumberTextChanged(control);
        else
            control->sendAction();
    }
    EXPECT_TRUE(owner.commits.isEmpty());
    EXPECT_TRUE(PlistEqual(owner.plist(), before));
}

INSTANTIATE_TEST_SUITE_P(Panes, ActionPaneSweep, ::testing::ValuesIn(kSweptPanes));

// The panes that keep clipboard titles current, each with one of its clipboard pop-ups.
struct ObservingPane
{
    const char* fixture;
    const char* popUp;
};
const ObservingPane kObservingPanes[] = {
    {"ACopyClipboard", "sourceNamedClipboard"},
    {"ASetClipboardToImage", "targetNamedClipboard"},
    {"ASetClipboardToFileReference", "targetNamedClipboard"},
};

class ActionPaneObservers : public ::testing::TestWithParam<ObservingPane>
{
protected:
    // Whether the pop-up took its title again when the named clipboards changed.
    static bool Refreshed(ActionEditorPane& pane, const char* outlet)
    {
        auto* popUp = pane.property(outlet).value<QVPopUpButton*>();
        popUp->setItemTitles({u"stale"_qs});
        XNotificationCenter::PostApplicationInternalNotification(kQVClipDataChangedNotification);
        return popUp->titleOfSelectedItem() != u"stale"_qs;
    }
};

class ImageOnlyOwner : public ActionPaneTestOwner
{
public:
    using ActionPaneTestOwner::ActionPaneTestOwner;
    bool isTemporaryMacroActionForImage() const override { return true; }
};

TEST_P(ActionPaneObservers, OnlyALivePaneInItsListObservesAndNoCallbackOutlivesIt)
{
    ActionPaneTestOwner owner(ActionPaneFixture(QString::fromLatin1(GetParam().fixture)));
    ActionPaneUnderTest built = BuildActionPane(owner);
    ASSERT_TRUE(built.pane);
    EXPECT_TRUE(Refreshed(*built.pane, GetParam().popUp)) << "a live pane follows the clipboards";
    built.pane->viewListItemWillBeRemovedFromViewList();
    EXPECT_FALSE(Refreshed(*built.pane, GetParam().popUp)) << "a removed pane hears nothing";
    built.pane.reset();
    // Nobody is left to reach.
    XNotificationCenter::PostApplicationInternalNotification(kQVClipDataChangedNotification);

    ImageOnlyOwner imageOnly(ActionPaneFixture(QString::fromLatin1(GetParam().fixture)));
    ActionPaneUnderTest image = BuildActionPane(imageOnly);
    ASSERT_TRUE(image.pane);
    EXPECT_FALSE(Refreshed(*image.pane, GetParam().popUp)) << "a pane drawn as an image starts no observer";
    EXPECT_TRUE(owner.commits.isEmpty());
    EXPECT_TRUE(imageOnly.commits.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Panes, ActionPaneObservers, ::testing::ValuesIn(kObservingPanes));
} // namespace
