// The engine's own name on the session bus, com.tollmere.quavrel.engine: single instance and
// the scripting interface. Each method takes one a{sv} (the direct parameter under "direct",
// keyed arguments under their own keys) and answers a variant; failures answer the error
// com.tollmere.quavrel.Error with "<number>: <text>". Only callers of this Unix user are served.
#pragma once

#include <functional>
#include <map>
#include <optional>

#include <QDBusMessage>
#include <QString>
#include <QVariant>
#include <QVariantMap>

inline const QString kEngineBusName = QStringLiteral("com.tollmere.quavrel.engine");
inline const QString kEngineBusPath = QStringLiteral("/com/tollmere/quavrel/engine");
inline const QString kEngineBusInterface = QStringLiteral("com.tollmere.quavrel.engine");
inline const QString kQuavrelBusError = QStringLiteral("com.tollmere.quavrel.Error");

// How a method answers: at once, or later (a deferred reply, as "do script" needs).
class QVBusReply
{
public:
    explicit QVBusReply(QDBusMessage request) : mRequest(std::move(request)) {}
    void Return(const QVariant& result) const;
    void Fail(int number, const QString& text) const;

private:
    QDBusMessage mRequest;
};

using QVBusMethod = std::function<void(const QVariantMap& arguments, const QVBusReply& reply)>;

class QVEngineBusService
{
public:
    // Adds a method; the scripting commands and the engine's own methods register here.
    static void AddMethod(const QString& name, QVBusMethod method);

    // Asks the current owner of the engine name to quit, takes the name (replacing it), and
    // serves the methods. `onNameLost` runs when another engine takes the name.
    // False when there is no session bus or the name could not be taken.
    static bool Start(std::function<void()> onNameLost);
    static void Stop();

    // Whether another process owns the engine name now.
    static bool OtherEngineIsRunning();

    // Client side: calls `method` of the running engine and waits for its answer (no time-out:
    // the engine answers when the work is done). nullopt and `error` when it fails.
    static std::optional<QVariant> Call(const QString& method, const QVariantMap& arguments, QString* error);
};
