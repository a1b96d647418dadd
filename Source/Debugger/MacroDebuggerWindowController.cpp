#include "Debugger/MacroDebuggerWindowController.h"

#include <cmath>

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QSet>
#include <utility>
#include <QShortcut>
#include <QWindow>

#include "Actions/Executor/HEngineWindows.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "Actions/Executor/HExecutionEntry.h"
#include "Debugger/MacroDebugger.h"
#include "Debugger/MacroDebuggerViewListItemController.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/QVIconRegistry.h"
#include "Platform/Desktop.h"
#include "Views/ViewList.h"
#include "XCAF/XErrorHandler.h"

namespace
{
bool gOffscreenCountsAsShown = false;
} // namespace

MacroDebuggerWindowController::MacroDebuggerWindowController() = default;

MacroDebuggerWindowController::~MacroDebuggerWindowController()
{
    if (QVWindow* shown = window())
    {
        shown->removeEventFilter(this);
        if (QWindow* handle = shown->windowHandle())
            handle->removeEventFilter(this);
    }
    if (MacroDebugger::WindowController() == this)
        MacroDebugger::SetWindowController(nullptr);
}

bool MacroDebuggerWindowController::CanOpen()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    return gOffscreenCountsAsShown || QGuiApplication::platformName() != QLatin1String("offscreen");
}

void MacroDebuggerWindowController::SetOffscreenCountsAsShownForTesting(bool counts)
{
    gOffscreenCountsAsShown = counts;
}

bool MacroDebuggerWindowController::Open()
{
    QVAssertMainThread();
    if (MacroDebugger::IsDebugging())
        return true;
    if (!CanOpen())
    {
        // Said once: the engine may run without a display for its whole life.
        static bool logged = false;
        if (!std::exchange(logged, true))
            QVLog("always", "%@", EngineWindowNotAvailable(QStringLiteral("macro debugger window")));
        return false;
    }
    auto* controller = new MacroDebuggerWindowController;
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("MacroDebugger"), controller) || !controller->window() ||
        !controller->i_pauseNewMacros || !controller->i_viewVariableButton || !controller->i_scrollView)
    {
        QVLog("always", "The macro debugger window could not be built");
        delete controller;
        return false;
    }
    MacroDebugger::SetWindowController(controller);
    // The set of open windows keeps it until its window closes, as every free-standing one.
    qvr::addWindowController(controller);
    // However the engine's event loop ends (a quit closes the windows first, an outright exit
    // does not), the window closes on the way out, so nothing it paused stays paused.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, controller,
            [controller] { controller->closeWindow(); });
    controller->Setup();
    return true;
}

void MacroDebuggerWindowController::Setup()
{
    QVWindow* shown = window();
    auto* list = new ViewList(QRectF(QPointF(0, 0), i_scrollView->bounds().size()));
    list->setObjectName(QStringLiteral("debuggerViewList"));
    i_scrollView->setHasVerticalScroller(true);
    i_scrollView->setAutohidesScrollers(true);
    i_scrollView->setDocumentView(list);
    i_debuggerViewList = list;
    list->setForceFullWidth(true);

    // The window stands for a document of no consequence, shown by the application's icon; no
    // path menu is offered for it.
    shown->setWindowFilePath(QString::fromLatin1(kRepresentedPath));
    shown->setWindowIcon(qvr::iconForRegistryEntry(QVIconRegistry::kQuavrel));
    setNewMactoPaused(QVPreferences::GetBoolean(QVPreferences::kNewMacrosPausedID, true));
    if (QAbstractButton* toggle = i_viewVariableButton->button())
        toggle->setIcon(qvr::iconForRegistryEntry(QVIconRegistry::kDebuggerViewVariable));
    i_viewVariableButton->setState(
        QVPreferences::GetBoolean(QVPreferences::kDebugDisplayVariablesID, false) ? 1 : 0);
    reload();
    list->swish(false, std::optional<QList<ViewListItem*>>());

    shown->installEventFilter(this);
    // Command-W (Ctrl+W here) closes it as its close button does, wherever the focus is inside.
    auto* closeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), shown);
    connect(closeKey, &QShortcut::activated, this, [this] { closeWindow(); });
    // Shown beside whatever the user works in: it never takes the keyboard by itself.
    shown->setAttribute(Qt::WA_ShowWithoutActivating);
    shown->winId();
    if (QWindow* handle = shown->windowHandle())
        handle->installEventFilter(this);
    shown->show();
    shown->raise();
}

void MacroDebuggerWindowController::JoinEveryDesktop()
{
    // Asked once the window manager has mapped the window: a state set before that is replaced
    // by the toolkit's own when it maps the window.
    if (mOnEveryDesktop || !window())
        return;
    mOnEveryDesktop = true;
    const qint64 number = qint64(window()->winId());
    if (const QVResult<void> sticky = Platform::XDesktop::Current().SetWindowOnAllDesktops(number, true); !sticky)
        QVLog("MacroDebuggerDetail", "The debugger window stays on one desktop: %@", sticky.error());
}

void MacroDebuggerWindowController::reload()
{
    ViewList* list = i_debuggerViewList;
    if (!list)
        return;
    const std::vector<HExecutionEntry> entries =
        HExecuteActionListManager::ExecutingList(ExecutingListSortOrder::kSortByOrder);
    if (XErrorHandler::MaybeShouldLog("MacroDebuggerDetail"))
    {
        QVLog("MacroDebuggerDetail", "MacroDebugger::Update");
        for (const HExecutionEntry& entry : entries)
            QVLog("MacroDebuggerDetail", "Entry: %@", entry.Description());
    }
    // Matched through the order, as the entries hash; the name must agree too.
    QHash<uint64_t, const HExecutionEntry*> pending;
    for (const HExecutionEntry& entry : entries)
        pending.insert(entry.order, &entry);
    QSet<uint64_t> shown;
    bool changed = false;
    for (ViewListItem* row : list->allSubviews())
    {
        auto controller = std::dynamic_pointer_cast<MacroDebuggerViewListItemController>(row->controller());
        const HExecutionEntry* fresh = controller ? pending.value(controller->executionEntry().order) : nullptr;
        if (!fresh || !(*fresh == controller->executionEntry()))
        {
            changed = true;
            row->setDestinationIncludeState(2);
            continue;
        }
        if (controller->updateExecutionEntry(*fresh))
            changed = true;
        row->setDestinationIndex(int64_t(fresh->order));
        row->setDestinationIncludeState(0);
        shown.insert(fresh->order);
    }
    for (const HExecutionEntry& entry : entries)
    {
        if (shown.contains(entry.order))
            continue;
        const auto controller = MacroDebuggerViewListItemController::Create(this, entry);
        if (!controller)
            continue;
        controller->view()->setDestinationIndex(int64_t(entry.order));
        controller->view()->setDestinationIncludeState(0);
        changed = true;
    }
    // Rows span what the scroll view shows, less its frame and scroller, as the window resizes.
    if (const double shown = i_scrollView->documentVisibleRect().width();
        shown > 0 && std::abs(shown - list->frame().width()) >= 0.5)
    {
        list->setFrame(QRectF(list->frame().topLeft(), QSizeF(shown, list->frame().height())));
        changed = true;
    }
    if (changed)
        list->swish(false, std::optional<QList<ViewListItem*>>());
}

bool MacroDebuggerWindowController::displayVariables() const
{
    return i_viewVariableButton && i_viewVariableButton->state() != 0;
}

bool MacroDebuggerWindowController::isPauseNewMacros() const
{
    return i_pauseNewMacros && i_pauseNewMacros->state() != 0;
}

void MacroDebuggerWindowController::setNewMactoPaused(bool paused)
{
    if (!i_pauseNewMacros)
        return;
    i_pauseNewMacros->setState(paused ? 1 : 0);
    doPauseNewMacrosAction(nullptr);
}

void MacroDebuggerWindowController::doPauseNewMacrosAction(QObject*)
{
    QVPreferences::SetBoolean(QVPreferences::kNewMacrosPausedID, isPauseNewMacros());
}

void MacroDebuggerWindowController::doViewVariablesAction(QObject*)
{
    QVPreferences::SetBoolean(QVPreferences::kDebugDisplayVariablesID, displayVariables());
    MacroDebugger::Reload();
}

void MacroDebuggerWindowController::closeWindow(QObject*)
{
    if (mClosing)
        return;
    if (QVWindow* shown = window(); shown && shown->isVisible())
        shown->close();
    else
        windowWillClose();
}

bool MacroDebuggerWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (window() && watched == window()->windowHandle() && event->type() == QEvent::Expose &&
        window()->windowHandle()->isExposed())
        JoinEveryDesktop();
    if (watched == window())
    {
        if (event->type() == QEvent::Close)
            windowWillClose();
        else if (event->type() == QEvent::KeyPress)
        {
            // Command-W (Ctrl+W here) closes the window as its close button does.
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_W && (key->modifiers() & Qt::ControlModifier))
            {
                closeWindow();
                return true;
            }
        }
    }
    return QVWindowController::eventFilter(watched, event);
}

void MacroDebuggerWindowController::windowWillClose()
{
    if (mClosing)
        return;
    mClosing = true;
    // Nothing stays paused once the debugger is off.
    MacroDebugger::SetWindowController(nullptr);
    HExecuteActionListManager::SetExecutionPausedAll(false, QUuid());
    QVLog("MacroDebugger", "MacroDebugger: closed, every execution group runs");
    // The set held the last reference: it lets the controller go.
    qvr::removeWindowController(this);
}
