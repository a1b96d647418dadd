// The variable panes beyond the sweep: which names a target field takes, the text view's edits,
// where the text goes retitling the labels, the calculation's number format, and the live
// preview of the result.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "ActionEditors/Variables/ASetVariableToCalculationEditor.h"
#include "ActionEditors/Variables/ASetVariableToTextEditor.h"
#include "ActionPaneTest.h"
#include "Actions/Variables/ASetVariableToCalculation.h"
#include "Actions/Variables/ASetVariableToText.h"
#include "Defines/QVVariables.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVTextField.h"
#include "UITestSupport.h"

using TestSupport::RunMainLoopUntil;

namespace
{
::testing::AssertionResult SetPaneVariable(const QString& name, const QString& value)
{
    QVVariables::Start();
    if (!QVVariables::Set(VariableInstanceInformation(), name, value, QVVariables::kFromEngineUnitTest))
        return ::testing::AssertionFailure() << "not stored";
    if (!RunMainLoopUntil(
            [&] {
                return QVVariables::GetWithPassword(VariableInstanceInformation(), name, QVVariables::AllowNil::Yes) ==
                       value;
            },
            5))
        return ::testing::AssertionFailure() << "never readable";
    return ::testing::AssertionSuccess();
}

void PasteOverField(QVTextField* field, const QString& text)
{
    field->lineEdit()->setFocus();
    field->lineEdit()->selectAll();
    field->lineEdit()->insert(text);
}
} // namespace

TEST(SetVariableToTextPane, TheTargetMayBeAnElementOrATokenButNotNothing)
{
    ActionPaneTestOwner owner(ActionPaneFixture(u"ASetVariableToText"_qs));
    ActionPaneUnderTest built = BuildActionPane(owner);
    ASSERT_TRUE(built.pane);
    ASSERT_TRUE(TestSupport::ActivateForTest(built.window.get()));
    auto* field = built.pane->property("variable").value<QVTextField*>();
    ASSERT_NE(field, nullptr);
    auto& action = static_cast<ASetVariableToText&>(*owner.mAction);
    const struct
    {
        const char* typed;
        bool stored;
    } cases[] = {
        {"List[2]", true},
        {"List[-1];", true},
        {"%Variable%Which%", true},
        {"", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        owner.commits.clear();
        PasteOverField(field, QString::fromUtf8(c.typed));
        EXPECT_EQ(action.GetVariableText(), c.stored ? QString::fromUtf8(c.typed) : u"Greeting"_qs);
        EXPECT_EQ(owner.commits.size(), c.stored ? 1 : 0);
        action.SetVariableText(u"Greeting"_qs);
    }
}

TEST(SetVariableToTextPane, TextWhereAndModeCommitAndThePreviewFollows)
{
    ASSERT_TRUE(SetPaneVariable(u"Greeting"_qs, u"Hi"_qs));
    ActionPaneTestOwner owner(ActionPaneFixture(u"ASetVariableToText"_qs));
    auto& action = static_cast<ASetVariableToText&>(*owner.mAction);
    action.SetText(QString());
    ActionPaneUnderTest built = BuildActionPane(owner);
    ASSERT_TRUE(built.pane);
    ASSERT_TRUE(TestSupport::ActivateForTest(built.window.get()));
    auto& pane = static_cast<ASetVariableToTextEditor&>(*built.pane);
    auto* setLabel = pane.property("setLabel").value<QVTextField*>();
    auto* toLabel = pane.property("toLabel").value<QVTextField*>();
    auto* text = pane.property("text").value<ActionOnChangeTextView*>();
    ASSERT_TRUE(setLabel && toLabel && text && pane.display());
    // The fixture appends.
    EXPECT_EQ(setLabel->stringValue(), u"Append"_qs);
    EXPECT_EQ(toLabel->stringValue(), u"with"_qs);
    EXPECT_TRUE(owner.commits.isEmpty());

    // Typed text is stored at once, and the preview shows the value it makes.
    text->textEdit()->setFocus();
    text->textEdit()->insertPlainText(u" there"_qs);
    EXPECT_EQ(action.GetText(), u" there"_qs);
    EXPECT_EQ(owner.commits, QStringList{u"Action Change"_qs});
    EXPECT_TRUE(pane.display()->displayText().String().contains(u"Hi there"_qs))
        << pane.display()->displayText().String().toStdString();

    // The gear: the three processing modes, a separator, then where the text goes.
    std::vector<QVMenuItem*> items = pane.actionMenuExtraItemsJustGear(false);
    ASSERT_EQ(items.size(), 7u);
    EXPECT_TRUE(items[3]->isSeparator());
    const QString titles[] = {u"Prepend to Variable"_qs, u"Set Variable"_qs, u"Append to Variable"_qs};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(items[size_t(4 + i)]->title(), titles[i]);
        EXPECT_EQ(items[size_t(4 + i)]->state() == QVMenuItem::OnState, i == kSetVariableToTextAppend);
    }
    const struct
    {
        int item;
        SetVariableToTextWhereType where;
        const char* setLabel;
        const char* toLabel;
        const char* preview;
    } steps[] = {
        {4, kSetVariableToTextPrepend, "Prepend", "with", " thereHi"},
        {5, kSetVariableToTextSet, "Set", "to", " there"},
        {6, kSetVariableToTextAppend, "Append", "with", "Hi there"},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.setLabel);
        owner.commits.clear();
        pane.doWhereMenu(items[size_t(step.item)]);
        EXPECT_EQ(action.GetWhere(), step.where);
        EXPECT_EQ(setLabel->stringValue(), QString::fromUtf8(step.setLabel));
        EXPECT_EQ(toLabel->stringValue(), QString::fromUtf8(step.toLabel));
        EXPECT_EQ(owner.commits.size(), 1);
        EXPECT_TRUE(pane.display()->displayText().String().contains(QString::fromUtf8(step.preview)))
            << pane.display()->displayText().String().toStdString();
    }
    owner.commits.clear();
    pane.doProcessingModeMenu(items[2]);
    EXPECT_EQ(action.GetProcessingMode(), TokenTextProcessingModeType(items[2]->tag()));
    EXPECT_EQ(owner.commits.size(), 1);
    for (QVMenuItem* item : items)
        delete item;

    // Hidden, the pane hands the preview nothing to evaluate.
    EXPECT_EQ(pane.variableTransformationDisplayAction(pane.display()), &action);
    pane.actionDetailView()->setHidden(true);
    EXPECT_EQ(pane.variableTransformationDisplayAction(pane.display()), nullptr);
}

TEST(SetVariableToCalculationPane, TheVariableTakesNoElementAndTheResultFollowsTheCalculation)
{
    ActionPaneTestOwner owner(ActionPaneFixture(u"ASetVariableToCalculation"_qs));
    ActionPaneUnderTest built = BuildActionPane(owner);
    ASSERT_TRUE(built.pane);
    ASSERT_TRUE(TestSupport::ActivateForTest(built.window.get()));
    auto& pane = static_cast<ASetVariableToCalculationEditor&>(*built.pane);
    auto& action = static_cast<ASetVariableToCalculation&>(*owner.mAction);
    auto* variable = pane.property("variable").value<QVTextField*>();
    auto* text = pane.property("text").value<QVTextField*>();
    ASSERT_TRUE(variable && text && pane.display());
    const QColor normal = variable->lineEdit()->palette().color(QPalette::Text);

    // An element of a list is no target here: the field says so and the name stays.
    owner.commits.clear();
    PasteOverField(variable, u"List[2]"_qs);
    EXPECT_EQ(action.GetVariableText(), u"Answer"_qs);
    EXPECT_TRUE(owner.commits.isEmpty());
    EXPECT_NE(variable->lineEdit()->palette().color(QPalette::Text), normal);
    PasteOverField(variable, u"Answer"_qs);

    // The fixture's 6*7 formatted by 0.00; a calculation that fails shows the error.
    EXPECT_TRUE(pane.display()->displayText().String().contains(u"42.00"_qs))
        << pane.display()->displayText().String().toStdString();
    EXPECT_FALSE(pane.display()->error());
    owner.commits.clear();
    PasteOverField(text, u"6*"_qs);
    EXPECT_EQ(action.GetCalculation(), u"6*"_qs);
    EXPECT_EQ(owner.commits.size(), 1);
    EXPECT_TRUE(pane.display()->error());
    PasteOverField(text, u"1+2"_qs);
    EXPECT_FALSE(pane.display()->error());
    EXPECT_TRUE(pane.display()->displayText().String().contains(u"3.00"_qs))
        << pane.display()->displayText().String().toStdString();
}

TEST(SetVariableToCalculationPane, FormatResultShowsTheFormatAndAPatternTypedTurnsItOn)
{
    std::unique_ptr<HBaseAction> fixture = ActionPaneFixture(u"ASetVariableToCalculation"_qs);
    static_cast<ASetVariableToCalculation&>(*fixture).SetUseFormat(false);
    ActionPaneTestOwner owner(std::move(fixture));
    ActionPaneUnderTest built = BuildActionPane(owner);
    ASSERT_TRUE(built.pane);
    ASSERT_TRUE(TestSupport::ActivateForTest(built.window.get()));
    auto& pane = static_cast<ASetVariableToCalculationEditor&>(*built.pane);
    auto& action = static_cast<ASetVariableToCalculation&>(*owner.mAction);
    auto* container = pane.property("formatContainer").value<QVView*>();
    auto* box = pane.property("useFormat").value<QVButton*>();
    auto* format = pane.property("format").value<QVTextField*>();
    ASSERT_TRUE(container && box && format);
    EXPECT_TRUE(container->isHidden()) << "not formatted when the pane opens";
    EXPECT_TRUE(pane.display()->displayText().String().endsWith(u"42"_qs))
        << pane.display()->displayText().String().toStdString();

    std::vector<QVMenuItem*> items = pane.actionMenuExtraItemsJustGear(false);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->title(), u"Format Result"_qs);
    EXPECT_EQ(items[0]->state(), QVMenuItem::OffState);
    owner.commits.clear();
    pane.doFormatResultChanged(items[0]);
    for (QVMenuItem* item : items)
        delete item;
    EXPECT_TRUE(action.GetUseFormat());
    EXPECT_EQ(box->state(), 1);
    EXPECT_EQ(owner.commits.size(), 1);
    EXPECT_TRUE(RunMainLoopUntil([&] { return container->isVisible() && format->isVisible(); }, 5))
        << "the format slides into view";

    // Off by the box, then a pattern typed turns it on again.
    owner.commits.clear();
    box->performClick(nullptr);
    EXPECT_FALSE(action.GetUseFormat());
    EXPECT_EQ(owner.commits.size(), 1);
    action.SetFormat(u"0.00"_qs);
    format->setHidden(false);
    PasteOverField(format, u"#,##0.0"_qs);
    EXPECT_TRUE(action.GetUseFormat());
    EXPECT_EQ(action.GetFormat(), u"#,##0.0"_qs);
}
