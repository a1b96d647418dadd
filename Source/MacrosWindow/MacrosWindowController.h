// One Macros window: the group list, the macro list of the selected groups and the detail area
// side by side in a three-column split view. The detail area shows one of four kinds at a time:
// the macro group editor, the smart group editor, the macro editor or a page of descriptions.
// The window describes its own state in a settings dictionary (frame, dividers, selection,
// action categories, history, edit state, sort and disabled-groups display) from which a window
// is made again at the next launch or as a new window beside it. The group list's rows, their
// selection and the disabled-groups display belong to its MacroGroupListController; the window
// keeps one-line calls to it for the scripts, menus and tests that ask the window.
//
// Built from the layout "MacrosWindow" by Create, set up in a fixed order. Closing the window
// stops its recording, removes every observer and cancels every pending job of the window.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include <QCheckBox>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QVariantMap>

// The outlets' classes are whole: Qt's properties need them.
#include "HIFramework/QVButton.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVSegmentedControl.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVView.h"
#include "EditorKit/EditorWindow.h"
#include "HIFramework/QVWindowController.h"
#include "MacrosWindow/DetailWebView.h"
#include "MacrosWindow/MacroGroupListController.h"
#include "MacrosWindow/TzSplitView.h"
#include "Views/ViewList.h"

class HActionList;
class MMacro;
class MMacroGroup;
class MMacroSerializedObject;
class MMacroSmartGroup;
class MacroHistoryController;
class QVMenu;
class RecentMacrosController;
class RecentUsedMacrosController;
class MacrosWindowChange;
class QVTextField;
class MacroEditDetailController;
class ActionViewListController;
class QVImage;
class MacroGroupViewListItemController;
class MacroViewListItemController;
class StringSearcher;
class MacroGroupEditDetailController;
class MacroSmartGroupEditDetailController;

class MacrosWindowController : public QVWindowController,
                               public TzSplitViewProtocol,
                               public EditorWindow,
                               public MacroGroupListOwner
{
    Q_OBJECT
    Q_PROPERTY(TzSplitView* splitView READ splitView WRITE setSplitView)
    Q_PROPERTY(QVScrollView* groupsScrollView READ groupsScrollView WRITE setGroupsScrollView)
    Q_PROPERTY(QVScrollView* macrosScrollView READ macrosScrollView WRITE setMacrosScrollView)
    Q_PROPERTY(QVView* detailWebViewContainer READ detailWebViewContainer WRITE setDetailWebViewContainer)
    Q_PROPERTY(QVScrollView* groupEditDetailScrollView READ groupEditDetailScrollView WRITE
                   setGroupEditDetailScrollView)
    Q_PROPERTY(QVScrollView* smartGroupEditDetailScrollView READ smartGroupEditDetailScrollView WRITE
                   setSmartGroupEditDetailScrollView)
    Q_PROPERTY(QVScrollView* macroEditDetailScrollView READ macroEditDetailScrollView WRITE
                   setMacroEditDetailScrollView)
    Q_PROPERTY(QVView* backgroundBox READ backgroundBox WRITE setBackgroundBox)
    Q_PROPERTY(QVView* navigationButtons READ navigationButtons WRITE setNavigationButtons)
    Q_PROPERTY(QVView* column1Buttons READ column1Buttons WRITE setColumn1Buttons)
    Q_PROPERTY(QVView* column2Buttons READ column2Buttons WRITE setColumn2Buttons)
    Q_PROPERTY(QVView* macroGroupStatusLine READ macroGroupStatusLine WRITE setMacroGroupStatusLine)
    Q_PROPERTY(QVSegmentedControl* runSelectedMacro READ runSelectedMacro WRITE setRunSelectedMacro)
    Q_PROPERTY(QVSegmentedControl* shareButton READ shareButton WRITE setShareButton)
    Q_PROPERTY(QVSegmentedControl* historyControl READ historyControl WRITE setHistoryControl)
    Q_PROPERTY(QVSegmentedControl* recentMacrosControl READ recentMacrosControl WRITE setRecentMacrosControl)
    Q_PROPERTY(QVSegmentedControl* recentUsedMacrosControl READ recentUsedMacrosControl WRITE
                   setRecentUsedMacrosControl)
    Q_PROPERTY(QVButton* addActionsButton READ addActionsButton WRITE setAddActionsButton)
    Q_PROPERTY(QVTextField* searchField READ searchField WRITE setSearchField)
    Q_PROPERTY(QVButton* sortMacrosByNameButton READ sortMacrosByNameButton WRITE setSortMacrosByNameButton)
    Q_PROPERTY(QVButton* sortMacrosByTriggerButton READ sortMacrosByTriggerButton WRITE setSortMacrosByTriggerButton)
public:
    // The sort kinds by their saved names, in index order.
    static const QStringList& kMacroSortArrayNames();
    // How long after login the secure-input warning waits to be forced.
    static constexpr double kSecureInputWarningUptime = 120;

    MacrosWindowController();
    ~MacrosWindowController() override;

    // Registers the window's classes with the layout loader (once).
    static void InstallClasses();
    // A window built from the layout "MacrosWindow" and set up with `settings` (empty for a new
    // window); null (logged) where there is no GUI application or the layout cannot be built.
    static MacrosWindowController* Create(const QVariantMap& settings);
    void Setup(const QVariantMap& settings);

    const QString& windowUID() const { return i_windowUID; }
    bool fullyCreated() const { return i_fullyCreated; }

    // ---- Detail kinds: exactly one shows at a time ----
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
    // The page follows the light or dark appearance.
    void setDetailWebViewAppearance();

    // ---- The actions library beside the window ----
    void showActionsList();
    void hideActionsList();
    // Opens the picker that inserts an action by its name into this window's macro.
    void showInsertActionByName();
    // The best action list inserts copies of `templates` at `position`.
    void addNewActionFromTemplateActions(const std::shared_ptr<HActionList>& templates, int64_t position) override;
    // File > Import Actions…: the macro editor imports an action file, when it shows.
    void doImportActions();
    bool canImportActions() const { return isMacroEditDetail(); }
    void importActionsFromURL(const QString& path);
    bool isActionsListVisible() const { return false; }

    // There is no Touch Bar here: its buttons have nothing to follow.
    void updateTouchbarButtons() {}

    // ---- Split view and the bars under the columns ----
    void adjustColumnButtons();
    double tzsplitViewIdealWidthOfSubviewAt(TzSplitView* sender, int column) override;
    void splitViewDidResizeSubviews(TzSplitView* sender) override;
    void setDivider(int divider, int position);
    int dividerPosition(int divider) const;

    // ---- Edit state, sort, disabled groups ----
    // The edit state: editors in the detail area rather than descriptions. `setEditState` only
    // switches it; `setEditing` also lets the detail area follow when the state changed.
    bool editing() const { return i_editing; }
    void setEditing(bool editing);
    bool editState() const { return i_editing; }
    void setEditState(bool editing);
    Q_INVOKABLE void doEditAction(QObject* sender);
    Q_INVOKABLE void doStartEditAction(QObject* sender);
    Q_INVOKABLE void doStopEditAction(QObject* sender);
    int64_t sortMacros() const { return i_sortMacros; }
    void setSortMacros(int64_t sort);
    bool sortDisabledMacrosToBottom() const { return i_sortDisabledMacrosToBottom; }
    bool showDisabledMacroGroups() const { return mGroupList->showDisabledMacroGroups(); }

    // ---- The group list, owned by its controller ----
    using ConstEntrySet = MacroGroupListController::ConstEntrySet;
    using EntrySet = MacroGroupListController::EntrySet;
    using GroupControllers = MacroGroupListController::GroupControllers;
    using MacroSet = MacroGroupListController::MacroSet;
    MacroGroupListController& groupList() const { return *mGroupList; }
    void reloadGroups(bool animate, const std::optional<ConstEntrySet>& select) { mGroupList->reloadGroups(animate, select); }
    void reloadGroups(bool animate) { mGroupList->reloadGroups(animate); }
    void reloadGroups(bool animate, const std::optional<EntrySet>& select) { mGroupList->reloadGroups(animate, select); }
    void setSelectedGroupControllers(const GroupControllers& controllers) { mGroupList->setSelectedGroupControllers(controllers); }
    void setSingleSelectedGroupController(const std::shared_ptr<MacroGroupViewListItemController>& controller)
    {
        mGroupList->setSingleSelectedGroupController(controller);
    }
    std::vector<MMacro*> disabledGroupHolderMacros() const { return mGroupList->disabledGroupHolderMacros(); }
    void doubleClickMacroGroup(MacroGroupViewListItemController* controller) { mGroupList->doubleClickMacroGroup(controller); }
    void setShowDisabledMacroGroups(bool show) { mGroupList->setShowDisabledMacroGroups(show); }
    MacroGroupViewListItemController* globalMacrosGroupController() const { return mGroupList->globalMacrosGroupController(); }
    MacroGroupViewListItemController* disabledGroupsHolder() const { return mGroupList->disabledGroupsHolder(); }
    GroupControllers groupControllers() const { return mGroupList->groupControllers(); }
    void getPotentiallyVisibleMacroSet(MacroSet& macros, double& needReload, bool& filterReloadTimeSensitive) const
    {
        mGroupList->getPotentiallyVisibleMacroSet(macros, needReload, filterReloadTimeSensitive);
    }
    void getPotentiallyVisibleMacroSet(MacroSet& macros) const { mGroupList->getPotentiallyVisibleMacroSet(macros); }
    // ---- MacroGroupListOwner
    MacrosWindowController* groupRowsWindow() override { return this; }
    void groupListRowsRebound() override;

    // ---- The detail area follows the selection ----
    // Asks for a decision of what the detail area shows, once per burst, a millisecond after the
    // last request; until then clicks into the editors are ignored.
    void selectionChanged();
    void selectionChangedNow();
    void deferredSelectionChanged();
    // The page for the selection: `macroViews` (the selected macro rows) or the selected group
    // rows, by what is shown; the UIDs of the objects it describes go into `resultingUIDs`.
    QString htmlForDisplayWithMacroViews(const QList<ViewListItem*>& macroViews, QStringList* resultingUIDs);
    QString htmlForDisplay();
    QString duplicateMacroEntrySelectionForMacroViews(const QList<ViewListItem*>& macroViews) const;
    // The selection as a dictionary (groups, macros, actions, focus, the focused text field and
    // its selected range), and back.
    QVariantMap currentSelectionState() const;
    void restoreSelection(const QVariantMap& state);
    // Keeps the current state as the one snapshots carry; held back while a save is pending.
    void saveSelectionState();
    void didDeferredSaveAllMacros();
    Q_INVOKABLE void doClearUnnecessaryState(QObject* sender);
    // A view's place below the window's content view as (index, class name) pairs; none for a
    // view outside this window.
    std::optional<QVariantList> pathToView(QWidget* view) const;
    QWidget* viewFromPath(const QVariant& path) const;
    bool displayingGroups() const { return i_displayingGroups; }
    const std::optional<QString>& singleMacroEntrySelectionUID() const { return i_singleMacroEntrySelectionUID; }
    const QStringList& webContentDisplayUIDs() const { return i_webContentDisplayUIDs; }
    MacroHistoryController* macroHistoryController() const { return i_macroHistoryController.get(); }
    // The one-shot requests the next decision consumes.
    void setSelectGroupRequest(bool select) { i_selectGroup = select; }
    void setSelectMacrosRequest(const std::vector<const MMacro*>& macros);
    // The UIDs of the macros a rebuild of the macro list selects.
    const QSet<QString>& selectMacrosRequest() const { return i_selectMacros; }
    void setCanSelectName(bool can) { i_canSelectName = can; }
    // Decisions made so far (tests and the benchmark count them).
    int64_t selectionDecisions() const { return mSelectionDecisions; }
    // The lists tell the window of their selection through this.
    void viewListDidSetSelection(ViewList* list);
    void installListsDelegate();

    // ---- Navigation requests ----
    void selectMacro(const MMacro* macro);
    void editMacro(const MMacro* macro);
    bool selectAction(uint64_t actionUID);
    void editMacroMatching(const QString& text);
    void selectMacroGroup(const MMacroGroup* group);
    void selectMacroSmartGroup(const MMacroSmartGroup* group);
    void editMacroGroup(const MMacroGroup* group);
    void editMacroSmartGroup(const MMacroSmartGroup* group);
    void selectMacroObject(const MMacroSerializedObject* object);
    // Selects the macro, group or smart group with this UID; false when no row shows it selected.
    bool selectObjectWithUID(const QString& uid) override;
    // The UID of the one selected macro, or with no macro selected of the one selected group;
    // empty when several are.
    QString selectedObjectUID() const override;
    void selectMacroGroup(const QString& nameOrUID, const QString& macrosFilter);
    void setActionsFilter(const QString& filter);
    void setActionsCategory(const QString& category, const QString& filter);
    void macroHistoryControllerSelectMacroUID(const QString& uid);
    std::optional<QString> singleMacroSelectionUID() const;

    // ---- Change reception ----
    void noteChange(const MacrosWindowChange& change);
    void noteObjectChange(const MacrosWindowChange& change);
    void noteThemeChange(const MacrosWindowChange& change);
    void noteFavoriteActionsChange(const MacrosWindowChange& change);
    void ensureAllMacrosVisibleFromMacroSerializedObjectSet(const std::vector<const MMacroSerializedObject*>& macros);

    // ---- Title, buttons, status lines ----
    bool hasMacroSelection() const;
    bool isSingleNormalMacroGroupSelected() const;
    bool isGlobalMacroGroupSelected() const;
    bool disabledMacroGroupIsSelected() const;
    bool filteredMacroHolderIsSelected() const;
    bool hasCopyUIDGroupsSelection() const;
    bool hasDisablableGroupsSelection() const;
    bool hasThemePastableGroupsSelection() const { return hasDisablableGroupsSelection(); }
    bool hasDeletableGroupsSelection() const;
    bool needParentMacroGroupDisplay() const;
    void updateWindowTitle();
    void updateButtons();
    void adjustMacroStatusLine();
    // The title of the first window of the process, kept for the life of the process.
    static const QString& baseWindowTitle();
    // Stand-in: the export and run commands come later; these answer by the selection alone.
    bool canExportMacros() const;
    bool canRunSelectedMacro() const;
    QVButton* button(const QString& outlet) const;
    QVTextField* macroStatusLine() const;

    // ---- The macro list: rebuilding, the search and the filtered-macro holder ----
    using MacroControllers = std::vector<std::shared_ptr<MacroViewListItemController>>;
    // The filtered-macro holder's place: after every macro.
    static constexpr int64_t kFilteredMacroHolderIndex = 999999;
    // Rebuilds the macro list from the selected groups, the sort kind and the search; the list
    // is laid out without animation whatever `animate` says.
    void reloadMacros(bool animate);
    // While set (a saved selection being restored), reloadMacros does nothing.
    bool deferReloadMacros() const { return i_deferReloadMacros; }
    void setDeferReloadMacros(bool defer) { i_deferReloadMacros = defer; }
    // Whether the last rebuild depended on the current time.
    bool filterReloadTimeSensitive() const { return i_filterReloadTimeSensitive; }
    // The macros (by UID) the next rebuild selects; the selection change consumes them.
    const QSet<QString>& selectMacros() const { return i_selectMacros; }
    void setSelectMacros(const QSet<QString>& uids) { i_selectMacros = uids; }
    MacroViewListItemController* filteredMacroHolder() const { return i_filteredMacroHolder.get(); }
    // The macro rows in list order, hidden ones and the holder included.
    MacroControllers macroControllers() const;
    // `controllers` with the holder, when among them, replaced by the rows the search hides.
    MacroControllers expandControllersArrayIncludingFiltered(const MacroControllers& controllers) const;
    MacroControllers selectedMacroViewControllersIncludingFiltered() const;
    MacroControllers allMacroViewControllersIncludingFiltered() const;
    // The UIDs of the selected macros, the holder expanded; rows whose macro is gone are skipped.
    QStringList selectedMacros() const;
    // A double click on a macro row: the row alone is selected (renaming it comes with the
    // window's commands).
    void doubleClickMacro(MacroViewListItemController* controller);
    // The holder's page: the names and icons of the hidden macros.
    QString displayContentForFilteredMacroHolder() const;
    void setMacrosFilter(const QString& text);
    void setAllMacrosFilter(const QString& text);
    // The search text of the most recent rebuild in any window of the process.
    static const QString& lastSearch();
    static void setLastSearchForTesting(const QString& text);
    // How many times the macro editor was told of a changed search (for tests and tools).
    int searchChangedUpdates() const { return mSearchChangedUpdates; }

    // ---- Sorting and find ----
    using MacroStrictCompare = bool (*)(const MMacro*, const MMacro*);
    // The strict orders of the sort kinds 1-8, indexed by kind minus 1.
    static const MacroStrictCompare kMacroStrictCompares[8];
    static MacroStrictCompare StrictCompareForSortKind(int64_t kind);
    void sortMacros(std::vector<MMacro*>& macros) const;
    // Re-sorts the rows already shown, moving them only when some position changed; true when
    // the list was laid out again.
    bool resortMacros();
    void doSortMacrosBy(int64_t kind);
    Q_INVOKABLE void doSortMacrosByName(QObject* sender = nullptr);
    Q_INVOKABLE void doSortMacrosByTrigger(QObject* sender = nullptr);
    Q_INVOKABLE void doSortMacrosByCreation(QObject* sender = nullptr);
    Q_INVOKABLE void doSortMacrosByModification(QObject* sender = nullptr);
    Q_INVOKABLE void doSortMacrosByExecution(QObject* sender = nullptr);
    Q_INVOKABLE void doSortMacrosByEnabled(QObject* sender = nullptr);
    Q_INVOKABLE void doSortMacrosBySize(QObject* sender = nullptr);
    Q_INVOKABLE void doSortMacrosByUseCount(QObject* sender = nullptr);
    Q_INVOKABLE void doSortMacrosByTimeSaved(QObject* sender = nullptr);
    Q_INVOKABLE void doSortDisabledMacrosToBottom(QObject* sender = nullptr);
    void doResortForMacroStatsChanged();
    QString searchText() const;
    QString canonicalSearchString() const;
    StringSearcher copyOfStringSearcher() const;
    void checkIfSearchNeedsClearing();
    void displayAllMacros(bool reload);
    Q_INVOKABLE void doSearchChangedAction(QObject* sender = nullptr);
    Q_INVOKABLE void doFind(QObject* sender = nullptr);
    Q_INVOKABLE void doFindInAllMacros(QObject* sender = nullptr);
    std::optional<QString> getSelectionForFind() const;
    bool canDoUseSelectionForFind() const;
    Q_INVOKABLE void doUseSelectionForFind(QObject* sender = nullptr);

    // ---- Per-window settings ----
    QVariantMap settingsForNewEditorWindow(bool forNewWindow) const;
    QVariantMap settings() const { return settingsForNewEditorWindow(false); }
    QVariantMap settingsForNewEditorWindow() const { return settingsForNewEditorWindow(true); }
    void restoreWindowPositionAndSizeFromSettings(const QVariantMap& settings);
    void restoreSplitViewFromSettings(const QVariantMap& settings);
    void restoreCategoriesSelectionFromSettings(const QVariantMap& settings);
    void restoreMacroHistoryFromSettings(const QVariantMap& settings);
    void restoreEditStateFromSettings(const QVariantMap& settings);
    void restoreSortMacrosFromSettings(const QVariantMap& settings);
    void restoreShowDisabledMacroGroupsFromSettings(const QVariantMap& settings);
    void restoreSelectionFromSettings(const QVariantMap& settings);
    // The selection-state dictionary the window was given (it selects nothing yet).
    const QVariantMap& savedSelectionState() const { return i_savedSelectionState; }

    // ---- Window life ----
    void windowWillShow();
    void windowDidBecomeKey();
    void windowDidResignKey();
    void windowWillClose();
    void killNotifications();
    bool recording() const { return i_recording; }
    void setRecordingForTesting(bool recording) { i_recording = recording; }
    void stopRecording();

    // Runs `job` `delay` seconds after the last request under `key` for this window; closing the
    // window cancels it.
    void performCoalesced(const QString& key, double delay, std::function<void()> job);
    // The keys closing the window cancels.
    static const QStringList& kCoalescedKeys();

    // The secure-input warning (forced by set-up once the system has been up a while); how many
    // times it was asked for.
    void doSecureInputWarningAction();
    // Shows the accessibility banner now (a recording field asks when it finds the permission
    // missing at its first focus); `sender` is the control that asks.
    void forceShowAccessibilityWarning(QObject* sender) override;
    int secureInputWarningRequests() const { return mSecureInputWarningRequests; }

    // Accessors of the layout's outlets and the owned editors.
    TzSplitView* splitView() const { return i_splitView; }
    void setSplitView(TzSplitView* view) { i_splitView = view; }
    TzSplitViewController* splitViewController() const { return i_splitViewController.get(); }
    QVScrollView* groupsScrollView() const { return mGroupsScrollView; }
    void setGroupsScrollView(QVScrollView* view) { mGroupsScrollView = view; }
    QVScrollView* macrosScrollView() const { return mMacrosScrollView; }
    void setMacrosScrollView(QVScrollView* view) { mMacrosScrollView = view; }
    ViewList* groupsViewList() const { return mGroupList->viewList(); }
    void setGroupsViewList(ViewList* list) { mGroupList->setViewList(list); }
    ViewList* macrosViewList() const { return i_macrosViewList; }
    void setMacrosViewList(ViewList* list) { i_macrosViewList = list; }
    QVView* detailWebViewContainer() const { return mDetailWebViewContainer; }
    void setDetailWebViewContainer(QVView* view) { mDetailWebViewContainer = view; }
    DetailWebView* detailWebView() const { return i_detailWebView; }
    const QString& currentDisplayHTML() const { return i_currentDisplayHTML; }
    void setCurrentDisplayHTML(const QString& html) { i_currentDisplayHTML = html; }
    QVScrollView* groupEditDetailScrollView() const { return i_groupEditDetailScrollView; }
    void setGroupEditDetailScrollView(QVScrollView* view) { i_groupEditDetailScrollView = view; }
    QVScrollView* smartGroupEditDetailScrollView() const { return i_smartGroupEditDetailScrollView; }
    void setSmartGroupEditDetailScrollView(QVScrollView* view) { i_smartGroupEditDetailScrollView = view; }
    QVScrollView* macroEditDetailScrollView() const { return i_macroEditDetailScrollView; }
    void setMacroEditDetailScrollView(QVScrollView* view) { i_macroEditDetailScrollView = view; }
    MacroGroupEditDetailController* groupEditDetailController() const { return i_groupEditDetailController.get(); }
    void setGroupEditDetailController(std::unique_ptr<MacroGroupEditDetailController> controller);
    MacroSmartGroupEditDetailController* smartGroupEditDetailController() const
    {
        return i_smartGroupEditDetailController.get();
    }
    void setSmartGroupEditDetailController(std::unique_ptr<MacroSmartGroupEditDetailController> controller);
    MacroEditDetailController* macroEditDetailController() const { return i_macroEditDetailController.get(); }
    // The editor window as the floors below it see it.
    QVWindow* editorWindow() const override { return window(); }
    MMacro* currentlyEditingMacro() const override;
    void setMacroEditDetailController(std::unique_ptr<MacroEditDetailController> controller);
    QVView* backgroundBox() const { return i_backgroundBox; }
    void setBackgroundBox(QVView* view) { i_backgroundBox = view; }
    QVView* navigationButtons() const { return i_navigationButtons; }
    void setNavigationButtons(QVView* view) { i_navigationButtons = view; }
    QVView* column1Buttons() const { return i_column1Buttons; }
    void setColumn1Buttons(QVView* view) { i_column1Buttons = view; }
    QVView* column2Buttons() const { return i_column2Buttons; }
    void setColumn2Buttons(QVView* view) { i_column2Buttons = view; }
    QVView* macroGroupStatusLine() const { return i_macroGroupStatusLine; }
    void setMacroGroupStatusLine(QVView* view) { i_macroGroupStatusLine = view; }
    QVSegmentedControl* runSelectedMacro() const { return i_runSelectedMacro; }
    void setRunSelectedMacro(QVSegmentedControl* control) { i_runSelectedMacro = control; }
    QVSegmentedControl* shareButton() const { return i_shareButton; }
    void setShareButton(QVSegmentedControl* control) { i_shareButton = control; }
    QVSegmentedControl* historyControl() const { return mHistoryControl; }
    void setHistoryControl(QVSegmentedControl* control) { mHistoryControl = control; }
    QVSegmentedControl* recentMacrosControl() const { return mRecentMacrosControl; }
    void setRecentMacrosControl(QVSegmentedControl* control) { mRecentMacrosControl = control; }
    QVSegmentedControl* recentUsedMacrosControl() const { return mRecentUsedMacrosControl; }
    void setRecentUsedMacrosControl(QVSegmentedControl* control) { mRecentUsedMacrosControl = control; }
    QVButton* addActionsButton() const { return i_addActionsButton; }
    void setAddActionsButton(QVButton* button) { i_addActionsButton = button; }
    QVTextField* searchField() const { return i_searchField; }
    void setSearchField(QVTextField* field) { i_searchField = field; }
    QVButton* sortMacrosByNameButton() const { return i_sortMacrosByNameButton; }
    void setSortMacrosByNameButton(QVButton* button) { i_sortMacrosByNameButton = button; }
    QVButton* sortMacrosByTriggerButton() const { return i_sortMacrosByTriggerButton; }
    void setSortMacrosByTriggerButton(QVButton* button) { i_sortMacrosByTriggerButton = button; }

    // ---- Copy-as, alias and UID commands; enable and disable (each with its test) ----
    std::optional<QString> singleSelectedMacroUUID() const;
    std::optional<QString> singleSelectedMacroGroupUUID() const;
    // The list whose selection Copy UUID copies; none while the actions list is shown.
    ViewList* theCopyUIDViewList() const;
    QString macrosAsXML(const MacroControllers& controllers) const;
    QString groupsAsXML(const GroupControllers& controllers) const;
    GroupControllers selectedGroupControllers() const;
    // The selected macro rows as they are (a selected holder not expanded).
    MacroControllers selectedMacroViewControllers() const;
    bool canCopyAsXML() const;
    Q_INVOKABLE void copyAsXML(QObject* sender = nullptr);
    bool canCopyAsExecuteMacro() const;
    bool canCopyAsExecuteSubroutine() const { return canCopyAsExecuteMacro(); }
    bool canCopyAsSetMacroEnabled() const { return canCopyAsExecuteMacro(); }
    bool canCopyAsMarkMacro() const { return canCopyAsExecuteMacro(); }
    bool canCopyAsToggleMacroGroup() const;
    bool canCopyAsSetMacroGroupEnabled() const { return canCopyAsToggleMacroGroup(); }
    Q_INVOKABLE void copyAsExecuteMacro(QObject* sender = nullptr);
    Q_INVOKABLE void copyAsExecuteSubroutine(QObject* sender = nullptr);
    Q_INVOKABLE void copyAsSetMacroEnabled(QObject* sender = nullptr);
    Q_INVOKABLE void copyAsMarkMacro(QObject* sender = nullptr);
    Q_INVOKABLE void copyAsToggleMacroGroup(QObject* sender = nullptr);
    Q_INVOKABLE void copyAsSetMacroGroupEnabled(QObject* sender = nullptr);
    bool canMakeAlias() const;
    Q_INVOKABLE void doMakeAlias(QObject* sender = nullptr);
    bool canCopyUIDs() const;
    Q_INVOKABLE void copyUIDs(QObject* sender = nullptr);
    bool canCopyAsText() const { return true; }
    bool canCopyAsImage() const { return true; }
    // The page Copy as Text puts on the clipboard; empty when there is nothing to copy.
    QString copyAsTextPage();
    Q_INVOKABLE void copyAsText(QObject* sender = nullptr);
    Q_INVOKABLE void copyAsImage(QObject* sender = nullptr);
    // A picture of the detail area: the macro editor's actions, the page of descriptions or the
    // shown editor, trimmed to a 10-point border; none when nothing is shown.
    std::optional<QVImage> getAsImage() const;
    // The tallest page Copy as Image renders, in points.
    static constexpr double kMaximumPageImageHeight = 89700;
    // The border a copied picture is trimmed to, in points.
    static constexpr int kPageImageMargin = 10;

    // ---- The macro editor's action lists ----
    // None unless the macro editor is shown.
    ActionViewListController* rootActionViewListController() const;
    // The list last worked in while it still exists, else the root list.
    ActionViewListController* bestActionViewListController() const;
    ActionViewListController* deepestActionViewListController() const;
    ActionViewListController* currentActionViewListController() const;
    // The focus moved: picks the action list the window's commands act on.
    void doFirstResponderChanged();
    // The selection of a text field or view of the window changed: a burst of changes saves the
    // selection state once, 0.002 s after the last.
    void someTextViewDidChangeSelection();
    Q_INVOKABLE void doEnableActionsAction(QObject* sender = nullptr);
    // Menu titles: none when the command cannot act.
    std::optional<QString> canEnableGroups() const;
    std::optional<QString> canEnableMacros() const;
    std::optional<QString> canEnableSelectionAction() const;
    Q_INVOKABLE void doEnableGroupsAction(QObject* sender = nullptr);
    Q_INVOKABLE void doEnableMacrosAction(QObject* sender = nullptr);
    Q_INVOKABLE void doEnableSelectionAction(QObject* sender = nullptr);

    // A developer menu item whose tag is a width: the detail column becomes exactly that wide,
    // the first divider staying where it is.
    Q_INVOKABLE void doDeveloperSetDivider(QObject* sender);

    // The tutorial's conditions: an integer, -1 for a name the window does not know.
    int64_t tutorialValueFor(const QString& condition) const;

    // ---- Live condition results ----
    // Switches the editor's live evaluation of conditions, asking in a sheet first unless the
    // user chose not to be asked; holding Option alone reverses that choice for this switch.
    void toggleEvaluateConditionResultsWithSheet() override;
    void toggleEvaluateConditionResultsWithSheet(uint64_t modifierFlags);
    // The sheet's buttons: each ends the sheet, the first two after storing the setting.
    Q_INVOKABLE void toggleOnEvaluateConditionResults(QObject* sender);
    Q_INVOKABLE void toggleOffEvaluateConditionResults(QObject* sender);
    Q_INVOKABLE void cancelEvaluateConditionResults(QObject* sender);
    // The sheet while it shows; null otherwise.
    QMessageBox* evaluateConditionResultsSheet() const { return i_toggleEvaluateConditionResultsSheet; }

    // ---- The recently edited and executed macro controls ----
    RecentMacrosController* recentMacrosController() const { return i_recentMacrosController.get(); }
    RecentUsedMacrosController* recentUsedMacrosController() const { return i_recentUsedMacrosController.get(); }
    // Appends the recently edited and executed macros, by name (the application's menu).
    void fillSelectMacroMenu(QVMenu* menu);

    // Gives the one segment of `control` the spoken text `description`.
    static void fixAccessibilityLabelForSegmentedControl(QVSegmentedControl* control, const QString& description);

    Q_INVOKABLE void awakeFromNib();
    // The menu items of the window's commands: each enabled by its test; the Enable item titled
    // after the selection.
    Q_INVOKABLE bool validateMenuItem(QObject* menuItem);

    // The window's own notification of a first-responder change (the name is spelled so).
    static const QString kFirstResponderChangedNotification;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ObserveFirstResponder();
    void SetupRecentMacrosControllers();
    // A paste into one of the window's text fields is first offered to the window.
    void InstallFieldEditorHooks();
    void FocusChanged(QWidget* now);
    void WatchTextSelection(QWidget* editor);
    // The window in front with `text` in its search field, the field focused.
    void SearchFieldForFilter(const QString& text);
    // Stores the setting a sheet button chose (none: cancelled) and ends the sheet.
    void EndEvaluateConditionResultsSheet(QObject* sender, std::optional<bool> evaluate);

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

    bool i_fullyCreated = false;
    QString i_windowUID;
    QPointer<ViewList> i_macrosViewList;
    std::optional<QVariant> i_actionCategoriesSettings;
    std::unique_ptr<MacroGroupListController> mGroupList = std::make_unique<MacroGroupListController>(*this);
    QPointer<TzSplitView> i_splitView;
    std::unique_ptr<TzSplitViewController> i_splitViewController;
    QPointer<DetailWebView> i_detailWebView;
    QString i_currentDisplayHTML;
    QPointer<QVScrollView> i_groupEditDetailScrollView;
    QPointer<QVScrollView> i_smartGroupEditDetailScrollView;
    QPointer<QVScrollView> i_macroEditDetailScrollView;
    std::unique_ptr<MacroGroupEditDetailController> i_groupEditDetailController;
    std::unique_ptr<MacroSmartGroupEditDetailController> i_smartGroupEditDetailController;
    std::unique_ptr<MacroEditDetailController> i_macroEditDetailController;
    bool i_recording = false;
    double i_slowDownCheckUniversalAccess = 0;
    int64_t i_sortMacros = 0;
    bool i_sortDisabledMacrosToBottom = false;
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
    // The macro list's own state.
    QPointer<QVTextField> i_searchField;
    QPointer<QVButton> i_sortMacrosByNameButton;
    QPointer<QVButton> i_sortMacrosByTriggerButton;
    std::shared_ptr<MacroViewListItemController> i_filteredMacroHolder;
    bool i_deferReloadMacros = false;
    bool i_filterReloadTimeSensitive = false;
    QSet<QString> i_selectMacros;
    int mSearchChangedUpdates = 0;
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
