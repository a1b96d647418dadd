#include "ClipboardSwitcher/ClipboardSwitcherWindowController.h"

#include <cmath>

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWindow>

#include "ClipboardSwitcher/ClipboardSwitcherRowOwner.h"
#include "ClipboardSwitcher/ClipboardSwitcherViewListItemController.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/EngineWindowHandling.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVMenuLoader.h"
#include "HIFramework/QVSelector.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "HIFramework/QuickLookController.h"
#include "Platform/Desktop.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Views/DragDestinationViewListItem.h"
#include "Views/QVDragSession.h"
#include "Views/ViewListProtocol.h"
#include "MFramework/CSClipboardDomain.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
const QVPreferences::PreferenceID& KeepOpenID()
{
    static const QVPreferences::PreferenceID id{QString::fromLatin1(QVPreferences::kEngineDomain),
                                                QStringLiteral("ClipboardSwitcherKeepOpen")};
    return id;
}

const QVPreferences::PreferenceID& InfoDisplayedID()
{
    static const QVPreferences::PreferenceID id{QString::fromLatin1(QVPreferences::kEngineDomain),
                                                QStringLiteral("ClipboardSwitcherInfoDisplayed")};
    return id;
}

const QVPreferences::PreferenceID& FrameID()
{
    static const QVPreferences::PreferenceID id{QString::fromLatin1(QVPreferences::kEngineDomain),
                                                QStringLiteral("ClipboardSwitcherWindowPosition")};
    return id;
}

int gSwitcherHeaderHeight = -1;
int64_t gClipboardSwitcherWindows = 0;
// The preview was open when the last panel closed: the next panel of the process opens it again.
bool gReopenQuickLook = false;

int SelectedCount(ViewList* list)
{
    return list ? int(list->selectedViews().size()) : 0;
}
} // namespace

// The rows hold their owner, and the list its delegate, through shared pointers; the panel is a
// window controller kept alive by the registry, so a small host forwards to it while it lives.
class ClipboardSwitcherListHost : public ClipboardSwitcherRowOwner, public ViewListProtocol
{
public:
    explicit ClipboardSwitcherListHost(ClipboardSwitcherWindowController* panel) : mPanel(panel) {}

    ViewList* clipboardViewList() override { return mPanel ? mPanel->clipboardViewList() : nullptr; }
    bool infoDisplayed() override { return mPanel && mPanel->infoDisplayed(); }
    void doActionOnViews(const QList<ViewListItem*>& views) override
    {
        if (mPanel)
            mPanel->doActionOnViews(views);
    }
    void handleCutCopyAction(char16_t action, const QList<ViewListItem*>& views, bool forceButton) override
    {
        if (mPanel)
            mPanel->handleCutCopyAction(action, views, forceButton);
    }
    void handleFavoriteForViews(const QList<ViewListItem*>& views) override
    {
        if (mPanel)
            mPanel->handleFavoriteForViews(views);
    }
    void handleSendForViews(const QList<ViewListItem*>& views) override
    {
        if (mPanel)
            mPanel->handleSendForViews(views);
    }
    void handleDeleteClipboardForViews(const QList<ViewListItem*>& views) override
    {
        if (mPanel)
            mPanel->handleDeleteClipboardForViews(views);
    }
    void pasteClipboardForViews(const QList<ViewListItem*>& views, bool plain, bool image, bool close,
                                bool justset) override
    {
        if (mPanel)
            mPanel->pasteClipboardForViews(views, plain, image, close, justset);
    }
    ViewListControllers controllersForContextualMenuForItem(ClipboardSwitcherViewListItemController* row) override
    {
        ViewList* list = clipboardViewList();
        if (list && row && row->view() && list->selectedViews().contains(row->view()))
            return list->selectedViewControllers();
        ViewListControllers only;
        if (row)
            only.push_back(row->shared_from_this());
        return only;
    }

    void viewListDidSetSelection(ViewList*) override
    {
        if (mPanel)
            mPanel->viewListDidSetSelection();
    }
    std::optional<bool> viewListDidKeyDown(ViewList*, const QVKeyEvent& event) override
    {
        return mPanel && mPanel->viewListDidKeyDown(event);
    }
    std::optional<bool> viewListCanTypeSelect(ViewList*) override { return true; }
    std::optional<bool> viewListCanDeleteSelection(ViewList* list) override { return SelectedCount(list) >= 1; }
    bool respondsToViewListDeleteSelection() const override { return true; }
    void viewListDeleteSelection(ViewList* list) override
    {
        if (mPanel && list)
            mPanel->handleDeleteClipboardForViews(list->selectedViews());
    }

    std::optional<Platform::PasteboardContents>
    viewListControllersAsPasteboardItem(ViewList* list, const ViewListControllers& controllers) override
    {
        return mPanel ? mPanel->controllersAsPasteboardItem(list, controllers) : std::nullopt;
    }
    std::optional<uint64_t> viewListSourceOperationMaskForLocal(ViewList* list, bool) override
    {
        QVAssertText(!mPanel || list == mPanel->clipboardViewList(), "inViewList == i_clipboardViewList");
        return kQVDragOperationCopy | kQVDragOperationGeneric | kQVDragOperationMove | kQVDragOperationDelete;
    }
    std::optional<uint64_t> viewListDraggingEntered(ViewList*, const QVDraggingInfo& info) override
    {
        return mPanel ? mPanel->clipboardDraggingOperation(info) : kQVDragOperationNone;
    }
    std::optional<uint64_t> viewListDraggingUpdated(ViewList*, const QVDraggingInfo& info) override
    {
        return mPanel ? mPanel->clipboardDraggingOperation(info) : kQVDragOperationNone;
    }
    bool viewListPerformDragOperation(ViewList* list, const QVDraggingInfo& info, int64_t index) override
    {
        return mPanel && mPanel->performDragOperation(list, info, index);
    }
    void viewListDraggingSessionEndedWithOperation(ViewList* list, uint64_t operation) override
    {
        if (mPanel)
            mPanel->draggingSessionEnded(list, operation);
    }

private:
    QPointer<ClipboardSwitcherWindowController> mPanel;
};

ClipboardSwitcherWindowController::ClipboardSwitcherWindowController()
    : mHost(std::make_shared<ClipboardSwitcherListHost>(this))
{
}

ClipboardSwitcherWindowController::~ClipboardSwitcherWindowController()
{
    if (mFocusWatch)
        disconnect(mFocusWatch);
    XNotificationCenter::RemoveApplicationInternalObserver(this);
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    if (QVWindow* shown = window())
    {
        shown->removeEventFilter(this);
        if (QWindow* handle = shown->windowHandle())
            handle->removeEventFilter(this);
    }
}

std::shared_ptr<ClipboardSwitcherRowOwner> ClipboardSwitcherWindowController::rowOwner() const
{
    return mHost;
}

int ClipboardSwitcherWindowController::HeaderHeight()
{
    return gSwitcherHeaderHeight < 0 ? 0 : gSwitcherHeaderHeight;
}

ClipboardSwitcherWindowController* ClipboardSwitcherWindowController::Current()
{
    return qvr::windowControllerWithClass<ClipboardSwitcherWindowController>();
}

QVResult<void> ClipboardSwitcherWindowController::ClipboardSwitcher(bool history, const QUuid& executionGroup,
                                                                    bool placeUnderMouse)
{
    QVAssertMainThread();
    if (ClipboardSwitcherWindowController* open = Current())
    {
        open->ToggleWithHistory(history, executionGroup);
        return {};
    }
    // A thousand rows read the same few settings each: the files are looked at once.
    const QVPreferences::ReadBatch settings;
    const QString unavailable = QStringLiteral("The clipboard switcher is not available on this system");
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return QVFailure(unavailable);
    auto* controller = new ClipboardSwitcherWindowController;
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("ClipboardSwitcher"), controller) || !controller->window() ||
        !controller->i_listScrollView)
    {
        QVLog("always", "The clipboard switcher window could not be built");
        delete controller;
        return QVFailure(unavailable);
    }
    controller->SetupWithHistory(history, executionGroup, placeUnderMouse);
    controller->Opened();
    return {};
}

void ClipboardSwitcherWindowController::SetupWithHistory(bool history, const QUuid& executionGroup,
                                                         bool placeUnderMouse)
{
    QVWindow* shown = window();
    i_executionGroup = executionGroup;
    i_selectClipboardIndex = -1;
    if (gSwitcherHeaderHeight < 0)
        gSwitcherHeaderHeight = i_buttonView ? int(i_buttonView->frame().height()) : 0;

    auto* list = new ViewList(QRectF(QPointF(0, 0), i_listScrollView->bounds().size()));
    list->setObjectName(QStringLiteral("clipboardViewList"));
    i_listScrollView->setHasVerticalScroller(true);
    i_listScrollView->setDocumentView(list);
    i_clipboardViewList = list;
    list->setForceFullWidth(true);
    list->setDelegate(mHost);

    i_displayingHistory = history;
    if (i_historyButton)
        i_historyButton->setState(history ? 1 : 0);
    if (i_infoDisplayedButton)
        i_infoDisplayedButton->setState(QVPreferences::GetBoolean(InfoDisplayedID(), true) ? 1 : 0);
    if (i_closeOnActionButton)
        i_closeOnActionButton->setState(QVPreferences::GetBoolean(KeepOpenID(), false) ? 0 : 1);
    setWindowTitleFromKeyAndAction();
    // No document icon in the title bar here: the application's icon is the window's.
    shown->setWindowIcon(qvr::iconForRegistryEntry(QVIconRegistry::kQuavrel));
    shown->makeFirstResponder(list);
    widenForColumns();
    if (qvr::WindowPositionFromPref(FrameID()).height() > 1)
        qvr::SetWindowPositionAndSizeFromPref(shown, FrameID());
    else if (!placeUnderMouse)
        qvr::PlaceWindowAsDialog(shown);
    if (placeUnderMouse)
    {
        const QPoint mouse = QCursor::pos();
        const QSize size = shown->frameGeometry().size();
        shown->move(int(std::lround(float(mouse.x() - size.width() / 2.0))),
                    int(std::lround(float(mouse.y() - size.height() / 2.0))));
        qvr::MoveWindowOntoScreen(shown);
    }
    if (i_hiddenButtonsView)
    {
        const QRectF frame = i_hiddenButtonsView->frame();
        i_hiddenButtonsView->setFrame(frame.translated(10000, 0));
    }
    setUpPasteKeyButtons();
    // Clicked, the panel's buttons leave the keyboard with the list, as its keys expect.
    for (QVButton* button : shown->findChildren<QVButton*>())
        if (QAbstractButton* control = button->button())
            control->setFocusPolicy(Qt::NoFocus);
    list->registerForDraggedTypes({HistoryArrayDragType()});
    if (const auto marker = DragDestinationViewListItemController::Create(1))
        list->setDragDestinationView(marker->view());
    i_onlyImages = false;
    i_onlyFavorites = false;
    reloadData(false);
    qvr::qvr_scrollToTop(list);
    list->setAllowMultipleSelections(true);
    if (ViewListItem* first = list->firstViewAllowingHidden(false))
        list->setSingleSelectedView(first);
    setEnables();

    shown->installEventFilter(this);
    shown->winId();
    if (QWindow* handle = shown->windowHandle())
        handle->installEventFilter(this);
    qvr::addWindowController(this);
    qvr::openBackgroundFloatingPanel(this);
    // Again once shown: the first layout of the shown window may have moved the list.
    qvr::qvr_scrollToTop(list);
    if (i_searchField)
    {
        connect(i_searchField, &QVTextField::textEdited, this, [this] { doSearchChangedAction(i_searchField); });
        if (QLineEdit* edit = i_searchField->lineEdit())
            edit->installEventFilter(this);
    }
    XNotificationCenter::AddCocoaObserver(
        this, [this](const XNotification&) { notificationsClipboardHistoryChanged(); },
        QStringLiteral("QV_ClipboardHistoryChanged"));
    XNotificationCenter::AddCocoaObserver(
        this, [this](const XNotification&) { notificationLargeTextChanged(); }, QStringLiteral("QV_LargeTextChanged"));
    XNotificationCenter::AddApplicationInternalObserver(
        this, [this](const XNotification&) { notificationsNamedClipboardsChanged(); }, kQVClipDataChangedNotification);
    // Queued: the paste key follows the focus once the change is complete.
    mFocusWatch = connect(qApp, &QApplication::focusChanged, this, [this] { doFirstResponderChanged(); },
                          Qt::QueuedConnection);
    doFirstResponderChanged();
}

void ClipboardSwitcherWindowController::Opened()
{
    if (gClipboardSwitcherWindows++ == 0 && gReopenQuickLook)
    {
        if (!QuickLookController::controller())
            if (QuickLookController* quickLook = QuickLookController::controllerCreating())
            {
                setQuickLookFromSelection(quickLook);
                quickLook->show();
            }
        gReopenQuickLook = false;
    }
}

void ClipboardSwitcherWindowController::ToggleWithHistory(bool history, const QUuid& executionGroup)
{
    if (history == i_displayingHistory)
    {
        closeWindow();
        return;
    }
    i_displayingHistory = history;
    if (i_historyButton)
        i_historyButton->setState(history ? 1 : 0);
    i_executionGroup = executionGroup;
    clearAllClipboardDataSets();
    i_selectClipboardIndex = -1;
    setWindowTitleFromKeyAndAction();
    reloadData(false);
    setEnables();
}

void ClipboardSwitcherWindowController::setWindowTitleFromKeyAndAction()
{
    if (QVWindow* shown = window())
        shown->setWindowTitle(qvr::localized(i_displayingHistory ? QStringLiteral("ClipboardHistorySwitcherTitle")
                                                                 : QStringLiteral("ClipboardNamedSwitcherWindowTitle")));
}

void ClipboardSwitcherWindowController::setEnables()
{
    const int selected = SelectedCount(i_clipboardViewList);
    if (i_cutButton)
        i_cutButton->setEnabled(selected < 2);
    if (i_copyButton)
        i_copyButton->setEnabled(true);
    if (i_pasteButton)
        i_pasteButton->setEnabled(selected >= 1);
    if (i_deleteButton)
        i_deleteButton->setEnabled(selected >= 1);
    if (i_addButton)
        i_addButton->setHidden(i_displayingHistory);
    if (i_favoriteButton)
        i_favoriteButton->setHidden(!i_displayingHistory);
    if (i_sendButton)
        i_sendButton->setEnabled(i_displayingHistory && selected >= 1);
    if (mButtonBarLaidOutFor != i_displayingHistory)
        layOutButtonBar();
}

double ClipboardSwitcherWindowController::layOutButtonBar()
{
    mButtonBarLaidOutFor = i_displayingHistory;
    if (!i_buttonView)
        return 0;
    constexpr double kMargin = 6;
    constexpr double kGap = 4;
    // Between the list's buttons and the selection's.
    constexpr double kGroupGap = 16;
    const double barWidth = i_buttonView->bounds().width();
    // A push button's own fitting width has the style's minimum for dialog buttons; these carry
    // one word each.
    const auto widthOf = [](const QVButton* button)
    {
        if (button->buttonType() == QVButton::Switch || !button->button())
            return std::ceil(button->fittingSize().width());
        const QFontMetricsF metrics(button->button()->font());
        return std::max(button->frame().width(), std::ceil(metrics.horizontalAdvance(button->title())) + 14);
    };
    const auto place = [&](QVButton* button, double x, int mask)
    {
        const QRectF frame = button->frame();
        const double width = widthOf(button);
        button->setFrame(QRectF(x, frame.y(), width, frame.height()));
        button->setAutoresizingMask(mask);
        return width;
    };
    // Add shows with the named clipboards, Favorite with the history (setEnables).
    const auto shows = [&](const QVButton* button)
    {
        if (!button)
            return false;
        if (button == i_addButton)
            return !i_displayingHistory;
        if (button == i_favoriteButton)
            return i_displayingHistory;
        return !button->isHidden();
    };
    double left = kMargin;
    for (QVButton* button : {i_historyButton.data(), i_cutButton.data(), i_copyButton.data(), i_pasteButton.data(),
                             i_addButton.data()})
        if (shows(button))
            left += place(button, left, QVView::MaxXMargin) + kGap;
    double right = barWidth - kMargin;
    for (QVButton* button : {i_sendButton.data(), i_favoriteButton.data(), i_quickLookButton.data(),
                             i_deleteButton.data()})
        if (shows(button))
        {
            const double width = widthOf(button);
            right -= place(button, right - width, QVView::MinXMargin) + kGap;
        }
    return left - kGap + kGroupGap + (barWidth - right - kGap);
}

void ClipboardSwitcherWindowController::widenForColumns()
{
    QVWindow* shown = window();
    if (!shown || !i_clipboardViewList)
        return;
    // The rows span the list's shown part: the window less the scroller.
    const double beside = shown->frame().width() - i_listScrollView->frame().width() +
                          i_listScrollView->verticalScrollerWidth();
    const double needed = std::ceil(std::max(layOutButtonBar(), ClipboardSwitcherViewListItemController::ColumnsWidth() + beside));
    const QRectF frame = shown->frame();
    // Through the frame first: a minimum alone would widen the window without its views.
    if (frame.width() < needed)
        shown->setFrame(QRectF(frame.x(), frame.y(), needed, frame.height()));
    shown->setMinimumWidth(int(needed));
}

void ClipboardSwitcherWindowController::setUpPasteKeyButtons()
{
    if (!i_commandKeyButton || !i_hiddenButtonsView)
        return;
    // Command is Ctrl here, Option Alt, Control the Super key.
    for (int digit = 0; digit <= 9; ++digit)
        for (int k = 0; k < 8; ++k)
        {
            auto* button = new QVButton(i_commandKeyButton->frame());
            i_hiddenButtonsView->addSubview(button);
            button->setHidden(true);
            button->setTitle(QString::number(digit));
            button->setKeyEquivalent(QString::number(digit));
            int mask = QVButton::kCommandKeyMask;
            if (k & 1)
                mask |= int(kCocoaOption);
            if (k & 2)
                mask |= int(kCocoaShift);
            if (k & 4)
                mask |= int(kCocoaControl);
            button->setKeyEquivalentModifierMask(mask);
            button->setObjectName(QStringLiteral("pasteKey%1_%2").arg(digit).arg(k));
        }
}

bool ClipboardSwitcherWindowController::infoDisplayed() const
{
    return i_infoDisplayedButton && i_infoDisplayedButton->state() != 0;
}

void ClipboardSwitcherWindowController::doHistoryAction(QObject*)
{
    ToggleWithHistory(!i_displayingHistory, i_executionGroup);
}

void ClipboardSwitcherWindowController::doFindAction(QObject*)
{
    if (window() && i_searchField)
        window()->makeFirstResponder(i_searchField);
}

void ClipboardSwitcherWindowController::doSearchChangedAction(QObject*)
{
    reloadData(true);
}

void ClipboardSwitcherWindowController::doInfoDisplayedAction(QObject*)
{
    QVPreferences::SetBoolean(InfoDisplayedID(), infoDisplayed());
    if (!i_clipboardViewList)
        return;
    for (ViewListItem* row : i_clipboardViewList->allSubviews())
        if (auto controller = std::dynamic_pointer_cast<ClipboardSwitcherViewListItemController>(row->controller()))
            controller->infoDisplayedChanged();
    i_clipboardViewList->swish(false, std::optional<QList<ViewListItem*>>());
}

void ClipboardSwitcherWindowController::notificationLargeTextChanged()
{
    if (!i_clipboardViewList)
        return;
    for (ViewListItem* row : i_clipboardViewList->visibleSubviews())
        if (auto controller = std::dynamic_pointer_cast<ClipboardSwitcherViewListItemController>(row->controller()))
            controller->largeTextChanged();
    i_clipboardViewList->swish(false, std::optional<QList<ViewListItem*>>());
}

bool ClipboardSwitcherWindowController::viewListDidKeyDown(const QVKeyEvent& event)
{
    const KeyScope scope(mHandlingKey);
    const QString key = event.charactersIgnoringModifiers();
    if (key.size() != 1)
        return false;
    const char16_t c = key.at(0).unicode();
    if (c == 3 || c == 10 || c == 13)
    {
        if (SelectedCount(i_clipboardViewList) < 1)
            return false;
        doActionOnViews(i_clipboardViewList->selectedViews());
        return true;
    }
    if ((c == u'w' && (event.modifierFlags() & uint64_t(QVButton::kCommandKeyMask))) || c == 27)
    {
        closeWindow();
        return true;
    }
    // Before the list takes the key for typing to a row.
    return pasteKey(key, event.modifierFlags()) || commandKey(key, event.modifierFlags());
}

bool ClipboardSwitcherWindowController::searchFieldKey(int key)
{
    const KeyScope scope(mHandlingKey);
    ViewList* list = i_clipboardViewList;
    if (!list)
        return false;
    switch (key)
    {
    case Qt::Key_Up:
        list->moveSelectionUp();
        return true;
    case Qt::Key_Down:
        list->moveSelectionDown();
        return true;
    case Qt::Key_PageUp:
        if (i_listScrollView)
            i_listScrollView->pageUp(nullptr);
        return true;
    case Qt::Key_PageDown:
        if (i_listScrollView)
            i_listScrollView->pageDown(nullptr);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (SelectedCount(list) < 1)
            return false;
        doActionOnViews(list->selectedViews());
        return true;
    default:
        return false;
    }
}

void ClipboardSwitcherWindowController::viewListDidSetSelection()
{
    CloseSendClipboardController();
    setEnables();
    setQuickLookFromSelection();
}

void ClipboardSwitcherWindowController::windowDidBecomeKey()
{
    setQuickLookFromSelection();
}

void ClipboardSwitcherWindowController::doFirstResponderChanged()
{
    if (!i_pasteButton || !window())
        return;
    QObject* responder = window()->firstResponder();
    const bool searching = i_searchField && (responder == i_searchField.data() ||
                                             (QApplication::focusWidget() &&
                                              i_searchField->isAncestorOf(QApplication::focusWidget())));
    i_pasteButton->setKeyEquivalent(searching ? QString() : QStringLiteral("v"));
}

void ClipboardSwitcherWindowController::closeWindow(QObject*)
{
    if (mClosing)
        return;
    if (QVWindow* shown = window())
        shown->close();
    else
        windowWillClose();
}

bool ClipboardSwitcherWindowController::validateMenuItem(QVMenuItem* item)
{
    if (!item)
        return false;
    const QByteArray action = item->action();
    if (action == "doFavoritesOnly:" || action == "doImagesOnly:")
    {
        const bool on = action == "doFavoritesOnly:" ? i_onlyFavorites : i_onlyImages;
        item->setState(on ? QVMenuItem::OnState : QVMenuItem::OffState);
        return true;
    }
    return QVSelector::RespondsTo(this, action);
}

QVMenu* ClipboardSwitcherWindowController::panelMenu()
{
    if (mPanelMenu)
        return mPanelMenu.get();
    mPanelMenu = QVMenuLoader::LoadMenuForTarget(QStringLiteral("ClipboardSwitcherMenu"), this);
    if (!mPanelMenu)
        QVLog("always", "The clipboard switcher's menu could not be built");
    return mPanelMenu.get();
}

bool ClipboardSwitcherWindowController::eventFilter(QObject* watched, QEvent* event)
{
    // A right click that no row or field took: the panel's own menu.
    if (watched == window() && event->type() == QEvent::ContextMenu)
        if (QVMenu* menu = panelMenu())
        {
            menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
    if (watched == window() && event->type() == QEvent::Close)
        windowWillClose();
    if (event->type() == QEvent::KeyPress && watched == window() &&
        (pasteKey(*static_cast<QKeyEvent*>(event)) || commandKey(*static_cast<QKeyEvent*>(event))))
        return true;
    // Escape that no view took closes the panel, as it does from the list.
    if (event->type() == QEvent::KeyPress && watched == window() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
    {
        closeWindow();
        return true;
    }
    if (event->type() == QEvent::KeyPress && i_searchField && watched == i_searchField->lineEdit() &&
        searchFieldKey(static_cast<QKeyEvent*>(event)->key()))
        return true;
    if (watched == window() && event->type() == QEvent::WindowActivate)
        windowDidBecomeKey();
    if (window() && watched == window()->windowHandle() && event->type() == QEvent::Expose &&
        window()->windowHandle()->isExposed())
        JoinEveryDesktop();
    return QVWindowController::eventFilter(watched, event);
}

void ClipboardSwitcherWindowController::JoinEveryDesktop()
{
    // Asked once the window manager has mapped the panel: a state set before that is replaced by
    // the toolkit's own when it maps the window.
    if (mOnEveryDesktop || !window())
        return;
    mOnEveryDesktop = true;
    const qint64 number = qint64(window()->winId());
    if (const QVResult<void> sticky = Platform::XDesktop::Current().SetWindowOnAllDesktops(number, true); !sticky)
        QVLog("ClipboardSwitcher", "The clipboard switcher stays on one desktop: %@", sticky.error());
}

void ClipboardSwitcherWindowController::windowWillClose()
{
    if (mClosing)
        return;
    mClosing = true;
    CloseSendClipboardController();
    if (gClipboardSwitcherWindows > 0 && --gClipboardSwitcherWindows == 0)
    {
        QuickLookController* quickLook = QuickLookController::controller();
        gReopenQuickLook = quickLook != nullptr;
        if (quickLook)
            quickLook->closeWindow();
    }
    if (mFocusWatch)
        disconnect(mFocusWatch);
    XNotificationCenter::RemoveApplicationInternalObserver(this);
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    if (i_clipboardViewList)
        i_clipboardViewList->setDelegate(nullptr);
    if (i_closeOnActionButton)
        QVPreferences::SetBoolean(KeepOpenID(), i_closeOnActionButton->state() == 0);
    if (QVWindow* shown = window())
        qvr::SaveWindowPositionAndSizeToPref(shown, FrameID());
    if (QVWindow* shown = window())
        EngineWindowHandling::RemoveAndResetFrontWindow(EngineWindowEntry(shown));
    qvr::removeWindowController(this);
}
