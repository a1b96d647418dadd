// The comparison pop-up of the text-comparison panes (the kinds each offers, the value field it
// shows or hides with its completion) and what each pane writes: both fields of the text pane
// together, only valid variable names, the clipboard by its generic identifier.
#include "ConditionPaneTest.h"

#include <QPlainTextEdit>

#include "ConditionEditors/CActionResultConditionEditor.h"
#include "ConditionEditors/CClipboardConditionEditor.h"
#include "ConditionEditors/CEnvironmentVariableConditionEditor.h"
#include "ConditionEditors/CLocationConditionEditor.h"
#include "ConditionEditors/CScriptConditionEditor.h"
#include "ConditionEditors/CTextConditionEditor.h"
#include "ConditionEditors/CVariableConditionEditor.h"
#include "Conditions/CActionResultCondition.h"
#include "Conditions/CClipboardCondition.h"
#include "Conditions/CEnvironmentVariableCondition.h"
#include "Conditions/CLocationCondition.h"
#include "Conditions/CScriptCondition.h"
#include "Conditions/CTextCondition.h"
#include "Conditions/CVariableCondition.h"
#include "Utility/Colors/NamedColors.h"

using namespace ConditionPaneTesting;

namespace TextComparisonPaneTests
{
std::vector<GenericConditionType> Range(GenericConditionType first, GenericConditionType last)
{
    std::vector<GenericConditionType> kinds;
    for (int kind = first; kind <= last; ++kind)
        kinds.push_back(GenericConditionType(kind));
    return kinds;
}

QStringList Titles(std::vector<std::vector<GenericConditionType>> groups)
{
    QStringList titles;
    for (const auto& group : groups)
        for (GenericConditionType kind : group)
            titles << KindTitle(kind);
    return titles;
}

class TextComparisonPanes : public ConditionPaneTest
{
protected:
    // The comparison pop-up of the open pane.
    QVPopUpButton* Popup() const
    {
        for (QVPopUpButton* popup : mPane->view()->findChildren<QVPopUpButton*>())
            if (popup->objectName() == u"conditionType"_qs)
                return popup;
        return nullptr;
    }
};

TEST_F(TextComparisonPanes, EachPaneOffersItsKindsInOrderWithTheCurrentOneSelected)
{
    const auto textKinds = Range(kGenericConditionIs, kGenericConditionDoesNotMatch);
    const auto numeric = Range(kGenericConditionLessThan, kGenericConditionNotEqual);
    const auto empty = Range(kGenericConditionIsEmpty, kGenericConditionIsNotEmpty);
    struct Case
    {
        const char* pane;
        std::unique_ptr<CBaseCondition> condition;
        QStringList offered;
        GenericConditionType current;
    };
    std::vector<Case> cases;
    cases.push_back({"text", std::make_unique<CTextCondition>(), Titles({empty, textKinds, numeric}),
                     kGenericConditionContains});
    cases.push_back({"variable", std::make_unique<CVariableCondition>(), Titles({empty, textKinds, numeric}),
                     kGenericConditionContains});
    cases.push_back(
        {"environment variable", std::make_unique<CEnvironmentVariableCondition>(),
         Titles({Range(kGenericConditionExists, kGenericConditionIsNotEmpty), textKinds, numeric}),
         kGenericConditionContains});
    cases.push_back({"clipboard", std::make_unique<CClipboardCondition>(),
                     Titles({Range(kGenericConditionHasText, kGenericConditionDoesNotHaveImage), textKinds,
                             numeric, Range(kGenericConditionConformsTo, kGenericConditionDoesNotConformTo)}),
                     kGenericConditionContains});
    cases.push_back({"action result", std::make_unique<CActionResultCondition>(),
                     Titles({Range(kGenericConditionIsOK, kGenericConditionIsNotOK), textKinds}),
                     kGenericConditionIsOK});
    cases.push_back(
        {"location", std::make_unique<CLocationCondition>(), Titles({textKinds}), kGenericConditionIs});
    cases.push_back({"script", std::make_unique<CScriptCondition>(),
                     Titles({Range(kGenericConditionReturnsSuccess, kGenericConditionReturnsStatus), empty,
                             textKinds, numeric}),
                     kGenericConditionReturnsSuccess});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pane);
        ASSERT_NE(Open(*c.condition), nullptr);
        QVPopUpButton* popup = Popup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->itemTitles().size(), 1)
            << "between openings the pop-up holds the current kind alone";
        EXPECT_EQ(Offered(popup), c.offered);
        ASSERT_NE(popup->selectedItem(), nullptr);
        EXPECT_EQ(popup->selectedItem()->title(), KindTitle(c.current)) << "the current kind is selected";
        EXPECT_EQ(mRow.saves, 0) << "opening the menu saves nothing";
    }
}

TEST_F(TextComparisonPanes, ExistsStaysOnOfferForAVariableOnlyWhileItIsTheKind)
{
    CVariableCondition variable;
    variable.mOperator = kGenericConditionExists;
    auto* pane = Open<CVariableConditionEditor>(variable);
    ASSERT_NE(pane, nullptr);
    QStringList offered = Offered(pane->conditionTypePopup());
    EXPECT_TRUE(offered.contains(KindTitle(kGenericConditionExists)));
    EXPECT_TRUE(offered.contains(KindTitle(kGenericConditionDoesNotExist)));
    ASSERT_TRUE(Choose(pane->conditionTypePopup(), KindTitle(kGenericConditionIs)));
    EXPECT_EQ(mRow.saves, 1);
    ASSERT_NE(Stored<CVariableCondition>(), nullptr);
    EXPECT_EQ(Stored<CVariableCondition>()->mOperator, kGenericConditionIs);
    offered = Offered(pane->conditionTypePopup());
    EXPECT_FALSE(offered.contains(KindTitle(kGenericConditionExists)));
    EXPECT_FALSE(offered.contains(KindTitle(kGenericConditionDoesNotExist)));
}

TEST_F(TextComparisonPanes, AKindWithoutValueHidesTheFieldAndKeepsItsText)
{
    CTextCondition text;
    text.mOperator = kGenericConditionIs;
    text.mValue = QStringLiteral("kept");
    auto* pane = Open<CTextConditionEditor>(text);
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(pane->valueField()->isHidden());
    EXPECT_EQ(pane->valueField()->completionFieldKind(), Completions::kFieldKindToken);

    ASSERT_TRUE(Choose(pane->conditionTypePopup(), KindTitle(kGenericConditionIsEmpty)));
    EXPECT_TRUE(pane->valueField()->isHidden());
    EXPECT_EQ(pane->valueField()->completionFieldKind(), Completions::kFieldKindNone);
    EXPECT_EQ(Stored<CTextCondition>()->mValue, u"kept"_qs);
    EXPECT_EQ(pane->conditionTypePopup()->itemTitles(), QStringList{KindTitle(kGenericConditionIsEmpty)});

    ASSERT_TRUE(Choose(pane->conditionTypePopup(), KindTitle(kGenericConditionGreaterThan)));
    EXPECT_FALSE(pane->valueField()->isHidden());
    EXPECT_EQ(pane->valueField()->stringValue(), u"kept"_qs);
    EXPECT_EQ(pane->valueField()->completionFieldKind(), Completions::kFieldKindCalculation);
    EXPECT_EQ(mRow.saves, 2);

    // A pane filled for a kind without value starts with the field hidden.
    text.mOperator = kGenericConditionIsNotEmpty;
    pane->setCondition(&text);
    EXPECT_TRUE(pane->valueField()->isHidden());
}

TEST_F(TextComparisonPanes, TheClipboardValueSlidesAndTheMenuNeverOffersTheScreen)
{
    CClipboardCondition clipboard;
    auto* pane = Open<CClipboardConditionEditor>(clipboard);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(mFocus, pane->valueField());
    NamedClipboardPopupMenuController* menu = pane->clipboardController();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->displayScreen());
    EXPECT_TRUE(menu->displaySystemClipboard());
    EXPECT_TRUE(menu->displayTriggerClipboard());

    pane->namedClipboardPopupMenuSelectNamedClipboard(menu, QStringLiteral("TriggerClipboard"));
    ASSERT_NE(Stored<CClipboardCondition>(), nullptr);
    EXPECT_EQ(Stored<CClipboardCondition>()->mClipboard.GetGenericNamedClipboardUID(),
              u"TriggerClipboard"_qs);

    ASSERT_TRUE(Choose(pane->conditionTypePopup(), KindTitle(kGenericConditionHasImage)));
    EXPECT_TRUE(pane->valueField()->isHidden());
    ASSERT_TRUE(Choose(pane->conditionTypePopup(), KindTitle(kGenericConditionContains)));
    EXPECT_FALSE(pane->valueField()->isHidden());
}

TEST_F(TextComparisonPanes, TheLocationNameStaysShownWithoutCompletion)
{
    CLocationCondition location;
    auto* pane = Open<CLocationConditionEditor>(location);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(Choose(pane->conditionTypePopup(), KindTitle(kGenericConditionMatches)));
    EXPECT_FALSE(pane->nameField()->isHidden());
    EXPECT_EQ(pane->nameField()->completionFieldKind(), Completions::kFieldKindNone);
    ASSERT_NE(Stored<CLocationCondition>(), nullptr);
    EXPECT_EQ(Stored<CLocationCondition>()->mOperator.GetType(), kGenericConditionMatches);
    Type(pane->nameField(), QStringLiteral("Office"), true);
    EXPECT_EQ(Stored<CLocationCondition>()->mLocationName, u"Office"_qs);
}

TEST_F(TextComparisonPanes, EditingTheValueAlsoRewritesTheTextFromTheView)
{
    CTextCondition text;
    text.mOperator = kGenericConditionIs;
    text.mText = QStringLiteral("old");
    auto* pane = Open<CTextConditionEditor>(text);
    ASSERT_NE(pane, nullptr);
    // The view's document holds a control character the model never saw.
    pane->textView()->textEdit()->document()->setPlainText(QStringLiteral("a\x01"
                                                                          "b\tc"));
    const int savesBefore = mRow.saves;
    Type(pane->valueField(), QStringLiteral("v"));
    EXPECT_GT(mRow.saves, savesBefore);
    ASSERT_NE(Stored<CTextCondition>(), nullptr);
    EXPECT_EQ(Stored<CTextCondition>()->mText, u"ab\tc"_qs);
    EXPECT_EQ(Stored<CTextCondition>()->mValue, u"v"_qs);
}

TEST_F(TextComparisonPanes, TheTextViewGrowsToFourHundredPointsAtMost)
{
    CTextCondition text;
    text.mText = QString(QStringLiteral("line\n")).repeated(200);
    auto* pane = Open<CTextConditionEditor>(text);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->textView()->maximumResizeHeight(), 400);
}

TEST_F(TextComparisonPanes, OnlyAValidVariableNameReachesTheCondition)
{
    CVariableCondition variable;
    variable.mVariable = QStringLiteral("Good");
    auto* pane = Open<CVariableConditionEditor>(variable);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(mFocus, pane->nameField());
    const QColor normal = NamedColors::textNormal().Resolve();
    const QColor error = NamedColors::textError().Resolve();
    struct Case
    {
        QString name;
        bool valid;
        QColor shown;
    };
    // An empty name is not an error to look at, but it is not stored either.
    const Case cases[] = {
        {u"1x"_qs, false, error}, {u""_qs, false, normal}, {u"Local Name"_qs, true, normal}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name.toStdString());
        const QString before =
            pane->condition() ? static_cast<const CVariableCondition*>(pane->condition())->mVariable.GetName()
                              : QString();
        pane->nameField()->setStringValue(c.name);
        pane->valueField()->setStringValue(u"value of "_qs + c.name);
        pane->doVariableChanged(pane->valueField());
        ASSERT_NE(Stored<CVariableCondition>(), nullptr);
        EXPECT_EQ(Stored<CVariableCondition>()->mValue, u"value of "_qs + c.name)
            << "the value is written in any case";
        EXPECT_EQ(Stored<CVariableCondition>()->mVariable.GetName(), c.valid ? c.name : before);
        EXPECT_EQ(pane->nameField()->textColor().value_or(QColor()), c.shown)
            << "the field shows the name's validity";
    }
}

TEST_F(TextComparisonPanes, TheEnvironmentAndResultPanesWriteWhatTheyShow)
{
    CEnvironmentVariableCondition environment;
    auto* env = Open<CEnvironmentVariableConditionEditor>(environment);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(mFocus, env->nameField());
    Type(env->nameField(), QStringLiteral("HOME"), true);
    ASSERT_NE(Stored<CEnvironmentVariableCondition>(), nullptr);
    EXPECT_EQ(Stored<CEnvironmentVariableCondition>()->mName, u"HOME"_qs);
    EXPECT_EQ(Stored<CEnvironmentVariableCondition>()->mValue, environment.mValue);

    CActionResultCondition result;
    auto* action = Open<CActionResultConditionEditor>(result);
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->valueField()->isHidden()) << "IsOK takes no value";
    ASSERT_TRUE(Choose(action->conditionTypePopup(), KindTitle(kGenericConditionContains)));
    EXPECT_FALSE(action->valueField()->isHidden());
    Type(action->valueField(), QStringLiteral("Failed"), true);
    ASSERT_NE(Stored<CActionResultCondition>(), nullptr);
    EXPECT_EQ(Stored<CActionResultCondition>()->mValue, u"Failed"_qs);
    EXPECT_EQ(Stored<CActionResultCondition>()->mOperator, kGenericConditionContains);
}
} // namespace TextComparisonPaneTests
