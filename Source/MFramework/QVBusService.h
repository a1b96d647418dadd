// A program's own name on the session bus: single instance and the scripting interface. The
// engine serves com.tollmere.quavrel.engine, the editor com.tollmere.quavrel.editor, each on its
// own path and interface. Each method takes one a{sv} (the direct parameter under "direct",
// keyed arguments under their own keys) and answers a variant; failures answer the error
// com.tollmere.quavrel.Error with "<number>: <text>". Only callers of this Unix user are served.
// Main thread only.
#pragma once

#include <cstdint>
#include <limits>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include "Platform/QVResult.h"

// The key of a method's direct parameter.
inline const QString kBusDirectKey = QStringLiteral("direct");
inline const QString kQuavrelBusError = QStringLiteral("com.tollmere.quavrel.Error");

// How a method answers: at once, or later (a deferred reply, as "do script" needs). A reply
// made from two functions answers inside this process (a program handling its own start-up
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
    // The caller's unique bus name; empty for a reply answered inside this process.
    QString Sender() const { return mRequest.service(); }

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

class QVBusService
{
public:
    // `who` names the program in log lines ("engine", "editor").
    QVBusService(QString name, QString path, QString interface, QString who);
    ~QVBusService();
    QVBusService(const QVBusService&) = delete;
    QVBusService& operator=(const QVBusService&) = delete;

    const QString& Name() const { return mName; }

    void AddMethod(const QString& name, QVBusMethod method);
    // A method called with one text before the a{sv} (sa{sv}); the text arrives as "direct".
    void AddMethodTakingText(const QString& name, QVBusMethod method);
    // A method added above may also be called with plain arguments of `signature` (as the
    // other program sends it); they arrive under `keys`, in order, in the a{sv}.
    void AcceptPlainArguments(const QString& name, const QString& signature, const QStringList& keys);
    // Introspection XML (annotations) shown inside the method's element, describing what its
    // a{sv} holds.
    void SetMethodAnnotations(const QString& name, const QString& xml);

    enum class Replacement
    {
        ReplaceAndAllow, // take the name from its owner, and let the next one take it from us
        OnlyWhenFree,    // take the name only when nobody owns it, and keep it
    };
    enum class TakeResult
    {
        Taken,
        OwnedByAnother, // OnlyWhenFree, and another process owns the name
        NoBus,
        Failed,
    };
    // Serves the methods on the path and takes the name. `onNameLost` runs when another process
    // takes the name or the bus itself goes away.
    TakeResult TakeName(Replacement replacement, std::function<void()> onNameLost);
    // Gives up the name and the path.
    void Stop();

    // Whether another process owns the name now, and which unique name does.
    bool OtherOwnerIsRunning() const;
    std::optional<QString> CurrentOwner() const;

    // Client side: calls `method` of the name's owner and waits for its answer (by default no
    // time-out: the owner answers when the work is done); the bus error's message when it fails.
    QVResult<QVariant> Call(const QString& method, const QVariantMap& arguments,
                            int timeoutMilliseconds = std::numeric_limits<int>::max()) const;
    // Client side: sends without waiting for an answer.
    void Send(const QString& method, const QVariantMap& arguments) const;

    // Whether a caller whose Unix user id the bus reported (nullopt: it could not say) is
    // served: only this process's own user is.
    static bool CallerIsServed(std::optional<uint32_t> callerUid);
    // How the caller's user id is found from its unique bus name; by default the bus daemon is
    // asked. Tests install their own to play a caller of another user; {} restores the default.
    static void SetCallerUidHook(std::function<std::optional<uint32_t>(const QString& sender)> hook);

private:
    class Object;
    void Serve();

    QString mName;
    QString mPath;
    QString mInterface;
    QString mWho;
    std::map<QString, QVBusMethod> mMethods;
    std::set<QString> mTextMethods;
    std::map<QString, std::pair<QString, QStringList>> mPlainForms;
    std::map<QString, QString> mAnnotations;
    std::unique_ptr<Object> mObject;
    QObject* mWatcher = nullptr;
};
