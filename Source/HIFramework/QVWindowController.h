// The controller of one window: the window's next responder, and its owner (the window goes
// with the controller). Main thread only.
#pragma once

#include <QObject>
#include <QPointer>

#include "HIFramework/QVResponder.h"
// window() converts the guarded pointer, which needs the whole class.
#include "HIFramework/QVWindow.h"

class QVWindowController : public QObject, public QVResponder
{
    Q_OBJECT
    // The outlet a layout connects to the window it builds.
    Q_PROPERTY(QVWindow* window READ window WRITE setWindow)
public:
    explicit QVWindowController(QVWindow* window = nullptr, QObject* parent = nullptr);
    ~QVWindowController() override;

    QVWindow* window() const { return mWindow; }
    void setWindow(QVWindow* window);

    Q_INVOKABLE void showWindow(QObject* sender);
    void close();

private:
    QPointer<QVWindow> mWindow;
};
