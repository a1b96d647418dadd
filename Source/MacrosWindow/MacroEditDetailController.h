// The pane of a Macros window's detail area that edits one macro: its name, icon and enabled
// flag, the line that says when its triggers work, its trigger rows, the recording indicator
// and the line above its actions. The macro is held by its UID and looked up again by every
// operation, so a macro deleted meanwhile makes each of them a no-op. Every change goes through
// save, which reports it to every window. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

#include "EditorFields/Icons/IconChooserImageView.h"
#include "EditorFields/Popups/MacroCallerPopupMenuController.h"
#include "HIFramework/FlippedView.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"
#include "Macros/MCachedMacroSerializedObject.h"
#include "Utility/Text/QVStyledText.h"
#include "Macros/MMacro.h"
#include "EditorFields/HeightResizingTextField.h"
#include "MacrosWindow/ActionListUpdater.h"
#include "MacrosWindow/ActionList/ActionViewListController.h"
#include "EditorFields/Rows/AddRemoveController.h"
#include "MacrosWindow/AddRemoveTriggerEntryController.h"
#include "MacrosWindow/EditDetailIsRecordingView.h"
#include "MacrosWindow/ScriptTriggerViewController.h"

class MacrosWindowController;
class StringSearcher;
class QVScrollView;

class MacroEditDetailController : public QObject,
                                  public AddRemoveProtocol,
                                  public AddRemoveEntryProtocol,
                                  public IconChooserImageViewProtocol,
                                  public AddRemoveTriggerControllerProtocol,
                                  public ActionViewListSource,
                                  public MacroCallerPopupMenuProtocol
{
    Q_OBJECT
    Q_PROPERTY(FlippedView* view READ view WRITE setView)
    Q_PROPERTY(QVTextField* groupNameTextField MEMBER i_groupNameTextField)
    Q_PROPERTY(IconChooserImageView* titleImage MEMBER i_titleImage)
    Q_PROPERTY(QVTextField* titleTextField MEMBER i_titleTextField)
    Q_PROPERTY(QVTextField* defaultTextFieldTextViewFormat MEMBER i_defaultTextFieldTextViewFormat)
    Q_PROPERTY(QVButton* triggerEnableButton MEMBER i_triggerEnableButton)
    Q_PROPERTY(FlippedView* triggersInsertionSpot MEMBER i_triggersInsertionSpot)
    Q_PROPERTY(QVTextField* webServerStatus MEMBER i_webServerStatus)
    Q_PROPERTY(QVTextField* actionsTextField MEMBER i_actionsTextField)
    Q_PROPERTY(QVButton* newActionButton MEMBER i_newActionButton)
    Q_PROPERTY(EditDetailIsRecordingView* recordingView MEMBER i_recordingView)
    Q_PROPERTY(QVPopUpButton* scriptMenu MEMBER mScriptMenu)
    Q_PROPERTY(HeightResizingTextField* scriptText MEMBER mScriptText)
    Q_PROPERTY(QVView* scriptContainer MEMBER mScriptContainer)
    Q_PROPERTY(FlippedView* remoteTriggerWarningView MEMBER mRemoteTriggerWarningView)
    Q_PROPERTY(QVPopUpButton* newTriggerMenuButton MEMBER i_newTriggerMenuButton)
    Q_PROPERTY(QVPopUpButton* executeMacroCallersButton MEMBER mExecuteMacroCallersButton)
public:
    // The pane of `controller`'s window, its view made the document of the window's macro detail
    // scroll view. Without a window (tests of the window's own steps) the pane has no view.
    explicit MacroEditDetailController(MacrosWindowController* controller);
    ~MacroEditDetailController() override;

    // Registers the layout's classes (once).
    static void InstallClasses();

    virtual void viewWillShow();
    // The action rows' live displays are refreshed exactly while the pane shows.
    virtual void viewDidShow();
    virtual void viewWillHide();
    ActionListUpdater* actionListUpdater() const { return i_actionListUpdater.get(); }
    virtual void viewDidHide() {}
    // Lets go of the shown macro, dropping the triggers that can never fire.
    virtual void clearMacro();
    // Reads `macro` afresh, even when it is the one shown.
    virtual void setMacro(const MMacro* macro);
    // The edited macro; null when none is edited or it has gone.
    MMacro* macro() const;
    bool hasMacro() const { return !i_macro.GetUID().isEmpty(); }
    // Commits a change of the edited macro; a null title refreshes the windows only.
    void save(const QString& undoTitle);

    void setEnabled(bool enabled);
    Q_INVOKABLE void doEnableAction(QObject* sender);
    void doUpdateEnableDisplay();
    Q_INVOKABLE void doTitleChangedAction(QObject* sender);
    Q_INVOKABLE void doIconChangedAction(QObject* sender);
    Q_INVOKABLE void doGoToMacroGroup(QObject* sender);
    Q_INVOKABLE void doAddActionAction(QObject* sender);
    // A click on the drop area of an empty action list of this pane (`clicked` is a view of it).
    void doActionEmptyViewListDragTargetClick(QObject* clicked);
    Q_INVOKABLE void turnOffRecording(QObject* sender);
    // The line that says what the web server offers follows its settings.
    void webServerStatusChanged();
    QVTextField* webServerStatus() const { return i_webServerStatus; }

    // The group shown above the name follows the macro's group.
    virtual void updateGroupName();
    void updateDescriptionText();
    // Puts the focus into the name field with its text selected.
    virtual void editName();
    // The search changed while the macro shows: the rows mark what matches it.
    virtual void updateForSearchChanged(StringSearcher& searcher);

    bool recording() const { return i_recording; }
    void setRecording(bool recording);
    void doActionListChangedVisible();

    // The triggers of the macro as rows.
    void setTriggers();
    // The line above the actions and the action list.
    void setActions();
    ActionViewListController* rootActionViewListController() const { return i_actionViewListController.get(); }
    // ActionViewListSource: the list changed as a whole.
    void actionViewListChange(ActionViewListController* list, const QString& undoTitle) override;
    MacrosWindowController* actionViewListParentEditorWindow(ActionViewListController*) override
    {
        return i_macrosWindowController;
    }
    // ActionViewListSource: one action changed; only its rows are matched against the search again.
    void actionViewListChangedActionAtIndex(ActionViewListController* list, int64_t index,
                                            const QString& undoTitle) override;
    // Some action list set its selection: the window's buttons and saved selection follow.
    void doActionViewListDidSetSelection();
    // The action list whose rows hold `view` (the innermost one), or null.
    static ActionViewListController* actionViewListControllerParentOf(QObject* view);
    // The innermost action list that holds the window's focus, or null.
    ActionViewListController* deepestActionViewListController() const;
    // The row controllers a contextual-menu click on `row`'s view acts on.
    ViewListControllers actionControllersForContextualMenuForItem(ActionViewListItemController* row) const;
    // The rows that copy, export and share take: with `row`, the selection of its list when the
    // row is part of it, else the row alone; without, the focused list's selection or all its
    // rows; for an empty list focused, the row of the action that holds the list.
    QList<ViewListItem*> actionsForCopyAsForViewListItem(ActionViewListItemController* row) const;
    QList<ViewListItem*> actionsForCopyAs() const { return actionsForCopyAsForViewListItem(nullptr); }
    bool canCopyActionsAsText() const { return !actionsForCopyAs().isEmpty(); }
    bool canCopyActionsAsImage() const { return !actionsForCopyAs().isEmpty(); }
    bool canExportActions() const { return !actionsForCopyAs().isEmpty(); }
    // The rows' actions as a list in HTML; empty for no rows.
    static QString htmlForCopyActionsAsTextForViewListItems(const QList<ViewListItem*>& rows);
    QString htmlForCopyActionsAsTextForViewListItem(ActionViewListItemController* row) const
    {
        return htmlForCopyActionsAsTextForViewListItems(actionsForCopyAsForViewListItem(row));
    }
    QString htmlForCopyActionsAsText() const { return htmlForCopyActionsAsTextForViewListItem(nullptr); }
    // Puts the HTML, as a whole detail page, on the clipboard once the event loop turns.
    static void performCopyAsTextForHTML(const QString& html);
    static void performCopyAsTextForViewListItems(const QList<ViewListItem*>& rows)
    {
        performCopyAsTextForHTML(htmlForCopyActionsAsTextForViewListItems(rows));
    }
    std::optional<QVImage> actionsAsImage() const;
    static void performCopyActionsAsImageForViewListItems(const QList<ViewListItem*>& rows);
    void performCopyActionsAsImageForViewListItem(ActionViewListItemController* row) const
    {
        performCopyActionsAsImageForViewListItems(actionsForCopyAsForViewListItem(row));
    }
    // Whether the focused action list has a selected row to share.
    bool shouldShareActions() const;
    // Asks where to write the actions for copy as an action file, then writes it.
    void doExportActions();
    // Asks for an action file, then imports it.
    void doImportActions();
    // Which top-level actions are selected and whether the list has the focus.
    void saveActionListSelectionStateTo(QVariantMap& state) const;
    void restoreActionListSelectionState(const QVariantMap& state);
    // A recorded action from the engine, taken only while the window records into the macro.
    void addRecordedAction(const std::optional<QVariantMap>& userInfo);
    // The actions for copy as property lists; `name` gets the title of a single action, `image`
    // the picture of their rows.
    QVariantList actionsForExport(std::optional<QString>* name, std::optional<QVImage>* image = nullptr) const;
    // Writes them as an action file (XML, written atomically) and reports the outcome.
    bool exportActionsToPath(const QString& path);
    // Reads an action file (a property-list array of at most 50 MB) into the list.
    void importActionsFromURL(const QString& path);
    void importActionsFromArray(const std::optional<QVariantList>& array);
    static constexpr qint64 kImportActionsMaximumSize = 50LL * 1024 * 1024;
    // A picture of the rows, composed the first time it is drawn from the rows still alive:
    // the last row's width + 20 by the rows' heights + 20. None for no rows.
    static std::optional<QVImage> actionsAsLazyImageForViewListItems(const QList<ViewListItem*>& rows);

    // The clip view scrolled: its position is remembered for the macro, outside setMacro.
    void doBoundsDidChangeNotification();
    int64_t tutorialValueFor(const QString& key);

    // MacroCallerPopupMenuProtocol: the pull-down lists the actions that execute this macro.
    std::optional<QString> macroCallerPopupMenuControllerMacroUID(MacroCallerPopupMenuController*) override;
    std::optional<bool> macroCallerPopupMenuControllerMatchExecuteMacros(MacroCallerPopupMenuController*) override
    {
        return true;
    }
    MacroCallerPopupMenuController* executeMacroCallers() const { return i_executeMacroCallers.get(); }

    // IconChooserImageViewProtocol
    void iconChooserImageViewChooseXIcon(IconChooserImageView* well, const XIcon& icon) override;

    // AddRemoveProtocol: one row per trigger, the add-only row when there is none.
    int64_t addRemoveControllerCountEntries(AddRemoveController* list) override;
    std::unique_ptr<AddRemoveEntryController>
    addRemoveControllerEntryControllerForIndex(AddRemoveController* list, int64_t index,
                                               QPointer<QObject>* desiredFirstResponder) override;
    bool addRemoveControllerIsDifferentToIndex(AddRemoveController* list, AddRemoveEntryController* entry,
                                               int64_t index) override;
    void addRemoveControllerSetInfoToIndex(AddRemoveController* list, AddRemoveEntryController* entry,
                                           int64_t index) override;
    // Gives the row the macro's trigger at `index`: the view the row's pane wants focused.
    QObject* setEntryInfoForController(AddRemoveTriggerEntryController* row, int64_t index);
    // AddRemoveEntryProtocol: every add button opens the new-trigger menu.
    void addRemoveEntryReplaceWith(AddRemoveEntryController* entry,
                                   const QVector<AddRemoveEntryController*>& replacements) override;
    bool addRemoveEntryAddButtonPopupsUp(AddRemoveEntryController*) override { return true; }
    QVPopUpButton* addRemoveEntryAddPopupButtonCell(AddRemoveEntryController*) override;
    void addRemoveEntryAddButtonWillPopup(AddRemoveEntryController* entry, QVButton* button) override;
    // AddRemoveTriggerControllerProtocol
    MMacroGroup* addRemoveTriggerEntryGetOwningGroup() override;
    MMacro* addRemoveTriggerEntryGetOwningMacro() override { return macro(); }

    // The new-trigger menu: the item of trigger type `type`, in help mode or not.
    QVMenuItem* menuItemForNewTrigger(TriggerType type, bool help);
    bool canAddNewTriggerItemEnabled(TriggerType type);
    Q_INVOKABLE void doAddNewTrigger(QObject* sender);
    Q_INVOKABLE void doHelpOnTrigger(QObject* sender);
    // The help anchor of a help item's title.
    static QString TriggerHelpAnchor(const QString& title);
    QVPopUpButton* newTriggerMenuButton() const { return i_newTriggerMenuButton; }
    // The warning shown before a remote trigger is used, unless the user turned it off.
    void warnRemoteTrigger();
    Q_INVOKABLE void remoteTriggerWarningOK(QObject* sender);
    Q_INVOKABLE void remoteTriggerWarningHelp(QObject* sender);
    Q_INVOKABLE void remoteTriggerWarningDontWarn(QObject* sender);
    QDialog* remoteTriggerWarningSheet() const { return i_remoteTriggerWarningSheet; }
    // The rows' search marking follows the window's search.
    void updateTriggersForSearch(const StringSearcher& searcher);

    MacrosWindowController* macrosWindowController() const { return i_macrosWindowController; }
    FlippedView* view() const { return mView; }
    void setView(FlippedView* view) { mView = view; }
    QVTextField* titleTextField() const { return i_titleTextField; }
    IconChooserImageView* titleImage() const { return i_titleImage; }
    QVButton* triggerEnableButton() const { return i_triggerEnableButton; }
    QVTextField* actionsTextField() const { return i_actionsTextField; }
    QVTextField* groupNameTextField() const { return i_groupNameTextField; }
    QVButton* newActionButton() const { return i_newActionButton; }
    EditDetailIsRecordingView* recordingView() const { return i_recordingView; }
    ScriptTriggerViewController* scriptTriggerViewController() const { return i_scriptTriggerViewController.get(); }
    AddRemoveController* triggersController() const { return i_triggersController.get(); }
    Q_INVOKABLE void awakeFromNib();
    // The text format of the editor's styled text views: the hidden format field's, taken anew
    // each time a pane's layout loads.
    static QVStyledText defaultTextFieldFormat();

    // The texts of the enable check box and the actions line.
    static QString TriggerDescription(const MMacro& macro);
    static QString ActionsDescription(const MMacro& macro);

private:
    bool EndRemoteTriggerWarning();
    void RefreshIcon(const MMacro& macro);
    void ScrollToRemembered(const MMacro& macro);
    QVScrollView* EnclosingScrollView() const;

    QPointer<QVTextField> i_groupNameTextField;
    QPointer<IconChooserImageView> i_titleImage;
    QPointer<QVTextField> i_titleTextField;
    QPointer<QVTextField> i_defaultTextFieldTextViewFormat;
    QPointer<QVButton> i_triggerEnableButton;
    QPointer<FlippedView> i_triggersInsertionSpot;
    QPointer<QVTextField> i_webServerStatus;
    QPointer<QVTextField> i_actionsTextField;
    QPointer<QVButton> i_newActionButton;
    std::unique_ptr<ScriptTriggerViewController> i_scriptTriggerViewController;
    QPointer<EditDetailIsRecordingView> i_recordingView;
    QPointer<QVPopUpButton> i_newTriggerMenuButton;
    QPointer<QDialog> i_remoteTriggerWarningSheet;
    QPointer<FlippedView> mRemoteTriggerWarningView;
    MacrosWindowController* i_macrosWindowController;
    MCachedMacroSerializedObject i_macro;
    std::unique_ptr<AddRemoveController> i_triggersController;
    bool i_recording = false;
    QPointer<FlippedView> mView;
    // The snippet views, handed to the snippet controller once the layout is built.
    QPointer<QVPopUpButton> mScriptMenu;
    QPointer<HeightResizingTextField> mScriptText;
    QPointer<QVView> mScriptContainer;
    bool i_adding = false;
    QPointer<QVPopUpButton> mExecuteMacroCallersButton;
    std::unique_ptr<MacroCallerPopupMenuController> i_executeMacroCallers;
    std::unique_ptr<ActionViewListController> i_actionViewListController;
    // Dropped first as the editor goes: taking its view out moves the focus, which scrolls.
    QMetaObject::Connection mScrollObservation;
    std::unique_ptr<ActionListUpdater> i_actionListUpdater;
};
