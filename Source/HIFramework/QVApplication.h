// The application as a responder: the end of every responder chain before its delegate, the
// key window, and the sender of actions. The Qt application object itself is made here too, so
// that programs and the layers below never include Qt Widgets. Main thread only.
#pragma once

#include <memory>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "HIFramework/QVResponder.h"

class QCoreApplication;
class QVWindow;

class QVApplication : public QObject, public QVResponder
{
    Q_OBJECT
public:
    // The one application responder, made on first use as a child of the Qt application.
    static QVApplication* shared();

    // The Qt platform for the desktop the arguments choose (--desktop=, else QUAVREL_DESKTOP):
    // "xcb" for x11, or with no choice when a display opens; "offscreen" for none, simulated,
    // or when there is no display to open.
    static QString PlatformForDesktop(const QStringList& arguments);
    // A QApplication on `platform`, passed as its -platform argument (never through the
    // environment, which child processes would inherit). `argc` and `argv` must outlive it.
    static std::unique_ptr<QCoreApplication> CreateGuiApplication(int& argc, char** argv, const QString& platform);
    // The platform the running Qt application uses ("" without a GUI application).
    static QString PlatformName();

    QObject* delegate() const { return mDelegate; }
    void setDelegate(QObject* delegate) { mDelegate = delegate; }

    // The window that receives keys; recorded when a window is made key or Qt activates one,
    // so it is known before the window system confirms the activation.
    QVWindow* keyWindow() const;

    // The object that would receive `selector` for `target`: the target itself when it
    // implements it, else (nil target) the first responder on the key window's chain that does,
    // ending with the application and its delegate. Null when none does.
    QObject* targetForAction(const QByteArray& selector, QObject* target, QObject* sender) const;
    // Sends the action; false when no object received it.
    bool sendAction(const QByteArray& selector, QObject* target, QObject* sender);

private:
    friend class QVWindow;
    explicit QVApplication(QObject* parent);
    void noteKeyWindow(QVWindow* window);
    void noteResignedKey(QVWindow* window);

    QPointer<QObject> mDelegate;
    QPointer<QVWindow> mKeyWindow;
};

// Sends `selector` to `target`, or along the responder chain when `target` is null.
inline bool SendAction(const QByteArray& selector, QObject* target, QObject* sender)
{
    return QVApplication::shared()->sendAction(selector, target, sender);
}
