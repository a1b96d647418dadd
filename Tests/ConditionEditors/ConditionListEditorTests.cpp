// The condition list editor: its rows host the condition panes, an edit in a pane comes back as
// the whole list without the rows being rebuilt, the add row's menu adds a condition of the
// chosen type and a row given another type swaps its pane.
#include "ConditionPaneTest.h"

#include "ConditionEditors/AddRemoveConditionController.h"
#include "ConditionEditors/CCalculationConditionEditor.h"
#include "Conditions/CCalculationCondition.h"
#include "Conditions/CVariableCondition.h"
#include "HIFramework/QVButton.h"

#include <QAbstractButton>

using namespace ConditionPaneTesting;

namespace ConditionListEditorTests
{
class Host : public AddRemoveConditionProtocol
{
public:
    void setConditionListForAddRemoveConditionChanged(const CConditionList& conditions,
                                                      AddRemoveConditionController*) override
    {
        ++reports;
        stored = conditions;
    }
    int reports = 0;
    CConditionList stored;
};

class ConditionListEditor : public ConditionPaneTest
{
protected:
    void SetUp() override
    {
        ConditionPaneTest::SetUp();
        mSpot = new QVView(QRectF(0, 0, 558, 10));
        mWindow->contentView()->addSubview(mSpot);
        mAddMenu = new QVPopUpButton(QRectF(0, 0, 10, 10));
        mAddMenu->setHidden(true);
        mWindow->contentView()->addSubview(mAddMenu);
        mMatch = new QVPopUpButton(QRectF(0, 0, 100, 22));
        mMatch->setItemTitles({u"any"_qs, u"all"_qs, u"none"_qs, u"not all"_qs});
        mWindow->contentView()->addSubview(mMatch);
        mEditor.setInsertionSpot(mSpot);
        mEditor.setNewConditionMenuButton(mAddMenu);
        mEditor.setMatchButton(mMatch);
        mEditor.setDelegate(&mHost);
        mWindow->show();
        ASSERT_TRUE(TestSupport::ActivateForTest(mWindow.get()));
    }

    static QString TitleOf(ConditionType type)
    {
        for (const auto& prototype : AddRemoveConditionController::SortedPrototypes())
            if (prototype->GetConditionType() == type)
                return prototype->GetConditionTypeDescription();
        return {};
    }

    // The add row's button pressed and `title` chosen from the menu it opens.
    ::testing::AssertionResult AddFromMenu(const QString& title)
    {
        AddRemoveEntryController* last = mEditor.list()->entryControllerAtIndex(mEditor.list()->countOfEntries() - 1);
        QVButton* add = last->hasInfo() ? last->addButton() : last->addAloneButton();
        if (!add)
            return ::testing::AssertionFailure() << "no add button";
        TestSupport::MenuDriver driver(mAddMenu->menu());
        add->performClick(nullptr);
        if (!TestSupport::RunMainLoopUntil([&] { return mAddMenu->menu()->isVisible(); }, 5))
            return ::testing::AssertionFailure() << "the add menu did not open";
        return driver.Choose(title);
    }

    Host mHost;
    AddRemoveConditionController mEditor;
    QPointer<QVView> mSpot;
    QPointer<QVPopUpButton> mAddMenu;
    QPointer<QVPopUpButton> mMatch;
};

TEST_F(ConditionListEditor, TheAddMenuListsEveryTypeSortedByItsSortDescription)
{
    const auto& prototypes = AddRemoveConditionController::SortedPrototypes();
    ASSERT_EQ(prototypes.size(), size_t(kConditionTypeCount));
    for (size_t i = 1; i < prototypes.size(); ++i)
        EXPECT_LE(prototypes[i - 1]->GetConditionTypeSortDescription().compare(
                      prototypes[i]->GetConditionTypeSortDescription()),
                  0);
    mEditor.setConditionList(CConditionList());
    mEditor.setupNewConditionMenu();
    ASSERT_EQ(mAddMenu->itemTitles().size(), kConditionTypeCount);
    EXPECT_EQ(mAddMenu->itemTitles().first(), prototypes.front()->GetConditionTypeDescription());
}

TEST_F(ConditionListEditor, OptionOpensTheAddMenuForHelpAndClosingRestoresIt)
{
    mEditor.setConditionList(CConditionList());
    mEditor.setupNewConditionMenu();
    const QStringList plain = mAddMenu->itemTitles();
    AddRemoveEntryController* addRow = mEditor.list()->entryControllerAtIndex(0);
    QTest::keyPress(mWindow->window(), Qt::Key_Alt, Qt::AltModifier);
    QTest::mousePress(addRow->addAloneButton()->button(), Qt::LeftButton, Qt::AltModifier);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return mAddMenu->menu()->isVisible(); }, 5));
    QTest::keyRelease(mWindow->window(), Qt::Key_Alt);
    QStringList help;
    for (QVMenuItem* item : mAddMenu->menu()->items())
        help << item->title();
    EXPECT_EQ(mAddMenu->action(), QByteArray("doHelpOnCondition:"));
    mAddMenu->menu()->close();
    QTest::mouseRelease(addRow->addAloneButton()->button(), Qt::LeftButton);
    ASSERT_EQ(help.size(), plain.size());
    for (qsizetype i = 0; i < plain.size(); ++i)
        EXPECT_EQ(help[i], u"Help: "_qs + plain[i]);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return mAddMenu->action() == "doAddCondition:"; }, 5));
    EXPECT_EQ(mAddMenu->itemTitles(), plain);
    EXPECT_EQ(mHost.reports, 0);
}

TEST_F(ConditionListEditor, AnEmptyListAddsTheChosenTypeWithItsDefaultsAndFocusesItsPane)
{
    mEditor.setConditionList(CConditionList());
    ASSERT_EQ(mEditor.list()->countOfEntries(), 1);
    EXPECT_FALSE(mEditor.list()->entryControllerAtIndex(0)->hasInfo());

    ASSERT_TRUE(AddFromMenu(TitleOf(ConditionType::Calculation)));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return mHost.reports > 0; }, 5));
    ASSERT_EQ(mHost.stored.GetCount(), 1);
    const auto* added = dynamic_cast<const CCalculationCondition*>(&mHost.stored.GetCondition(0));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->mText, CCalculationCondition().mText);

    AddRemoveConditionEntryController* row = mEditor.row(0);
    ASSERT_NE(row, nullptr);
    auto* pane = dynamic_cast<CCalculationConditionEditor*>(row->pane());
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return pane->calculationField() && pane->calculationField()->lineEdit()->hasFocus(); }, 5));
}

TEST_F(ConditionListEditor, AnEditInAPaneReportsTheWholeListAndKeepsTheRows)
{
    CConditionList conditions;
    conditions.AppendCondition(std::make_unique<CVariableCondition>());
    conditions.AppendCondition(std::make_unique<CCalculationCondition>());
    mEditor.setConditionList(conditions);
    AddRemoveConditionEntryController* row = mEditor.row(1);
    ASSERT_NE(row, nullptr);
    auto* pane = dynamic_cast<CCalculationConditionEditor*>(row->pane());
    ASSERT_NE(pane, nullptr);

    Type(pane->calculationField(), u"+2"_qs);
    ASSERT_GT(mHost.reports, 0);
    ASSERT_EQ(mHost.stored.GetCount(), 2);
    EXPECT_EQ(dynamic_cast<const CCalculationCondition&>(mHost.stored.GetCondition(1)).mText, u"1+2"_qs);
    EXPECT_EQ(mEditor.row(1), row);
    EXPECT_EQ(row->pane(), pane);

    // The match mode changes the list, not the rows.
    const int before = mHost.reports;
    mMatch->selectItemAtIndex(CConditionList::kNone);
    mEditor.doConditionListMatchChanged(mMatch);
    EXPECT_EQ(mHost.reports, before + 1);
    EXPECT_EQ(mHost.stored.GetMatch(), CConditionList::kNone);
    EXPECT_EQ(mEditor.row(1), row);

    // Removing the first row leaves the calculation.
    mEditor.row(0)->doRemove(nullptr);
    ASSERT_EQ(mHost.stored.GetCount(), 1);
    EXPECT_EQ(mHost.stored.GetCondition(0).GetConditionType(), ConditionType::Calculation);
}

TEST_F(ConditionListEditor, ARowKeepsItsPaneForTheSameTypeAndSwapsItForAnother)
{
    CConditionList conditions;
    conditions.AppendCondition(std::make_unique<CCalculationCondition>());
    mEditor.setConditionList(conditions);
    AddRemoveConditionEntryController* row = mEditor.row(0);
    ASSERT_NE(row, nullptr);
    ConditionEditorProtocol* first = row->pane();
    ASSERT_NE(first, nullptr);

    CCalculationCondition other;
    other.mText = u"2"_qs;
    row->setCondition(&other);
    EXPECT_EQ(row->pane(), first);

    CVariableCondition variable;
    row->setCondition(&variable);
    ConditionEditorProtocol* swapped = row->pane();
    ASSERT_NE(swapped, nullptr);
    EXPECT_EQ(dynamic_cast<CCalculationConditionEditor*>(swapped), nullptr);
    EXPECT_EQ(swapped->condition()->GetConditionType(), ConditionType::Variable);
    const int expected = int(swapped->view()->bounds().height()) + AddRemoveConditionEntryController::BaseHeight() + 3;
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return int(row->view()->frame().height()) == expected; }, 5));
    EXPECT_EQ(row->descriptionField()->stringValue(), variable.GetConditionEditorDescription());
}

// A pane that reports an edit as soon as it is given a condition, as a careless pane might.
class EagerPane : public ConditionEditorProtocol
{
public:
    EagerPane() : mView(new QVView(QRectF(0, 0, 558, 40))) {}
    ~EagerPane() override { delete mView.data(); }
    QVView* view() const override { return mView; }
    void SetupWithController(QObject* row) override { mRow = row; }
    QObject* setCondition(const CBaseCondition* condition) override
    {
        mCondition = condition->Clone();
        if (auto* row = dynamic_cast<ConditionEditorRow*>(mRow.data()))
            row->conditionEditorSave(this);
        return nullptr;
    }
    const CBaseCondition* condition() const override { return mCondition.get(); }
    void entryWasRemoved() override {}

private:
    QPointer<QVView> mView;
    QPointer<QObject> mRow;
    std::unique_ptr<CBaseCondition> mCondition;
};

TEST_F(ConditionListEditor, ASaveWhileTheRowLoadsItsConditionIsRefused)
{
    ConditionEditorRegistry::Register(CBaseCondition::ConditionEditorFor(ConditionType::Calculation),
                                      [] { return std::make_unique<EagerPane>(); });
    CConditionList conditions;
    conditions.AppendCondition(std::make_unique<CCalculationCondition>());
    const qsizetype before = AssertionsSoFar();
    mEditor.setConditionList(conditions);
    ASSERT_NE(dynamic_cast<EagerPane*>(mEditor.row(0)->pane()), nullptr);
    EXPECT_EQ(mHost.reports, 0);
    EXPECT_GT(AssertionsSoFar(), before);
    EXPECT_TRUE(TestSupport::LogLines().join(u'\n').contains(u"!i_ignoreChanges"_qs));
    // Once loaded, the row passes the pane's edits on.
    mEditor.row(0)->conditionEditorSave(mEditor.row(0)->pane());
    EXPECT_EQ(mHost.reports, 1);
    ConditionEditorRegistry::InstallConditionEditors();
}

TEST_F(ConditionListEditor, EveryTypeLoadsInARowAndSavesBackUnchanged)
{
    CConditionList conditions;
    for (int32_t type = 0; type < kConditionTypeCount; ++type)
    {
        auto condition = CBaseCondition::Create(ConditionType(type));
        ASSERT_NE(condition, nullptr) << type;
        condition->UpdateToDefaultValues(false);
        conditions.AppendCondition(std::move(condition));
    }
    conditions.SetMatch(CConditionList::kNotAll);
    mEditor.setConditionList(conditions);
    // The last row carries the add button.
    ASSERT_EQ(mEditor.list()->countOfEntries(), kConditionTypeCount);
    for (int32_t type = 0; type < kConditionTypeCount; ++type)
    {
        SCOPED_TRACE(kConditionTypeNames[type]);
        AddRemoveConditionEntryController* row = mEditor.row(type);
        ASSERT_NE(row, nullptr);
        ASSERT_NE(row->pane(), nullptr);
        ASSERT_NE(row->condition(), nullptr);
        EXPECT_EQ(row->condition()->GetConditionType(), ConditionType(type));
        EXPECT_EQ(row->descriptionField()->stringValue(), conditions.GetCondition(type).GetConditionEditorDescription());
        row->conditionEditorSave(row->pane());
    }
    EXPECT_EQ(mHost.reports, kConditionTypeCount);
    EXPECT_EQ(mHost.stored.CopyToPropertyList(), conditions.CopyToPropertyList());
}
} // namespace ConditionListEditorTests
