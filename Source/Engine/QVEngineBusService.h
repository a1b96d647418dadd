// The engine's own name on the session bus, com.tollmere.quavrel.engine: single instance and
// the scripting interface. Each method takes one a{sv} (the direct parameter under "direct",
// keyed arguments under their own keys) and answers a variant; failures answer the error
// com.tollmere.quavrel.Error with "<number>: <text>". Only callers of this Unix user are served.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include <QDBusMessage>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "Platform/QVResult.h"

inline const QString kEngineBusName = QStringLiteral("com.tollmere.quavrel.engine");
inline const QString kEngineBusPath = QStringLiteral("/com/tollmere/quavrel/engine");
inline const QString kEngineBusInterface = QStringLiteral("com.tollmere.quavrel.engine");
// The key of a method's direct parameter.
inline const QString kBusDirectKey = QStringLiteral("direct");
inline const QString kQuavrelBusError = QStringLiteral("com.tollmere.quavrel.Error");

// How a method answers: at once, or later (a deferred reply, as "do script" needs). A reply
// made from two functions answers inside this process (the engine handling its own start-up
// request, tests).
class QVBusReply
{
public:
    using ReturnSink = std::function<void(const QVariant& result)>;
    using FailSink = std::function<void(int number, const QString& text)>;

    explicit QVBusReply(QDBusMessage request) : mRequest(std::move(request)) {}
    QVBusReply(ReturnSink onReturn, FailSink onFail);
    // A result larger than the bus can carry is answered as a failure (-1) instead: libdbus
    // aborts the process on an array past its limit, and the bus daemon drops a connection
    // that sends a message past its own.
    void Return(const QVariant& result) const;
    void Fail(int number, const QString& text) const;

    // The bus's protocol limits: one array's contents, and a whole message.
    static constexpr qint64 kMaxArrayBytes = qint64(64) << 20;
    static constexpr qint64 kMaxMessageBytes = qint64(128) << 20;
    // What `result` takes on the bus as a reply's variant, counted generously (every alignment
    // gap at its widest), or why it would pass one of the limits above.
    static QVResult<qint64> MarshalledSize(const QVariant& result);

private:
    QDBusMessage mRequest;
    ReturnSink mReturn;
    FailSink mFail;
};

using QVBusMethod = std::function<void(const QVariantMap& arguments, const QVBusReply& reply)>;

class QVEngineBusService
{
public:
    // Adds a method; the scripting commands and the engine's own methods register here.
    static void AddMethod(const QString& name, QVBusMethod method);
    // A method called with one text before the a{sv} (sa{sv}); the text arrives as "direct".
    static void AddMethodTakingText(const QString& name, QVBusMethod method);

    // Asks the current owner of the engine name to quit, takes the name (replacing it), and
    // serves the methods. `onNameLost` runs when another engine takes the name or the bus itself
    // goes away.
    // False when there is no session bus or the name could not be taken.
    static bool Start(std::function<void()> onNameLost);
    static void Stop();

    // Whether a caller whose Unix user id the bus reported (nullopt: it could not say) is
    // served: only this process's own user is.
    static bool CallerIsServed(std::optional<uint32_t> callerUid);
    // How the caller's user id is found from its unique bus name; by default the bus daemon is
    // asked. Tests install their own to play a caller of another user; {} restores the default.
    static void SetCallerUidHook(std::function<std::optional<uint32_t>(const QString& sender)> hook);

    // Whether another process owns the engine name now.
    static bool OtherEngineIsRunning();

    // Client side: calls `method` of the running engine and waits for its answer (no time-out:
    // the engine answers when the work is done); the bus error's message when it fails.
    static QVResult<QVariant> Call(const QString& method, const QVariantMap& arguments);
};
