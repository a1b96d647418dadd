// What the macro editor offers about its actions beyond editing them: which rows copy, export and
// share take, copying them as HTML, the export and import panels, the rows of a contextual-menu
// click, the search marking after one action changed, and the window following the list's
// selection.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "Actions/Framework/HActionList.h"
#include "Actions/ControlFlow/AComment.h"
#include "Actions/Framework/HBaseAction.h"
#include "Descriptions/HBaseActionDescription.h"
#include "HIFramework/QVOpenPanel.h"
#include "HIFramework/QVSavePanel.h"
#include "HIFramework/QVWindowExtensions.h"
#include "Macros/MMacro.h"
#include "MacroEditWindowTest.h"
#include "MacrosWindow/ActionList/ActionViewListController.h"
#include "MacrosWindow/AddActionByName.h"
#include "MacrosWindow/NewAction.h"
#include "Defines/QVPreferences.h"
#include "Platform/Clock.h"
#include "Platform/MemoryPasteboard.h"
#include "Platform/Pasteboard.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XPropertyList.h"

using TestSupport::RunMainLoopUntil;

namespace MacroEditCopyActionsTests
{
QString CopyActionsUID(int n)
{
    return QStringLiteral("7E2C0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('6'));
}

QVariantMap CopyActionsComment(const QString& title, qint64 uid)
{
    return {{QStringLiteral("MacroActionType"), QStringLiteral("Comment")},
            {QStringLiteral("Title"), title},
            {QStringLiteral("Text"), QStringLiteral("text")},
            {QStringLiteral("ActionUID"), uid}};
}

// An action list of its own inside a row of the macro's list, as an if, loop or group action
// holds one: the focus in it names it the innermost list.
struct CopyActionsNestedList
{
    std::shared_ptr<HActionList> actions = std::make_shared<HActionList>();
    QPointer<ViewList> view;
    std::unique_ptr<ActionViewListController> controller;
};

class MacroEditCopyActionsTest : public MacroEditWindowTest
{
protected:
    void SetUp() override
    {
        OpenOver(QVariantList{QVariantMap{
            {QStringLiteral("UID"), CopyActionsUID(1)},
            {QStringLiteral("Name"), QStringLiteral("Kitchen")},
            {QStringLiteral("Macros"),
             QVariantList{QVariantMap{{QStringLiteral("UID"), CopyActionsUID(101)},
                                      {QStringLiteral("Name"), QStringLiteral("Bake")},
                                      {QStringLiteral("Triggers"), QVariantList()},
                                      {QStringLiteral("Actions"),
                                       QVariantList{CopyActionsComment(u"Flour"_qs, 1), CopyActionsComment(u"Water"_qs, 2),
                                                    CopyActionsComment(u"Salt"_qs, 3)}}}}}}});
        // After the desktop, which brings a clipboard of its own.
        mPasteboard = std::make_shared<Platform::MemoryPasteboard>();
        Platform::XPasteboard::Install(mPasteboard);
        mPane->setMacro(Macro());
        mList = mPane->rootActionViewListController();
        ASSERT_NE(mList, nullptr);
        ASSERT_EQ(Rows().size(), 3);
    }
    void TearDown() override
    {
        mNested.controller.reset();
        if (QDialog* sheet = mWindow ? qvr::attachedSheet(mWindow->window()) : nullptr)
            sheet->reject();
        TestSupport::RunPendingEvents();
        MacroEditWindowTest::TearDown();
        Platform::XPasteboard::Install(nullptr);
    }

    static MMacro* Macro() { return MMacroSerializedObject::FindMacroByUID(CopyActionsUID(101)); }
    QList<ViewListItem*> Rows() const { return mList->actionsViewList()->visibleSubviews(); }
    void Select(const QList<int>& rows)
    {
        QList<ViewListItem*> views;
        for (int row : rows)
            views.append(Rows()[row]);
        mList->actionsViewList()->setSelectedViews(views);
    }
    // Row positions of `rows` in the macro's list; -1 for a row of another list.
    QList<int> Positions(const QList<ViewListItem*>& rows) const
    {
        QList<int> positions;
        for (ViewListItem* row : rows)
            positions << int(Rows().indexOf(row));
        return positions;
    }
    void FocusActions() { mWindow->window()->makeFirstResponder(mList->actionsViewList()); }
    void FocusElsewhere() { mWindow->window()->makeFirstResponder(mWindow->macrosViewList()); }
    // An empty action list inside the macro list's row `row`.
    void NestEmptyListIn(int row)
    {
        mNested.view = new ViewList(QRectF(20, 4, 300, 20));
        Rows()[row]->addSubview(mNested.view);
        mNested.controller = std::make_unique<ActionViewListController>(mNested.view, mPane);
        mNested.controller->setActions(mNested.actions);
    }
    // The panel the pane shows as a sheet on its window.
    template <typename Panel>
    Panel* ShownPanel() const
    {
        Panel* panel = nullptr;
        RunMainLoopUntil([&] {
            panel = qobject_cast<Panel*>(qvr::attachedSheet(mWindow->window()));
            if (!panel)
                panel = mWindow->window()->findChild<Panel*>();
            return panel && panel->isVisible();
        });
        return panel;
    }
    // As the user does: the folder, the name typed, Return.
    static void ChooseInPanel(QFileDialog* panel, const QString& path)
    {
        panel->setDirectory(QFileInfo(path).absolutePath());
        auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        name->setText(QFileInfo(path).fileName());
        QTest::keyClick(name, Qt::Key_Return);
        EXPECT_TRUE(RunMainLoopUntil([&] { return !panel->isVisible(); }));
        TestSupport::RunPendingEvents();
    }

    std::shared_ptr<Platform::MemoryPasteboard> mPasteboard;
    ActionViewListController* mList = nullptr;
    CopyActionsNestedList mNested;
};

TEST_F(MacroEditCopyActionsTest, TheRowsACopyTakes)
{
    enum Focus
    {
        kActions,
        kElsewhere,
        kEmptyNestedList,
    };
    struct Case
    {
        const char* name;
        Focus focus;
        QList<int> selected;
        int clickedRow; // -1: the command, not a row's menu
        QList<int> expected;
    } cases[] = {
        {"nothing selected: every row", kActions, {}, -1, {0, 1, 2}},
        {"the selection", kActions, {0, 2}, -1, {0, 2}},
        {"the focus elsewhere: nothing", kElsewhere, {1}, -1, {}},
        {"a row of the selection: the selection", kElsewhere, {0, 1}, 1, {0, 1}},
        {"a row outside the selection: the row alone", kElsewhere, {0, 1}, 2, {2}},
        // The row of the action that holds the empty list.
        {"an empty nested list focused", kEmptyNestedList, {}, -1, {1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.focus == kEmptyNestedList)
        {
            NestEmptyListIn(1);
            mWindow->window()->makeFirstResponder(mNested.view);
            EXPECT_EQ(mPane->deepestActionViewListController(), mNested.controller.get());
        }
        else
            c.focus == kActions ? FocusActions() : FocusElsewhere();
        // After the focus: a list that takes the focus may choose a row.
        Select(c.selected);
        ActionViewListItemController* row = c.clickedRow < 0 ? nullptr : mList->controllerAtIndex(c.clickedRow);
        EXPECT_EQ(Positions(mPane->actionsForCopyAsForViewListItem(row)), c.expected);
        if (c.clickedRow < 0)
        {
            EXPECT_EQ(mPane->canCopyActionsAsText(), !c.expected.isEmpty());
            EXPECT_EQ(mPane->canCopyActionsAsImage(), !c.expected.isEmpty());
            EXPECT_EQ(mPane->canExportActions(), !c.expected.isEmpty());
            EXPECT_EQ(mPane->actionsAsImage().has_value(), !c.expected.isEmpty());
            // Sharing asks for a selection in the focused list.
            EXPECT_EQ(mPane->shouldShareActions(), c.focus == kActions && !c.selected.isEmpty());
        }
        mNested.controller.reset();
        delete mNested.view.data();
    }
}

TEST_F(MacroEditCopyActionsTest, AContextualMenuClickActsOnTheSelectionItIsPartOf)
{
    Select({0, 1});
    const auto positions = [&](int clicked) {
        QList<int> rows;
        for (const auto& controller : mPane->actionControllersForContextualMenuForItem(mList->controllerAtIndex(clicked)))
            rows << int(Rows().indexOf(controller->view()));
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    EXPECT_EQ(positions(1), (QList<int>{0, 1}));
    EXPECT_EQ(positions(2), QList<int>{2});
}

TEST_F(MacroEditCopyActionsTest, CopyAsTextIsAListOfTheActionsOnTheClipboard)
{
    FocusActions();
    Select({0, 2});
    const QString html = mPane->htmlForCopyActionsAsText();
    const QString flour = HBaseActionDescription::ActionDisplayHTML(*Macro()->GetActionList()->GetAction(0));
    const QString salt = HBaseActionDescription::ActionDisplayHTML(*Macro()->GetActionList()->GetAction(2));
    const QString water = HBaseActionDescription::ActionDisplayHTML(*Macro()->GetActionList()->GetAction(1));
    ASSERT_FALSE(flour.isEmpty());
    EXPECT_TRUE(html.startsWith(u"\n<ul class=\"IconList\">\n"_qs)) << html.toStdString();
    EXPECT_TRUE(html.endsWith(u"</ul>\n"_qs)) << html.toStdString();
    const qsizetype first = html.indexOf(u"<li>"_qs + flour + u"</li>"_qs);
    const qsizetype second = html.indexOf(u"<li>"_qs + salt + u"</li>"_qs);
    EXPECT_GE(first, 0);
    EXPECT_GT(second, first) << "in row order";
    EXPECT_FALSE(html.contains(water)) << "an action that is not selected";
    EXPECT_EQ(html.count(u"<li>"_qs), 2);

    // The page reaches the clipboard once the event loop turns, as markup with its text beside.
    const qint64 before = mPasteboard->ChangeCount();
    MacroEditDetailController::performCopyAsTextForViewListItems(mPane->actionsForCopyAs());
    EXPECT_EQ(mPasteboard->ChangeCount(), before) << "not before the loop turns";
    ASSERT_TRUE(RunMainLoopUntil([&] { return mPasteboard->ChangeCount() != before; }));
    const QVResult<QByteArray> page = mPasteboard->Read(u"text/html"_qs);
    ASSERT_TRUE(page);
    EXPECT_TRUE(QString::fromUtf8(*page).contains(u"<ul class=\"IconList\">"_qs));
    const QVResult<QByteArray> text = mPasteboard->Read(u"text/plain;charset=utf-8"_qs);
    ASSERT_TRUE(text);
    EXPECT_TRUE(QString::fromUtf8(*text).contains(u"Flour"_qs)) << text->toStdString();
}

TEST_F(MacroEditCopyActionsTest, TheExportPanelNamesASingleActionAndWritesTheFile)
{
    struct Case
    {
        const char* name;
        QList<int> selected;
        QString suggested;
        int written;
    } cases[] = {
        {"one action: its title", {1}, Macro()->GetActionList()->GetAction(1)->GetActionTitle(), 1},
        {"several: the default name", {0, 2}, qvr::localized(u"ExportActionsDefaultFileName"_qs), 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FocusActions();
        Select(c.selected);
        mPane->doExportActions();
        QVSavePanel* panel = ShownPanel<QVSavePanel>();
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->nameFieldStringValue(), c.suggested);
        EXPECT_EQ(panel->windowTitle(), qvr::localized(u"ExportActionsSaveTitle"_qs));
        const QString path = QDir::temp().filePath(QStringLiteral("export-%1.qvactions").arg(c.written));
        QFile::remove(path);
        ChooseInPanel(panel, path);
        const QVResult<QVariant> back = PlistReadFile(path);
        ASSERT_TRUE(back) << "nothing written at " << path.toStdString();
        const auto array = PlistArray(*back);
        ASSERT_TRUE(array);
        ASSERT_EQ(array->size(), c.written);
        EXPECT_TRUE(PlistEqual(array->first(),
                               Macro()->GetActionList()->GetAction(c.selected.first())->CopyToPropertyList(false)));
        // A cancelled panel writes nothing.
        QFile::remove(path);
        mPane->doExportActions();
        panel = ShownPanel<QVSavePanel>();
        ASSERT_TRUE(panel);
        panel->reject();
        TestSupport::RunPendingEvents();
        EXPECT_FALSE(QFile::exists(path));
    }
}

TEST_F(MacroEditCopyActionsTest, TheImportPanelReadsTheChosenFileAfterTheSelection)
{
    const QString path = QDir::temp().filePath(u"import-panel.qvactions"_qs);
    ASSERT_TRUE(PlistWriteFile(QVariantList{CopyActionsComment(u"Yeast"_qs, 7)}, path, PlistFormat::XML));
    FocusActions();
    Select({0});
    mPane->doImportActions();
    QVOpenPanel* panel = ShownPanel<QVOpenPanel>();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->allowsMultipleSelection());
    EXPECT_FALSE(panel->canChooseDirectories());
    ChooseInPanel(panel, path);
    QStringList titles;
    for (const auto& action : *Macro()->GetActionList())
        titles << static_cast<const AComment&>(*action).GetTitle();
    EXPECT_EQ(titles, (QStringList{u"Flour"_qs, u"Yeast"_qs, u"Water"_qs, u"Salt"_qs}));
    EXPECT_TRUE(mSaved.contains(u"Import Actions"_qs));
}

TEST_F(MacroEditCopyActionsTest, AChangedActionIsMatchedAgainAloneAWholeChangeMatchesEveryRow)
{
    mWindow->searchField()->setStringValue(u"flour"_qs);
    const auto matched = [&] {
        QList<bool> rows;
        for (int i = 0; i < 3; ++i)
            rows << mList->controllerAtIndex(i)->isMatched();
        return rows;
    };
    mPane->actionViewListChange(mList, u"Nothing"_qs);
    ASSERT_EQ(matched(), (QList<bool>{true, false, false}));
    // The first action no longer has the text; the last one gets it. Only the last is reported.
    static_cast<AComment*>(Macro()->GetActionList()->GetAction(0))->SetTitle(u"Rye"_qs);
    static_cast<AComment*>(Macro()->GetActionList()->GetAction(2))->SetTitle(u"More flour"_qs);
    mSaved.clear();
    mList->actionChangedAtIndex(2, u"Change Comment"_qs);
    EXPECT_EQ(matched(), (QList<bool>{true, false, true})) << "only the changed action is matched again";
    EXPECT_EQ(mSaved, QStringList{u"Change Comment"_qs});
    mPane->actionViewListChange(mList, u"Move Actions"_qs);
    EXPECT_EQ(matched(), (QList<bool>{false, false, true}));
    // No search: a change marks nothing.
    mWindow->searchField()->setStringValue(QString());
    mList->actionChangedAtIndex(0, u"Change Comment"_qs);
    EXPECT_EQ(matched(), (QList<bool>{false, false, true}));
}

TEST_F(MacroEditCopyActionsTest, TheWindowSavesItsSelectionWhenTheListSetsOne)
{
    mWindow->doClearUnnecessaryState(nullptr);
    ASSERT_TRUE(mWindow->savedSelectionState().isEmpty());
    Select({1});
    EXPECT_TRUE(RunMainLoopUntil([&] { return !mWindow->savedSelectionState().isEmpty(); }))
        << "the list's selection reached no window";
}

TEST_F(MacroEditCopyActionsTest, TheWindowsImportCommandWorksWhileTheMacroEditorShows)
{
    const QString path = QDir::temp().filePath(u"import-command.qvactions"_qs);
    ASSERT_TRUE(PlistWriteFile(QVariantList{CopyActionsComment(u"Sugar"_qs, 8)}, path, PlistFormat::XML));
    ASSERT_TRUE(mWindow->canImportActions());
    FocusActions();
    Select({2});
    mWindow->doImportActions();
    QVOpenPanel* panel = ShownPanel<QVOpenPanel>();
    ASSERT_TRUE(panel);
    ChooseInPanel(panel, path);
    QStringList titles;
    for (const auto& action : *Macro()->GetActionList())
        titles << static_cast<const AComment&>(*action).GetTitle();
    EXPECT_EQ(titles, (QStringList{u"Flour"_qs, u"Water"_qs, u"Salt"_qs, u"Sugar"_qs}));

    // With another detail shown there is no macro to import into: no panel opens.
    mWindow->hideMacroEditDetail();
    mWindow->showGroupEditDetail();
    EXPECT_FALSE(mWindow->canImportActions());
    mWindow->doImportActions();
    TestSupport::RunPendingEvents();
    EXPECT_EQ(qvr::attachedSheet(mWindow->window()), nullptr);
}

TEST_F(MacroEditCopyActionsTest, AnActionPickedByNameGoesAfterOrBeforeTheSelection)
{
    const struct
    {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        QStringList titles;
    } cases[] = {
        {"Return: after the selected row", Qt::NoModifier, {u"Flour"_qs, u"Water"_qs, u"+"_qs, u"Salt"_qs}},
        {"Shift-Return: before it", Qt::ShiftModifier, {u"Flour"_qs, u"+"_qs, u"Water"_qs, u"Salt"_qs}},
        // Option asks for the help page of the entry's action.
        {"Option-Return: nothing", Qt::AltModifier, {u"Flour"_qs, u"Water"_qs, u"Salt"_qs}},
    };
    QVPreferences::SetBoolean(QVPreferences::kAutoShowInsertActionByNameID, true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        QVPreferences::SetBoolean(QVPreferences::kAutoShowInsertActionByNameID, true);
        FocusActions();
        Select({1});
        mPane->doAddActionAction(nullptr);
        AddSimpleByName* picker = nullptr;
        ASSERT_TRUE(RunMainLoopUntil(
            [&] {
                picker = qvr::windowControllerWithClass<AddSimpleByName>();
                return picker && picker->window()->isKeyWindow();
            },
            5));
        ASSERT_NE(dynamic_cast<AddActionByName*>(picker), nullptr);
        EXPECT_EQ(picker->window()->windowTitle(), u"Insert Action By Name"_qs);
        // The entries by name, letter case ignored.
        QString previous;
        for (const AddSimpleByNameEntry& entry : picker->allEntries())
        {
            EXPECT_LE(QVLocalizedCaseInsensitiveCompare(previous, entry->byNameText()), 0) << entry->byNameText().toStdString();
            previous = entry->byNameText();
        }
        // The comment entry, chosen by its name.
        const auto comment = std::find_if(picker->allEntries().begin(), picker->allEntries().end(), [](const auto& entry) {
            const auto* action = dynamic_cast<const NewAction*>(entry.get());
            return action && action->actions()->GetAction(0)->GetActionType() == HActionType::Comment;
        });
        ASSERT_NE(comment, picker->allEntries().end());
        // The search runs at once: the window's own delayed work (its selection follows the
        // macro list, where no macro is chosen here) stays waiting on the test clock.
        QTest::keyClicks(picker->searchField()->textEdit(), (*comment)->byNameText());
        picker->spotlightLikeSearch(picker->spotlightLikeSearchController(), (*comment)->byNameText());
        ASSERT_FALSE(picker->matchingEntries().empty());
        EXPECT_EQ(picker->matchingEntries().front(), *comment);
        QPointer<AddSimpleByName> closing(picker);
        QTest::keyClick(picker->searchField()->textEdit(), Qt::Key_Return, c.modifiers);
        ASSERT_TRUE(RunMainLoopUntil([&] { return closing.isNull(); }, 20));
        QStringList titles;
        for (const auto& action : *Macro()->GetActionList())
        {
            const auto* note = dynamic_cast<const AComment*>(action.get());
            // The new comment has its default title: it is the one with a new number.
            titles << (note && action->GetActionUID() > 3 ? u"+"_qs : note ? note->GetTitle() : u"?"_qs);
        }
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(mSaved.contains(u"Add New Action"_qs), c.titles.size() == 4);
    }
    QVPreferences::Remove(QVPreferences::kAutoShowInsertActionByNameID);
}

} // namespace MacroEditCopyActionsTests
