#include "HIFramework/QVWindowController.h"

#include "HIFramework/QVWindow.h"

QVWindowController::QVWindowController(QVWindow* window, QObject* parent) : QObject(parent), QVResponder(this)
{
    setWindow(window);
}

QVWindowController::~QVWindowController()
{
    delete mWindow.data();
}

void QVWindowController::setWindow(QVWindow* window)
{
    if (window == mWindow)
        return;
    if (mWindow)
        mWindow->mController = nullptr;
    mWindow = window;
    if (window)
        window->mController = this;
}

void QVWindowController::showWindow(QObject* sender)
{
    if (mWindow)
        mWindow->makeKeyAndOrderFront(sender);
}

void QVWindowController::close()
{
    if (mWindow)
        mWindow->close();
}
