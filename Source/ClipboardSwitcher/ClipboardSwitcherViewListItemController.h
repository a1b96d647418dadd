// One row of the clipboard switcher: shows a history entry or a named clipboard with its title,
// source and kind icons, preview, information line and history marks; lays itself out and sets
// its own height; renames a named clipboard in place; answers the switcher's search; and builds
// its action menu (the gear's and the contextual one) when it opens.
//
// A history holds up to 999 entries and each has a row at once, so a row is data first: the
// controller keeps what it shows (contents, texts, icons, marks, height) for every entry and
// builds its widgets only while the list realises its row (shows it because it is in or near the
// visible part). The information labels and the gear buttons of rows that stop showing go back to
// pools that the next realised rows take from. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>

#include "ClipboardSwitcher/ActionViewListItemActionButtonCell.h"
#include "ClipboardSwitcher/ClipboardDisplayView.h"
#include "ClipboardSwitcher/ClipboardSwitcherRowOwner.h"
#include "ClipboardSwitcher/ClipboardViewListItem.h"
#include "HIFramework/QVImageView.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVProgressIndicator.h"
#include "HIFramework/QVTextView.h"
#include "HIFramework/RenameContainerFocusRing.h"
#include "HIFramework/XiblessLabelView.h"
#include "Views/ViewListProtocol.h"

class QVMenuItem;
class StringSearcher;

// Posted in the process by the switcher when its first responder changes.
inline constexpr const char* kFirstResponderSwitcherChangedNotification = "QVkFirstResponderSwitcherChangedNotification";

class ClipboardSwitcherViewListItemController : public QObject,
                                                public ViewListItemProtocol,
                                                public QVMenuDelegate,
                                                public std::enable_shared_from_this<ClipboardSwitcherViewListItemController>
{
    Q_OBJECT
public:
    // The frames of a row laid out at width W, in the row's flipped coordinates.
    struct Layout
    {
        QRectF title;
        QRectF appIcon;
        QRectF kindIcon;
        QRectF gear;
        QRectF preview;
        QRectF info; // the three information labels share it; empty when the line is off
        QRectF spinner;
        QPointF sendMarkFromRight; // right inset and top, for positionFromRight
        double bottom = 0;
    };

    // A history row for the entry at `historyIndex` (≥ 0) and a named row; each joins the owner's
    // list. Null when nothing is given to show.
    static std::shared_ptr<ClipboardSwitcherViewListItemController>
    initWithViewListController(const std::shared_ptr<ClipboardSwitcherRowOwner>& owner,
                               const std::shared_ptr<XClipboardDataSet>& xclip, int historyIndex);
    static std::shared_ptr<ClipboardSwitcherViewListItemController>
    initWithViewListController(const std::shared_ptr<ClipboardSwitcherRowOwner>& owner,
                               const std::shared_ptr<CSClipboardDataSet>& csclip);
    ~ClipboardSwitcherViewListItemController() override;

    // ---- The shown clipboard
    std::shared_ptr<XClipboardDataSet> xclipboardDataSet() const { return i_display.xclipboardDataSet(); }
    std::shared_ptr<CSClipboardDataSet> csclipboardDataSet() const { return i_display.csclipboardDataSet(); }
    XClipboardDataSet::Digest clipboardDataSetMD5() const { return i_display.clipboardDataSetMD5(); }
    const std::optional<QString>& clipboardDataSetUID() const { return i_display.clipboardDataSetUID(); }
    const std::optional<QString>& clipboardDataSetName() const { return i_display.clipboardDataSetName(); }
    bool displayingImage() const { return i_display.displayingImage(); }
    void clearClipboardDataSet() { i_display.clearClipboardDataSet(); }
    void setXclipboardDataSet(const std::shared_ptr<XClipboardDataSet>& set);
    void setCsclipboardDataSet(const std::shared_ptr<CSClipboardDataSet>& set);
    bool displayingHistory() const { return i_displayingHistory; }
    std::optional<QString> triggerValue() const;

    const ClipboardDisplayContent& displayContent() const { return i_display; }
    // The preview widget; null while the row is not realised.
    ClipboardDisplayView* displayView() const { return i_displayView; }
    ClipboardViewListItem* clipboardViewListItem() const { return i_view; }
    ViewListItem* view() const override { return i_view; }

    // ---- History marks
    void setDisplayStateFromHistoryIndex(int index);
    bool favorite() const { return i_favorite; }
    void setFavorite(bool favorite);
    bool sending() const { return i_sending; }
    void setSending(bool value);
    bool sendingNow() const { return i_sendingNow; }
    void setSendingNow(bool value);
    bool sent() const { return i_sent; }
    void setSent(bool value);
    bool sendingFailed() const { return i_sendingFailed; }
    void setSendingFailed(bool value);
    bool received() const { return i_received; }
    void setReceived(bool value);
    // The send mark as shown: its text (empty while hidden) and whether it is the failure's.
    const QString& sendMarkText() const { return mSendMarkText; }
    bool sendMarkFailed() const { return mSendMarkFailed; }
    bool spinnerRunning() const { return mSpinnerRunning; }
    // How many times the send mark was worked out (it is once per batch of mark changes).
    int displayStateCount() const { return mDisplayStateCount; }
    int gearExtraState() const { return i_gearCell.extraState(); }

    // ---- Texts as shown (whether or not the row is realised)
    const QString& titleText() const { return mTitleText; }
    const QString& indexText() const { return mIndexText; }
    const QString& dateText() const
    {
        UpdateInfo();
        return mDateText;
    }
    const QString& sizeText() const
    {
        UpdateInfo();
        return mSizeText;
    }
    const std::optional<QVImage>& appIcon() const
    {
        UpdateInfo();
        return mAppIcon;
    }
    const std::optional<QVImage>& kindIcon() const
    {
        UpdateInfo();
        return mKindIcon;
    }
    // "-" before 2016-01-03 12:00 UTC, else the date in the locale's pattern for "yyyyMMMMd".
    static QString stringForDate(const QDateTime& date);

    // ---- Layout
    // The frames at width `width`, from the layout rules and the text measurer alone.
    Layout layoutForWidth(double width) const;
    // Where the date label goes on the information line `line`: across the line, centred on the
    // row, unless the index or the size text would run into it there; then across the space
    // between them, centred in it.
    QRectF dateFrameOnLine(const QRectF& line) const;
    // The narrowest row whose information line shows "System Clipboard", a long date and a long
    // size each whole, the date centred on the row.
    static double ColumnsWidth();
    void layoutViews();
    void infoDisplayedChanged() { layoutViews(); }
    void largeTextChanged();

    // ---- Search: 0 shown, 1 filtered out
    void setDestinationIncludeStateBasedOnSearch(const StringSearcher& searcher, bool alwaysIncludeImages);

    // ---- Renaming a named row
    void doRename();
    void abortRename();
    void completeRename();
    void titleChanged(const QString& title);
    bool renaming() const { return mRenaming; }
    QVTextView* titleEditView() const { return i_titleEditView; }

    // ---- Realisation: widgets exist only while the list shows the row
    bool realised() const { return mRealised; }
    void realise();
    void unrealise();
    XiblessLabelView* titleView() const { return i_titleView; }
    XiblessLabelView* sendStateView() const { return i_sendStateView; }
    XiblessLabelView* indexInfoView() const { return i_indexInfoView; }
    XiblessLabelView* dateInfoView() const { return i_dateInfoView; }
    XiblessLabelView* sizeInfoView() const { return i_sizeInfoView; }
    QVPopUpButton* actionPopupButton() const { return i_actionPopupButton; }
    QVProgressIndicator* sendingNowView() const { return i_sendingNowView; }
    // Sizes of the pools (for tests).
    static size_t PooledInfoViewCount();
    static size_t PooledActionButtonCount();

    // ---- ViewListItemProtocol
    std::optional<QString> viewListItemTypeAheadString() override;
    void viewListItemDidDoubleClick() override;
    void viewListItemDidOptionClick() override;
    std::optional<QVView*> viewListItemHitTest(const QPointF& point, QVView* hitView) override;
    void viewListItemDidSetViewIndex(uint64_t index) override;
    std::optional<QString> viewListItemAccessibilityRoleDescription() override { return QStringLiteral("Clipboard"); }
    std::optional<QString> viewListItemAccessibilityString() override;

    // ---- The action menu
    void menuNeedsUpdate(QVMenu* menu) override;
    void menuDidClose(QVMenu* menu) override;
    void actionGearMenuPopupButtonWillPopUp();
    void updateActionMenu(QVMenu* menu);
    // The row view's contextual menu, made on first use.
    QVMenu* contextualMenu();
    // The rows of the open (or just closed) menu that still exist and have contents.
    ViewListControllers contextualMenuActionControllers() const;
    void performContextualMenuWithBlock(const std::function<void(ClipboardSwitcherViewListItemController&)>& block) const;
    size_t menuControllerCount() const { return i_menuControllers ? i_menuControllers->size() : 0; }
    // The separator submenu's title for a separator text.
    static QString SeparatorTitle(const QString& separator);

    Q_INVOKABLE void doMenuCutTo(QObject* sender);
    Q_INVOKABLE void doMenuCopyTo(QObject* sender);
    Q_INVOKABLE void doMenuPaste(QObject* sender);
    Q_INVOKABLE void doMenuPastePlain(QObject* sender);
    Q_INVOKABLE void doMenuPasteImage(QObject* sender);
    Q_INVOKABLE void doMenuSetClipboardTo(QObject* sender);
    Q_INVOKABLE void doMenuSetClipboardToPlain(QObject* sender);
    Q_INVOKABLE void doMenuSetClipboardToImage(QObject* sender);
    Q_INVOKABLE void doMenuFavorite(QObject* sender);
    Q_INVOKABLE void doMenuSend(QObject* sender);
    Q_INVOKABLE void doMenuDelete(QObject* sender);
    Q_INVOKABLE void doMenuRename(QObject* sender);
    Q_INVOKABLE void doMenuSeparator(QObject* sender);
    Q_INVOKABLE void doTriggerItem(QObject* sender);
    // doTriggerItem with the modifier flags given (Cocoa layout).
    void TriggerItem(uint32_t serialNumber, uint64_t modifierFlags);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ClipboardSwitcherViewListItemController(const std::shared_ptr<ClipboardSwitcherRowOwner>& owner, bool history);
    static std::shared_ptr<ClipboardSwitcherViewListItemController>
    Make(const std::shared_ptr<ClipboardSwitcherRowOwner>& owner, const std::shared_ptr<XClipboardDataSet>& xclip,
         const std::shared_ptr<CSClipboardDataSet>& csclip, bool history, int historyIndex);
    void configureViews();
    void didSetClipboard();
    // Works out the icons, size and date of new contents, which only a row that shows needs.
    void UpdateInfo() const;
    void ShowInfo();
    void displayState();
    void showDisplayState();
    void showGearState(bool always);
    void sizeTextViews();
    void applyLayout(const Layout& layout);
    void setRowHeight(double bottom);
    void doMenuSetClipboardAndPaste(bool paste, bool plain, bool image);
    QList<ViewListItem*> menuViews() const;
    bool everyRowHasText() const;

    std::shared_ptr<ClipboardSwitcherRowOwner> owner() const { return i_viewListController.lock(); }

    // What the row shows, kept whether or not it has widgets.
    ClipboardDisplayContent i_display;
    bool i_displayingHistory = false;
    QString mTitleText = QStringLiteral("UNKNOWN");
    QString mIndexText;
    mutable QString mDateText = QStringLiteral("8:15");
    mutable QString mSizeText = QStringLiteral("5MB");
    mutable std::optional<QVImage> mAppIcon;
    mutable std::optional<QVImage> mKindIcon;
    mutable bool mInfoStale = false;
    QString mSendMarkText;
    bool mSendMarkFailed = false;
    bool mSpinnerRunning = false;
    int mDisplayStateCount = 0;
    ActionViewListItemActionButtonCell i_gearCell;

    // Widgets, while realised.
    QPointer<ClipboardViewListItem> i_view;
    QPointer<QVImageView> i_appIconView;
    QPointer<QVImageView> i_kindIconView;
    QPointer<ClipboardDisplayView> i_displayView;
    QPointer<XiblessLabelView> i_titleView;
    QPointer<XiblessLabelView> i_sendStateView;
    QPointer<QVProgressIndicator> i_sendingNowView;
    QPointer<XiblessLabelView> i_indexInfoView;
    QPointer<XiblessLabelView> i_dateInfoView;
    QPointer<XiblessLabelView> i_sizeInfoView;
    QPointer<QVPopUpButton> i_actionPopupButton;
    bool mRealised = false;

    bool i_abortRename = false;
    bool mRenaming = false;
    QPointer<RenameContainerFocusRing> i_titleEditViewContainer;
    QPointer<QVTextView> i_titleEditView;

    std::weak_ptr<ClipboardSwitcherRowOwner> i_viewListController;
    bool i_favorite = false;
    bool i_sending = false;
    bool i_sendingNow = false;
    bool i_sent = false;
    bool i_sendingFailed = false;
    bool i_received = false;
    bool i_ignoreDisplayState = false;
    bool i_displayStateNeedsUpdate = false;
    // Replaced each time a menu opens; a closed menu's list is emptied 1.0 s later.
    std::shared_ptr<std::vector<std::weak_ptr<ClipboardSwitcherViewListItemController>>> i_menuControllers;
    QPointer<QVMenu> mContextualMenu;
};
