// The search field that completes, and the delegate that lets a field take Return and Tab.
#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QTest>

#include "EditorFields/SearchFieldWithCompletions.h"
#include "FieldsTestSupport.h"
#include "UITestSupport.h"

using namespace FieldsTest;

namespace SearchFieldTests
{
class SearchFieldTest : public FieldsFixture
{
protected:
    void SetUp() override
    {
        FieldsFixture::SetUp();
        field = new SearchFieldWithCompletions(QRectF(10, 60, 260, 24));
        window->contentView()->addSubview(field);
        field->setTarget(&recorder);
        field->setAction("changed:");
        ASSERT_TRUE(TestSupport::ActivateForTest(window.get()));
        ASSERT_TRUE(window->makeFirstResponder(field));
    }
    SearchFieldWithCompletions* field = nullptr;
};

TEST_F(SearchFieldTest, CompletesSearchTermsWhateverTheSetting)
{
    ScopedAutomaticCompletion off(false);
    EXPECT_EQ(field->completionFieldKind(), Completions::kFieldKindSearch);
    QTest::keyClicks(field->lineEdit(), "al");
    ASSERT_TRUE(field->completionTimerRunning());
    testClock().Advance(2.0);
    ASSERT_TRUE(WaitForPopup(field->completionPopup()));
    EXPECT_EQ(field->completionPopup()->Entries(), QStringList{"alpha"});
    QTest::keyClick(field->completionPopup()->completer()->popup(), Qt::Key_Return);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !field->completionPopup()->IsOpen(); }));
    EXPECT_EQ(field->stringValue(), "alpha");
    EXPECT_EQ(recorder.values.last(), "alpha");

    // The timer runs for a field of kind "None" too; moving the caret stops it.
    field->setCompletionFieldKind(Completions::kFieldKindNone);
    QTest::keyClick(field->lineEdit(), Qt::Key_X);
    EXPECT_TRUE(field->completionTimerRunning());
    QTest::keyClick(field->lineEdit(), Qt::Key_Home);
    EXPECT_FALSE(field->completionTimerRunning());
}

TEST_F(SearchFieldTest, ATappedModifierAlwaysTypesItsGlyph)
{
    testClock().Advance(1);
    QTest::keyPress(field->lineEdit(), Qt::Key_Control, Qt::ControlModifier);
    testClock().Advance(0.1);
    QTest::keyRelease(field->lineEdit(), Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(field->stringValue(), "⌘");
}

TEST_F(SearchFieldTest, AFieldWithReturnsTakesReturnAndTabAsCharacters)
{
    auto* plain = new QVTextField(QRectF(10, 20, 260, 24));
    window->contentView()->addSubview(plain);
    TextFieldWithReturnsDelegate::Install(plain);
    ASSERT_TRUE(window->makeFirstResponder(plain));
    QTest::keyClicks(plain->lineEdit(), "a");
    QTest::keyClick(plain->lineEdit(), Qt::Key_Tab);
    QTest::keyClicks(plain->lineEdit(), "b");
    QTest::keyClick(plain->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(plain->stringValue(), "a\tb\n");
    EXPECT_TRUE(plain->lineEdit()->hasFocus());
}

} // namespace SearchFieldTests
