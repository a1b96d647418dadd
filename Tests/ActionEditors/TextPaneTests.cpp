// The panes of the text actions: a source that cannot be written to moves a write-back
// destination to the system clipboard, the replacement's live preview and its which-occurrences
// items, Insert Text's try copy and styled form per kind, the capture rows following the
// pattern's groups and remembering names, the substring range with its delete variant and its
// arrows, the filter's warning, Paste by Name's gear items, and previews that never read what
// the editor may not.
#include <gtest/gtest.h>

#include <unistd.h>
#include <sys/stat.h>

#include <QLineEdit>
#include <QTest>

#include "ActionEditors/Text/AApplyTextFactoryEditor.h"
#include "ActionEditors/Text/AFilterEditor.h"
#include "ActionEditors/Text/AInsertTextEditor.h"
#include "ActionEditors/Text/APasteByNameEditor.h"
#include "ActionEditors/Text/ASearchRegExEditor.h"
#include "ActionEditors/Text/ASearchReplaceEditor.h"
#include "ActionEditors/Text/ASubstringEditor.h"
#include "ActionPaneTest.h"
#include "Actions/Clipboard/APasteByName.h"
#include "Actions/Text/AApplyTextFactory.h"
#include "Actions/Text/AFilter.h"
#include "Actions/Text/AInsertText.h"
#include "Actions/Text/ASearchRegEx.h"
#include "Actions/Text/ASearchReplace.h"
#include "Actions/Text/ASubstring.h"
#include "Defines/QVVariables.h"
#include "EditorFields/Numbers/NumberExpressionStepperController.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "UITestSupport.h"
#include "Utility/Text/ArrowString.h"

using TestSupport::RunMainLoopUntil;

namespace
{
// An owner that keeps the pane's warning too.
class TextPaneOwner : public ActionPaneTestOwner
{
public:
    using ActionPaneTestOwner::ActionPaneTestOwner;
    void setWarning(const std::optional<QString>& shown) override { warning = shown; }
    std::optional<QString> warning;
};

template <class Action>
Action& As(ActionPaneTestOwner& owner)
{
    return static_cast<Action&>(*owner.mAction);
}

std::unique_ptr<HBaseAction> NewAction(HActionType type)
{
    return HBaseAction::CreateActionOfType(type);
}

::testing::AssertionResult TextPaneChoose(QVPopUpButton* popUp, const QString& title)
{
    TestSupport::MenuDriver driver(popUp->menu());
    popUp->performClick(nullptr);
    if (!RunMainLoopUntil([&] { return popUp->menu()->isVisible(); }, 5))
        return ::testing::AssertionFailure() << "the menu did not open";
    return driver.Choose(title);
}

void TextPaneType(QVTextField* field, const QString& text)
{
    QLineEdit* edit = field->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

QStringList Titles(const std::vector<QVMenuItem*>& items)
{
    QStringList titles;
    for (const QVMenuItem* item : items)
        titles << (item->isSeparator() ? u"-"_qs : item->title());
    return titles;
}

void DeleteItems(std::vector<QVMenuItem*>& items)
{
    for (QVMenuItem* item : items)
        delete item;
    items.clear();
}

// Stored and readable, as the editor reads it.
::testing::AssertionResult SetTextPaneVariable(const QString& name, const QString& value)
{
    QVVariables::Start();
    if (!QVVariables::Set(VariableInstanceInformation(), name, value, QVVariables::kFromEngineUnitTest))
        return ::testing::AssertionFailure() << "not stored";
    if (!RunMainLoopUntil(
            [&] { return QVVariables::GetWithPassword(VariableInstanceInformation(), name, QVVariables::AllowNil::Yes) == value; }, 5))
        return ::testing::AssertionFailure() << "never readable";
    return ::testing::AssertionSuccess();
}

QStringList CaptureLabels(const SearchVariableCaptureController& list)
{
    QStringList labels;
    for (int i = 0; i < list.rowCount(); ++i)
        labels << list.row(i)->label();
    return labels;
}
} // namespace

TEST(SearchReplacePane, ATextSourceMovesAWriteBackDestinationToTheSystemClipboard)
{
    const struct
    {
        const char* name;
        ActionTextSourceType destination;
        ActionTextSourceType expected;
    } cases[] = {
        {"write back", ActionTextSourceType::kSource, ActionTextSourceType::kClipboard},
        {"a variable", ActionTextSourceType::kVariable, ActionTextSourceType::kVariable},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TextPaneOwner owner(NewAction(HActionType::SearchReplace));
        auto& action = As<ASearchReplace>(owner);
        action.Source() = ActionTextSource(ActionTextSourceType::kVariable);
        action.Destination() = ActionTextDestination(c.destination);
        ActionPaneUnderTest built = BuildActionPane(owner);
        ASSERT_TRUE(built.pane);
        ASSERT_TRUE(TestSupport::ActivateForTest(built.window.get()));
        auto& pane = static_cast<ASearchReplaceEditor&>(*built.pane);
        ASSERT_TRUE(pane.sourceController() && pane.destinationController());
        owner.commits.clear();
        ASSERT_TRUE(TextPaneChoose(pane.sourceController()->kindMenu(), u"Text"_qs));
        EXPECT_EQ(action.Source().GetSourceType(), ActionTextSourceType::kText);
        EXPECT_EQ(action.Destination().GetSourceType(), c.expected);
        EXPECT_EQ(pane.destinationController()->kindMenu()->selectedTag(), int64_t(c.expected) + 1);
        EXPECT_EQ(owner.commits, QStringList{u"Action Change"_qs});
    }
}

TEST(SearchReplacePane, ThePreviewReplacesInTheVariableAndTheGearChoosesOccurrences)
{
    ASSERT_TRUE(SetTextPaneVariable(u"Doc"_qs, u"a cat and a cat"_qs));
    TextPaneOwner owner(NewAction(HActionType::SearchReplace));
    auto& action = As<ASearchReplace>(owner);
    ActionTextSource source(ActionTextSourceType::kVariable);
    source.SetVariable(u"Doc"_qs);
    action.Source() = source;
    action.Destination() = ActionTextDestination(ActionTextSourceType::kSource);
    action.SetSearchType(kSearchReplaceCaseSensitiveString);
    ActionPaneUnderTest built = BuildActionPane(owner);
    ASSERT_TRUE(built.pane);
    ASSERT_TRUE(TestSupport::ActivateForTest(built.window.get()));
    auto& pane = static_cast<ASearchReplaceEditor&>(*built.pane);
    TextPaneType(pane.property("search").value<QVTextField*>(), u"cat"_qs);
    TextPaneType(pane.property("replace").value<QVTextField*>(), u"dog"_qs);
    EXPECT_EQ(action.GetSearch(), u"cat"_qs);
    EXPECT_EQ(action.GetReplace(), u"dog"_qs);
    ASSERT_TRUE(pane.display());
    EXPECT_EQ(pane.display()->displayText().String(), u"a cat and a cat → a dog and a dog"_qs);

    std::vector<QVMenuItem*> items = pane.actionMenuExtraItemsJustGear(false);
    ASSERT_EQ(items.size(), 3u);
    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ(items[i]->tag(), int64_t(i));
        EXPECT_EQ(items[i]->state() == QVMenuItem::OnState, i == 0);
    }
    owner.commits.clear();
    pane.doWhichMenu(items[1]);
    EXPECT_EQ(action.GetWhich(), kSearchReplaceFirst);
    EXPECT_EQ(owner.commits.size(), 1);
    EXPECT_EQ(pane.display()->displayText().String(), u"a cat and a cat → a dog and a cat"_qs);
    DeleteItems(items);
}

TEST(InsertTextPane, TryingShowsTheTextAndTheKindDecidesItsStyledForm)
{
    TextPaneOwner owner(NewAction(HActionType::InsertText));
    auto& action = As<AInsertText>(owner);
    action.SetAction(kInsertTextByTyping);
    action.SetPlainText(u"Hello"_qs);
    ActionPaneUnderTest built = BuildActionPane(owner);
    ASSERT_TRUE(built.pane);
    ASSERT_TRUE(TestSupport::ActivateForTest(built.window.get()));
    auto& pane = static_cast<AInsertTextEditor&>(*built.pane);
    EXPECT_EQ(pane.alternateToTryButtonName(), u"View"_qs);

    // The try copy shows the text in a window; the stored kind stays.
    std::unique_ptr<HBaseAction> tried = pane.copyActionToTry();
    ASSERT_TRUE(tried);
    EXPECT_EQ(static_cast<AInsertText&>(*tried).GetAction(), kInsertTextDisplayWindow);
    EXPECT_EQ(action.GetAction(), kInsertTextByTyping);
    action.SetAction(kInsertTextDisplayLarge);
    EXPECT_EQ(static_cast<AInsertText&>(*pane.copyActionToTry()).GetAction(), kInsertTextDisplayLarge);
    action.SetAction(kInsertTextByTyping);

    // Send To only while typing; the processing modes always.
    std::vector<QVMenuItem*> items = pane.actionMenuExtraItemsJustGear(false);
    EXPECT_EQ(items.size(), 5u) << Titles(items).join(u'|').toStdString();
    DeleteItems(items);

    auto* kinds = pane.property("actionMenu").value<QVPopUpButton*>();
    const struct
    {
        const char* kind;
        InsertTextActionType stored;
        bool styled;
    } steps[] = {
        {"Insert Styled Text by Pasting", kInsertTextByPastingStyles, true},
        {"Insert Text by Pasting", kInsertTextByPasting, false},
        {"Display Text in a Window", kInsertTextDisplayWindow, true},
        {"Display Text Briefly", kInsertTextDisplayBriefly, false},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.kind);
        owner.commits.clear();
        ASSERT_TRUE(TextPaneChoose(kinds, QString::fromUtf8(step.kind)));
        EXPECT_EQ(action.GetAction(), step.stored);
        EXPECT_EQ(action.GetText().IsStyled(), step.styled);
        EXPECT_EQ(action.GetText().GetString(), u"Hello"_qs);
        EXPECT_EQ(pane.textView()->actionIsAttributed(), step.styled);
        EXPECT_EQ(owner.commits.size(), 1);
    }
    items = pane.actionMenuExtraItemsJustGear(false);
    EXPECT_EQ(items.size(), 3u) << "no Send To but while typing";
    DeleteItems(items);
}

TEST(SearchRegExPane, RowsFollowTheGroupsAndRememberTheirNames)
{
    TextPaneOwner owner(NewAction(HActionType::SearchRegEx));
    auto& action = As<ASearchRegEx>(owner);
    ActionPaneUnderTest built = BuildActionPane(owner);
    ASSERT_TRUE(built.pane);
    ASSERT_TRUE(TestSupport::ActivateForTest(built.window.get()));
    auto& pane = static_cast<ASearchRegExEditor&>(*built.pane);
    SearchVariableCaptureController* list = pane.captures();
    ASSERT_TRUE(list);
    auto* pattern = pane.property("search").value<QVTextField*>();

    TextPaneType(pattern, u"(\\w+)-(\\w+)"_qs);
    ASSERT_EQ(CaptureLabels(*list), (QStringList{u"All:"_qs, u"1:"_qs, u"2:"_qs}));
    const int rowHeight = SearchVariableCaptureController::RowHeight();
    EXPECT_EQ(list->view()->frame().height(), 3 * rowHeight);
    TextPaneType(list->row(0)->variableField(), u"Whole"_qs);
    TextPaneType(list->row(2)->variableField(), u"Second"_qs);
    EXPECT_EQ(action.GetCaptures(), (QStringList{u"Whole"_qs, QString(), u"Second"_qs}));

    const struct
    {
        const char* pattern;
        QStringList labels;
        QStringList stored;
    } steps[] = {
        {"(\\w+)-", {u"All:"_qs, u"1:"_qs}, {u"Whole"_qs, QString()}},
        // Unbalanced: the rows and names stay as they were.
        {"(\\w+)-(", {u"All:"_qs, u"1:"_qs}, {u"Whole"_qs, QString()}},
        {"(\\w+)-(\\w+)", {u"All:"_qs, u"1:"_qs, u"2:"_qs}, {u"Whole"_qs, QString(), u"Second"_qs}},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.pattern);
        QLineEdit* edit = pattern->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromUtf8(step.pattern));
        EXPECT_EQ(CaptureLabels(*list), step.labels);
        EXPECT_EQ(list->variableList(), step.stored);
        EXPECT_EQ(list->view()->frame().height(), step.labels.size() * rowHeight);
    }
    EXPECT_EQ(action.GetCaptures(), (QStringList{u"Whole"_qs, QString(), u"Second"_qs}));
}

TEST(SearchRegExPane, LiveResultsShowWhatTheEditorMayRead)
{
    ASSERT_TRUE(SetTextPaneVariable(u"Pair"_qs, u"left-right"_qs));
    ASSERT_TRUE(SetTextPaneVariable(u"PairPassword"_qs, u"secret-words"_qs));
    const struct
    {
        const char* name;
        ActionTextSourceType kind;
        const char* variable;
        QStringList shown;
    } cases[] = {
        {"variable", ActionTextSourceType::kVariable, "Pair", {u"left-right"_qs, u"left"_qs, u"right"_qs}},
        {"password", ActionTextSourceType::kVariable, "PairPassword",
         {u"Password variables are not shown"_qs, u"Password variables are not shown"_qs,
          u"Password variables are not shown"_qs}},
        {"trigger clipboard", ActionTextSourceType::kTriggerClipboard, "",
         {u"Not available in the editor"_qs, u"Not available in the editor"_qs, u"Not available in the editor"_qs}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TextPaneOwner owner(NewAction(HActionType::SearchRegEx));
        auto& action = As<ASearchRegEx>(owner);
        ActionTextSource source(c.kind);
        if (*c.variable)
            source.SetVariable(QString::fromUtf8(c.variable));
        action.Source() = source;
        action.SetSearch(u"(\\w+)-(\\w+)"_qs);
        action.SetRequiredCaptures();
        ActionPaneUnderTest built = BuildActionPane(owner);
        ASSERT_TRUE(built.pane);
        ASSERT_TRUE(TestSupport::ActivateForTest(built.window.get()));
        auto& pane = static_cast<ASearchRegExEditor&>(*built.pane);
        ASSERT_EQ(pane.captures()->rowCount(), 3);
        // The updater's step refreshes them as the one-second timer does.
        pane.actionListUpdaterUpdate();
        QStringList shown;
        for (int i = 0; i < 3; ++i)
            shown << pane.captures()->row(i)->result();
        EXPECT_EQ(shown, c.shown);
    }
}

TEST(SearchRegExPane, ALongOrSeveralLineValueShowsItsSummary)
{
    SearchVariableCaptureEntryController::InstallClasses();
    QVLayoutLoader::InstallToolkitClasses();
    EditorFields::InstallClasses();
    auto row = SearchVariableCaptureEntryController::Create(nullptr, u"All:"_qs);
    ASSERT_TRUE(row);
    row->setResult(u"first line\nsecond line"_qs);
    EXPECT_TRUE(row->result().startsWith(u"first line"_qs));
    EXPECT_FALSE(row->result().contains(u"second"_qs));
    row->setResult(QString(80, u'x'));
    EXPECT_TRUE(row->result().startsWith(QString(40, u'x')));
    EXPECT_LE(row->result().count(u'x'), SearchVariableCaptureEntryController::kResultLength);
}

TEST(SubstringPane, TheRangeMenuCarriesDeleteAndSetsTheSecondFieldAndArrows)
{
    TextPaneOwner owner(NewAction(HActionType::Substring));
    auto& action = As<ASubstring>(owner);
    action.SetRangeType(StringRangeType::kFrom);
    ActionPaneUnderTest built = BuildActionPane(owner);
    ASSERT_TRUE(built.pane);
    ASSERT_TRUE(TestSupport::ActivateForTest(built.window.get()));
    auto& pane = static_cast<ASubstringEditor&>(*built.pane);
    auto* range = pane.property("stringRangeMenu").value<QVPopUpButton*>();
    NumberExpressionStepperController* first = pane.paneFields()->number("first");
    NumberExpressionStepperController* second = pane.paneFields()->number("second");
    ASSERT_TRUE(range && first && second);
    const struct
    {
        const char* title;
        StringRangeType type;
        bool remove;
        int64_t tag;
        bool secondShown;
        ArrowString::Style firstArrow, secondArrow;
    } cases[] = {
        {"Range", StringRangeType::kRange, false, 4, true, ArrowString::Style::Right, ArrowString::Style::Width},
        {"Last", StringRangeType::kLast, false, 3, false, ArrowString::Style::Left, ArrowString::Style::Left},
        {"Delete From", StringRangeType::kFrom, true, 12, false, ArrowString::Style::Right, ArrowString::Style::Right},
        {"Delete From To", StringRangeType::kFromTo, true, 15, true, ArrowString::Style::Right,
         ArrowString::Style::Right},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        owner.commits.clear();
        ASSERT_TRUE(TextPaneChoose(range, QString::fromUtf8(c.title)));
        EXPECT_EQ(action.GetRangeType(), c.type);
        EXPECT_EQ(action.GetDelete(), c.remove);
        EXPECT_EQ(range->selectedTag(), c.tag);
        EXPECT_EQ(!second->text()->isHidden(), c.secondShown);
        EXPECT_EQ(first->prefixText()->stringValue(), ArrowString::String(c.firstArrow));
        if (c.secondShown)
        {
            EXPECT_EQ(second->prefixText()->stringValue(), ArrowString::String(c.secondArrow));
        }
        EXPECT_EQ(owner.commits, QStringList{u"Action Change"_qs});
    }
}

TEST(FilterPane, RemovingStylesFromAPlainSourceWarnsUntilAnotherFilter)
{
    TextPaneOwner owner(NewAction(HActionType::Filter));
    auto& action = As<AFilter>(owner);
    action.Source() = ActionTextSource(ActionTextSourceType::kVariable);
    action.SetFilter(FilterText::Action(0));
    ActionPaneUnderTest built = BuildActionPane(owner);
    ASSERT_TRUE(built.pane);
    ASSERT_TRUE(TestSupport::ActivateForTest(built.window.get()));
    auto& pane = static_cast<AFilterEditor&>(*built.pane);
    ASSERT_TRUE(owner.warning);
    EXPECT_EQ(*owner.warning,
              u"This action is configured to Remvoe Styles, but the source can never have any styled text, so it "
              "will never do anything except copy the source text to the destination."_qs);
    pane.filterTextPopupMenuSelectAction(pane.filterPopup(), 1);
    EXPECT_EQ(int(action.GetFilter()), 1);
    EXPECT_FALSE(owner.warning);
    pane.filterTextPopupMenuSelectAction(pane.filterPopup(), 0);
    EXPECT_TRUE(owner.warning);
    // A clipboard can hold styles: no warning.
    ASSERT_TRUE(TextPaneChoose(pane.sourceController()->kindMenu(), u"System Clipboard"_qs));
    EXPECT_FALSE(owner.warning);
}

TEST(PasteByNamePane, TheGearHoldsTheWidthsAndBothToggles)
{
    // A file without the Sort key reads as sorted.
    auto loaded = HBaseAction::CreateActionFromXML(
        uR"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>MacroActionType</key>)"
        uR"(<string>PasteByName</string><key>WindowWidth</key><string>Wide</string></dict></plist>)"_qs);
    ASSERT_TRUE(loaded);
    TextPaneOwner owner(std::move(loaded));
    auto& action = As<APasteByName>(owner);
    ActionPaneUnderTest built = BuildActionPane(owner);
    ASSERT_TRUE(built.pane);
    auto& pane = static_cast<APasteByNameEditor&>(*built.pane);
    std::vector<QVMenuItem*> items = pane.actionMenuExtraItemsJustGear(false);
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(Titles(items).mid(4), (QStringList{u"-"_qs, u"Allow Multiple Selections"_qs, u"Sort Entries"_qs}));
    EXPECT_EQ(items[3]->state(), QVMenuItem::OnState) << "Wide is marked";
    EXPECT_EQ(items[5]->state(), QVMenuItem::OffState);
    EXPECT_EQ(items[6]->state(), QVMenuItem::OnState);
    pane.doByNameWidth(items[1]);
    pane.doSortChanged(items[6]);
    pane.doAllowMultipleChanged(items[5]);
    EXPECT_EQ(action.GetWindowWidth(), ByNameWidth::kNarrow);
    EXPECT_FALSE(action.GetSort());
    EXPECT_TRUE(action.GetAllowMultiple());
    const QVariantMap saved = owner.plist();
    EXPECT_EQ(saved.value(u"Sort"_qs), QVariant(false));
    EXPECT_EQ(saved.value(u"AllowMultiple"_qs), QVariant(true));
    EXPECT_EQ(owner.commits.size(), 3);
    DeleteItems(items);
}

TEST(ApplyTextFactoryPane, TheClipboardPopUpOffersNoScreenAndStoresTheChoice)
{
    TextPaneOwner owner(NewAction(HActionType::ApplyTextFactory));
    ActionPaneUnderTest built = BuildActionPane(owner);
    ASSERT_TRUE(built.pane);
    ASSERT_TRUE(TestSupport::ActivateForTest(built.window.get()));
    auto& pane = static_cast<AApplyTextFactoryEditor&>(*built.pane);
    ASSERT_TRUE(pane.clipboardPopup() && pane.fileButtonController());
    EXPECT_FALSE(pane.clipboardPopup()->displayScreen());
    EXPECT_TRUE(pane.clipboardPopup()->displaySystemClipboard());
    EXPECT_TRUE(pane.clipboardPopup()->displayTriggerClipboard());
    pane.namedClipboardPopupMenuSelectNamedClipboard(pane.clipboardPopup(), u"TriggerClipboard"_qs);
    EXPECT_EQ(As<AApplyTextFactory>(owner).GetTarget().GetGenericNamedClipboardUID(), u"TriggerClipboard"_qs);
    TextPaneType(pane.property("path").value<QVTextField*>(), u"~/Factories/Tidy.textfactory"_qs);
    EXPECT_EQ(As<AApplyTextFactory>(owner).GetFactory(), u"~/Factories/Tidy.textfactory"_qs);
}

TEST(TextPreview, AFileSourceIsReadOnlyWhenItNamesARegularFile)
{
    // A pipe would block the editor's read for good.
    const QString fifo = TestSupport::TestRoot() + u"/preview.fifo"_qs;
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    ActionTextSource source(ActionTextSourceType::kFile);
    source.SetPath(fifo);
    const ActionTextResult result = source.SafeGetSourceResult(true);
    EXPECT_FALSE(result.text.has_value());
}
