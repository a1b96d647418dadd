// The window controller behind every window in which the user picks entries of a list by
// typing part of their name (Trigger Macro by Name, Paste by Name, Select Menu by Name, Prompt
// With List, and the editor's by-name windows). A borderless floating panel with a search
// field at its top; the list of matching entries opens under the field when there is something
// to show. Typing filters and ranks the entries; the arrow keys move the selection while the
// keyboard stays in the field; Return or a double-click commits; Escape on an empty field
// cancels; leaving the window cancels.
//
// A subclass supplies the entries and decides what a commit does through the virtual hooks;
// this class does everything else. Built from the layout "AddSimpleByName". The controller
// keeps itself alive in the set of live window controllers from showing until its window
// closes. Main thread only.
#pragma once

#include <optional>
#include <vector>

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "HIFramework/QVButton.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVTextView.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowController.h"
#include "Views/AddSimpleByNameEntryProtocol.h"
#include "Views/AddSimpleByNameTableCellView.h"
#include "Views/NSTableViewNoFirstResponder.h"
#include "Views/SpotlightLikeSearchController.h"
#include "Views/SpotlightLikeSearchProtocol.h"

class AddSimpleByName : public QVWindowController,
                        public QVTableViewDataSource,
                        public SpotlightLikeSearchProtocol
{
    Q_OBJECT
    Q_PROPERTY(SpotlightLikeSearchController* spotlightLikeSearchController READ spotlightLikeSearchController
                   WRITE setSpotlightLikeSearchController)
    Q_PROPERTY(QVTextView* searchField READ searchField WRITE setSearchField)
    Q_PROPERTY(QVTextField* emptyLabel READ emptyLabel WRITE setEmptyLabel)
    Q_PROPERTY(QVTextField* answerLabel READ answerLabel WRITE setAnswerLabel)
    Q_PROPERTY(QVTextField* matchingAnswerLabel READ matchingAnswerLabel WRITE setMatchingAnswerLabel)
    Q_PROPERTY(NSTableViewNoFirstResponder* matchingAnswers READ matchingAnswers WRITE setMatchingAnswers)
    Q_PROPERTY(QVScrollView* matchingAnswersScroll READ matchingAnswersScroll WRITE setMatchingAnswersScroll)
    Q_PROPERTY(QVTextField* titleDisplay READ titleDisplay WRITE setTitleDisplay)
    Q_PROPERTY(QVTextField* titleInfo READ titleInfo WRITE setTitleInfo)
    Q_PROPERTY(QVButton* help READ help WRITE setHelp)
    Q_PROPERTY(QVView* columnView1 READ columnView1 WRITE setColumnView1)
    Q_PROPERTY(QVView* columnView2 READ columnView2 WRITE setColumnView2)
    Q_PROPERTY(QVView* columnView3 READ columnView3 WRITE setColumnView3)
    Q_PROPERTY(QVView* detailView READ detailView WRITE setDetailView)
    Q_PROPERTY(AddSimpleByNameTableCellView* mainCell READ mainCell WRITE setMainCell)
public:
    // The window's height while collapsed to its search row, and the height between the two.
    static constexpr double kCollapsedHeight = 53;
    static constexpr double kExpandThreshold = 63;
    static constexpr double kRowHeight = 24;

    AddSimpleByName();
    ~AddSimpleByName() override;

    // Builds the window from the layout; false (logged) where it cannot be built or there is no
    // GUI application. SetupWithName calls it when it has not run.
    bool initAddSimpleByName();
    // Fetches the entries, places the window collapsed under the pointer's screen, runs the
    // first search and shows the window with the keyboard.
    bool SetupWithName(const QString& name, const QString& initialSearch);
    // The editor's pickers work for one place: a Macros window (inserting actions, selecting a
    // macro) or a text field (inserting a token, function, variable or date field). Each form
    // keeps its place and shows the picker with an empty search; it asserts that the place is
    // in a window.
    bool SetupWithNameInWindow(const QString& name, QWidget* editorWindow);
    bool SetupWithNameInField(const QString& name, QWidget* field);
    // The place, asserting that the picker was set up for that form.
    QWidget* editorWindow() const;
    QWidget* inField() const;
    // Opens the entry's help page.
    void openWikiEntry(const AddSimpleByNameEntry& entry);

    // ---- Hooks of subclasses

    virtual AddSimpleByNameEntries getAllEntries();
    // Display texts recorded for the searched text, most used first.
    virtual QStringList getOrderedMapping(const QString& search);
    virtual void addOrderedMapping(const QString& search, const QString& displayText);
    virtual std::optional<QString> emptyLabelStringValue();
    virtual float windowWidth() { return 704; }
    virtual float columnWidth() { return 287; }
    virtual bool allowMultiple() { return false; }
    virtual bool allowReallyGoodMultiple() { return allowMultiple(); }
    virtual bool sort() { return true; }
    virtual bool showAllForUselessSearch() { return false; }
    virtual QString searchStringSearchComponent(const QString& search) { return search; }
    virtual QString initialSearchSaveKey();
    virtual void setExtraDisplay(const AddSimpleByNameEntry& entry);
    virtual void commitWithEntries(const AddSimpleByNameEntries& entries, bool edit);
    virtual void commitWithEntry(const AddSimpleByNameEntry& entry, bool edit);
    virtual void commitWithEntry(const AddSimpleByNameEntry& entry);
    // The help button: opens the help page of a single selected entry.
    virtual void helpEntries(const AddSimpleByNameEntries& entries);
    // Subclasses record that they are closed, then call this.
    virtual void windowWillClose();

    // ---- Services for subclasses

    int totalCount() const { return int(mAllEntries.size()); }
    // The modifier flags (Cocoa) held for the commit being handled: those of the committing key,
    // or those held at the double-click.
    uint64_t commitModifierFlags() const { return mCommitModifierFlags; }
    QString searchValue() const;
    // The matching entries at the list's selected rows; empty while nothing matches.
    AddSimpleByNameEntries selectedEntries() const;
    // The widest name plus 40 points, within 200 to 900.
    int automaticWidth();
    void hideTitleDisplayAndInfo();
    void hideHelp();
    void setHelpButtonText(const QString& text);
    void moveHelpToBottom();
    void Abandon();
    void Close();

    // ---- What the window shows (tests and subclasses)

    const AddSimpleByNameEntries& allEntries() const { return mAllEntries; }
    const AddSimpleByNameEntries& matchingEntries() const { return mMatchingEntries; }
    const AddSimpleByNameEntries& recordedSelectedEntries() const { return mSelectedEntries; }
    bool noResults() const { return mNoResults; }
    bool isClosing() const { return mClosing; }
    static float ExpandedHeight();
    // The remembered search texts, by initial-search key; never saved.
    static QHash<QString, QString>& InitialStrings();

    // ---- SpotlightLikeSearchProtocol

    void spotlightLikeSearch(SpotlightLikeSearchController* sender, const QString& search) override;
    void spotlightLikeSearchClearMatch(SpotlightLikeSearchController* sender) override;
    std::optional<QString> spotlightLikeSearchDisplayMatch(SpotlightLikeSearchController* sender) override;
    bool spotlightLikeSearchHasMatch(SpotlightLikeSearchController* sender) override;
    void spotlightLikeSearchSetExtraDisplay(SpotlightLikeSearchController* sender) override;
    bool spotlightLikeSearchAllowMultiple(SpotlightLikeSearchController* sender) override;
    void spotlightLikeSearchMoveUp(SpotlightLikeSearchController* sender, bool extend) override;
    void spotlightLikeSearchMoveDown(SpotlightLikeSearchController* sender, bool extend) override;
    void spotlightLikeSearchMoveToTop(SpotlightLikeSearchController* sender, bool extend) override;
    void spotlightLikeSearchMoveToBottom(SpotlightLikeSearchController* sender, bool extend) override;
    void spotlightLikeSearchPageUp(SpotlightLikeSearchController* sender) override;
    void spotlightLikeSearchPageDown(SpotlightLikeSearchController* sender) override;
    void spotlightLikeSearchScrollToBeginningOfDocument(SpotlightLikeSearchController* sender) override;
    void spotlightLikeSearchScrollToEndOfDocument(SpotlightLikeSearchController* sender) override;
    void spotlightLikeSearchCommit(SpotlightLikeSearchController* sender, bool edit) override;
    void spotlightLikeSearchCancel(SpotlightLikeSearchController* sender) override;
    bool spotlightLikeSearchShowAllForUselessSearch() override { return showAllForUselessSearch(); }

    // ---- The list

    int numberOfRowsInTableView(QVTableView* table) override;
    QVView* tableViewViewForRow(QVTableView* table, int row, QVView* reuse) override;
    QVTableRowView* tableViewRowViewForRow(QVTableView* table, int row) override;
    void tableViewSelectionDidChange(QVTableView* table) override;

    // Selects `row` alone or added; a row outside the matches asserts and changes nothing.
    void selectRow(int row, bool extend);
    // Selects `first` to `last`, showing `show`; first after last asserts and changes nothing.
    void selectRowToRow(int first, int last, bool extend, int show);
    // Expands to the layout's height or collapses to the search row, keeping the top edge.
    void setFrameExpanded(bool expanded);

    Q_INVOKABLE void awakeFromNib();
    Q_INVOKABLE void doDoubleClick(QObject* sender);
    Q_INVOKABLE void doHelp(QObject* sender);

    SpotlightLikeSearchController* spotlightLikeSearchController() const { return mSearchController; }
    void setSpotlightLikeSearchController(SpotlightLikeSearchController* controller)
    {
        mSearchController = controller;
    }
    QVTextView* searchField() const { return mSearchField; }
    void setSearchField(QVTextView* view) { mSearchField = view; }
    QVTextField* emptyLabel() const { return mEmptyLabel; }
    void setEmptyLabel(QVTextField* view) { mEmptyLabel = view; }
    QVTextField* answerLabel() const { return mAnswerLabel; }
    void setAnswerLabel(QVTextField* view) { mAnswerLabel = view; }
    QVTextField* matchingAnswerLabel() const { return mMatchingAnswerLabel; }
    void setMatchingAnswerLabel(QVTextField* view) { mMatchingAnswerLabel = view; }
    NSTableViewNoFirstResponder* matchingAnswers() const { return mMatchingAnswers; }
    void setMatchingAnswers(NSTableViewNoFirstResponder* view) { mMatchingAnswers = view; }
    QVScrollView* matchingAnswersScroll() const { return mMatchingAnswersScroll; }
    void setMatchingAnswersScroll(QVScrollView* view) { mMatchingAnswersScroll = view; }
    QVTextField* titleDisplay() const { return mTitleDisplay; }
    void setTitleDisplay(QVTextField* view) { mTitleDisplay = view; }
    QVTextField* titleInfo() const { return mTitleInfo; }
    void setTitleInfo(QVTextField* view) { mTitleInfo = view; }
    QVButton* help() const { return mHelp; }
    void setHelp(QVButton* view) { mHelp = view; }
    QVView* columnView1() const { return mColumnView1; }
    void setColumnView1(QVView* view) { mColumnView1 = view; }
    QVView* columnView2() const { return mColumnView2; }
    void setColumnView2(QVView* view) { mColumnView2 = view; }
    QVView* columnView3() const { return mColumnView3; }
    void setColumnView3(QVView* view) { mColumnView3 = view; }
    QVView* detailView() const { return mDetailView; }
    void setDetailView(QVView* view) { mDetailView = view; }
    AddSimpleByNameTableCellView* mainCell() const { return mMainCell; }
    void setMainCell(AddSimpleByNameTableCellView* view) { mMainCell = view; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void adjustForColumnWidth();
    void selectEntries(const AddSimpleByNameEntries& entries);
    void simpleCommitWithEntries(const AddSimpleByNameEntries& entries, bool edit);
    void windowDidResignKey();
    AddSimpleByNameTableCellView* NewCell();
    // The entries of the selected rows of the list.
    AddSimpleByNameEntries EntriesAtSelectedRows() const;

    QPointer<SpotlightLikeSearchController> mSearchController;
    QPointer<QVTextView> mSearchField;
    QPointer<QVTextField> mEmptyLabel;
    QPointer<QVTextField> mAnswerLabel;
    QPointer<QVTextField> mMatchingAnswerLabel;
    QPointer<NSTableViewNoFirstResponder> mMatchingAnswers;
    QPointer<QVScrollView> mMatchingAnswersScroll;
    QPointer<QVTextField> mTitleDisplay;
    QPointer<QVTextField> mTitleInfo;
    QPointer<QVButton> mHelp;
    QPointer<QVView> mColumnView1;
    QPointer<QVView> mColumnView2;
    QPointer<QVView> mColumnView3;
    QPointer<QVView> mDetailView;
    QPointer<AddSimpleByNameTableCellView> mMainCell;

    AddSimpleByNameEntries mAllEntries;
    bool mNoResults = false;
    AddSimpleByNameEntries mMatchingEntries;
    AddSimpleByNameEntries mSelectedEntries;
    bool mIgnoreSelectionChange = false;
    uint64_t mCommitModifierFlags = 0;

    bool mLoaded = false;
    bool mShown = false;
    bool mClosing = false;
    QPointer<QWidget> mEditorWindow;
    QPointer<QWidget> mInField;
    bool mWillCloseDone = false;
};
