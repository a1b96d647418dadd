// The rows of the macro editor's action list: a row finds its action by number on every call,
// opens only when its kind has a pane, marks long time-outs and notes on its gear, shows one
// warning at a time (the pane's over the regular-expression check), renames its action, warns
// of a key held in the macro's last action, opens every row at once on an Alt-click, and lets
// clicks through the dimming of a disabled action.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include "ActionEditors/ActionEditorRegistry.h"
#include "Actions/Framework/HBaseAction.h"
#include "Actions/Text/ASearchReplace.h"
#include "ActionRowsTestPane.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVWindow.h"
#include "MacroEditWindowTest.h"
#include "MacrosWindow/ActionList/ActionViewListItem.h"
#include "MacrosWindow/ActionList/ActionViewListItemActionButton.h"
#include "MacrosWindow/ActionList/ActionViewListItemController.h"
#include "MacrosWindow/ActionList/ActionViewListController.h"
#include "TestSupport.h"

namespace
{
QString ActionRowsUID(int n)
{
    return QStringLiteral("7E2E0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

QVariantMap ActionRowsComment(const QString& title, qint64 uid, QVariantMap extra = {})
{
    extra.insert(QStringLiteral("MacroActionType"), QStringLiteral("Comment"));
    extra.insert(QStringLiteral("Title"), title);
    extra.insert(QStringLiteral("Text"), QStringLiteral("text"));
    extra.insert(QStringLiteral("ActionUID"), uid);
    return extra;
}

QVariantMap ActionRowsOfType(const QString& type, qint64 uid, QVariantMap extra = {})
{
    extra.insert(QStringLiteral("MacroActionType"), type);
    extra.insert(QStringLiteral("ActionUID"), uid);
    return extra;
}

class ActionRowsTest : public MacroEditWindowTest
{
protected:
    void TearDown() override
    {
        ActionRowsTestPane::Unregister();
        MacroEditWindowTest::TearDown();
    }
    void Open(const QVariantList& actions)
    {
        ActionEditorRegistry::InstallActionEditors();
        OpenOver(QVariantList{QVariantMap{
            {QStringLiteral("UID"), ActionRowsUID(1)},
            {QStringLiteral("Name"), QStringLiteral("Work")},
            {QStringLiteral("Macros"),
             QVariantList{QVariantMap{{QStringLiteral("UID"), ActionRowsUID(101)},
                                      {QStringLiteral("Name"), QStringLiteral("Rows")},
                                      {QStringLiteral("Triggers"), QVariantList()},
                                      {QStringLiteral("Actions"), actions}}}}}});
        mPane->setMacro(MMacroSerializedObject::FindMacroByUID(ActionRowsUID(101)));
        mList = mPane->rootActionViewListController();
        ASSERT_NE(mList, nullptr);
    }
    ActionViewListItemController* Row(int64_t uid) const
    {
        for (const auto& row : mList->rows())
            if (const HBaseAction* action = row->safeMacroAction(); action && action->GetActionUID() == uid)
                return row.get();
        return nullptr;
    }

    ActionViewListController* mList = nullptr;
};

TEST_F(ActionRowsTest, TheRowLayoutPassesTheLint)
{
    ActionViewListItemController::InstallClasses();
    QFile file(u":/Editor/Layouts/ActionViewListItem.json"_qs);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QVLayoutLoader::Lint(u"ActionViewListItem"_qs, file.readAll()).join('\n').toStdString(), "");
}

TEST_F(ActionRowsTest, APaneRowOpensWhereATitleOnlyRowStaysClosed)
{
    ActionRowsTestPane::Register();
    Open({ActionRowsComment(u"With pane"_qs, 1, {{u"IsDisclosed"_qs, true}}),
          ActionRowsOfType(u"ShowAll"_qs, 2, {{u"IsDisclosed"_qs, true}})});

    ActionViewListItemController* pane = Row(1);
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->canDisclose());
    EXPECT_TRUE(pane->disclosed());
    ASSERT_NE(pane->actionDetailView(), nullptr);
    auto* testPane = qobject_cast<ActionRowsTestPane*>(pane->pane());
    ASSERT_NE(testPane, nullptr);
    EXPECT_EQ(testPane->initialized, 1);
    EXPECT_EQ(testPane->parentInits, 1);
    EXPECT_TRUE(pane->safeMacroAction()->IsDisclosed());

    // No pane registered for the type: a title-only row, saved disclosed or not.
    ActionViewListItemController* titleOnly = Row(2);
    ASSERT_NE(titleOnly, nullptr);
    EXPECT_FALSE(titleOnly->canDisclose());
    EXPECT_TRUE(titleOnly->actionDisclosureButton()->isHidden());
    EXPECT_FALSE(titleOnly->disclosed());
    EXPECT_FALSE(titleOnly->safeMacroAction()->IsDisclosed());
    EXPECT_EQ(titleOnly->pane(), nullptr);
    EXPECT_EQ(titleOnly->view()->frame().height(), ActionViewListItemController::UndisclosedRowHeight());

    // Closing and opening again loads nothing twice.
    pane->setDisclosed(false, false, false);
    EXPECT_FALSE(pane->safeMacroAction()->IsDisclosed());
    pane->setDisclosed(true, false, false);
    EXPECT_EQ(testPane->initialized, 1);
}

TEST_F(ActionRowsTest, ARowWhoseActionWentDoesNothing)
{
    Open({ActionRowsComment(u"Going"_qs, 1)});
    ActionViewListItemController* row = Row(1);
    ASSERT_NE(row, nullptr);
    const QString title = *row->actionTitleTextField()->stringValue();
    row->clearMacroAction();
    EXPECT_EQ(row->safeMacroAction(), nullptr);
    row->updateTitle();
    row->updateGearIcon();
    row->doUpdateEnableDisplay();
    row->madeChange(u"Action Change"_qs);
    row->viewListItemDidDoubleClick();
    EXPECT_EQ(row->viewListItemAccessibilityString(), std::nullopt);
    EXPECT_EQ(*row->actionTitleTextField()->stringValue(), title);
    EXPECT_TRUE(mSaved.isEmpty());
}

TEST_F(ActionRowsTest, TheCurrentRowTableKeepsTheLaterRowOfAnAction)
{
    Open({ActionRowsComment(u"Twice"_qs, 1)});
    const QString uid = u"1"_qs;
    auto earlier = ActionViewListItemController::Create(nullptr, 1);
    auto later = ActionViewListItemController::Create(nullptr, 1);
    ASSERT_TRUE(earlier && later);
    EXPECT_EQ(ActionViewListItemController::actionViewListItemControllerForActionUID(uid), later);
    earlier->viewListItemWillBeRemovedFromViewList();
    earlier.reset();
    EXPECT_EQ(ActionViewListItemController::actionViewListItemControllerForActionUID(uid), later);
    later->viewListItemWillBeRemovedFromViewList();
    EXPECT_EQ(ActionViewListItemController::actionViewListItemControllerForActionUID(uid), nullptr);

    // An image-only row is never entered.
    HBaseAction* action = HBaseAction::GetActionForActionUID(1);
    auto image = ActionViewListItemController::CreateForImageOnly(nullptr, action);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->isTemporaryMacroActionForImage());
    EXPECT_EQ(ActionViewListItemController::actionViewListItemControllerForActionUID(uid), nullptr);
}

TEST_F(ActionRowsTest, TheGearMarksTimeOutsAndNotes)
{
    Open({ActionRowsOfType(u"Search"_qs, 1), ActionRowsComment(u"Noted"_qs, 2)});
    struct Case
    {
        const char* name;
        int64_t uid;
        double timeOut; // 0: the type's own
        QString notes;
        int timeoutState;
        int extraState;
    };
    const Case cases[] = {
        {"just under 99 hours", 1, 356399, {}, 2, 0},
        {"99 hours", 1, 356400, {}, 1, 0},
        {"no time-out", 2, 0, {}, 0, 0},
        {"notes without extra items", 2, 0, u"a note"_qs, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ActionViewListItemController* row = Row(c.uid);
        ASSERT_NE(row, nullptr);
        HBaseAction* action = row->safeMacroAction();
        if (c.timeOut > 0)
            action->SetTimeOutPeriod(c.timeOut);
        action->SetActionNotes(c.notes);
        row->updateGearIcon();
        EXPECT_EQ(row->actionPopupButton()->cell().timeoutState(), c.timeoutState);
        EXPECT_EQ(row->actionPopupButton()->cell().extraState(), c.extraState);
    }
}

TEST_F(ActionRowsTest, ThePaneWarningTakesPrecedenceOverTheRegexWarning)
{
    Open({ActionRowsOfType(u"SearchReplace"_qs, 1)});
    ActionViewListItemController* row = Row(1);
    ASSERT_NE(row, nullptr);
    auto* search = dynamic_cast<ASearchReplace*>(row->safeMacroAction());
    ASSERT_NE(search, nullptr);
    search->SetSearchType(kSearchReplaceCaseSensitiveString);
    search->SetSearch(u"^start"_qs);
    const double titleWidth = row->actionTitleTextField()->frame().width();
    row->madeChange(u"Action Change"_qs);
    EXPECT_EQ(row->currentWarning(), ActionViewListItemController::kRegexWarning());
    EXPECT_FALSE(row->warningButton()->isHidden());
    const double narrowed = row->actionTitleTextField()->frame().width();
    EXPECT_EQ(narrowed, titleWidth - row->warningButton()->frame().width() - 5);

    row->setWarning(u"From the pane"_qs);
    EXPECT_EQ(row->currentWarning(), u"From the pane"_qs);
    row->setWarning(std::nullopt);
    EXPECT_EQ(row->currentWarning(), ActionViewListItemController::kRegexWarning());
    EXPECT_FALSE(row->warningButton()->isHidden());
    EXPECT_EQ(row->actionTitleTextField()->frame().width(), narrowed);

    search->SetSearch(u"plain"_qs);
    row->madeChange(u"Action Change"_qs);
    EXPECT_EQ(row->currentWarning(), std::nullopt);
    EXPECT_TRUE(row->warningButton()->isHidden());
    EXPECT_EQ(row->actionTitleTextField()->frame().width(), titleWidth);
}

TEST(ActionRowRegexCheck, TextsThatLookLikeRegularExpressions)
{
    const std::pair<const char*, bool> cases[] = {
        {"^a", true}, {"a$", true}, {"x).*", true}, {"a.+", true}, {"[ab]+", true},
        {".", false}, {"()", false}, {"a*", false}, {"a+b", false}, {"", false},
    };
    for (const auto& [text, suspicious] : cases)
        EXPECT_EQ(ActionViewListItemController::LooksLikeRegex(QString::fromUtf8(text)), suspicious) << text;
}

TEST_F(ActionRowsTest, RenamingToTheAutomaticDescriptionOrNothingRemovesTheName)
{
    Open({ActionRowsComment(u"Plain"_qs, 1)});
    ActionViewListItemController* row = Row(1);
    ASSERT_NE(row, nullptr);
    HBaseAction* action = row->safeMacroAction();
    const QString automatic = action->InternalGetActionDescriptionString();
    const auto rename = [&](const QString& text) {
        row->doRename();
        EXPECT_FALSE(row->actionName()->isHidden());
        EXPECT_EQ(row->actionName()->placeholderString(), automatic);
        QLineEdit* edit = row->actionName()->lineEdit();
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return edit->hasFocus(); }, 5));
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(row->actionName()->isHidden());
    };
    rename(u"  Given name  "_qs);
    EXPECT_EQ(action->GetActionName(), u"Given name"_qs);
    EXPECT_EQ(*row->actionTitleTextField()->stringValue(), u"Given name"_qs);
    EXPECT_EQ(mSaved.last(), u"Action Name Change"_qs);
    rename(automatic);
    EXPECT_EQ(action->GetActionName(), QString());
    rename(u"Again"_qs);
    rename(QString());
    EXPECT_EQ(action->GetActionName(), QString());
    EXPECT_EQ(*row->actionTitleTextField()->stringValue(), automatic);
}

TEST_F(ActionRowsTest, AHeldKeyWarnsOnlyInTheLastRowOfTheMacrosOwnList)
{
    Open({ActionRowsOfType(u"Group"_qs, 10, {{u"IsDisclosed"_qs, true},
                                               {u"ActionListDisclosed"_qs, true},
                                               {u"Actions"_qs, QVariantList{ActionRowsComment(u"Inner"_qs, 11)}}}),
          ActionRowsComment(u"Last"_qs, 20)});
    struct Case
    {
        int64_t uid;
        bool warns;
    };
    for (const Case& c : {Case{20, true}, Case{11, false}, Case{10, false}})
    {
        SCOPED_TRACE(c.uid);
        ActionViewListItemController* row = Row(c.uid);
        ASSERT_NE(row, nullptr);
        row->updatePressHoldWarning(1);
        EXPECT_EQ(row->currentWarning().has_value(), c.warns);
        if (c.warns)
        {
            EXPECT_EQ(*row->currentWarning(), ActionViewListItemController::kPressHoldWarning());
        }
        row->updatePressHoldWarning(0);
        EXPECT_EQ(row->currentWarning(), std::nullopt);
    }
}

TEST_F(ActionRowsTest, AltClickOnATriangleTogglesEveryShownRowAsOneChange)
{
    ActionRowsTestPane::Register();
    const QVariantMap closed{{u"IsDisclosed"_qs, false}};
    Open({ActionRowsComment(u"One"_qs, 1, closed), ActionRowsComment(u"Two"_qs, 2, closed),
          ActionRowsComment(u"Three"_qs, 3, closed)});
    ASSERT_TRUE(Row(1) && Row(2) && Row(3));
    QAbstractButton* triangle = Row(2)->actionDisclosureButton()->button();
    ASSERT_NE(triangle, nullptr);
    mSaved.clear();
    QTest::mouseClick(triangle, Qt::LeftButton, Qt::AltModifier);
    for (int64_t uid : {1, 2, 3})
    {
        EXPECT_TRUE(Row(uid)->disclosed()) << uid;
        EXPECT_TRUE(Row(uid)->safeMacroAction()->IsDisclosed()) << uid;
    }
    EXPECT_EQ(mSaved, QStringList{u"Disclosure Change"_qs});

    // A plain click closes its own row only.
    mSaved.clear();
    QTest::mouseClick(Row(1)->actionDisclosureButton()->button(), Qt::LeftButton);
    EXPECT_FALSE(Row(1)->disclosed());
    EXPECT_TRUE(Row(2)->disclosed());
    EXPECT_EQ(mSaved, QStringList{u"Disclosure Change"_qs});
}

TEST_F(ActionRowsTest, AClickOnADisabledRowReachesTheControlBelowItsDimming)
{
    ActionRowsTestPane::Register();
    Open({ActionRowsComment(u"Disabled"_qs, 1, {{u"IsActive"_qs, false}})});
    ActionViewListItemController* row = Row(1);
    ASSERT_NE(row, nullptr);
    auto* card = row->actionViewListItem();
    ASSERT_TRUE(card->disabled());
    ASSERT_NE(card->disabledView(), nullptr);
    EXPECT_FALSE(card->disabledView()->isHidden());
    EXPECT_EQ(row->viewListItemAccessibilityString(), row->safeMacroAction()->GetActionDescriptionString() + u". Disabled"_qs);
    EXPECT_EQ(row->viewListItemAccessibilityRoleDescription(), u"Action Group"_qs);

    // The pane loaded after the dimming: the dimming stays on top.
    row->setDisclosed(true, false, false);
    ASSERT_NE(row->actionDetailView(), nullptr);
    EXPECT_EQ(card->children().last(), card->disabledView());

    // Routed as the window routes a real press: through the window, to the widget under it. The
    // row shown alone in a window of its own, so nothing else of the editor lies over it.
    QVWindow window(QRectF(100, 100, 420, 60));
    auto alone = ActionViewListItemController::Create(nullptr, 1);
    ASSERT_NE(alone, nullptr);
    alone->setDisclosed(true, false, false);
    window.contentView()->addSubview(alone->view());
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    ASSERT_FALSE(alone->actionViewListItem()->disabledView()->isHidden());
    QAbstractButton* triangle = alone->actionDisclosureButton()->button();
    const QPoint at = triangle->mapTo(&window, triangle->rect().center());
    ASSERT_TRUE(alone->actionViewListItem()->disabledView()->geometry().contains(
        alone->actionViewListItem()->mapFrom(&window, at)));
    ASSERT_EQ(window.childAt(at), triangle);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return !alone->disclosed(); }, 5));
    alone->view()->removeFromSuperview();
}

TEST_F(ActionRowsTest, FocusInAPaneSelectsItsRow)
{
    ActionRowsTestPane::Register();
    Open({ActionRowsComment(u"One"_qs, 1, {{u"IsDisclosed"_qs, true}}),
          ActionRowsComment(u"Two"_qs, 2, {{u"IsDisclosed"_qs, true}})});
    auto* pane = qobject_cast<ActionRowsTestPane*>(Row(2)->pane());
    ASSERT_TRUE(pane && pane->field());
    mList->actionsViewList()->setSingleSelectedView(Row(1)->view());
    pane->field()->lineEdit()->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return Row(2)->view()->selected(); }, 5));
    EXPECT_FALSE(Row(1)->view()->selected());
}
} // namespace
