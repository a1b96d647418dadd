#include "HIFramework/QVResponder.h"

#include <QWidget>

#include "HIFramework/QVApplication.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowController.h"

namespace QVResponderChain
{

QObject* Next(QObject* responder)
{
    if (!responder)
        return nullptr;
    if (auto* application = qobject_cast<QVApplication*>(responder))
        return application->delegate();
    if (qobject_cast<QVWindowController*>(responder))
        return QVApplication::shared();
    if (auto* widget = qobject_cast<QWidget*>(responder))
    {
        if (!widget->isWindow())
            return widget->parentWidget();
        if (auto* window = qobject_cast<QVWindow*>(widget); window && window->windowController())
            return window->windowController();
        return QVApplication::shared();
    }
    return nullptr;
}

QVResponder* AsResponder(QObject* object)
{
    return dynamic_cast<QVResponder*>(object);
}

QVResponder* FirstResponderFrom(QObject* start)
{
    for (QObject* object = start; object; object = Next(object))
        if (QVResponder* responder = AsResponder(object))
            return responder;
    return nullptr;
}

void Dispatch(QObject* start, const QVKeyEvent& event)
{
    QVResponder* responder = FirstResponderFrom(start);
    if (!responder)
        return;
    switch (event.type())
    {
    case QVEventType::KeyDown:
        responder->keyDown(event);
        break;
    case QVEventType::KeyUp:
        responder->keyUp(event);
        break;
    case QVEventType::FlagsChanged:
        responder->flagsChanged(event);
        break;
    default:
        break;
    }
}

void Dispatch(QObject* start, const QVMouseEvent& event)
{
    QVResponder* responder = FirstResponderFrom(start);
    if (!responder)
        return;
    switch (event.type())
    {
    case QVEventType::LeftMouseDown:
        responder->mouseDown(event);
        break;
    case QVEventType::LeftMouseDragged:
        responder->mouseDragged(event);
        break;
    case QVEventType::LeftMouseUp:
        responder->mouseUp(event);
        break;
    case QVEventType::RightMouseDown:
        responder->rightMouseDown(event);
        break;
    case QVEventType::RightMouseDragged:
        responder->rightMouseDragged(event);
        break;
    case QVEventType::RightMouseUp:
        responder->rightMouseUp(event);
        break;
    default:
        break;
    }
}

} // namespace QVResponderChain

QObject* QVResponder::nextResponder() const
{
    return QVResponderChain::Next(mSelf);
}

void QVResponder::keyDown(const QVKeyEvent& event)
{
    QVResponderChain::Dispatch(nextResponder(), event);
}

void QVResponder::keyUp(const QVKeyEvent& event)
{
    QVResponderChain::Dispatch(nextResponder(), event);
}

void QVResponder::flagsChanged(const QVKeyEvent& event)
{
    QVResponderChain::Dispatch(nextResponder(), event);
}

void QVResponder::mouseDown(const QVMouseEvent& event)
{
    QVResponderChain::Dispatch(nextResponder(), event);
}

void QVResponder::mouseDragged(const QVMouseEvent& event)
{
    QVResponderChain::Dispatch(nextResponder(), event);
}

void QVResponder::mouseUp(const QVMouseEvent& event)
{
    QVResponderChain::Dispatch(nextResponder(), event);
}

void QVResponder::rightMouseDown(const QVMouseEvent& event)
{
    QVResponderChain::Dispatch(nextResponder(), event);
}

void QVResponder::rightMouseDragged(const QVMouseEvent& event)
{
    QVResponderChain::Dispatch(nextResponder(), event);
}

void QVResponder::rightMouseUp(const QVMouseEvent& event)
{
    QVResponderChain::Dispatch(nextResponder(), event);
}
