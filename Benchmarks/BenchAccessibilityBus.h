// What the accessibility benchmarks share: the method calls seen on the accessibility bus while a
// selection runs, for counting calls beside the timings (asked for with BENCH_COUNT_CALLS).
#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

// dbus-monitor's lines for the method calls made while `select` runs; none when there is no
// accessibility bus or no monitor.
inline std::optional<QByteArray> QVAccessibilityBusCallsDuring(const std::function<void()>& select)
{
    const QDBusMessage reply = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
    if (reply.arguments().isEmpty())
        return std::nullopt;
    QProcess monitor;
    monitor.start(QStringLiteral("dbus-monitor"),
                  {QStringLiteral("--address"), reply.arguments().constFirst().toString(),
                   QStringLiteral("type='method_call'")});
    if (!monitor.waitForStarted())
        return std::nullopt;
    monitor.waitForReadyRead(2000);
    monitor.readAllStandardOutput();
    select();
    // dbus-monitor prints what it saw shortly after; this is a diagnostic, not a timing.
    QElapsedTimer waited;
    waited.start();
    QByteArray seen;
    while (waited.elapsed() < 500)
    {
        monitor.waitForReadyRead(50);
        seen += monitor.readAllStandardOutput();
    }
    monitor.kill();
    monitor.waitForFinished();
    return seen;
}
