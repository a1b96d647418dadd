// The smart group editor built from its layout over fixture smart groups: its one row per
// search string, adding, typing and removing rows with the focus where the user expects it,
// the commits (a search change reloads the macro lists, a name or icon change does not), and
// the read-only rows of the built-in smart group of all macros.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVWindow.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroSmartGroup.h"
#include "MacrosWindow/MacroSmartGroupEditDetailController.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "MacrosWindow/MacrosWindowUndo.h"
#include "Platform/Platform.h"
#include "TestSupport.h"
#include "UITestSupport.h"

namespace
{
QString SmartEditorUID(int n)
{
    return QStringLiteral("6E5A0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

QVariantMap SmartEditorGroup(const QString& name, int n, const QStringList& searches)
{
    QVariantList strings;
    for (const QString& search : searches)
        strings.append(search);
    return {{QStringLiteral("UID"), SmartEditorUID(n)}, {QStringLiteral("Name"), name},
            {QStringLiteral("SearchStrings"), strings}};
}

class MacroSmartGroupEditDetailTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVLayoutLoader::InstallToolkitClasses();
        EditorFields::InstallClasses();
        Platform::SetProcessRole(Platform::ProcessRole::Editor);
        mDomain = std::make_unique<MMacroDomain>();
        mDomain->LoadFromPropertyList(
            QVariantMap{{QStringLiteral("MacroGroups"),
                         QVariantList{SmartEditorGroup(u"Empty"_qs, 1, {}),
                                      SmartEditorGroup(u"Three"_qs, 2, {u"mail"_qs, u"notes"_qs, u"music"_qs}),
                                      SmartEditorGroup(u"All Macros"_qs, 3, {u"all:"_qs})}}},
            std::nullopt);
        MacrosWindowInterface::SetNoteChangeObserverForTesting(
            [this](const QString& title, const MacrosWindowChange& change) {
                commits.push_back({title, change.Type()});
            });
        mWindow = new QVWindow(QRectF(100, 100, 480, 400));
        mScroll = new QVScrollView(QRectF(0, 0, 480, 400));
        mWindow->contentView()->addSubview(mScroll);
        editor = MacroSmartGroupEditDetailController::initWithScrollViewContainer(mScroll);
        ASSERT_TRUE(editor);
        mWindow->show();
    }
    void TearDown() override
    {
        editor.reset();
        delete mWindow;
        MacrosWindowInterface::SetNoteChangeObserverForTesting({});
        MacrosWindowUndo::ResetForTesting();
        mDomain.reset();
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
    }

    static MMacroSmartGroup* Smart(int n)
    {
        return MMacroSerializedObject::FindMacroSmartGroupByUID(SmartEditorUID(n));
    }
    MMacroSmartGroup* Show(int n)
    {
        editor->setMacroSmartGroup(Smart(n));
        return Smart(n);
    }
    AddRemoveSmartGroupSearchEntryController* Row(int64_t index) const
    {
        return qobject_cast<AddRemoveSmartGroupSearchEntryController*>(
            editor->smartGroupSearchController()->entryControllerAtIndex(index));
    }
    int64_t RowCount() const { return editor->smartGroupSearchController()->countOfEntries(); }
    QStringList RowTexts() const
    {
        QStringList texts;
        for (int64_t i = 0; i < RowCount(); ++i)
            texts << Row(i)->name();
        return texts;
    }
    // Which rows offer add and remove, as "+" and "−" per row.
    QStringList RowButtons() const
    {
        QStringList buttons;
        for (int64_t i = 0; i < RowCount(); ++i)
            buttons << QString(Row(i)->canRemove() ? u"−"_qs : QString()) + (Row(i)->canAdd() ? u"+"_qs : QString());
        return buttons;
    }
    static void Click(QVButton* button) { QTest::mouseClick(button->button(), Qt::LeftButton); }

    struct Commit
    {
        QString title;
        MacrosWindowChangeType type;
    };
    std::unique_ptr<MMacroDomain> mDomain;
    QVWindow* mWindow = nullptr;
    QVScrollView* mScroll = nullptr;
    std::unique_ptr<MacroSmartGroupEditDetailController> editor;
    std::vector<Commit> commits;
};

TEST_F(MacroSmartGroupEditDetailTest, ASmartGroupWithoutSearchesShowsOneRowThatAdds)
{
    QFile file(u":/Editor/Layouts/MacroSmartGroupEditDetailView.json"_qs);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QVLayoutLoader::Lint(u"MacroSmartGroupEditDetailView"_qs, file.readAll()).join('\n').toStdString(), "");
    QFile row(u":/Editor/Layouts/AddRemoveSmartGroupSearchEntryView.json"_qs);
    ASSERT_TRUE(row.open(QIODevice::ReadOnly));
    EXPECT_EQ(QVLayoutLoader::Lint(u"AddRemoveSmartGroupSearchEntryView"_qs, row.readAll()).join('\n').toStdString(),
              "");

    ASSERT_TRUE(Smart(1)->GetSearchStrings().isEmpty());
    Show(1);
    EXPECT_EQ(mScroll->documentView(), editor->view());
    EXPECT_EQ(editor->titleTextField()->stringValue(), "Empty");
    EXPECT_EQ(RowTexts(), QStringList{QString()});
    EXPECT_EQ(RowButtons(), QStringList{u"+"_qs}) << "the first row never offers removal";
    EXPECT_FALSE(Row(0)->removeButton()->isVisible());
    EXPECT_TRUE(commits.empty());
    editor->editName();
    EXPECT_EQ(mWindow->firstResponder(), editor->titleTextField());
    EXPECT_EQ(editor->titleTextField()->lineEdit()->selectedText(), "Empty");
}

TEST_F(MacroSmartGroupEditDetailTest, AddingFromTheFirstOfThreeInsertsAFocusedSecondRow)
{
    MMacroSmartGroup* smart = Show(2);
    EXPECT_EQ(RowButtons(), QStringList({QString(), u"−"_qs, u"−+"_qs}));
    editor->addRemoveEntryDidAdd(Row(0));
    EXPECT_EQ(smart->GetSearchStrings(), QStringList({u"mail"_qs, QString(), u"notes"_qs, u"music"_qs}));
    EXPECT_EQ(RowTexts(), smart->GetSearchStrings());
    EXPECT_EQ(mWindow->firstResponder(), Row(1)->nameField());
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].title, "Search Change");
    EXPECT_EQ(commits[0].type, kMacrosWindowChangeSmartGroupsChanged) << "the macro lists are not reloaded";
}

TEST_F(MacroSmartGroupEditDetailTest, TypingCommitsAtOnceAndTheSameTextAgainDoesNothing)
{
    MMacroSmartGroup* smart = Show(2);
    Row(1)->nameField()->setStringValue(u"mail from:boss"_qs);
    Row(1)->doTextChanged();
    EXPECT_EQ(smart->GetSearchStrings().at(1), "mail from:boss");
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].type, kMacrosWindowChangeSmartGroupSearchChanged) << "the macro lists reload";
    Row(1)->doTextChanged();
    EXPECT_EQ(commits.size(), 1u);
}

TEST_F(MacroSmartGroupEditDetailTest, RemovingARowFocusesTheRowThatTakesItsPlaceOrTheOneAbove)
{
    struct Case
    {
        const char* what;
        int64_t removed;
        QStringList after;
        int64_t focused;
    };
    const Case cases[] = {
        {"the last", 2, {u"mail"_qs, u"notes"_qs}, 1},
        {"the middle", 1, {u"mail"_qs, u"music"_qs}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MMacroSmartGroup* smart = Smart(2);
        smart->SetSearchStrings({u"mail"_qs, u"notes"_qs, u"music"_qs});
        editor->setMacroSmartGroup(smart);
        commits.clear();
        Click(Row(c.removed)->removeButton());
        EXPECT_EQ(smart->GetSearchStrings(), c.after);
        EXPECT_EQ(RowTexts(), c.after);
        EXPECT_EQ(mWindow->firstResponder(), Row(c.focused)->nameField());
        ASSERT_EQ(commits.size(), 1u);
        EXPECT_EQ(commits[0].type, kMacrosWindowChangeSmartGroupSearchChanged);
    }
}

TEST_F(MacroSmartGroupEditDetailTest, RenamingToAllMacrosMakesTheRowsReadOnlyAndBack)
{
    MMacroSmartGroup* smart = Show(2);
    const auto rename = [&](const QString& name) {
        editor->titleTextField()->setStringValue(name);
        editor->titleTextField()->sendAction();
    };
    rename(u"All Macros"_qs);
    EXPECT_TRUE(editor->wasAllMacros());
    EXPECT_EQ(RowButtons(), QStringList({QString(), u"−"_qs, u"−"_qs})) << "no add; later rows keep remove";
    for (int64_t i = 0; i < RowCount(); ++i)
        EXPECT_TRUE(Row(i)->isReadOnly()) << i;
    rename(u"Three again"_qs);
    EXPECT_FALSE(editor->wasAllMacros());
    EXPECT_EQ(RowButtons(), QStringList({QString(), u"−"_qs, u"−+"_qs}));
    for (int64_t i = 0; i < RowCount(); ++i)
        EXPECT_FALSE(Row(i)->isReadOnly()) << i;
    EXPECT_EQ(smart->GetName(), "Three again");
    ASSERT_EQ(commits.size(), 2u);
    EXPECT_EQ(commits[1].title, "Title Change");
    EXPECT_EQ(commits[1].type, kMacrosWindowChangeSmartGroupsChanged);
    // The built-in one shows read-only from the start.
    Show(3);
    EXPECT_EQ(RowButtons(), QStringList{QString()});
    EXPECT_TRUE(Row(0)->isReadOnly());
}

TEST_F(MacroSmartGroupEditDetailTest, AGoneSmartGroupLeavesOneEmptyRowAndChangesNothing)
{
    Show(2);
    mDomain.reset();
    EXPECT_EQ(editor->macroSmartGroup(), nullptr);
    EXPECT_EQ(editor->safeStrings(), QStringList{QString()});
    editor->titleTextField()->setStringValue(u"Gone"_qs);
    editor->titleTextField()->sendAction();
    editor->doIconChangedAction();
    EXPECT_TRUE(commits.empty());
}
} // namespace
