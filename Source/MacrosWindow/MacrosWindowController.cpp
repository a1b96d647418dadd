#include "MacrosWindow/MacrosWindowController.h"

#include "MacrosWindow/MacroSelectionController.h"
#include "MacrosWindow/MacrosWindowKeyViewLoop.h"

#include "MacrosWindow/ActionList/ActionViewListController.h"
#include "MacrosWindow/ActionList/ActionViewListItemController.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPixmap>
#include <QStyle>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolButton>

#include "Defines/QVPreferences.h"
#include "HIFramework/BasicColorView.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVSegmentedControl.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/QVIconRegistry.h"
#include "MFramework/XClipboardDataSet.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "MacrosWindow/BackgroundSplitView.h"
#include "MacrosWindow/ColumnHeaderView.h"
#include "MacrosWindow/DetailWebView.h"
#include "MacrosWindow/IntegratedWindow.h"
#include "MacrosWindow/MacroEditDetailController.h"
#include "MacrosWindow/MacroGroupEditDetailController.h"
#include "MacrosWindow/MacroHistoryController.h"
#include "MacrosWindow/MacroSmartGroupEditDetailController.h"
#include "MacrosWindow/MacroGroupViewListItemController.h"
#include "MacrosWindow/MacroViewListItemController.h"
#include "MacrosWindow/MacroViewListItemWidthProtocol.h"
#include "MacrosWindow/MacrosWindowHTML.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "MacrosWindow/MacrosWindowUndo.h"
#include "EditorKit/YellowAlert.h"
#include "MFramework/AssistiveDevices.h"
#include "Platform/Clock.h"
#include "Platform/Pasteboard.h"
#include "Platform/SystemInfo.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "Utility/Images/QVImage.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Views/ViewListItem.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"
#include "XCAF/XStartMarks.h"

namespace
{
const QString kWindowPositionAndSizeKey = QStringLiteral("WindowPositionAndSize");
const QString kSplitViewKey = QStringLiteral("SplitView");
const QString kSelectionKey = QStringLiteral("Selection");
const QString kCategoriesSelectionKey = QStringLiteral("CategoriesSelection");
const QString kMacroHistoryKey = QStringLiteral("MacroHistory");
const QString kEditStateKey = QStringLiteral("EditState");
const QString kSortMacrosKey = QStringLiteral("SortMacros");
const QString kSortDisabledMacrosToBottomKey = QStringLiteral("SortDisabledMacrosToBottom");
const QString kShowDisabledMacroGroupsKey = QStringLiteral("ShowDisabledMacroGroups");
// Where the one window of older versions kept its dividers.
const QString kOldSplitViewKey = QStringLiteral("Main Window Split View");

const QString kStopRecordingNotification = QStringLiteral("QV_StopRecording");
const QString kEffectiveAppearanceChanged = QStringLiteral("EffectiveAppearanceChanged");

// What the group list takes when macros are dropped on a group.
const QStringList& GroupDropTypes()
{
    static const QStringList types{QStringLiteral("com.tollmere.quavrel.macrouidsarray"),
                                   QStringLiteral("com.tollmere.quavrel.macrosarray"), QStringLiteral("text/uri-list")};
    return types;
}

// An empty history in the history's own form, for a window whose history was never given.
QVariantMap EmptyMacroHistory()
{
    return {{QStringLiteral("Past"), QVariantList()},
            {QStringLiteral("Future"), QVariantList()},
            {QStringLiteral("Current"), QString()},
            {QStringLiteral("ScrollPositions"), QVariantMap()}};
}

void SetHidden(QWidget* widget, bool hidden)
{
    if (widget)
        widget->setHidden(hidden);
}

bool IsShown(const QWidget* widget)
{
    return widget && !widget->isHidden();
}

// The keys of the jobs closing the window cancels.
const QStringList& kCoalescedKeys()
{
    static const QStringList keys{QStringLiteral("needReload"),         QStringLiteral("checkUniversalAccess"),
                                  QStringLiteral("checkSecureInput"),   QStringLiteral("screenRecording"),
                                  QStringLiteral("deferredSaveAllMacros"), QStringLiteral("deferredSelectionChanged"),
                                  QStringLiteral("saveSelectionState")};
    return keys;
}
} // namespace

const QString MacrosWindowController::kFirstResponderChangedNotification =
    QStringLiteral("QVkFirstRsponderChangedNotification");

MacrosWindowController::MacrosWindowController() = default;

MacrosWindowController::~MacrosWindowController()
{
    if (i_recording)
    {
        QVAssertText(!i_recording, "!i_recording");
        // A window freed while recording still tells the engine to stop.
        XNotificationCenter::PostNotification(kStopRecordingNotification, std::nullopt, true);
    }
    killNotifications();
    if (i_splitViewController)
        i_splitViewController->setDelegate(nullptr);
    i_splitViewController.reset();
}

void MacrosWindowController::InstallClasses()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    ActionViewListItemController::InstallClasses();
    MacroSelectionController::InstallConditionPaneSelector();
    QVLayoutLoader::RegisterClass<TzSplitView>();
    QVLayoutLoader::RegisterClass<BackgroundSplitView>();
    QVLayoutLoader::RegisterClass<ColumnHeaderView>();
    QVLayoutLoader::RegisterClass<IntegratedWindow>();
    QVLayoutLoader::RegisterClass<IntegratedPanel>();
    QVLayoutLoader::RegisterOwnerClass(MacrosWindowController::staticMetaObject,
                                       [] { return new MacrosWindowController; });
}

MacrosWindowController* MacrosWindowController::Create(const QVariantMap& settings)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    {
        QVLog("always", "The Macros window needs a user interface");
        return nullptr;
    }
    InstallClasses();
    XStartMarks::Mark("setup");
    auto* controller = new MacrosWindowController;
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("MacrosWindow"), controller) || !controller->window() ||
        !controller->i_splitView || !controller->i_detailWebView || !controller->i_macroEditDetailScrollView ||
        !controller->i_groupEditDetailScrollView || !controller->i_smartGroupEditDetailScrollView)
    {
        QVLog("always", "The Macros window could not be built");
        delete controller;
        return nullptr;
    }
    controller->Setup(settings);
    return controller;
}

void MacrosWindowController::awakeFromNib()
{
    // The lists fill their scroll views; the page of descriptions fills its container.
    const auto makeList = [](QVScrollView* scroll, const QString& name) -> ViewList* {
        if (!scroll)
            return nullptr;
        auto* list = new ViewList(QRectF(QPointF(0, 0), scroll->frame().size()));
        list->setObjectName(name);
        list->setAccessibleName(name);
        scroll->setDocumentView(list);
        return list;
    };
    for (QVScrollView* scroll : {mGroupsScrollView.data(), mMacrosScrollView.data(), i_groupEditDetailScrollView.data(),
                                 i_smartGroupEditDetailScrollView.data(), i_macroEditDetailScrollView.data()})
        if (scroll)
        {
            scroll->setHasVerticalScroller(true);
            scroll->setAutohidesScrollers(true);
        }
    if (QVWindow* shown = window())
    {
        // The three columns' minimums, their gaps and a little of the window around them.
        shown->setMinimumSize(int(TzSplitView::kMinimumSizes[0] + TzSplitView::kMinimumSizes[1] +
                                  TzSplitView::kMinimumSizes[2]) + 2,
                              400);
    }
    // A layout file holds no images: the image-only buttons take the style's.
    if (QVWindow* shown = window())
    {
        const auto image = [shown](QVSegmentedControl* control, QStyle::StandardPixmap pixmap) {
            if (control && control->segmentCount() == 1)
                control->setImage(shown->style()->standardIcon(pixmap), 0);
        };
        image(i_runSelectedMacro, QStyle::SP_MediaPlay);
        image(mRecentMacrosControl, QStyle::SP_FileDialogDetailedView);
        image(mRecentUsedMacrosControl, QStyle::SP_BrowserReload);
        if (i_shareButton && i_shareButton->segmentCount() == 1)
            i_shareButton->setImage(QIcon::fromTheme(QStringLiteral("document-send"), shown->style()->standardIcon(QStyle::SP_ArrowUp)), 0);
    }
    mGroupList->setViewList(makeList(mGroupsScrollView, QStringLiteral("Groups")));
    mMacroList->setViewList(makeList(mMacrosScrollView, QStringLiteral("Macros")));
    if (mDetailWebViewContainer)
    {
        i_detailWebView = new DetailWebView(mDetailWebViewContainer);
        i_detailWebView->setObjectName(QStringLiteral("detailWebView"));
        // A screen reader names the area by what it shows.
        i_detailWebView->setAccessibleName(QStringLiteral("Details"));
        i_detailWebView->setGeometry(mDetailWebViewContainer->rect());
        mDetailWebViewContainer->installEventFilter(this);
    }
}

void MacrosWindowController::Setup(const QVariantMap& settings)
{
    QVWindow* shown = window();
    // 1.
    i_windowUID = QVUUIDString();
    // 2. Image-only buttons get words for screen readers.
    fixAccessibilityLabelForSegmentedControl(i_runSelectedMacro, QStringLiteral("Run Selected Macro"));
    fixAccessibilityLabelForSegmentedControl(mRecentMacrosControl, QStringLiteral("Recently Modified Macros"));
    fixAccessibilityLabelForSegmentedControl(mRecentUsedMacrosControl, QStringLiteral("Recently Used Macros"));
    fixAccessibilityLabelForSegmentedControl(i_shareButton, QStringLiteral("Share"));
    MacrosWindowKeyViewLoop::Install(shown);
    SetupRecentMacrosControllers();
    InstallFieldEditorHooks();
    // 3.
    if (mHistoryControl && mHistoryControl->segmentCount() == 2)
    {
        mHistoryControl->setImage(shown->style()->standardIcon(QStyle::SP_ArrowBack), 0);
        mHistoryControl->setImage(shown->style()->standardIcon(QStyle::SP_ArrowForward), 1);
        // Pictures alone say nothing to a screen reader.
        mHistoryControl->setAccessibilityDescription(QStringLiteral("Back"), 0);
        mHistoryControl->setAccessibilityDescription(QStringLiteral("Forward"), 1);
    }
    // 4.
    restoreMacroHistoryFromSettings(settings);
    // 5. No represented file here: the document icon is the window's icon.
    shown->setWindowIcon(qvr::iconForRegistryEntry(QVIconRegistry::kQuavrel));
    // 6.
    restoreShowDisabledMacroGroupsFromSettings(settings);
    // 7. A transparent title bar means nothing to the window manager's frame here.
    if (auto* box = qobject_cast<BasicColorView*>(i_backgroundBox.data()))
        box->setNamedColor(QStringLiteral("Editor Box Background"));
    // 8.
    if (i_shareButton)
        i_shareButton->setSendsActionOnMouseDown(true);
    // 9.
    restoreEditStateFromSettings(settings);
    restoreSortMacrosFromSettings(settings);
    // 10, 11.
    for (ViewList* list : {groupsViewList(), macrosViewList()})
        if (list)
        {
            list->setForceFullWidth(true);
            list->setAllowMultipleSelections(true);
        }
    if (groupsViewList())
        groupsViewList()->registerForDraggedTypes(GroupDropTypes());
    installListsDelegate();
    // The macro list follows the search as it is typed.
    if (QVTextField* search = searchField())
        connect(search, &QVTextField::textEdited, this, [this] { doSearchChangedAction(); });
    // 12.
    i_splitViewController = std::make_unique<TzSplitViewController>(i_splitView, this);
    restoreSplitViewFromSettings(settings);
    // 13.
    i_groupEditDetailController = std::make_unique<MacroGroupEditDetailController>(i_groupEditDetailScrollView);
    hideGroupEditDetail();
    i_smartGroupEditDetailController =
        std::make_unique<MacroSmartGroupEditDetailController>(i_smartGroupEditDetailScrollView);
    hideSmartGroupEditDetail();
    i_macroEditDetailController = std::make_unique<MacroEditDetailController>(this);
    hideMacroEditDetail();
    hideWebContentDetail();
    // 14. The permission checks themselves come with the window's commands; the accessibility
    // check repeats often for the first two minutes.
    i_slowDownCheckUniversalAccess = Platform::Clock::Get().AbsoluteTime() + 120;
    // 15. The first macro list takes its rows from the spares rather than making them one by one.
    int64_t macros = 0;
    MMacroDomain::DoForEveryMacroGroup([&macros](MMacroGroup* group) { macros += int64_t(group->MacroCount()); });
    XStartMarks::Mark("spares");
    MacroViewListItemController::cacheMacroViewListItemControllers(macros);
    // 16.
    XStartMarks::Mark("groups");
    reloadGroups(false);
    // 17.
    XStartMarks::Mark("selection");
    restoreSelectionFromSettings(settings);
    XStartMarks::Mark("frame");
    // 18.
    const QSizeF layoutSize = shown->frame().size();
    restoreWindowPositionAndSizeFromSettings(settings);
    // The views follow a new frame at once, scaling the dividers restored for the layout's size:
    // they are given again, so a window that comes back at its saved size has its saved dividers.
    if (shown->frame().size() != layoutSize)
        restoreSplitViewFromSettings(settings);
    restoreCategoriesSelectionFromSettings(settings);
    // 19. Icons and text unless the preference says otherwise.
    i_toolbarIconAndText = true;
    if (!QVPreferences::Get(QVPreferences::kToolbarIconAndTextID))
        i_toolbarIconAndText = false;
    // 20, 21.
    ObserveFirstResponder();
    XNotificationCenter::AddApplicationInternalObserver(
        this, [this](const XNotification&) { setDetailWebViewAppearance(); }, kEffectiveAppearanceChanged);
    XNotificationCenter::AddApplicationInternalObserver(
        this,
        [this](const XNotification& notification) {
            if (notification.object.value<QObject*>() == window())
                doFirstResponderChanged();
        },
        kFirstResponderChangedNotification);
    shown->installEventFilter(this);
    connect(shown, &QVWindow::didBecomeKey, this, [this] { windowDidBecomeKey(); });
    connect(shown, &QVWindow::didResignKey, this, [this] { windowDidResignKey(); });
    // 22. Right after a login the secure-input warning is not forced.
    const std::optional<double> uptime = Platform::SystemInfo::Current().Uptime();
    if (uptime && *uptime > kSecureInputWarningUptime)
    {
        QPointer<MacrosWindowController> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    self->doSecureInputWarningAction();
            },
            Qt::QueuedConnection);
    }
    // 23.
    i_fullyCreated = true;
    XStartMarks::Mark("setupdone");
}

void MacrosWindowController::fixAccessibilityLabelForSegmentedControl(QVSegmentedControl* control,
                                                                      const QString& description)
{
    if (!control)
        return;
    if (control->segmentCount() != 1)
    {
        QVAssertFailed("control.segmentCount == 1");
        return;
    }
    if (control->imageForSegment(0).isNull())
        return;
    control->setAccessibilityDescription(description, 0);
}

// ---- Detail kinds ----

bool MacrosWindowController::isGroupEditDetail() const
{
    return IsShown(i_groupEditDetailScrollView);
}

bool MacrosWindowController::isSmartGroupEditDetail() const
{
    return IsShown(i_smartGroupEditDetailScrollView);
}

bool MacrosWindowController::isMacroEditDetail() const
{
    return IsShown(i_macroEditDetailScrollView);
}

bool MacrosWindowController::isWebContentDetail() const
{
    return IsShown(mDetailWebViewContainer);
}

void MacrosWindowController::showGroupEditDetail()
{
    hideMacroEditDetail();
    hideSmartGroupEditDetail();
    hideWebContentDetail();
    SetHidden(i_groupEditDetailScrollView, false);
}

void MacrosWindowController::showSmartGroupEditDetail()
{
    hideMacroEditDetail();
    hideGroupEditDetail();
    hideWebContentDetail();
    SetHidden(i_smartGroupEditDetailScrollView, false);
}

void MacrosWindowController::showMacroEditDetail()
{
    hideSmartGroupEditDetail();
    hideGroupEditDetail();
    hideWebContentDetail();
    if (i_macroEditDetailScrollView && i_macroEditDetailScrollView->isHidden())
    {
        if (i_macroEditDetailController)
            i_macroEditDetailController->viewWillShow();
        i_macroEditDetailScrollView->setHidden(false);
        if (i_macroEditDetailController)
            i_macroEditDetailController->viewDidShow();
    }
}

void MacrosWindowController::showWebContentDetail()
{
    hideGroupEditDetail();
    hideSmartGroupEditDetail();
    hideMacroEditDetail();
    setDetailWebViewAppearance();
    SetHidden(mDetailWebViewContainer, false);
}

void MacrosWindowController::hideGroupEditDetail()
{
    SetHidden(i_groupEditDetailScrollView, true);
    if (i_groupEditDetailController)
        i_groupEditDetailController->clearMacroGroup();
}

void MacrosWindowController::hideSmartGroupEditDetail()
{
    SetHidden(i_smartGroupEditDetailScrollView, true);
    if (i_smartGroupEditDetailController)
        i_smartGroupEditDetailController->clearMacroSmartGroup();
}

void MacrosWindowController::groupListRowsRebound()
{
    // An editor whose object went away shows nothing of it.
    if (isGroupEditDetail() && (!i_groupEditDetailController || !i_groupEditDetailController->macroGroup()))
        hideGroupEditDetail();
    if (isSmartGroupEditDetail() &&
        (!i_smartGroupEditDetailController || !i_smartGroupEditDetailController->macroSmartGroup()))
        hideSmartGroupEditDetail();
}

void MacrosWindowController::hideMacroEditDetail()
{
    if (IsShown(i_macroEditDetailScrollView))
    {
        if (i_macroEditDetailController)
            i_macroEditDetailController->viewWillHide();
        i_macroEditDetailScrollView->setHidden(true);
        if (i_macroEditDetailController)
            i_macroEditDetailController->viewDidHide();
    }
    if (i_macroEditDetailController)
        i_macroEditDetailController->clearMacro();
}

void MacrosWindowController::hideWebContentDetail()
{
    SetHidden(mDetailWebViewContainer, true);
}

void MacrosWindowController::displayDetailWebContent(const QString& fragment)
{
    const QString page = MacrosWindowHTML::DisplayContentForDetail(fragment);
    if (page != i_currentDisplayHTML && i_detailWebView)
    {
        i_detailWebView->loadHTMLString(page);
        i_currentDisplayHTML = page;
    }
    showWebContentDetail();
}

void MacrosWindowController::setDetailWebViewAppearance()
{
    if (i_detailWebView)
        i_detailWebView->evaluateJavaScript(MacrosWindowHTML::JavaScriptToSetAppearance());
}

void MacrosWindowController::setGroupEditDetailController(std::unique_ptr<MacroGroupEditDetailController> controller)
{
    i_groupEditDetailController = std::move(controller);
}

void MacrosWindowController::setSmartGroupEditDetailController(
    std::unique_ptr<MacroSmartGroupEditDetailController> controller)
{
    i_smartGroupEditDetailController = std::move(controller);
}

void MacrosWindowController::setMacroEditDetailController(std::unique_ptr<MacroEditDetailController> controller)
{
    i_macroEditDetailController = std::move(controller);
}

// ---- Actions library ----

void MacrosWindowController::showActionsList()
{
    if (i_addActionsButton)
        i_addActionsButton->setState(1);
    QVLog("always", "The actions library is not available on this system");
}

void MacrosWindowController::hideActionsList()
{
    if (i_addActionsButton)
        i_addActionsButton->setState(0);
}

// ---- Split view ----

void MacrosWindowController::adjustColumnButtons()
{
    if (!i_splitView)
        return;
    const QList<QVView*> columns = i_splitView->subviews();
    if (columns.size() < 3)
        return;
    const double x1 = columns.at(1)->frame().x();
    const double x2 = columns.at(2)->frame().x();
    if (i_navigationButtons)
        i_navigationButtons->setFrameOrigin(QPointF(x2 - 99, i_navigationButtons->frame().y()));
    if (i_column1Buttons)
    {
        const QRectF frame = i_column1Buttons->frame();
        i_column1Buttons->setFrame(QRectF(x1, frame.y(), x2 - x1 - 1, frame.height()));
    }
    if (i_column2Buttons)
        i_column2Buttons->setFrameOrigin(QPointF(x2, i_column2Buttons->frame().y()));
    if (i_macroGroupStatusLine)
    {
        const QRectF frame = i_macroGroupStatusLine->frame();
        i_macroGroupStatusLine->setFrame(QRectF(frame.x(), frame.y(), x1 - frame.x() - 5, frame.height()));
    }
}

double MacrosWindowController::tzsplitViewIdealWidthOfSubviewAt(TzSplitView* sender, int column)
{
    QVAssertText(sender == i_splitView, "sender == i_splitView");
    if (column != 0)
        QVAssertText(column == 1, "index == 1");
    ViewList* list = column == 0 ? groupsViewList() : macrosViewList();
    if (!list)
        return 0;
    double widest = 0;
    for (ViewListItem* row : list->visibleSubviews())
    {
        auto* measured = dynamic_cast<MacroViewListItemWidthProtocol*>(row->controller().get());
        if (!measured)
        {
            QVAssertFailed("[controller conformsToProtocol:@protocol(MacroViewListItemWidthProtocol)]");
            continue;
        }
        widest = std::max(widest, measured->desiredWidth());
    }
    return widest;
}

void MacrosWindowController::splitViewDidResizeSubviews(TzSplitView* sender)
{
    QVAssertText(sender == i_splitView, "aNotification.object == i_splitView");
    adjustColumnButtons();
}

void MacrosWindowController::setDivider(int divider, int position)
{
    if (divider < 0 || divider > 1)
    {
        QVAssertFailedValue("0 <= divider and divider <= 1", divider);
        return;
    }
    if (i_splitView)
        i_splitView->setDivider(divider, double(position));
}

int MacrosWindowController::dividerPosition(int divider) const
{
    if (divider < 0 || divider > 1)
    {
        QVAssertFailedValue("0 <= divider and divider <= 1", divider);
        return 0;
    }
    return i_splitView ? int(std::trunc(i_splitView->myPositionOfDividerAt(divider))) : 0;
}

// ---- Per-window settings ----

QVariantMap MacrosWindowController::settingsForNewEditorWindow(bool forNewWindow) const
{
    QVariantMap result;
    if (const QVWindow* shown = window())
        result.insert(kWindowPositionAndSizeKey, forNewWindow ? qvr::positionAndSizeSettingsForNewWindow(shown)
                                                              : qvr::positionAndSizeSettings(shown));
    if (i_splitView)
        result.insert(kSplitViewKey, i_splitView->dividerPositionsSettings());
    result.insert(kSelectionKey, i_savedSelectionState);
    if (i_actionCategoriesSettings)
        result.insert(kCategoriesSelectionKey, *i_actionCategoriesSettings);
    result.insert(kMacroHistoryKey, i_macroHistoryController ? i_macroHistoryController->settings()
                                                             : mMacroHistorySettings.value_or(EmptyMacroHistory()));
    result.insert(kEditStateKey, i_editing);
    result.insert(kSortMacrosKey, kMacroSortArrayNames().value(int(sortMacros()), kMacroSortArrayNames().front()));
    result.insert(kSortDisabledMacrosToBottomKey, sortDisabledMacrosToBottom());
    result.insert(kShowDisabledMacroGroupsKey, showDisabledMacroGroups());
    return result;
}

void MacrosWindowController::restoreWindowPositionAndSizeFromSettings(const QVariantMap& settings)
{
    QVWindow* shown = window();
    if (!shown)
        return;
    const auto it = settings.constFind(kWindowPositionAndSizeKey);
    if (it == settings.constEnd())
        qvr::SetWindowPositionAndSizeFromPref(shown, QVPreferences::kMacrosWindowPositionID);
    else
        qvr::restoreWindowPositionAndSizeFromSettings(shown, *it);
    // A frame saved on a screen that is gone touches no screen now: it comes onto the main one.
    if (!qvr::qvr_bestScreen(shown))
        if (const auto main = qvr::qvr_bestOrMainScreenForFrame(shown->frame()))
            shown->setFrame(qvr::MoveRectOntoVisibleFrame(shown->frame(), qvr::ScreenVisibleFrame(*main)));
}

void MacrosWindowController::restoreSplitViewFromSettings(const QVariantMap& settings)
{
    if (!i_splitView)
        return;
    const auto it = settings.constFind(kSplitViewKey);
    if (it == settings.constEnd())
        i_splitView->restoreDividerPositions(kOldSplitViewKey);
    else
        i_splitView->restoreDividerPositionsFromSettings(*it);
}

void MacrosWindowController::restoreCategoriesSelectionFromSettings(const QVariantMap& settings)
{
    i_actionCategoriesSettings.reset();
    const auto it = settings.constFind(kCategoriesSelectionKey);
    if (it == settings.constEnd())
        return;
    // Kept until the actions library exists to take it.
    if (PlistArray(*it))
        i_actionCategoriesSettings = *it;
}

void MacrosWindowController::restoreMacroHistoryFromSettings(const QVariantMap& settings)
{
    const auto it = settings.constFind(kMacroHistoryKey);
    if (it == settings.constEnd())
    {
        mMacroHistorySettings.reset();
        if (i_macroHistoryController)
            i_macroHistoryController->load();
        return;
    }
    mMacroHistorySettings = PlistDictionary(*it).value_or(EmptyMacroHistory());
    if (i_macroHistoryController)
        i_macroHistoryController->restoreFromSettings(*it);
}

void MacrosWindowController::restoreEditStateFromSettings(const QVariantMap& settings)
{
    const auto it = settings.constFind(kEditStateKey);
    if (it == settings.constEnd())
    {
        setEditState(QVPreferences::Get(QVPreferences::kMacroWindowEditStateID));
        return;
    }
    if (const std::optional<bool> editing = PlistBool(*it))
        setEditState(*editing);
}

void MacrosWindowController::restoreSortMacrosFromSettings(const QVariantMap& settings)
{
    const auto indexOf = [](const QString& name) -> int64_t {
        const qsizetype index = kMacroSortArrayNames().indexOf(name);
        return index < 0 ? 0 : index;
    };
    const auto it = settings.constFind(kSortMacrosKey);
    if (it == settings.constEnd())
        setSortMacros(indexOf(QVPreferences::Get(QVPreferences::kSortMacrosByID)));
    else if (const std::optional<QString> name = PlistString(*it))
        setSortMacros(indexOf(*name));
    mMacroList->setSortDisabledMacrosToBottom(
        PlistBool(settings.value(kSortDisabledMacrosToBottomKey)).value_or(false));
}

void MacrosWindowController::restoreShowDisabledMacroGroupsFromSettings(const QVariantMap& settings)
{
    const auto it = settings.constFind(kShowDisabledMacroGroupsKey);
    if (it == settings.constEnd())
        mGroupList->restoreShowDisabledMacroGroups(QVPreferences::Get(QVPreferences::kShowDisabledMacroGroupsID));
    else if (const std::optional<bool> show = PlistBool(*it))
        mGroupList->restoreShowDisabledMacroGroups(*show);
}

void MacrosWindowController::restoreSelectionFromSettings(const QVariantMap& settings)
{
    const std::optional<QVariantMap> selection = PlistDictionary(settings.value(kSelectionKey));
    if (selection)
    {
        i_savedSelectionState = *selection;
        restoreSelection(*selection);
        return;
    }
    if (QVWindow* shown = window(); shown && groupsViewList())
        shown->makeFirstResponder(groupsViewList());
}

// ---- Window life ----

bool MacrosWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mDetailWebViewContainer && event->type() == QEvent::Resize && i_detailWebView)
        i_detailWebView->setGeometry(mDetailWebViewContainer->rect());
    else if (watched == window())
    {
        if (event->type() == QEvent::Show)
            windowWillShow();
        else if (event->type() == QEvent::Close)
            windowWillClose();
    }
    return QVWindowController::eventFilter(watched, event);
}

void MacrosWindowController::windowWillShow()
{
    // The buttons' states come with the window's commands.
}

void MacrosWindowController::windowDidBecomeKey()
{
    // The Undo and Redo items take their titles as the menu opens.
    MacrosWindowUndo::SetMacroUndoMenu();
    YellowAlert::EditorWindowActivated();
}

void MacrosWindowController::windowDidResignKey()
{
    MacrosWindowUndo::SetMacroUndoMenu();
    MacrosWindowUndo::SaveAllMacrosIfNecessary();
}

void MacrosWindowController::windowWillClose()
{
    stopRecording();
    killNotifications();
    // Windows made outside the window list (tests) are no concern of it.
    if (MacrosWindowInterface::Window())
        MacrosWindowInterface::WindowWillClose(this);
}

void MacrosWindowController::stopRecording()
{
    if (!i_recording)
        return;
    i_recording = false;
    XNotificationCenter::PostNotification(kStopRecordingNotification, std::nullopt, true);
}

void MacrosWindowController::killNotifications()
{
    XNotificationCenter::RemoveApplicationInternalObserver(this);
    if (i_needRemoveFirstResponderObserver)
    {
        disconnect(mFocusWatch);
        i_needRemoveFirstResponderObserver = false;
    }
    // A field losing the focus while the window goes reports a selection change on the way.
    WatchTextSelection(nullptr);
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    for (const QString& key : kCoalescedKeys())
        PerformCoalesced::Cancel(mCoalesceTarget, key);
}

void MacrosWindowController::performCoalesced(const QString& key, double delay, std::function<void()> job)
{
    PerformCoalesced::Perform<int>(mCoalesceTarget, key, delay,
                                   [job = std::move(job)](const std::shared_ptr<int>&) { job(); });
}

void MacrosWindowController::cancelCoalesced(const QString& key)
{
    PerformCoalesced::Cancel(mCoalesceTarget, key);
}

void MacrosWindowController::doSecureInputWarningAction()
{
    ++mSecureInputWarningRequests;
    QVLog("always", "The secure-input warning is not available on this system");
}

void MacrosWindowController::forceShowAccessibilityWarning(QObject*)
{
    YellowAlert::DisplayAlert(QStringLiteral("Accessibility"), true,
                              qvr::localized(QStringLiteral("UniversalAccessWarningMessage")),
                              QStringLiteral("UniversalAccessWarningHelpURL"), YellowAlert::kAccessibility,
                              qvr::localized(QStringLiteral("UniversalAccessWarningDefaultButton")),
                              [] { AssistiveDevices::OpenPreferencePane(); });
}

void MacrosWindowController::forceShowTranslocationWarning(QObject*)
{
    YellowAlert::DisplayAlert(QStringLiteral("Translocation"), true,
                              qvr::localized(QStringLiteral("TranslocationWarningMessage")), QString(),
                              YellowAlert::kTranslocation, QString(), {});
}

void MacrosWindowController::ObserveFirstResponder()
{
    // The first responder as the focus: a change inside this window is posted on the main loop.
    mFocusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusChanged(now); });
    i_needRemoveFirstResponderObserver = true;
}

void MacrosWindowController::FocusChanged(QWidget* now)
{
    QVWindow* shown = window();
    if (!shown || !now || now->window() != shown)
        return;
    WatchTextSelection(now);
    QPointer<QVWindow> target(shown);
    QMetaObject::invokeMethod(
        this,
        [target] {
            if (target)
                XNotificationCenter::PostApplicationInternalNotification(
                    kFirstResponderChangedNotification, QVariant::fromValue(static_cast<QObject*>(target.data())));
        },
        Qt::QueuedConnection);
}

void MacrosWindowController::WatchTextSelection(QWidget* editor)
{
    for (const QMetaObject::Connection& connection : mTextSelectionWatch)
        disconnect(connection);
    mTextSelectionWatch.clear();
    const auto changed = [this] { someTextViewDidChangeSelection(); };
    if (auto* line = qobject_cast<QLineEdit*>(editor))
    {
        mTextSelectionWatch.push_back(connect(line, &QLineEdit::selectionChanged, this, changed));
        mTextSelectionWatch.push_back(connect(line, &QLineEdit::cursorPositionChanged, this, changed));
    }
    else if (auto* text = qobject_cast<QTextEdit*>(editor))
        mTextSelectionWatch.push_back(connect(text, &QTextEdit::cursorPositionChanged, this, changed));
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(editor))
        mTextSelectionWatch.push_back(connect(plain, &QPlainTextEdit::cursorPositionChanged, this, changed));
}

void MacrosWindowController::someTextViewDidChangeSelection()
{
    QPointer<MacrosWindowController> self(this);
    performCoalesced(QStringLiteral("saveSelectionState"), 0.002, [self] {
        if (self)
            self->saveSelectionState();
    });
}

// ---- Names for exported items ----

QString AddExtension(const QString& name, const QString& extension)
{
    return extension.isEmpty() ? name : name + u'.' + extension;
}

std::optional<QString> FindSafeName(const QString& folder, const QString& name, const QString& extension)
{
    // A name is one item of the folder: never a path that leads elsewhere.
    if (name.contains(u'/') || extension.contains(u'/') || name == u"." || name == u"..")
        return std::nullopt;
    const QDir dir(folder);
    const auto exists = [&dir](const QString& candidate) { return QFileInfo::exists(dir.filePath(candidate)); };
    QString candidate = AddExtension(name, extension);
    if (!exists(candidate))
        return candidate;
    for (int number = 2; number < 1000; ++number)
    {
        candidate = AddExtension(QStringLiteral("%1 %2").arg(name).arg(number), extension);
        if (!exists(candidate))
            return candidate;
    }
    return std::nullopt;
}

MacroEditDetailController* MacrosWindowController::macroListShownEditor()
{
    return isMacroEditDetail() ? i_macroEditDetailController.get() : nullptr;
}

// ---- The commands on the selection ----

MacrosCommandSelection MacrosWindowController::commandSelection() const
{
    using Selection = MacrosCommandSelection;
    Selection selection;
    selection.groups = mGroupList->selectedGroupControllers();
    selection.macros = mMacroList->selectedMacroViewControllers();
    selection.macrosIncludingFiltered = mMacroList->expandControllersArrayIncludingFiltered(selection.macros);
    selection.hasGroupSelection = mGroupList->hasCopyUIDGroupsSelection();
    selection.hasMacroSelection = mMacroList->hasMacroSelection();
    selection.groupsHaveFocus = qvr::isOrOwnsFirstResponder(groupsViewList());
    selection.macrosHaveFocus = qvr::isOrOwnsFirstResponder(macrosViewList());
    // The first responder counts only when it is a list itself, not a field inside one.
    QVWindow* shown = window();
    if (auto* list = shown ? qobject_cast<ViewList*>(qvr::realFirstResponder(shown)) : nullptr)
    {
        const auto within = [list](ViewList* owner) { return owner && (list == owner || owner->isAncestorOf(list)); };
        selection.focusedList = within(groupsViewList())   ? Selection::FocusedList::kGroups
                                : within(macrosViewList()) ? Selection::FocusedList::kMacros
                                                           : Selection::FocusedList::kOther;
    }
    selection.detail = isGroupEditDetail()        ? Selection::Detail::kGroup
                       : isSmartGroupEditDetail() ? Selection::Detail::kSmartGroup
                       : isMacroEditDetail()      ? Selection::Detail::kMacro
                       : isWebContentDetail()     ? Selection::Detail::kWebContent
                                                  : Selection::Detail::kNone;
    selection.displayingGroups = i_displayingGroups;
    selection.actionsListVisible = isActionsListVisible();
    selection.deepestActions = deepestActionViewListController();
    selection.bestActions = bestActionViewListController();
    selection.source = this;
    selection.alertWindow = shown;
    // Bound to the lists through the window, which outlives every selection it makes.
    const MacrosWindowController* self = this;
    selection.groupAfterDeleting = [self](const GroupControllers& rows) {
        std::shared_ptr<MacroGroupViewListItemController> next;
        if (ViewList* list = self->groupsViewList())
            next = std::dynamic_pointer_cast<MacroGroupViewListItemController>(
                list->selectControllerForDeletingControllers(ViewListControllers(rows.begin(), rows.end())));
        return next;
    };
    selection.macroAfterDeleting = [self](const MacroControllers& rows) {
        std::shared_ptr<MacroViewListItemController> next;
        if (ViewList* list = self->macrosViewList())
            next = std::dynamic_pointer_cast<MacroViewListItemController>(
                list->selectControllerForDeletingControllers(ViewListControllers(rows.begin(), rows.end())));
        return next;
    };
    selection.expandMacros = [self](const MacroControllers& rows) {
        return self->mMacroList->expandControllersArrayIncludingFiltered(rows);
    };
    auto* mutableSelf = const_cast<MacrosWindowController*>(this);
    selection.clearFocus = [mutableSelf] {
        if (QVWindow* shownWindow = mutableSelf->window())
            shownWindow->makeFirstResponder(nullptr);
    };
    selection.selectDefaultGroupRow = [mutableSelf] {
        for (const auto& row : mutableSelf->groupControllers())
            if (row.get() == mutableSelf->globalMacrosGroupController())
                mutableSelf->setSingleSelectedGroupController(row);
    };
    return selection;
}

QStringList MacrosWindowController::offeredTypes() const
{
    const QVResult<QStringList> types = Platform::XPasteboard::Current().Types();
    return types ? types.value() : QStringList();
}

bool MacrosWindowController::tryPasteForView(QObject*)
{
    if (QVWindow* shown = window())
        shown->makeKeyAndOrderFront(nullptr);
    // Copied actions go into the action list worked in last, through its own paste.
    if (ActionViewListController* actions = isMacroEditDetail() ? bestActionViewListController() : nullptr;
        actions && ActionViewListController::canPasteActions())
    {
        actions->pasteActions();
        return true;
    }
    return MacrosWindowCommands::TryPaste(commandSelection(), offeredTypes());
}

MacrosWindowController::MacroControllers
MacrosWindowController::controllersForVisibleMacros(const std::unordered_set<const MMacro*>& macros) const
{
    MacroControllers rows;
    for (const auto& row : macroControllers())
        if (macros.count(row->macro()))
            rows.push_back(row);
    QVAssertMessage(rows.size() == macros.size(), "result.count == macros.count");
    return rows;
}

void MacrosWindowController::editNameOfMacroGroup(MacroGroupViewListItemController* row)
{
    if (!row || row->isDisabledGroupHolder())
    {
        QVAssertFailed("!controller.isDisabledGroupHolder");
        return;
    }
    for (const auto& each : groupControllers())
        if (each.get() == row)
            setSingleSelectedGroupController(each);
    setEditState(true);
    // The decision shows the row's editor and puts the focus in its name.
    i_selectGroup = true;
    i_canSelectName = true;
    selectionChanged();
}

void MacrosWindowController::editNameOfMacroController(MacroViewListItemController* row)
{
    if (!row || !row->macro())
    {
        QVAssertFailed("controller");
        return;
    }
    if (ViewList* list = macrosViewList())
        list->setSingleSelectedView(row->view());
    setEditState(true);
    i_canSelectName = true;
    mMacroList->setSelectMacros(std::vector<const MMacro*>{row->macro()});
    selectionChanged();
}

void MacrosWindowController::editNameOfMacro(const MMacro* macro)
{
    for (const auto& row : macroControllers())
        if (row->macro() == macro && row->view() && !row->view()->isHidden())
        {
            editNameOfMacroController(row.get());
            return;
        }
    QVAssertFailed("controller");
}

void MacrosWindowController::doubleClickMacroGroup(MacroGroupViewListItemController* row)
{
    if (row && row->isDisabledGroupHolder())
        mGroupList->doubleClickMacroGroup(row);
    else
        editNameOfMacroGroup(row);
}

bool MacrosWindowController::validateMenuItem(QObject* menuItem)
{
    auto* item = qobject_cast<QVMenuItem*>(menuItem);
    if (!item)
        return true;
    std::optional<QString> title;
    const std::optional<bool> valid =
        MacrosWindowCommands::Validate(item->action(), [this] { return commandSelection(); }, title);
    if (title)
        item->setTitle(*title);
    return valid.value_or(true);
}

void MacrosWindowController::copyAsExecuteMacro(QObject*)
{
    MacrosWindowCommands::CopyAsExecuteMacro(commandSelection());
}

void MacrosWindowController::copyAsExecuteSubroutine(QObject*)
{
    MacrosWindowCommands::CopyAsExecuteSubroutine(commandSelection());
}

void MacrosWindowController::copyAsSetMacroEnabled(QObject*)
{
    MacrosWindowCommands::CopyAsSetMacroEnabled(commandSelection());
}

void MacrosWindowController::copyAsMarkMacro(QObject*)
{
    MacrosWindowCommands::CopyAsMarkMacro(commandSelection());
}

void MacrosWindowController::copyAsToggleMacroGroup(QObject*)
{
    MacrosWindowCommands::CopyAsToggleMacroGroup(commandSelection());
}

void MacrosWindowController::copyAsSetMacroGroupEnabled(QObject*)
{
    MacrosWindowCommands::CopyAsSetMacroGroupEnabled(commandSelection());
}

std::optional<QVImage> MacrosWindowController::getAsImage() const
{
    return MacrosWindowCommands::GetAsImage(*this);
}

std::optional<QString> MacrosWindowController::canEnableSelectionAction() const
{
    return MacrosWindowCommands::CanEnableSelection(commandSelection());
}

void MacrosWindowController::doEnableActionsAction(QObject*)
{
    MacrosWindowCommands::EnableActions(commandSelection());
}

void MacrosWindowController::doEnableSelectionAction(QObject*)
{
    MacrosWindowCommands::EnableSelection(commandSelection());
}

void MacrosWindowController::doSortMacrosByModification(QObject*)
{
    mMacroList->doSortMacrosBy(Sort::kSortByModification);
}
