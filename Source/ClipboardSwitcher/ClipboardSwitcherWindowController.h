// The clipboard switcher panel: the clipboard history (current clipboard first) or the named
// clipboards in one list, a search field, filters and the command buttons. At most one is open;
// asking again for the shown source closes it, for the other source switches it in place.
// Main thread only.
#pragma once

#include <memory>
#include <optional>

#include <QPointer>
#include <QUuid>

#include "HIFramework/QVButton.h"
// Complete for the menu validation, which checks the parameter type of validateMenuItem.
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindowController.h"
#include "Platform/QVResult.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Views/ViewList.h"
#include "Views/SendClipboardSheet.h"
#include "Views/ViewListProtocol.h"

class ClipboardSwitcherListHost;
class ClipboardSwitcherViewListItemController;
class QuickLookController;
class ClipboardSwitcherRowOwner;
class QKeyEvent;
class QVMenu;
class QVKeyEvent;

class ClipboardSwitcherWindowController : public QVWindowController, public SendClipboardViewDelegate
{
    Q_OBJECT
    Q_PROPERTY(QVView* buttonView READ buttonView WRITE setButtonView)
    Q_PROPERTY(QVButton* historyButton READ historyButton WRITE setHistoryButton)
    Q_PROPERTY(QVButton* cutButton READ cutButton WRITE setCutButton)
    Q_PROPERTY(QVButton* theCopyButton READ theCopyButton WRITE setTheCopyButton)
    Q_PROPERTY(QVButton* pasteButton READ pasteButton WRITE setPasteButton)
    Q_PROPERTY(QVButton* addButton READ addButton WRITE setAddButton)
    Q_PROPERTY(QVButton* deleteButton READ deleteButton WRITE setDeleteButton)
    Q_PROPERTY(QVButton* quickLookButton READ quickLookButton WRITE setQuickLookButton)
    Q_PROPERTY(QVButton* favoriteButton READ favoriteButton WRITE setFavoriteButton)
    Q_PROPERTY(QVButton* sendButton READ sendButton WRITE setSendButton)
    Q_PROPERTY(QVTextField* searchField READ searchField WRITE setSearchField)
    Q_PROPERTY(QVButton* closeOnActionButton READ closeOnActionButton WRITE setCloseOnActionButton)
    Q_PROPERTY(QVButton* infoDisplayedButton READ infoDisplayedButton WRITE setInfoDisplayedButton)
    Q_PROPERTY(QVScrollView* listScrollView READ listScrollView WRITE setListScrollView)
    Q_PROPERTY(QVView* hiddenButtonsView READ hiddenButtonsView WRITE setHiddenButtonsView)
    Q_PROPERTY(QVButton* commandKeyButton READ commandKeyButton WRITE setCommandKeyButton)
public:
    Q_INVOKABLE ClipboardSwitcherWindowController();
    ~ClipboardSwitcherWindowController() override;

    // Opens the panel on the history or the named clipboards, or toggles the open one.
    static QVResult<void> ClipboardSwitcher(bool history, const QUuid& executionGroup, bool placeUnderMouse);
    // The open panel, if any.
    static ClipboardSwitcherWindowController* Current();

    void SetupWithHistory(bool history, const QUuid& executionGroup, bool placeUnderMouse);
    void ToggleWithHistory(bool history, const QUuid& executionGroup);
    void Opened();
    void setWindowTitleFromKeyAndAction();
    void setEnables();
    void setUpPasteKeyButtons();
    bool infoDisplayed() const;
    bool displayingHistory() const { return i_displayingHistory; }
    const QUuid& executionGroup() const { return i_executionGroup; }
    // The rows' owner and the list's delegate.
    std::shared_ptr<ClipboardSwitcherRowOwner> rowOwner() const;
    ViewList* clipboardViewList() const { return i_clipboardViewList; }

    // ---- The list
    void reloadData(bool animate);
    void historyReloadData(bool animate);
    void namedReloadData(bool animate);
    // Every row drops its clipboard, so that the next reload replaces them all.
    void clearAllClipboardDataSets();
    Q_INVOKABLE void doFavoritesOnly(QObject* sender);
    Q_INVOKABLE void doImagesOnly(QObject* sender);
    void notificationsClipboardHistoryChanged();
    void notificationsNamedClipboardsChanged();
    bool onlyFavorites() const { return i_onlyFavorites; }
    bool onlyImages() const { return i_onlyImages; }
    void setSelectClipboardIndex(int64_t index) { i_selectClipboardIndex = index; }
    void setReloadSelectLast(bool select) { i_reloadSelectLast = select; }

    // ---- Dragging rows out, and within the history to reorder it
    // The type that marks a drag of history rows that may be reordered; its value is YES.
    static QString HistoryArrayDragType();
    // Text, styled text, one image and, when the rows may be reordered, the private type; none
    // when no dragged row has a clipboard.
    std::optional<Platform::PasteboardContents> controllersAsPasteboardItem(ViewList* list,
                                                                          const ViewListControllers& controllers);
    // Only the whole, unfiltered history can be reordered.
    bool canDragReorder() const;
    // Moves the rows' history entries to `to`, keeping their order; whether anything moved.
    bool dragMove(const ViewListControllers& controllers, int64_t to);
    uint64_t clipboardDraggingOperation(const QVDraggingInfo& info) const;
    bool performDragOperation(ViewList* list, const QVDraggingInfo& info, int64_t index);
    void draggingSessionEnded(ViewList* list, uint64_t operation);

    // ---- Commands
    // Return, Enter, a double click: paste, or with Alt only set the clipboard.
    void doActionOnViews(const QList<ViewListItem*>& views);
    Q_INVOKABLE void doPasteAction(QObject* sender);
    // The hidden paste-by-number buttons.
    Q_INVOKABLE void doPasteKeyAction(QObject* sender);
    void doPasteClipboardForViews(const QList<ViewListItem*>& views, bool canJustSet);
    void pasteClipboardForViews(const QList<ViewListItem*>& views, bool plain, bool image, bool close, bool justset);
    // Whether a clipboard was placed.
    bool pasteClipboardForView(ViewListItem* view, bool plain, bool image, bool close, bool justset);
    bool mergeViewsToClipboard(const QList<ViewListItem*>& views, bool plain, bool image);
    // Gives the front back to the application that had it before the panel, then Ctrl plus the
    // key of `character` in the panel's execution group.
    void simulateEditKey(char16_t character);
    Q_INVOKABLE void doCutAction(QObject* sender);
    Q_INVOKABLE void doCopyAction(QObject* sender);
    Q_INVOKABLE void doCopyKeyAction(QObject* sender);
    void handleCutCopyAction(char16_t action, const QList<ViewListItem*>& views, bool forceButton);
    Q_INVOKABLE void doDeleteAction(QObject* sender);
    void handleDeleteClipboardForViews(const QList<ViewListItem*>& views);
    Q_INVOKABLE void doAddAction(QObject* sender);
    Q_INVOKABLE void doFavoriteAction(QObject* sender);
    void handleFavoriteForViews(const QList<ViewListItem*>& views);
    Q_INVOKABLE void doSendAction(QObject* sender);
    void handleSendForViews(const QList<ViewListItem*>& views);
    // The send sheet, marking the destinations every one of the clipboards is being sent or was
    // sent to.
    void historySendForViews(const QList<ViewListItem*>& views);
    void sendClipboardSheetSend(const QString& name) override;
    void sendClipboardSheetDidClose() override;
    // Cancels the open send sheet, if any.
    void CloseSendClipboardController();
    SendClipboardSheet* sendClipboardSheet() const { return i_sendClipboardSheet; }
    // Opens the preview of the selection, or closes the open one.
    Q_INVOKABLE void doQuickLookAction(QObject* sender);
    // Gives the open preview, if any, the selection.
    void setQuickLookFromSelection();
    void setQuickLookFromSelection(QuickLookController* quickLook);
    // The controller of the one selected row; none for no or several selected rows.
    std::shared_ptr<ClipboardSwitcherViewListItemController> singleSelectedViewController() const;
    // A Ctrl+digit press reaching the panel: the paste-by-number button of those keys.
    bool pasteKey(const QKeyEvent& event);
    // The same for a digit and Cocoa modifier flags.
    bool pasteKey(const QString& digit, uint64_t flags);
    // A key press no view took: the shown, enabled button whose key equivalent it is clicks.
    // Whether one did.
    bool commandKey(const QKeyEvent& event);
    // The same for a character (ignoring modifiers) and Cocoa modifier flags.
    bool commandKey(const QString& character, uint64_t flags);
    // The modifiers of the event being handled, as the commands read them.
    static void SetEventFlagsForTesting(std::optional<uint64_t> flags);

    Q_INVOKABLE void doHistoryAction(QObject* sender);
    Q_INVOKABLE void doFindAction(QObject* sender);
    Q_INVOKABLE void doSearchChangedAction(QObject* sender);
    Q_INVOKABLE void doInfoDisplayedAction(QObject* sender);
    Q_INVOKABLE void closeWindow(QObject* sender = nullptr);
    // The filter items show their filter's state; any other item is enabled when the panel
    // carries out its action.
    Q_INVOKABLE bool validateMenuItem(QVMenuItem* item);
    // The panel's own menu (the filters, find, preview), opened on a right click outside the rows.
    QVMenu* panelMenu();

    // The list delegate's keys: true when the panel handled the key.
    bool viewListDidKeyDown(const QVKeyEvent& event);
    void viewListDidSetSelection();
    // The search field's moving and Return keys act on the list; true when handled.
    bool searchFieldKey(int key);
    // Gives the paste button "v" unless the search field has the keyboard.
    void doFirstResponderChanged();

    QVView* buttonView() const { return i_buttonView; }
    void setButtonView(QVView* view) { i_buttonView = view; }
    QVButton* historyButton() const { return i_historyButton; }
    void setHistoryButton(QVButton* button) { i_historyButton = button; }
    QVButton* cutButton() const { return i_cutButton; }
    void setCutButton(QVButton* button) { i_cutButton = button; }
    QVButton* theCopyButton() const { return i_copyButton; }
    void setTheCopyButton(QVButton* button) { i_copyButton = button; }
    QVButton* pasteButton() const { return i_pasteButton; }
    void setPasteButton(QVButton* button) { i_pasteButton = button; }
    QVButton* addButton() const { return i_addButton; }
    void setAddButton(QVButton* button) { i_addButton = button; }
    QVButton* deleteButton() const { return i_deleteButton; }
    void setDeleteButton(QVButton* button) { i_deleteButton = button; }
    QVButton* quickLookButton() const { return i_quickLookButton; }
    void setQuickLookButton(QVButton* button) { i_quickLookButton = button; }
    QVButton* favoriteButton() const { return i_favoriteButton; }
    void setFavoriteButton(QVButton* button) { i_favoriteButton = button; }
    QVButton* sendButton() const { return i_sendButton; }
    void setSendButton(QVButton* button) { i_sendButton = button; }
    QVTextField* searchField() const { return i_searchField; }
    void setSearchField(QVTextField* field) { i_searchField = field; }
    QVButton* closeOnActionButton() const { return i_closeOnActionButton; }
    void setCloseOnActionButton(QVButton* button) { i_closeOnActionButton = button; }
    QVButton* infoDisplayedButton() const { return i_infoDisplayedButton; }
    void setInfoDisplayedButton(QVButton* button) { i_infoDisplayedButton = button; }
    QVScrollView* listScrollView() const { return i_listScrollView; }
    void setListScrollView(QVScrollView* view) { i_listScrollView = view; }
    QVView* hiddenButtonsView() const { return i_hiddenButtonsView; }
    void setHiddenButtonsView(QVView* view) { i_hiddenButtonsView = view; }
    QVButton* commandKeyButton() const { return i_commandKeyButton; }
    void setCommandKeyButton(QVButton* button) { i_commandKeyButton = button; }

    // The height of the button bar, taken at the first set-up of the process.
    static int HeaderHeight();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString searchText() const;
    struct KeyScope
    {
        explicit KeyScope(bool& flag) : mFlag(flag), mWas(flag) { flag = true; }
        ~KeyScope() { mFlag = mWas; }
        bool& mFlag;
        bool mWas;
    };
    Modifiers::Behaviour behaviour() const;
    void historyCutCopyAction(char16_t action);
    void namedCutCopyAction(char16_t action, const QList<ViewListItem*>& views);
    void namedPoll(bool close, int64_t seed, int tries, QPointer<ViewListItem> target, bool hadTarget);
    // A panel ordered out for a paste that placed nothing comes back rather than stay open unseen.
    void showAgainIfOrderedOut();
    void notificationLargeTextChanged();
    void windowWillClose();
    void windowDidBecomeKey();
    void JoinEveryDesktop();
    // The button bar from the buttons' own widths: the list's buttons from the left, the
    // selection's from the right; again only when the mode shows other buttons. Answers the
    // width the bar needs.
    double layOutButtonBar();
    // The window no narrower than its buttons and the rows' columns need.
    void widenForColumns();

    QPointer<SendClipboardSheet> i_sendClipboardSheet;
    QUuid i_executionGroup;
    bool i_onlyImages = false;
    bool i_onlyFavorites = false;
    int64_t i_selectClipboardIndex = -1;
    bool i_reloadSelectLast = false;
    std::optional<bool> mButtonBarLaidOutFor;
    bool i_displayingHistory = true;

    QPointer<QVView> i_buttonView;
    QPointer<QVButton> i_historyButton;
    QPointer<QVButton> i_cutButton;
    QPointer<QVButton> i_copyButton;
    QPointer<QVButton> i_pasteButton;
    QPointer<QVButton> i_addButton;
    QPointer<QVButton> i_deleteButton;
    QPointer<QVButton> i_quickLookButton;
    QPointer<QVButton> i_favoriteButton;
    QPointer<QVButton> i_sendButton;
    QPointer<QVTextField> i_searchField;
    QPointer<QVButton> i_closeOnActionButton;
    QPointer<QVButton> i_infoDisplayedButton;
    QPointer<QVScrollView> i_listScrollView;
    QPointer<ViewList> i_clipboardViewList;
    QPointer<QVView> i_hiddenButtonsView;
    QPointer<QVButton> i_commandKeyButton;

    std::shared_ptr<ClipboardSwitcherListHost> mHost;
    std::unique_ptr<QVMenu> mPanelMenu;
    QMetaObject::Connection mFocusWatch;
    bool mClosing = false;
    bool mOnEveryDesktop = false;
    bool mHandlingKey = false;
    bool mOrderedOut = false;
};
