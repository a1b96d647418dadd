// The engine's own name on the session bus, com.tollmere.quavrel.engine: single instance and
// the scripting interface (the bus service of MFramework/QVBusService.h for the engine).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "MFramework/QVBusService.h"
#include "Platform/QVResult.h"

inline const QString kEngineBusName = QStringLiteral("com.tollmere.quavrel.engine");
inline const QString kEngineBusPath = QStringLiteral("/com/tollmere/quavrel/engine");
inline const QString kEngineBusInterface = QStringLiteral("com.tollmere.quavrel.engine");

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

    static bool CallerIsServed(std::optional<uint32_t> callerUid) { return QVBusService::CallerIsServed(callerUid); }
    static void SetCallerUidHook(std::function<std::optional<uint32_t>(const QString& sender)> hook)
    {
        QVBusService::SetCallerUidHook(std::move(hook));
    }

    // Whether another process owns the engine name now.
    static bool OtherEngineIsRunning();

    // Client side: calls `method` of the running engine and waits for its answer (no time-out:
    // the engine answers when the work is done); the bus error's message when it fails.
    static QVResult<QVariant> Call(const QString& method, const QVariantMap& arguments);

    // The service itself.
    static QVBusService& Service();
};
