#include "HIFramework/QVToolbarWindowController.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>

#include "Defines/QVPreferences.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "HIFramework/RyViewAnimation.h"
#include "Platform/QVFormat.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kNone = QStringLiteral("QVNone");

QVToolbarViewController* Pane(QObject* object)
{
    return dynamic_cast<QVToolbarViewController*>(object);
}

QVView* PaneView(QObject* object)
{
    QVToolbarViewController* pane = Pane(object);
    return pane ? pane->toolbarPaneView() : nullptr;
}

QString PaneText(const QObject* pane, const char* property)
{
    const QString text = pane->property(property).toString();
    return text.isEmpty() ? pane->objectName() : text;
}

QVariant PaneAsVariant(QObject* pane)
{
    return QVariant::fromValue(pane);
}

QVPreferences::PreferenceID FramePreference(const QString& frameName)
{
    return QVPreferences::PreferenceID{QString::fromLatin1(QVPreferences::kEditorDomain),
                                       QStringLiteral("NSWindow Frame ") + frameName};
}

bool HasClassName(const QObject* pane, const char* name)
{
    return pane && qstrcmp(pane->metaObject()->className(), name) == 0;
}

// The security pane is laid out shorter than it needs once it sits beside the variables pane in
// one window: it takes the variables pane's height, so switching between the two does not jump.
void MatchSecurityPaneHeight(const std::vector<QPointer<QObject>>& panes)
{
    QVView* security = nullptr;
    QVView* variables = nullptr;
    for (const QPointer<QObject>& pane : panes)
    {
        if (HasClassName(pane, "PreferencesSecurityController"))
            security = PaneView(pane);
        else if (HasClassName(pane, "PreferencesVariablesController"))
            variables = PaneView(pane);
    }
    if (security && variables)
    {
        const QRectF frame = security->frame();
        security->setFrame(QRectF(frame.x(), frame.y(), frame.width(), variables->frame().height()));
    }
}
} // namespace

QVToolbarWindowController::QVToolbarWindowController() = default;

QVToolbarWindowController::~QVToolbarWindowController() = default;

QString QVToolbarWindowController::toolbarFrameName() const
{
    QVAssertFailed("toolbarFrameName is overridden");
    return kNone;
}

QString QVToolbarWindowController::toolbarSelectionIdentifier() const
{
    QVAssertFailed("toolbarSelectionIdentifier is overridden");
    return kNone;
}

QString QVToolbarWindowController::toolbarTitleFormat() const
{
    QVAssertFailed("toolbarTitleFormat is overridden");
    return QStringLiteral("QVNone: %@");
}

QVToolbarWindowController* QVToolbarWindowController::Open(const QMetaObject& windowClass)
{
    return qobject_cast<QVToolbarWindowController*>(qvr::windowControllerWithClass(windowClass));
}

QObject* QVToolbarWindowController::showToolbar(const QMetaObject& windowClass, const Factory& make,
                                                const QString& nibName, const QMetaObject* paneClass)
{
    QVToolbarWindowController* controller = Open(windowClass);
    if (!controller)
    {
        controller = make();
        if (!controller->initWithWindowNibName(nibName))
        {
            delete controller;
            return nullptr;
        }
        controller->SetupWithPane(paneClass);
    }
    else if (paneClass)
        if (QObject* pane = controller->controllerOfClass(paneClass))
            controller->changeToController(pane);
    if (QVWindow* window = controller->window())
        window->makeKeyAndOrderFront(nullptr);
    return controller->currentPane();
}

QVWindow* QVToolbarWindowController::toolbarWindow(const QMetaObject& windowClass)
{
    QVToolbarWindowController* controller = Open(windowClass);
    return controller ? controller->window() : nullptr;
}

bool QVToolbarWindowController::isToolbarWindowOpen(const QMetaObject& windowClass)
{
    const QVWindow* window = toolbarWindow(windowClass);
    return window && window->isVisible();
}

bool QVToolbarWindowController::isToolbarWindowFront(const QMetaObject& windowClass)
{
    const QVWindow* window = toolbarWindow(windowClass);
    return window && window->isKeyWindow();
}

void QVToolbarWindowController::closeToolbar(const QMetaObject& windowClass)
{
    if (QVWindow* window = toolbarWindow(windowClass))
        window->performClose(nullptr);
}

bool QVToolbarWindowController::initWithWindowNibName(const QString& nibName)
{
    // A subclass that builds its window in code has it already.
    if (window())
        return true;
    return qvr::qvr_cachedNibNamed(nibName, this) && window();
}

void QVToolbarWindowController::Centre()
{
    QVWindow* shown = window();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!shown || !screen)
        return;
    const QRectF area = QVWindow::ScreenRectFromQt(screen->availableGeometry());
    QRectF frame = shown->frame();
    frame.moveCenter(area.center());
    shown->setFrame(frame);
}

void QVToolbarWindowController::BuildToolbar()
{
    auto* bar = new QToolBar;
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setMovable(false);
    mGroup = new QActionGroup(bar);
    mGroup->setExclusive(true);
    for (const QPointer<QObject>& pane : mControllers)
    {
        QAction* item = bar->addAction(PaneText(pane, "toolbarItemLabel"));
        item->setObjectName(PaneText(pane, "toolbarItemIdentifier"));
        item->setCheckable(true);
        item->setData(PaneAsVariant(pane));
        mGroup->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { doToolbarItem(item); });
    }
    mToolbar = bar;
    if (QVWindow* shown = window())
        shown->setToolbar(bar);
}

void QVToolbarWindowController::SetupWithPane(const QMetaObject* paneClass)
{
    QVWindow* shown = window();
    Centre();
    mAutosaveFrame = false;
    if (shown)
        qvr::SetWindowPositionAndSizeFromPref(shown, FramePreference(toolbarFrameName()));
    mControllers.clear();
    for (const QPointer<QObject>& outlet : mOutlets)
    {
        if (!outlet)
            break;
        mControllers.push_back(outlet);
    }
    MatchSecurityPaneHeight(mControllers);
    BuildToolbar();
    for (const QPointer<QObject>& pane : mControllers)
        if (QVView* view = PaneView(pane))
        {
            view->setHidden(true);
            view->setFrameOrigin(QPointF(0, 0));
        }

    QObject* first = nullptr;
    if (paneClass)
    {
        first = controllerOfClass(paneClass);
        QVAssertText(first, "pane class without a pane");
    }
    if (!first)
    {
        const std::optional<QString> stored = QVPreferences::Copy(
            QVPreferences::PreferenceID{QString::fromLatin1(QVPreferences::kEditorDomain), toolbarSelectionIdentifier()},
            std::nullopt);
        const QList<QAction*> items = mToolbar->actions();
        for (int i = 0; stored && i < items.size() && i < int(mControllers.size()); ++i)
            if (items[i]->objectName() == *stored)
                first = mControllers[i];
    }
    if (!first && !mControllers.empty())
        first = mControllers.front();
    if (first)
        changeToController(first);
    Centre();
    // From here on the frame is saved whenever it changes, as the user leaves it.
    mAutosaveFrame = true;
    SaveFrame();
    if (shown)
        shown->installEventFilter(this);
    qvr::addWindowController(this);
}

QObject* QVToolbarWindowController::controllerOfClass(const QMetaObject* paneClass) const
{
    QVAssertText(paneClass, "theClass");
    if (!paneClass)
        return nullptr;
    for (const QPointer<QObject>& pane : mControllers)
        if (pane && pane->metaObject()->inherits(paneClass))
            return pane;
    return nullptr;
}

void QVToolbarWindowController::changeToController(QObject* pane)
{
    if (!pane || pane == mCurrent)
        return;
    QVToolbarViewController* next = Pane(pane);
    QVToolbarViewController* old = Pane(mCurrent);
    if (old)
        old->toolbarViewWillHide();
    QObject* responder = nullptr;
    if (next)
    {
        next->toolbarViewWillUnhide();
        responder = next->toolbarViewFirstResponder();
    }

    const auto found = std::find(mControllers.begin(), mControllers.end(), pane);
    QVAssertText(found != mControllers.end(), "index != NSNotFound");
    const int index = found == mControllers.end() ? -1 : int(found - mControllers.begin());
    QAction* item = mToolbar && index >= 0 ? mToolbar->actions().value(index) : nullptr;
    if (item)
        item->setChecked(true);

    QString label = next ? next->toolbarLabel().value_or(QString()) : QString();
    if (label.isEmpty() && item)
        label = item->text();
    QVWindow* shown = window();
    if (shown)
        shown->setWindowTitle(QVFormat(toolbarTitleFormat(), label));

    RyViewAnimation::Animations batch;
    if (QVView* oldView = PaneView(mCurrent))
        RyViewAnimation::addAnimationsForSettingHidden(true, oldView, batch);
    QVView* newView = PaneView(pane);
    if (newView)
        RyViewAnimation::addAnimationsForSettingHidden(false, newView, responder, batch);
    QVAssertText(shown, "self.window");
    if (shown && newView)
    {
        const QRectF current = shown->frame();
        QRectF end = shown->frameRectForContentRect(newView->frame());
        end.moveTopLeft(current.topLeft());
        end.translate(0, -(end.height() - current.height()));
        RyViewAnimation::Entry resize;
        resize.target = shown;
        resize.startFrame = current;
        resize.endFrame = end;
        batch.push_back(resize);
    }
    RyViewAnimation::processQVAnimations(batch, shown && shown->isVisible());
    SaveFrame();

    if (old)
        old->toolbarViewDidHide();
    if (QVView* oldView = PaneView(mCurrent))
        qvr::qvr_deactivateContainedColorWells(oldView);
    mCurrent = pane;
    if (next)
        next->toolbarViewDidUnhide();
    if (item)
        QVPreferences::Set(
            QVPreferences::PreferenceID{QString::fromLatin1(QVPreferences::kEditorDomain), toolbarSelectionIdentifier()},
            item->objectName());
}

void QVToolbarWindowController::changeToNoControllerForClose()
{
    QVToolbarViewController* old = Pane(mCurrent);
    if (old)
        old->toolbarViewWillHide();
    QVView* view = PaneView(mCurrent);
    if (view)
        view->setHidden(true);
    if (old)
        old->toolbarViewDidHide();
    if (view)
        qvr::qvr_deactivateContainedColorWells(view);
    mCurrent = nullptr;
}

void QVToolbarWindowController::SaveFrame()
{
    if (QVWindow* shown = window(); shown && mAutosaveFrame)
        qvr::SaveWindowPositionAndSizeToPref(shown, FramePreference(toolbarFrameName()));
}

void QVToolbarWindowController::doToolbarItem(QObject* sender)
{
    const QList<QAction*> items = mToolbar ? mToolbar->actions() : QList<QAction*>();
    const qsizetype index = items.indexOf(qobject_cast<QAction*>(sender));
    QVAssertText(index >= 0 && index < qsizetype(mControllers.size()), "index != NSNotFound");
    if (index >= 0 && index < qsizetype(mControllers.size()))
        changeToController(mControllers[size_t(index)]);
}

QStringList QVToolbarWindowController::toolbarSelectableItemIdentifiers() const
{
    QStringList identifiers;
    if (mToolbar)
        for (const QAction* item : mToolbar->actions())
            identifiers << item->objectName();
    return identifiers;
}

void QVToolbarWindowController::windowWillClose()
{
    if (mClosing)
        return;
    mClosing = true;
    SaveFrame();
    mAutosaveFrame = false;
    changeToNoControllerForClose();
    qvr::removeWindowController(this);
}

bool QVToolbarWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window())
    {
        if (event->type() == QEvent::Close)
            windowWillClose();
        else if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            SaveFrame();
    }
    return QVWindowController::eventFilter(watched, event);
}
