#include "HIFramework/QVApplication.h"

#include <vector>

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <xcb/xcb.h>

#include "HIFramework/QVSelector.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowController.h"
#include "Platform/Desktop.h"
#include "Platform/X11/X11WindowPositions.h"

namespace
{
QPointer<QVApplication> gShared;

bool DisplayOpens()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool opened = connection && !xcb_connection_has_error(connection);
    if (connection)
        xcb_disconnect(connection);
    return opened;
}

// Qt's text widgets keep their typing's undo steps to themselves: they answer the standard
// "undo:" and "redo:" with their own undo and redo.
const char* TextWidgetUndoMethod(const QObject* object, const QByteArray& selector)
{
    if (selector != "undo:" && selector != "redo:")
        return nullptr;
    if (!qobject_cast<const QLineEdit*>(object) && !qobject_cast<const QPlainTextEdit*>(object) &&
        !qobject_cast<const QTextEdit*>(object))
        return nullptr;
    return selector == "undo:" ? "undo" : "redo";
}
} // namespace

QVApplication::QVApplication(QObject* parent) : QObject(parent), QVResponder(this) {}

QVApplication* QVApplication::shared()
{
    if (!gShared)
        gShared = new QVApplication(QCoreApplication::instance());
    return gShared;
}

QString QVApplication::PlatformForDesktop(const QStringList& arguments)
{
    const QString desktop = Platform::XDesktop::ChosenName(arguments);
    if ((desktop.isEmpty() || desktop == QLatin1String("x11")) && DisplayOpens())
        return QStringLiteral("xcb");
    return QStringLiteral("offscreen");
}

std::unique_ptr<QCoreApplication> QVApplication::CreateGuiApplication(int& argc, char** argv, const QString& platform)
{
    // Qt keeps the argument vector for the application's life.
    static std::vector<char*> arguments;
    static QByteArray platformArgument;
    arguments.assign(argv, argv + argc);
    platformArgument = platform.toUtf8();
    arguments.push_back(const_cast<char*>("-platform"));
    arguments.push_back(platformArgument.data());
    arguments.push_back(nullptr);
    static int count;
    count = int(arguments.size()) - 1;
    auto application = std::make_unique<QApplication>(count, arguments.data());
    // The programs run in the background; closing their last window does not end them.
    QApplication::setQuitOnLastWindowClosed(false);
    // Where our windows stand while the window manager takes them in (X11WindowPositions.h).
    if (auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>())
        Platform::KeepPositionsReportedBeforeReparenting(x11->connection());
    // Qt took out the arguments it understood; the caller's view follows when it fits.
    if (count <= argc)
    {
        argc = count;
        for (int i = 0; i <= count; ++i)
            argv[i] = i < count ? arguments[size_t(i)] : nullptr;
    }
    return application;
}

QString QVApplication::PlatformName()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::platformName() : QString();
}

QObject* QVApplication::targetForAction(const QByteArray& selector, QObject* target, QObject* sender) const
{
    Q_UNUSED(sender);
    if (target)
        return QVSelector::RespondsTo(target, selector) ? target : nullptr;
    QObject* start = mKeyWindow ? mKeyWindow->firstResponder() : static_cast<QObject*>(const_cast<QVApplication*>(this));
    for (QObject* object = start; object; object = QVResponderChain::Next(object))
        if (QVSelector::RespondsTo(object, selector) || TextWidgetUndoMethod(object, selector))
            return object;
    return nullptr;
}

bool QVApplication::sendAction(const QByteArray& selector, QObject* target, QObject* sender)
{
    QObject* receiver = targetForAction(selector, target, sender);
    if (!receiver)
        return false;
    if (const char* method = TextWidgetUndoMethod(receiver, selector); method && !QVSelector::RespondsTo(receiver, selector))
        return QMetaObject::invokeMethod(receiver, method);
    return QVSelector::PerformAction(receiver, selector, sender);
}

QVWindow* QVApplication::keyWindow() const
{
    return mKeyWindow;
}

void QVApplication::noteKeyWindow(QVWindow* window)
{
    if (mKeyWindow == window)
        return;
    QPointer<QVWindow> previous = mKeyWindow;
    mKeyWindow = window;
    if (previous)
        emit previous->didResignKey();
    if (window)
        emit window->didBecomeKey();
}

void QVApplication::noteResignedKey(QVWindow* window)
{
    if (mKeyWindow != window)
        return;
    mKeyWindow = nullptr;
    if (window)
        emit window->didResignKey();
}
