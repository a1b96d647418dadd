#include "Platform/SessionBus.h"

#include <mutex>
#include <thread>

#include <QCoreApplication>
#include <QThread>

namespace Platform
{

QDBusConnection SessionBus()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       // Made on the main thread, the shared connection holds back what arrives until the
                       // event loop runs, and then hands over what arrives next before what it held back: the
                       // first notifications of a process would reach their observers out of order. Made on
                       // another thread, it delivers from the start, in order.
                       const QCoreApplication* application = QCoreApplication::instance();
                       if (application && application->thread() == QThread::currentThread())
                           std::thread([] { (void)QDBusConnection::sessionBus(); }).join();
                   });
    return QDBusConnection::sessionBus();
}

} // namespace Platform
