// One Macros window: the group list, the macro list of the selected groups and the detail area
// side by side in a three-column split view; the detail area shows the group editor, the smart
// group editor, the macro editor or a page of descriptions. The window is made from the layout
// "MacrosWindow" by Create, keeps its settings (from which a window is made again at the next
// launch) and wires its parts: each list owns its rows and selection (MacroGroupListController,
// MacroListController) and the commands take the selection as an argument (MacrosWindowCommands).
// The one-line calls below are for the scripts, menus and tests that ask the window. Closing the
// window stops its recording, removes every observer and cancels its pending jobs. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>

#include <QCheckBox>
#include <QMessageBox>
#include <QPointer>
#include <QVariantMap>

// The outlets' classes are whole: Qt's properties need them.
#include "EditorKit/EditorWindow.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVSegmentedControl.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindowController.h"
#include "MacrosWindow/DetailWebView.h"
#include "MacrosWindow/MacroGroupListController.h"
#include "MacrosWindow/MacroListController.h"
#include "MacrosWindow/MacrosWindowCommands.h"
#include "MacrosWindow/TzSplitView.h"
#include "Views/ViewList.h"

class ActionViewListController;
class HActionList;
class MMacroGroup;
class MMacroSmartGroup;
class MacroEditDetailController;
class MacroGroupEditDetailController;
class MacroHistoryController;
class MacroSmartGroupEditDetailController;
class MacrosWindowChange;
class QVImage;
class QVMenu;
class RecentMacrosController;
class RecentUsedMacrosController;

class MacrosWindowController : public QVWindowController,
                               public TzSplitViewProtocol,
                               public EditorWindow,
                               public MacroGroupListOwner,
                               public MacroListOwner
{
    Q_OBJECT
    Q_PROPERTY(TzSplitView* splitView MEMBER i_splitView)
    Q_PROPERTY(QVScrollView* groupsScrollView MEMBER mGroupsScrollView)
    Q_PROPERTY(QVScrollView* macrosScrollView MEMBER mMacrosScrollView)
    Q_PROPERTY(QVView* detailWebViewContainer MEMBER mDetailWebViewContainer)
    Q_PROPERTY(QVScrollView* groupEditDetailScrollView MEMBER i_groupEditDetailScrollView)
    Q_PROPERTY(QVScrollView* smartGroupEditDetailScrollView MEMBER i_smartGroupEditDetailScrollView)
    Q_PROPERTY(QVScrollView* macroEditDetailScrollView MEMBER i_macroEditDetailScrollView)
    Q_PROPERTY(QVView* backgroundBox MEMBER i_backgroundBox)
    Q_PROPERTY(QVView* navigationButtons MEMBER i_navigationButtons)
    Q_PROPERTY(QVView* column1Buttons MEMBER i_column1Buttons)
    Q_PROPERTY(QVView* column2Buttons MEMBER i_column2Buttons)
    Q_PROPERTY(QVView* macroGroupStatusLine MEMBER i_macroGroupStatusLine)
    Q_PROPERTY(QVSegmentedControl* runSelectedMacro MEMBER i_runSelectedMacro)
    Q_PROPERTY(QVSegmentedControl* shareButton MEMBER i_shareButton)
    Q_PROPERTY(QVSegmentedControl* historyControl MEMBER mHistoryControl)
    Q_PROPERTY(QVSegmentedControl* recentMacrosControl MEMBER mRecentMacrosControl)
    Q_PROPERTY(QVSegmentedControl* recentUsedMacrosControl MEMBER mRecentUsedMacrosControl)
    Q_PROPERTY(QVButton* addActionsButton MEMBER i_addActionsButton)
    Q_PROPERTY(QVTextField* searchField READ searchField WRITE setSearchField)
    Q_PROPERTY(QVButton* sortMacrosByNameButton READ sortMacrosByNameButton WRITE setSortMacrosByNameButton)
    Q_PROPERTY(QVButton* sortMacrosByTriggerButton READ sortMacrosByTriggerButton WRITE setSortMacrosByTriggerButton)
public:
    // How long after login the secure-input warning waits to be forced.
    static constexpr double kSecureInputWarningUptime = 120;
    static constexpr int64_t kFilteredMacroHolderIndex = MacroListController::kFilteredMacroHolderIndex;
    using ConstEntrySet = MacroGroupListController::ConstEntrySet;
    using EntrySet = MacroGroupListController::EntrySet;
    using GroupControllers = MacroGroupListController::GroupControllers;
    using MacroSet = MacroGroupListController::MacroSet;
    using MacroControllers = MacroListController::MacroControllers;
    using Sort = MacroListController::SortKind;

    MacrosWindowController();
    ~MacrosWindowController() override;
    // Registers the window's classes with the layout loader (once).
    static void InstallClasses();
    // A window built from the layout "MacrosWindow" and set up with `settings` (empty for a new
    // window); null (logged) where there is no GUI application or the layout cannot be built.
    static MacrosWindowController* Create(const QVariantMap& settings);
    void Setup(const QVariantMap& settings);
    Q_INVOKABLE void awakeFromNib();
    const QString& windowUID() const { return i_windowUID; }
    bool fullyCreated() const { return i_fullyCreated; }
    MacroGroupListController& groupList() const { return *mGroupList; }
    MacroListController& macroList() const { return *mMacroList; }

    // ---- The detail area: exactly one kind shows at a time ----
    bool isGroupEditDetail() const;
    bool isSmartGroupEditDetail() const;
    bool isMacroEditDetail() const;
    bool isWebContentDetail() const;
    void showGroupEditDetail();
    void showSmartGroupEditDetail();
    void showMacroEditDetail();
    void showWebContentDetail();
    void hideGroupEditDetail();
    void hideSmartGroupEditDetail();
    void hideMacroEditDetail();
    void hideWebContentDetail();
    // Shows `fragment` in the page of descriptions; a page equal to the shown one is not loaded.
    void displayDetailWebContent(const QString& fragment);
    void setDetailWebViewAppearance();
    // The selection asks for a decision of what the detail area shows, once per burst.
    void selectionChanged();
    void selectionChangedNow();
    void deferredSelectionChanged();
    QString htmlForDisplay();
    // The selection as a dictionary (groups, macros, actions, focus, text selection), and back.
    QVariantMap currentSelectionState() const;
    void restoreSelection(const QVariantMap& state);
    void saveSelectionState();
    void didDeferredSaveAllMacros();
    Q_INVOKABLE void doClearUnnecessaryState(QObject* sender);
    // A view's place below the content view as (index, class name) pairs, and back.
    std::optional<QVariantList> pathToView(QWidget* view) const;
    QWidget* viewFromPath(const QVariant& path) const;
    bool displayingGroups() const { return i_displayingGroups; }
    const std::optional<QString>& singleMacroEntrySelectionUID() const { return i_singleMacroEntrySelectionUID; }
    const QStringList& webContentDisplayUIDs() const { return i_webContentDisplayUIDs; }
    int64_t selectionDecisions() const { return mSelectionDecisions; }
    void viewListDidSetSelection(ViewList* list);
    // The UIDs of the selected groups while the detail area describes them, else of the macros.
    QStringList selectedMacros() const;
    QString selectedObjectUID() const override;
    bool selectObjectWithUID(const QString& uid) override;
    std::optional<QString> singleMacroSelectionUID() const;

    // ---- The group list and the macro list (MacroGroupListController, MacroListController) ----
    void reloadGroups(bool animate) { mGroupList->reloadGroups(animate); }
    void reloadGroups(bool animate, const std::optional<EntrySet>& select) { mGroupList->reloadGroups(animate, select); }
    void setSelectedGroupControllers(const GroupControllers& rows) { mGroupList->setSelectedGroupControllers(rows); }
    void setSingleSelectedGroupController(const std::shared_ptr<MacroGroupViewListItemController>& row)
    {
        mGroupList->setSingleSelectedGroupController(row);
    }
    std::vector<MMacro*> disabledGroupHolderMacros() const { return mGroupList->disabledGroupHolderMacros(); }
    bool showDisabledMacroGroups() const { return mGroupList->showDisabledMacroGroups(); }
    void setShowDisabledMacroGroups(bool show) { mGroupList->setShowDisabledMacroGroups(show); }
    MacroGroupViewListItemController* globalMacrosGroupController() const { return mGroupList->globalMacrosGroupController(); }
    MacroGroupViewListItemController* disabledGroupsHolder() const { return mGroupList->disabledGroupsHolder(); }
    GroupControllers groupControllers() const { return mGroupList->groupControllers(); }
    void getPotentiallyVisibleMacroSet(MacroSet& macros) const { mGroupList->getPotentiallyVisibleMacroSet(macros); }
    void getPotentiallyVisibleMacroSet(MacroSet& macros, double& needReload, bool& timeSensitive) const
    {
        mGroupList->getPotentiallyVisibleMacroSet(macros, needReload, timeSensitive);
    }
    bool disabledMacroGroupIsSelected() const { return mGroupList->disabledMacroGroupIsSelected(); }
    void reloadMacros(bool animate) { mMacroList->reloadMacros(animate); }
    void setDeferReloadMacros(bool defer) { mMacroList->setDeferReloadMacros(defer); }
    bool filterReloadTimeSensitive() const { return mMacroList->filterReloadTimeSensitive(); }
    const QSet<QString>& selectMacrosRequest() const { return mMacroList->selectMacros(); }
    void setSelectMacros(const QSet<QString>& uids) { mMacroList->setSelectMacros(uids); }
    MacroViewListItemController* filteredMacroHolder() const { return mMacroList->filteredMacroHolder(); }
    MacroControllers macroControllers() const { return mMacroList->macroControllers(); }
    MacroControllers selectedMacroViewControllersIncludingFiltered() const
    {
        return mMacroList->selectedMacroViewControllersIncludingFiltered();
    }
    MacroControllers allMacroViewControllersIncludingFiltered() const
    {
        return mMacroList->allMacroViewControllersIncludingFiltered();
    }
    bool filteredMacroHolderIsSelected() const { return mMacroList->filteredMacroHolderIsSelected(); }
    QString displayContentForFilteredMacroHolder() const { return mMacroList->displayContentForFilteredMacroHolder(); }
    void setMacrosFilter(const QString& text) { mMacroList->setMacrosFilter(text); }
    void setAllMacrosFilter(const QString& text) { mMacroList->setAllMacrosFilter(text); }
    static void setLastSearchForTesting(const QString& text) { MacroListController::setLastSearchForTesting(text); }
    static const QStringList& kMacroSortArrayNames() { return MacroListController::kMacroSortArrayNames(); }
    int64_t sortMacros() const { return mMacroList->sortKind(); }
    void sortMacros(std::vector<MMacro*>& macros) const { mMacroList->sortMacros(macros); }
    void setSortMacros(int64_t sort) { mMacroList->setSortMacros(sort); }
    bool sortDisabledMacrosToBottom() const { return mMacroList->sortDisabledMacrosToBottom(); }
    bool resortMacros() { return mMacroList->resortMacros(); }
    void doResortForMacroStatsChanged() { mMacroList->doResortForMacroStatsChanged(); }
    Q_INVOKABLE void doSortMacrosByName(QObject* = nullptr) { mMacroList->doSortMacrosBy(Sort::kSortByName); }
    Q_INVOKABLE void doSortMacrosByTrigger(QObject* = nullptr) { mMacroList->doSortMacrosBy(Sort::kSortByTrigger); }
    Q_INVOKABLE void doSortMacrosByCreation(QObject* = nullptr) { mMacroList->doSortMacrosBy(Sort::kSortByCreation); }
    Q_INVOKABLE void doSortMacrosByModification(QObject* = nullptr);
    Q_INVOKABLE void doSortMacrosByExecution(QObject* = nullptr) { mMacroList->doSortMacrosBy(Sort::kSortByExecution); }
    Q_INVOKABLE void doSortMacrosByEnabled(QObject* = nullptr) { mMacroList->doSortMacrosByEnabled(); }
    Q_INVOKABLE void doSortMacrosBySize(QObject* = nullptr) { mMacroList->doSortMacrosBy(Sort::kSortBySize); }
    Q_INVOKABLE void doSortMacrosByUseCount(QObject* = nullptr) { mMacroList->doSortMacrosBy(Sort::kSortByUseCount); }
    Q_INVOKABLE void doSortMacrosByTimeSaved(QObject* = nullptr) { mMacroList->doSortMacrosBy(Sort::kSortByTimeSaved); }
    Q_INVOKABLE void doSortDisabledMacrosToBottom(QObject* = nullptr) { mMacroList->doSortDisabledMacrosToBottom(); }
    QString searchText() const { return mMacroList->searchText(); }
    Q_INVOKABLE void doSearchChangedAction(QObject* = nullptr) { mMacroList->reloadMacros(true); }
    Q_INVOKABLE void doFind(QObject* = nullptr) { mMacroList->doFind(); }
    Q_INVOKABLE void doFindInAllMacros(QObject* = nullptr) { mMacroList->doFindInAllMacros(); }
    std::optional<QString> getSelectionForFind() const { return mMacroList->getSelectionForFind(); }
    bool canDoUseSelectionForFind() const { return mMacroList->canDoUseSelectionForFind(); }
    Q_INVOKABLE void doUseSelectionForFind(QObject* = nullptr) { mMacroList->doUseSelectionForFind(); }

    // ---- Navigation requests and change reception ----
    void selectMacro(const MMacro* macro);
    void editMacro(const MMacro* macro);
    bool selectAction(uint64_t actionUID);
    void editMacroMatching(const QString& text);
    void selectMacroGroup(const MMacroGroup* group);
    void selectMacroGroup(const QString& nameOrUID, const QString& macrosFilter);
    void selectMacroSmartGroup(const MMacroSmartGroup* group);
    void editMacroGroup(const MMacroGroup* group);
    void editMacroSmartGroup(const MMacroSmartGroup* group);
    void selectMacroObject(const MMacroSerializedObject* object);
    void setActionsFilter(const QString& filter);
    void setActionsCategory(const QString& category, const QString& filter);
    void macroHistoryControllerSelectMacroUID(const QString& uid);
    MacroHistoryController* macroHistoryController() const { return i_macroHistoryController.get(); }
    void noteChange(const MacrosWindowChange& change);
    // The one-shot requests the next decision consumes.
    void setSelectGroupRequest(bool select) { i_selectGroup = select; }
    void setCanSelectName(bool can) { i_canSelectName = can; }

    // ---- The commands on the selection (MacrosWindowCommands) ----
    // What the commands act on: the lists' selection, the focus and the detail area.
    MacrosCommandSelection commandSelection() const;
    // Each menu item of these commands is enabled by its test; the Enable item is titled.
    Q_INVOKABLE bool validateMenuItem(QObject* menuItem);
    bool canCopyAsXML() const { return MacrosWindowCommands::CanCopyAsXML(commandSelection()); }
    Q_INVOKABLE void copyAsXML(QObject* = nullptr) { MacrosWindowCommands::CopyAsXML(commandSelection()); }
    bool canCopyAsExecuteMacro() const { return MacrosWindowCommands::CanCopyAsMacroAction(commandSelection()); }
    bool canCopyAsToggleMacroGroup() const { return MacrosWindowCommands::CanCopyAsGroupAction(commandSelection()); }
    Q_INVOKABLE void copyAsExecuteMacro(QObject* = nullptr);
    Q_INVOKABLE void copyAsExecuteSubroutine(QObject* = nullptr);
    Q_INVOKABLE void copyAsSetMacroEnabled(QObject* = nullptr);
    Q_INVOKABLE void copyAsMarkMacro(QObject* = nullptr);
    Q_INVOKABLE void copyAsToggleMacroGroup(QObject* = nullptr);
    Q_INVOKABLE void copyAsSetMacroGroupEnabled(QObject* = nullptr);
    bool canMakeAlias() const { return MacrosWindowCommands::CanMakeAlias(commandSelection()); }
    Q_INVOKABLE void doMakeAlias(QObject* = nullptr) { MacrosWindowCommands::MakeAlias(commandSelection()); }
    bool canCopyUIDs() const { return MacrosWindowCommands::CanCopyUIDs(commandSelection()); }
    Q_INVOKABLE void copyUIDs(QObject* = nullptr) { MacrosWindowCommands::CopyUIDs(commandSelection()); }
    Q_INVOKABLE void copyAsText(QObject* = nullptr) { MacrosWindowCommands::CopyAsText(*this); }
    Q_INVOKABLE void copyAsImage(QObject* = nullptr) { MacrosWindowCommands::CopyAsImage(*this); }
    std::optional<QVImage> getAsImage() const;
    std::optional<QString> canEnableGroups() const { return MacrosWindowCommands::CanEnableGroups(commandSelection()); }
    std::optional<QString> canEnableSelectionAction() const;
    Q_INVOKABLE void doEnableGroupsAction(QObject* = nullptr) { MacrosWindowCommands::EnableGroups(commandSelection()); }
    Q_INVOKABLE void doEnableMacrosAction(QObject* = nullptr) { MacrosWindowCommands::EnableMacros(commandSelection()); }
    Q_INVOKABLE void doEnableActionsAction(QObject* = nullptr);
    Q_INVOKABLE void doEnableSelectionAction(QObject* = nullptr);

    // ---- Adding, deleting and renaming groups and macros (MacrosWindowCommands) ----
    Q_INVOKABLE void doAddGroupAction(QObject* = nullptr) { MacrosWindowCommands::AddGroup(commandSelection()); }
    Q_INVOKABLE void doAddSmartGroupAction(QObject* = nullptr) { MacrosWindowCommands::AddSmartGroup(commandSelection()); }
    Q_INVOKABLE void doAddMacroAction(QObject* = nullptr) { MacrosWindowCommands::AddMacro(commandSelection()); }
    Q_INVOKABLE void doDeleteGroupsAction(QObject* = nullptr) { deleteSelectedMacroGroups(); }
    Q_INVOKABLE void doDeleteMacrosAction(QObject* = nullptr) { deleteSelectedMacros(); }
    void deleteSelectedMacroGroups() { MacrosWindowCommands::DeleteSelectedGroups(commandSelection()); }
    void deleteSelectedMacros() { MacrosWindowCommands::DeleteSelectedMacros(commandSelection()); }
    void deleteMacroGroupViewControllers(const GroupControllers& rows, bool isCut)
    {
        MacrosWindowCommands::DeleteGroupRows(commandSelection(), rows, isCut);
    }
    void deleteMacroViewControllers(const MacroControllers& rows, bool isCut)
    {
        MacrosWindowCommands::DeleteMacroRows(commandSelection(), rows, isCut);
    }
    void doDeleteMacroGroups(const GroupControllers& rows) { deleteMacroGroupViewControllers(rows, false); }
    // The rows of the macros list showing these macros, in list order.
    MacroControllers controllersForVisibleMacros(const std::unordered_set<const MMacro*>& macros) const;
    void doDeleteVisibleMacros(const std::unordered_set<const MMacro*>& macros)
    {
        deleteMacroViewControllers(controllersForVisibleMacros(macros), false);
    }
    void doCopyMacroGroups(const GroupControllers& rows) { MacrosWindowCommands::CopyMacroGroups(rows); }
    void doCutMacroGroups(const GroupControllers& rows) { MacrosWindowCommands::CutMacroGroups(commandSelection(), rows); }
    void doCopyVisibleMacros(const std::unordered_set<const MMacro*>& macros)
    {
        MacrosWindowCommands::CopyMacros(mMacroList->expandControllersArrayIncludingFiltered(controllersForVisibleMacros(macros)));
    }
    void doCutVisibleMacros(const std::unordered_set<const MMacro*>& macros)
    {
        MacrosWindowCommands::CutMacros(commandSelection(), controllersForVisibleMacros(macros));
    }
    // The types the clipboard offers now.
    QStringList offeredTypes() const;
    // A paste into a text field of the window is offered here first: copied macros and groups
    // are pasted as such.
    bool tryPasteForView(QObject* view);
    void duplicateMacros(const std::vector<MMacro*>& macros)
    {
        MacrosWindowCommands::DuplicateMacros(commandSelection(), macros);
    }
    void duplicateMacroGroups(const GroupControllers& rows)
    {
        MacrosWindowCommands::DuplicateMacroGroups(commandSelection(), rows);
    }
    MMacroGroup* macroGroupForNewMacro() const { return MacrosWindowCommands::MacroGroupForNewMacro(commandSelection()); }
    bool canAddNewAction() const { return isMacroEditDetail(); }
    // Renaming starts in the detail editor of the row's object; the holder row has no name to edit.
    void editNameOfMacroGroup(MacroGroupViewListItemController* row);
    void editNameOfMacroController(MacroViewListItemController* row);
    void editNameOfMacro(const MMacro* macro);
    // On the holder row a double click selects every disabled group instead.
    void doubleClickMacroGroup(MacroGroupViewListItemController* row);
    void doubleClickMacro(MacroViewListItemController* row) { editNameOfMacroController(row); }

    // ---- The macro editor's action lists and the actions library ----
    ActionViewListController* rootActionViewListController() const;
    // The list last worked in while it still exists, else the root list.
    ActionViewListController* bestActionViewListController() const;
    ActionViewListController* deepestActionViewListController() const;
    ActionViewListController* currentActionViewListController() const;
    void doFirstResponderChanged();
    void someTextViewDidChangeSelection();
    void showActionsList();
    void hideActionsList();
    bool isActionsListVisible() const { return false; }
    void showInsertActionByName();
    void addNewActionFromTemplateActions(const std::shared_ptr<HActionList>& templates, int64_t position) override;
    void doImportActions();
    bool canImportActions() const { return isMacroEditDetail(); }
    void importActionsFromURL(const QString& path);

    // ---- Edit state, title, buttons, split view ----
    bool editing() const { return i_editing; }
    // `setEditState` only switches the state; `setEditing` also lets the detail area follow.
    void setEditing(bool editing);
    bool editState() const { return i_editing; }
    void setEditState(bool editing);
    Q_INVOKABLE void doEditAction(QObject* sender);
    Q_INVOKABLE void doStartEditAction(QObject* sender);
    Q_INVOKABLE void doStopEditAction(QObject* sender);
    void updateWindowTitle();
    void updateButtons();
    void adjustMacroStatusLine();
    static const QString& baseWindowTitle();
    QVButton* button(const QString& outlet) const;
    QVTextField* macroStatusLine() const;
    double tzsplitViewIdealWidthOfSubviewAt(TzSplitView* sender, int column) override;
    void splitViewDidResizeSubviews(TzSplitView* sender) override;
    void setDivider(int divider, int position);
    int dividerPosition(int divider) const;
    // A developer menu item whose tag is the detail column's width in points.
    Q_INVOKABLE void doDeveloperSetDivider(QObject* sender);
    // The tutorial's conditions: an integer, -1 for a name the window does not know.
    int64_t tutorialValueFor(const QString& condition) const;

    // ---- Per-window settings ----
    QVariantMap settingsForNewEditorWindow(bool forNewWindow) const;
    QVariantMap settings() const { return settingsForNewEditorWindow(false); }
    QVariantMap settingsForNewEditorWindow() const { return settingsForNewEditorWindow(true); }
    void restoreWindowPositionAndSizeFromSettings(const QVariantMap& settings);
    // The selection-state dictionary the window was given (it selects nothing yet).
    const QVariantMap& savedSelectionState() const { return i_savedSelectionState; }

    // ---- Window life, recording, live conditions, recent macros ----
    void windowWillShow();
    void windowWillClose();
    bool recording() const { return i_recording; }
    void setRecordingForTesting(bool recording) { i_recording = recording; }
    void stopRecording();
    // Runs `job` `delay` seconds after the last request under `key` for this window, unless it
    // is cancelled first or the window closes.
    void performCoalesced(const QString& key, double delay, std::function<void()> job);
    void cancelCoalesced(const QString& key);
    void doSecureInputWarningAction();
    int secureInputWarningRequests() const { return mSecureInputWarningRequests; }
    void forceShowAccessibilityWarning(QObject* sender) override;
    void forceShowTranslocationWarning(QObject* sender) override;
    // Switches the live evaluation of conditions, asking in a sheet first unless the user chose
    // not to be asked; holding Option alone reverses that choice for this switch.
    void toggleEvaluateConditionResultsWithSheet() override;
    void toggleEvaluateConditionResultsWithSheet(uint64_t modifierFlags);
    Q_INVOKABLE void toggleOnEvaluateConditionResults(QObject* sender);
    Q_INVOKABLE void toggleOffEvaluateConditionResults(QObject* sender);
    Q_INVOKABLE void cancelEvaluateConditionResults(QObject* sender);
    QMessageBox* evaluateConditionResultsSheet() const { return i_toggleEvaluateConditionResultsSheet; }
    RecentMacrosController* recentMacrosController() const { return i_recentMacrosController.get(); }
    void fillSelectMacroMenu(QVMenu* menu);
    // The window's own notification of a first-responder change (the name is spelled so).
    static const QString kFirstResponderChangedNotification;

    // ---- Outlets and the owned editors ----
    TzSplitView* splitView() const { return i_splitView; }
    TzSplitViewController* splitViewController() const { return i_splitViewController.get(); }
    ViewList* groupsViewList() const { return mGroupList->viewList(); }
    ViewList* macrosViewList() const { return mMacroList->viewList(); }
    QVTextField* searchField() const { return mMacroList->searchField(); }
    void setSearchField(QVTextField* field) { mMacroList->setSearchField(field); }
    QVButton* sortMacrosByNameButton() const { return mMacroList->sortMacrosByNameButton(); }
    void setSortMacrosByNameButton(QVButton* button) { mMacroList->setSortMacrosByNameButton(button); }
    QVButton* sortMacrosByTriggerButton() const { return mMacroList->sortMacrosByTriggerButton(); }
    void setSortMacrosByTriggerButton(QVButton* button) { mMacroList->setSortMacrosByTriggerButton(button); }
    DetailWebView* detailWebView() const { return i_detailWebView; }
    const QString& currentDisplayHTML() const { return i_currentDisplayHTML; }
    QVScrollView* groupEditDetailScrollView() const { return i_groupEditDetailScrollView; }
    QVScrollView* smartGroupEditDetailScrollView() const { return i_smartGroupEditDetailScrollView; }
    QVScrollView* macroEditDetailScrollView() const { return i_macroEditDetailScrollView; }
    MacroGroupEditDetailController* groupEditDetailController() const { return i_groupEditDetailController.get(); }
    void setGroupEditDetailController(std::unique_ptr<MacroGroupEditDetailController> controller);
    void setSmartGroupEditDetailController(std::unique_ptr<MacroSmartGroupEditDetailController> controller);
    MacroEditDetailController* macroEditDetailController() const { return i_macroEditDetailController.get(); }
    void setMacroEditDetailController(std::unique_ptr<MacroEditDetailController> controller);
    QVWindow* editorWindow() const override { return window(); }
    MMacro* currentlyEditingMacro() const override;
    QVView* navigationButtons() const { return i_navigationButtons; }
    QVView* column1Buttons() const { return i_column1Buttons; }
    QVView* column2Buttons() const { return i_column2Buttons; }
    QVView* macroGroupStatusLine() const { return i_macroGroupStatusLine; }
    QVSegmentedControl* runSelectedMacro() const { return i_runSelectedMacro; }
    QVSegmentedControl* shareButton() const { return i_shareButton; }
    QVSegmentedControl* historyControl() const { return mHistoryControl; }
    QVSegmentedControl* recentMacrosControl() const { return mRecentMacrosControl; }
    QVSegmentedControl* recentUsedMacrosControl() const { return mRecentUsedMacrosControl; }
    QVButton* addActionsButton() const { return i_addActionsButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- MacroGroupListOwner, MacroListOwner
    MacrosWindowController* groupRowsWindow() override { return this; }
    void groupListRowsRebound() override;
    MacrosWindowController* macroRowsWindow() override { return this; }
    MacroEditDetailController* macroListShownEditor() override;
    void macroListEditedMacroGone() override { hideMacroEditDetail(); }
    void macroListDidReload() override { selectionChanged(); }
    void macroListHideActionsList() override { hideActionsList(); }
    bool macroListActionsListVisible() const override { return isActionsListVisible(); }

    void ObserveFirstResponder();
    void SetupRecentMacrosControllers();
    // A paste into one of the window's text fields is first offered to the window.
    void InstallFieldEditorHooks();
    void FocusChanged(QWidget* now);
    void WatchTextSelection(QWidget* editor);
    // Stores the setting a sheet button chose (none: cancelled) and ends the sheet.
    void EndEvaluateConditionResultsSheet(QObject* sender, std::optional<bool> evaluate);
    void installListsDelegate();
    void adjustColumnButtons();
    QString htmlForDisplayWithMacroViews(const QList<ViewListItem*>& macroViews, QStringList* resultingUIDs);
    QString duplicateMacroEntrySelectionForMacroViews(const QList<ViewListItem*>& macroViews) const;
    void noteObjectChange(const MacrosWindowChange& change);
    void noteThemeChange(const MacrosWindowChange& change);
    void noteFavoriteActionsChange(const MacrosWindowChange& change);
    void ensureAllMacrosVisibleFromMacroSerializedObjectSet(const std::vector<const MMacroSerializedObject*>& macros);
    void restoreSplitViewFromSettings(const QVariantMap& settings);
    void restoreCategoriesSelectionFromSettings(const QVariantMap& settings);
    void restoreMacroHistoryFromSettings(const QVariantMap& settings);
    void restoreEditStateFromSettings(const QVariantMap& settings);
    void restoreSortMacrosFromSettings(const QVariantMap& settings);
    void restoreShowDisabledMacroGroupsFromSettings(const QVariantMap& settings);
    void restoreSelectionFromSettings(const QVariantMap& settings);
    void windowDidBecomeKey();
    void windowDidResignKey();
    void killNotifications();
    // Gives the one segment of `control` the spoken text `description`.
    static void fixAccessibilityLabelForSegmentedControl(QVSegmentedControl* control, const QString& description);

    // Outlets.
    QPointer<QVView> i_backgroundBox;
    QPointer<QMessageBox> i_toggleEvaluateConditionResultsSheet;
    QPointer<QCheckBox> i_toggleEvaluateConditionDontAskButton;
    QPointer<QVButton> i_addActionsButton;
    QPointer<QVSegmentedControl> i_shareButton;
    QPointer<QVSegmentedControl> i_runSelectedMacro;
    QPointer<QVSegmentedControl> mHistoryControl;
    QPointer<QVSegmentedControl> mRecentMacrosControl;
    QPointer<QVSegmentedControl> mRecentUsedMacrosControl;
    QPointer<QVView> i_navigationButtons;
    QPointer<QVView> i_column1Buttons;
    QPointer<QVView> i_column2Buttons;
    QPointer<QVView> i_macroGroupStatusLine;
    QPointer<QVScrollView> mGroupsScrollView;
    QPointer<QVScrollView> mMacrosScrollView;
    QPointer<QVView> mDetailWebViewContainer;
    QPointer<TzSplitView> i_splitView;
    QPointer<DetailWebView> i_detailWebView;
    QPointer<QVScrollView> i_groupEditDetailScrollView;
    QPointer<QVScrollView> i_smartGroupEditDetailScrollView;
    QPointer<QVScrollView> i_macroEditDetailScrollView;

    bool i_fullyCreated = false;
    QString i_windowUID;
    std::optional<QVariant> i_actionCategoriesSettings;
    std::unique_ptr<MacroGroupListController> mGroupList = std::make_unique<MacroGroupListController>(*this);
    std::unique_ptr<MacroListController> mMacroList = std::make_unique<MacroListController>(*this, *mGroupList);
    std::unique_ptr<TzSplitViewController> i_splitViewController;
    QString i_currentDisplayHTML;
    std::unique_ptr<MacroGroupEditDetailController> i_groupEditDetailController;
    std::unique_ptr<MacroSmartGroupEditDetailController> i_smartGroupEditDetailController;
    std::unique_ptr<MacroEditDetailController> i_macroEditDetailController;
    bool i_recording = false;
    double i_slowDownCheckUniversalAccess = 0;
    QVariantMap i_savedSelectionState;
    bool i_toolbarIconAndText = true;
    bool i_needRemoveFirstResponderObserver = false;
    bool i_editing = false;
    // The detail area's decision and the one-shot requests it consumes.
    bool i_displayingGroups = false;
    bool i_selectGroup = false;
    bool i_canSelectName = true;
    std::optional<QString> i_singleMacroEntrySelectionUID;
    QStringList i_webContentDisplayUIDs;
    std::optional<QVariantMap> i_deferredSavedSelectionState;
    std::unique_ptr<MacroHistoryController> i_macroHistoryController;
    // Held by address only: a list gone meanwhile is no longer alive (ActionViewListController).
    ActionViewListController* i_currentActionViewListController = nullptr;
    // Shared: their classes stay out of this header.
    std::shared_ptr<RecentMacrosController> i_recentMacrosController;
    std::shared_ptr<RecentUsedMacrosController> i_recentUsedMacrosController;
    std::shared_ptr<void> mRecentMacrosDelegate;
    int64_t mSelectionDecisions = 0;
    // The latest request for a decision: a job sent on its way before a newer request is stale.
    uint64_t mSelectionRequest = 0;
    std::shared_ptr<ViewListProtocol> mListsDelegate;
    // The history's own settings, kept as given until the history exists.
    std::optional<QVariantMap> mMacroHistorySettings;
    // Pending jobs are keyed by this token: one per window, gone with the window.
    std::shared_ptr<int> mCoalesceTarget = std::make_shared<int>(0);
    QMetaObject::Connection mFocusWatch;
    // The selection signals of the focused text editor, while it has the focus.
    std::vector<QMetaObject::Connection> mTextSelectionWatch;
    int mSecureInputWarningRequests = 0;
};

// The name for an exported item in `folder`: `name` with `extension`, or with " 2", " 3" … added
// before the extension while such an item exists; none when " 999" is taken too.
std::optional<QString> FindSafeName(const QString& folder, const QString& name, const QString& extension);
// `name` with `extension` as its path extension; the bare name for an empty extension.
QString AddExtension(const QString& name, const QString& extension);
