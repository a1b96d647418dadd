// The fixture of the condition pane tests: a pane made by the registry for a condition, in a
// shown window, owned by a row of the test's own that does what a condition row does with a
// save (it keeps a clone of the pane's copy) and counts the saves; and the ways a user reaches a
// pane's controls: typing into a field, a pop-up item chosen from its opened menu.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "ConditionEditors/ConditionEditorBase.h"
#include "ConditionEditors/ConditionEditorRegistry.h"
#include "Conditions/CBaseCondition.h"
#include "Conditions/GenericCondition.h"
#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVWindow.h"
#include "LogTestSupport.h"
#include "MacrosWindow/MacroSelectionController.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "Utility/CachedCompiledScripts/CachedCompiledScripts.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace ConditionPaneTesting
{
// What a condition row does with a pane's save: its list keeps a clone of the pane's copy.
class TestRow : public QObject, public ConditionEditorRow
{
public:
    void conditionEditorSave(ConditionEditorProtocol* pane) override
    {
        ++saves;
        stored = pane->condition() ? pane->condition()->Clone() : nullptr;
    }
    int saves = 0;
    std::unique_ptr<CBaseCondition> stored;
};

inline qsizetype AssertionsSoFar()
{
    return TestSupport::LogLines().filter(QStringLiteral("Assertion Failed")).size();
}

class ConditionPaneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EditorFields::InstallClasses();
        // The script cache opens its database in each test's own folder.
        CachedCompiledScripts::ResetForTesting();
        ConditionEditorRegistry::InstallConditionEditors();
        // The macro pane's selector comes from the Macros window, as the editor installs it.
        MacroSelectionController::InstallConditionPaneSelector();
        mWindow = std::make_unique<QVWindow>(QRectF(100, 100, 560, 260));
    }
    void TearDown() override
    {
        if (mPane)
            mPane->entryWasRemoved();
        mPane.reset();
        mWindow.reset();
    }
    // The pane of `condition`'s type, set up by the row, in the shown window, filled.
    template <class Pane = ConditionEditorProtocol> Pane* Open(const CBaseCondition& condition)
    {
        mPane = ConditionEditorRegistry::Create(condition.ConditionEditor());
        if (!mPane || !mPane->view())
            return nullptr;
        mPane->SetupWithController(&mRow);
        mWindow->contentView()->addSubview(mPane->view());
        // A row shows the view it adds to a window already on screen.
        mPane->view()->setHidden(false);
        mWindow->show();
        if (!TestSupport::ActivateForTest(mWindow.get()))
            return nullptr;
        mFocus = mPane->setCondition(&condition);
        return dynamic_cast<Pane*>(mPane.get());
    }
    template <class Condition> const Condition* Copy() const
    {
        return mPane ? dynamic_cast<const Condition*>(mPane->condition()) : nullptr;
    }
    template <class Condition> const Condition* Stored() const
    {
        return dynamic_cast<const Condition*>(mRow.stored.get());
    }

    // Types into the field as a user does: the caret to the end, `text`, then Return.
    void Type(QVTextField* field, const QString& text, bool replace = false)
    {
        mWindow->makeFirstResponder(field);
        QLineEdit* edit = field->lineEdit();
        ASSERT_NE(edit, nullptr);
        if (replace)
            edit->selectAll();
        else
            edit->end(false);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Opens the pop-up as a click does (its will-pop-up handlers run) and chooses the item.
    static ::testing::AssertionResult Choose(QVPopUpButton* popUp, const QString& title)
    {
        TestSupport::MenuDriver driver(popUp->menu());
        popUp->performClick(nullptr);
        if (!TestSupport::RunMainLoopUntil([&] { return popUp->menu()->isVisible(); }, 5))
            return ::testing::AssertionFailure() << "the menu did not open";
        return driver.Choose(title);
    }
    // The titles the pop-up offers when it opens, and closes it again.
    static QStringList Offered(QVPopUpButton* popUp)
    {
        TestSupport::MenuDriver driver(popUp->menu());
        popUp->performClick(nullptr);
        if (!TestSupport::RunMainLoopUntil([&] { return popUp->menu()->isVisible(); }, 5))
            return {QStringLiteral("(the menu did not open)")};
        QStringList titles;
        for (const auto& item : driver.Items())
            if (!item.separator)
                titles << item.title;
        driver.Close();
        return titles;
    }

    std::unique_ptr<QVWindow> mWindow;
    TestRow mRow;
    std::unique_ptr<ConditionEditorProtocol> mPane;
    QObject* mFocus = nullptr;
};

// The menu title of a comparison kind.
inline QString KindTitle(GenericConditionType kind)
{
    return qvr::localized(
        QVFormat("qvGenericCondition%@Menu", QString::fromLatin1(kGenericConditionNames[kind])));
}
} // namespace ConditionPaneTesting
