#include "HIFramework/QVWindow.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QToolBar>
#include <QScreen>

#include "HIFramework/QVApplication.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindowController.h"

namespace
{
double PrimaryScreenHeight()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 0;
}
} // namespace

QVWindow::QVWindow(const QRectF& frame, QWidget* parent) : QWidget(parent, Qt::Window), QVResponder(this)
{
    setGeometry(QtRectFromScreen(frame));
    setContentView(new QVView(QRectF(0, 0, frame.width(), frame.height())));
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        connect(application, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusChanged(now); });
}

QVWindow::~QVWindow()
{
    QVApplication::shared()->noteResignedKey(this);
}

QRectF QVWindow::ScreenRectFromQt(const QRect& rect)
{
    return QRectF(rect.x(), PrimaryScreenHeight() - (rect.y() + rect.height()), rect.width(), rect.height());
}

QRect QVWindow::QtRectFromScreen(const QRectF& rect)
{
    const double top = PrimaryScreenHeight() - (rect.y() + rect.height());
    return QRect(int(std::lround(rect.x())), int(std::lround(top)), int(std::lround(rect.width())),
                 int(std::lround(rect.height())));
}

QRectF QVWindow::frame() const
{
    return mShownFrame ? *mShownFrame : ScreenRectFromQt(geometry());
}

void QVWindow::setFrame(const QRectF& frame)
{
    if (mShownFrame)
    {
        mShownFrame.reset();
        clearMask();
    }
    setGeometry(QtRectFromScreen(frame));
    // A hidden window gets its resize event only when shown; the views follow now.
    if (mContentView && mContentView->frame() != ContentFrame())
        mContentView->setFrame(ContentFrame());
    LayOutTopBars();
}

void QVWindow::setFrameShownWithin(const QRectF& shown, const QRectF& outer)
{
    const QRect window = QtRectFromScreen(outer);
    const QRegion part(QtRectFromScreen(shown).translated(-window.topLeft()));
    mShownFrame = shown;
    // The mask first: until the window takes its new place the old one shows no more than
    // its own part.
    if (mask() != part)
        setMask(part);
    if (geometry() != window)
        setGeometry(window);
    if (mContentView && mContentView->frame() != ContentFrame())
        mContentView->setFrame(ContentFrame());
    LayOutTopBars();
}

int QVWindow::TopBarsHeight() const
{
    return (mMenuBar ? mMenuBar->sizeHint().height() : 0) + (mToolbar ? mToolbar->sizeHint().height() : 0);
}

void QVWindow::LayOutTopBars()
{
    const QRect part = ShownPart();
    const int menu = mMenuBar ? mMenuBar->sizeHint().height() : 0;
    if (mMenuBar)
        mMenuBar->setGeometry(part.x(), part.y(), part.width(), menu);
    if (mToolbar)
        mToolbar->setGeometry(part.x(), part.y() + menu, part.width(), mToolbar->sizeHint().height());
}

QRect QVWindow::ShownPart() const
{
    if (mShownFrame)
        return QtRectFromScreen(*mShownFrame).translated(-geometry().topLeft());
    return QRect(0, 0, width(), height());
}

QRectF QVWindow::ContentFrame() const
{
    // The window counts from its top as Qt does: the content starts under the menu bar and
    // toolbar, so neither covers its top.
    const int bars = TopBarsHeight();
    const QRect part = ShownPart();
    return QRectF(part.x(), part.y() + bars, part.width(), std::max(0, part.height() - bars));
}

QRectF QVWindow::frameRectForContentRect(const QRectF& content) const
{
    return QRectF(content.x(), content.y(), content.width(), content.height() + TopBarsHeight());
}

QToolBar* QVWindow::toolbar() const
{
    return qobject_cast<QToolBar*>(mToolbar.data());
}

void QVWindow::setToolbar(QToolBar* bar)
{
    SetTopBar(mToolbar, bar);
}

void QVWindow::SetTopBar(QPointer<QWidget>& slot, QWidget* bar)
{
    if (slot == bar)
        return;
    if (slot)
        slot->deleteLater();
    slot = bar;
    if (bar)
    {
        bar->setParent(this);
        bar->show();
    }
    LayOutTopBars();
    if (mContentView)
        mContentView->setFrame(ContentFrame());
}

QMenuBar* QVWindow::menuBar() const
{
    return qobject_cast<QMenuBar*>(mMenuBar.data());
}

void QVWindow::setMenuBar(QMenuBar* bar)
{
    SetTopBar(mMenuBar, bar);
}

void QVWindow::setContentView(QVView* view)
{
    if (!view || view == mContentView)
        return;
    if (mContentView)
    {
        if (mFirstResponder && (mFirstResponder == mContentView || mContentView->isAncestorOf(qobject_cast<QWidget*>(mFirstResponder.data()))))
            makeFirstResponder(nullptr);
        mContentView->deleteLater();
        mContentView->hide();
    }
    mContentView = view;
    view->setParent(this);
    view->setFrame(ContentFrame());
    view->show();
}

QVWindowController* QVWindow::windowController() const
{
    return mController;
}

QObject* QVWindow::firstResponder() const
{
    return mFirstResponder ? mFirstResponder.data() : const_cast<QVWindow*>(this);
}

bool QVWindow::makeFirstResponder(QObject* responder)
{
    QObject* current = firstResponder();
    QObject* wanted = responder ? responder : this;
    if (wanted == current)
        return true;
    if (QVResponder* old = QVResponderChain::AsResponder(current); old && current != this && !old->resignFirstResponder())
        return false;
    if (wanted != this)
    {
        QVResponder* next = QVResponderChain::AsResponder(wanted);
        if (next && (!next->acceptsFirstResponder() || !next->becomeFirstResponder()))
        {
            mFirstResponder = nullptr; // the old one resigned already
            return false;
        }
    }
    mFirstResponder = wanted == this ? nullptr : wanted;
    mChangingFirstResponder = true;
    if (auto* widget = qobject_cast<QWidget*>(wanted); widget && widget != this)
        widget->setFocus(Qt::OtherFocusReason);
    else if (QWidget* focus = focusWidget())
        focus->clearFocus();
    mChangingFirstResponder = false;
    return true;
}

void QVWindow::FocusChanged(QWidget* now)
{
    // Focus moved by the user (a click, Tab): the widget becomes first responder. A window
    // losing activation keeps its first responder.
    if (mChangingFirstResponder || !now || now->window() != this || now == mFirstResponder)
        return;
    if (!makeFirstResponder(now))
        if (auto* widget = qobject_cast<QWidget*>(mFirstResponder.data()))
            widget->setFocus(Qt::OtherFocusReason);
}

bool QVWindow::isKeyWindow() const
{
    return QVApplication::shared()->keyWindow() == this;
}

void QVWindow::makeKeyWindow()
{
    QVApplication::shared()->noteKeyWindow(this);
    activateWindow();
}

void QVWindow::recalculateKeyViewLoop()
{
    struct Placed
    {
        QWidget* widget;
        QPoint at;
    };
    std::vector<Placed> placed;
    // Walked by hand in findChildren's order (each widget before its descendants): a window may
    // hold thousands of widgets, a long list's rows, and copying them all out first costs more
    // than looking at them.
    const auto visit = [&](const auto& self, const QObject* parent) -> void
    {
        for (QObject* child : parent->children())
        {
            // Only widgets hold widgets.
            if (!child->isWidgetType())
                continue;
            auto* widget = static_cast<QWidget*>(child);
            if (widget->focusPolicy() & Qt::TabFocus)
                placed.push_back({widget, widget->mapTo(this, QPoint(0, 0))});
            self(self, widget);
        }
    };
    visit(visit, this);
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.at.y() != b.at.y() ? a.at.y() < b.at.y() : a.at.x() < b.at.x();
    });
    for (size_t i = 1; i < placed.size(); ++i)
        QWidget::setTabOrder(placed[i - 1].widget, placed[i].widget);
}

bool QVWindow::focusNextPrevChild(bool next)
{
    if (!mKeyViewOrder)
        return QWidget::focusNextPrevChild(next);
    const std::vector<QWidget*> order = mKeyViewOrder();
    if (order.empty())
        return QWidget::focusNextPrevChild(next);
    QWidget* current = QApplication::focusWidget();
    // The stop that holds the focus, or the one inside which it is.
    qsizetype at = -1;
    for (qsizetype i = 0; i < qsizetype(order.size()) && at < 0; ++i)
        if (current && (order[size_t(i)] == current || order[size_t(i)]->isAncestorOf(current)))
            at = i;
    const qsizetype count = qsizetype(order.size());
    for (qsizetype step = 1; step <= count; ++step)
    {
        const qsizetype index = at < 0 ? (next ? step - 1 : count - step) : ((at + (next ? step : -step)) % count + count) % count;
        QWidget* candidate = order[size_t(index)];
        if (candidate != current && candidate->isVisible() && candidate->isEnabled() &&
            (candidate->focusPolicy() & Qt::TabFocus))
        {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

void QVWindow::makeKeyAndOrderFront(QObject*)
{
    show();
    raise();
    makeKeyWindow();
}

void QVWindow::orderOut(QObject*)
{
    QVApplication::shared()->noteResignedKey(this);
    hide();
}

void QVWindow::performClose(QObject*)
{
    close();
}

bool QVWindow::event(QEvent* event)
{
    switch (event->type())
    {
    case QEvent::WindowActivate:
        QVApplication::shared()->noteKeyWindow(this);
        break;
    case QEvent::WindowDeactivate:
        // Another of our windows taking the keys has recorded itself already.
        if (QApplication::activeWindow() != this)
            QVApplication::shared()->noteResignedKey(this);
        break;
    case QEvent::Hide:
        QVApplication::shared()->noteResignedKey(this);
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void QVWindow::keyPressEvent(QKeyEvent* event)
{
    // Keys reach the window itself when no widget has Qt's focus; they start at the recorded
    // first responder.
    if (const auto translated = QVKeyEvent::FromQt(*event, this))
        QVResponderChain::Dispatch(firstResponder(), *translated);
    event->accept();
}

void QVWindow::keyReleaseEvent(QKeyEvent* event)
{
    if (const auto translated = QVKeyEvent::FromQt(*event, this))
        QVResponderChain::Dispatch(firstResponder(), *translated);
    event->accept();
}

void QVWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (mContentView)
        mContentView->setFrame(ContentFrame());
    LayOutTopBars();
}
