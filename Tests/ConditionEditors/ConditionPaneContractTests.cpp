// What every condition pane does as its row uses it: it keeps one copy of its own, edits only
// that copy and hands itself to its row once per edit; hidden or out of its window it writes
// nothing; without a condition it reports and writes nothing; each type names its pane and an
// unknown name gets the generic one.
#include "ConditionPaneTest.h"

#include "ConditionEditors/CGenericConditionEditor.h"
#include "ConditionEditors/CTextConditionEditor.h"
#include "Conditions/CTextCondition.h"
#include "Conditions/CVariableCondition.h"

using namespace ConditionPaneTesting;

namespace ConditionPaneContractTests
{
class ConditionPaneContract : public ConditionPaneTest
{
};

TEST_F(ConditionPaneContract, EveryTypeNamesThePaneOfItsClass)
{
    for (int type = 0; type < kConditionTypeCount; ++type)
    {
        const std::unique_ptr<CBaseCondition> condition = CBaseCondition::Create(ConditionType(type));
        ASSERT_NE(condition, nullptr);
        SCOPED_TRACE(condition->ConditionEditor().toStdString());
        EXPECT_EQ(ConditionEditorRegistry::PaneClassNameFor(ConditionType(type)),
                  condition->ConditionEditor());
        EXPECT_TRUE(condition->ConditionEditor().startsWith(u'C') &&
                    condition->ConditionEditor().endsWith(QStringLiteral("ConditionEditor")));
    }
    EXPECT_EQ(CBaseCondition::ConditionEditorFor(ConditionType(kConditionTypeCount)), QString());
}

TEST_F(ConditionPaneContract, AnUnknownPaneNameGetsTheGenericPaneAndOneLogLine)
{
    const auto logged = []
    { return TestSupport::LogLines().filter(QStringLiteral("CNoSuchConditionEditor")).size(); };
    const qsizetype before = logged();
    auto pane = ConditionEditorRegistry::Create(QStringLiteral("CNoSuchConditionEditor"));
    auto again = ConditionEditorRegistry::Create(QStringLiteral("CNoSuchConditionEditor"));
    ASSERT_NE(dynamic_cast<CGenericConditionEditor*>(pane.get()), nullptr);
    EXPECT_EQ(logged(), before + 1);
    CTextCondition text;
    text.mText = QStringLiteral("abc");
    pane->setCondition(&text);
    EXPECT_EQ(static_cast<CGenericConditionEditor*>(pane.get())->descriptionField()->stringValue(),
              text.GetDescription());
}

TEST_F(ConditionPaneContract, EachSetConditionKeepsOneCopyOfItsOwn)
{
    CTextCondition first;
    first.mText = QStringLiteral("first");
    auto* pane = Open<CTextConditionEditor>(first);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(mFocus, pane->textView());
    const CTextCondition* copy = Copy<CTextCondition>();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &first);

    CTextCondition second;
    second.mText = QStringLiteral("second");
    pane->setCondition(&second);
    ASSERT_NE(Copy<CTextCondition>(), nullptr);
    EXPECT_EQ(Copy<CTextCondition>()->mText, u"second"_qs);
    EXPECT_EQ(pane->textView()->actionStringValue(), u"second"_qs);

    // The row hands the pane a clone of the pane's own copy: replaced without a double delete.
    pane->setCondition(pane->condition());
    EXPECT_EQ(Copy<CTextCondition>()->mText, u"second"_qs);
    EXPECT_EQ(mRow.saves, 0) << "filling saves nothing";
}

TEST_F(ConditionPaneContract, AnEditSavesOnceAndTheRowKeepsItsOwnClone)
{
    CTextCondition text;
    auto* pane = Open<CTextConditionEditor>(text);
    ASSERT_NE(pane, nullptr);
    Type(pane->valueField(), QStringLiteral("abc"));
    EXPECT_EQ(mRow.saves, 3) << "one save per changed character";
    ASSERT_NE(Stored<CTextCondition>(), nullptr);
    EXPECT_NE(mRow.stored.get(), pane->condition());
    EXPECT_EQ(Stored<CTextCondition>()->mValue, u"abc"_qs);
    EXPECT_EQ(mRow.stored->CompareWith(*pane->condition()), 0);
}

TEST_F(ConditionPaneContract, HiddenOrOutOfItsWindowItWritesNothing)
{
    CTextCondition text;
    auto* pane = Open<CTextConditionEditor>(text);
    ASSERT_NE(pane, nullptr);
    const auto tryEdit = [&]
    {
        pane->valueField()->setStringValue(QStringLiteral("changed"));
        pane->valueField()->sendAction();
    };
    mPane->view()->setHidden(true);
    tryEdit();
    EXPECT_EQ(mRow.saves, 0);
    EXPECT_EQ(Copy<CTextCondition>()->mValue, QString());
    mPane->view()->setHidden(false);

    mWindow->contentView()->setHidden(true);
    tryEdit();
    EXPECT_EQ(mRow.saves, 0) << "a hidden ancestor";
    mWindow->contentView()->setHidden(false);

    mWindow->hide();
    tryEdit();
    EXPECT_EQ(mRow.saves, 0) << "out of a shown window";
    EXPECT_EQ(Copy<CTextCondition>()->mValue, QString());
}

TEST_F(ConditionPaneContract, WithoutAConditionItReportsAndWritesNothing)
{
    CTextCondition text;
    auto* pane = Open<CTextConditionEditor>(text);
    ASSERT_NE(pane, nullptr);
    qsizetype assertions = AssertionsSoFar();
    EXPECT_EQ(pane->setCondition(nullptr), nullptr);
    EXPECT_EQ(AssertionsSoFar(), assertions + 1) << "inCondition";
    EXPECT_NE(pane->condition(), nullptr) << "a null condition is ignored";

    // A condition of another class leaves the pane without one.
    CVariableCondition other;
    EXPECT_EQ(pane->setCondition(&other), nullptr);
    EXPECT_EQ(pane->condition(), nullptr);
    assertions = AssertionsSoFar();
    pane->valueField()->setStringValue(QStringLiteral("x"));
    pane->valueField()->sendAction();
    EXPECT_EQ(AssertionsSoFar(), assertions + 1) << "thisCondition";
    EXPECT_EQ(mRow.saves, 0);
}

TEST_F(ConditionPaneContract, WithoutItsRowAnEditSavesNothing)
{
    CTextCondition text;
    auto* pane = Open<CTextConditionEditor>(text);
    ASSERT_NE(pane, nullptr);
    {
        TestRow gone;
        pane->SetupWithController(&gone);
    }
    Type(pane->valueField(), QStringLiteral("x"));
    EXPECT_EQ(Copy<CTextCondition>()->mValue, u"x"_qs) << "the pane's copy still takes the edit";
    EXPECT_EQ(mRow.saves, 0);
}
} // namespace ConditionPaneContractTests
