// The insert-by-name commands of the editor's text fields and views: each opens its
// pick-by-name window for the field, and a name chosen there by typing and Return lands in the
// field as an edit the field reports.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "Defines/QVVariables.h"
#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/ActionOnChangeTextView.h"
#include "EditorFields/AddFunctionByName.h"
#include "EditorFields/AddTokenByName.h"
#include "EditorFields/AddVariableByName.h"
#include "EditorFields/ICUDateFields.h"
#include "FieldsTestSupport.h"
#include "HIFramework/QVTextView.h"
#include "HIFramework/QVWindowExtensions.h"
#include "Platform/Desktop.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "UITestSupport.h"
#include "Views/SpotlightLikeSearchController.h"

using namespace FieldsTest;

namespace InsertByNameTests
{
class InsertByNameTest : public FieldsFixture
{
protected:
    void SetUp() override
    {
        FieldsFixture::SetUp();
        auto desktop = std::make_shared<Platform::SimulatedDesktop>();
        desktop->SetScreens({Platform::DesktopScreen{QRectF(0, 0, 1920, 1080), true}});
        Platform::XDesktop::Install(desktop);
        AddSimpleByName::InitialStrings().clear();
        QVVariables::Finish();
        QVVariables::Start();
        for (const char* name : {"Counter", "Counter 2", "Zeta"})
            ASSERT_TRUE(QVVariables::Set(QVVariables::kNullInstance, QString::fromLatin1(name), u"1"_qs,
                                         QVVariables::kFromEngineUnitTest));
        nameField = new ActionOnChangeTextField(QRectF(10, 180, 260, 24));
        nameField->setCompletionFieldKind(Completions::kFieldKindVariable);
        tokenField = new ActionOnChangeTextField(QRectF(10, 140, 260, 24));
        tokenField->setCompletionFieldKind(Completions::kFieldKindToken);
        view = new ActionOnChangeTextView(QRectF(10, 20, 260, 100));
        plain = new QVTextField(QRectF(10, 110, 260, 24));
        for (QVView* each : {static_cast<QVView*>(nameField), static_cast<QVView*>(tokenField),
                             static_cast<QVView*>(view), static_cast<QVView*>(plain)})
            window->contentView()->addSubview(each);
        for (QVControl* each : {static_cast<QVControl*>(nameField), static_cast<QVControl*>(tokenField)})
        {
            each->setTarget(&recorder);
            each->setAction("changed:");
        }
        ASSERT_TRUE(TestSupport::ActivateForTest(window.get()));
    }
    void TearDown() override
    {
        if (AddSimpleByName* left = Picker())
        {
            QPointer<AddSimpleByName> closing(left);
            left->Abandon();
            TestSupport::RunMainLoopUntil([&] { return closing.isNull(); }, 5);
        }
        QVVariables::ExecutionAllFinished();
        QVVariables::Finish();
        window.reset();
        Platform::XDesktop::Install(nullptr);
        FieldsFixture::TearDown();
    }

    // The open picker, once it holds the keyboard.
    static AddSimpleByName* Picker()
    {
        return qvr::windowControllerWithClass<AddSimpleByName>();
    }
    static AddSimpleByName* Shown()
    {
        AddSimpleByName* picker = nullptr;
        const bool shown = TestSupport::RunMainLoopUntil(
            [&] {
                picker = Picker();
                return picker && !picker->isClosing() && picker->window()->isKeyWindow();
            },
            5);
        return shown ? picker : nullptr;
    }
    // Types `search` into the picker, lets its search run and commits with `modifiers`+Return;
    // returns once the picker has gone.
    static bool Choose(AddSimpleByName* picker, const QString& search, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QPlainTextEdit* typed = picker->searchField()->textEdit();
        QTest::keyClicks(typed, search);
        testClock().Advance(0.31);
        TestSupport::RunPendingEvents();
        if (picker->matchingEntries().empty())
            return false;
        QPointer<AddSimpleByName> closing(picker);
        QTest::keyClick(typed, Qt::Key_Return, modifiers);
        return TestSupport::RunMainLoopUntil([&] { return closing.isNull() || closing->isClosing(); }, 5);
    }
    static QStringList Names(const AddSimpleByNameEntries& entries)
    {
        QStringList names;
        for (const AddSimpleByNameEntry& entry : entries)
            names << entry->byNameText();
        return names;
    }

    ActionOnChangeTextField* nameField = nullptr;
    ActionOnChangeTextField* tokenField = nullptr;
    ActionOnChangeTextView* view = nullptr;
    QVTextField* plain = nullptr;
};

TEST_F(InsertByNameTest, AChosenVariableReplacesANameFieldAndIsInsertedElsewhere)
{
    nameField->setStringValue(u"Old"_qs);
    tokenField->setStringValue(u"ab"_qs);
    tokenField->lineEdit()->setCursorPosition(1);
    const struct
    {
        ActionOnChangeTextField* field;
        const char* text;
    } cases[] = {
        {nameField, "Counter 2"},
        // At the caret of a field that holds a text with tokens.
        {tokenField, "aCounter 2b"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        recorder.values.clear();
        ASSERT_TRUE(window->makeFirstResponder(c.field));
        c.field->doInsertVariableByName();
        AddSimpleByName* picker = Shown();
        ASSERT_NE(picker, nullptr);
        EXPECT_NE(dynamic_cast<AddVariableByName*>(picker), nullptr);
        EXPECT_EQ(picker->window()->windowTitle(), u"Insert Variable By Name"_qs);
        EXPECT_EQ(picker->inField(), c.field);
        // Every variable, in the store's order.
        EXPECT_EQ(Names(picker->allEntries()), (QStringList{u"Counter"_qs, u"Counter 2"_qs, u"Zeta"_qs}));
        ASSERT_TRUE(Choose(picker, u"Counter 2"_qs));
        EXPECT_EQ(c.field->stringValue(), QString::fromUtf8(c.text));
        EXPECT_EQ(recorder.values, QStringList{QString::fromUtf8(c.text)});
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return Picker() == nullptr; }, 5));
    }
}

TEST_F(InsertByNameTest, AFieldWithoutACompletionKindTakesNoVariable)
{
    plain->setStringValue(u"kept"_qs);
    AddVariableByName* picker = AddVariableByName::newAddVariableByNameInField(plain);
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(Shown(), picker);
    ASSERT_TRUE(Choose(picker, u"Zeta"_qs));
    EXPECT_EQ(plain->stringValue(), u"kept"_qs);
}

TEST_F(InsertByNameTest, TheTokenPickerEndsWithTheVariableAndDictionaryTokens)
{
    ASSERT_TRUE(window->makeFirstResponder(view));
    view->setActionStringValue(u"Now: "_qs);
    QTextCursor end = view->textEdit()->textCursor();
    end.movePosition(QTextCursor::End);
    view->textEdit()->setTextCursor(end);
    view->doInsertTokenByName();
    AddSimpleByName* picker = Shown();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->window()->windowTitle(), u"Insert Token By Name"_qs);
    const QStringList names = Names(picker->allEntries());
    ASSERT_GT(names.size(), 2);
    EXPECT_EQ(names.mid(names.size() - 2), (QStringList{u"%Variable%VarName%"_qs, u"%Dictionary[Dictionary,Key]%"_qs}));
    ASSERT_TRUE(Choose(picker, u"%Dictionary["_qs));
    EXPECT_EQ(view->actionStringValue(), u"Now: %Dictionary[Dictionary,Key]%"_qs);
}

TEST_F(InsertByNameTest, AFunctionIsInsertedAndOptionReturnInsertsNothing)
{
    ASSERT_TRUE(window->makeFirstResponder(tokenField));
    tokenField->doInsertFunctionByName();
    AddSimpleByName* picker = Shown();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->window()->windowTitle(), u"Insert Function By Name"_qs);
    // Option alone at the commit asks for the entry's help page instead.
    ASSERT_TRUE(Choose(picker, u"ROUND"_qs, Qt::AltModifier));
    EXPECT_EQ(tokenField->stringValue(), QString());
    EXPECT_TRUE(recorder.values.isEmpty());
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return Picker() == nullptr; }, 5));

    tokenField->doInsertFunctionByName();
    picker = Shown();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(Choose(picker, u"ROUND"_qs));
    EXPECT_TRUE(tokenField->stringValue().startsWith(u"ROUND("_qs)) << tokenField->stringValue().toStdString();
    EXPECT_EQ(recorder.values.size(), 1);
}

TEST_F(InsertByNameTest, TheDateFieldPickerOpensForTheField)
{
    ASSERT_TRUE(window->makeFirstResponder(tokenField));
    tokenField->doInsertICUDateFieldByName();
    AddSimpleByName* picker = Shown();
    ASSERT_NE(picker, nullptr);
    EXPECT_NE(dynamic_cast<AddICUDateFieldByName*>(picker), nullptr);
    EXPECT_EQ(picker->window()->windowTitle(), u"Insert ICU Date Field By Name"_qs);
    EXPECT_EQ(picker->inField(), tokenField);
    ASSERT_FALSE(picker->allEntries().empty());
}

} // namespace InsertByNameTests
