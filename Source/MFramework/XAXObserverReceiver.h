// What an XAXObserver hands each accessibility notification of another application to: the
// element that sent it and the notification's name. Called on the main thread.
#pragma once

#include <QString>

#include "MFramework/XAXUIElement.h"

class XAXObserverReceiver
{
public:
    virtual ~XAXObserverReceiver() = default;
    virtual void AXObserverNotification(const XAXUIElement& element, const QString& notification) = 0;
};
