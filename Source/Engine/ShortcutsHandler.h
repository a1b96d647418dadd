// The requests the engine offers to other programs as intents: list, get and edit macros, run a
// macro (waiting for its result or not), get and set a variable, calculate, expand tokens, count
// matches and search and replace. There is no intents service on this system: the engine serves
// them through its bus method HandleIntent (intent class name, parameters) → {"code", fields…}.
//
// A handler is made per request by the intent's class name followed by "Handler". It answers
// with code 4 (success) or 5 (failure) and the response's fields; a macro travels as
// {"identifier": UID, "displayString": name}. An "instance" parameter (the QVINSTANCE text a
// script receives) selects whose local and instance variables the request sees; without it only
// global variables are seen. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QVariantMap>

class QVBusReply;

class ShortcutsHandler
{
public:
    static constexpr int kSuccess = 4;
    static constexpr int kFailure = 5;
    // Called once, with the code and the response's fields.
    using Completion = std::function<void(int code, const QVariantMap& fields)>;

    virtual ~ShortcutsHandler() = default;

    // A new handler of the class named after the intent, or null when there is none.
    static std::unique_ptr<ShortcutsHandler> HandlerForIntent(const QString& intentClass);
    ShortcutsHandler& handlerForIntent() { return *this; }

    // Answers the request whose parameters are `intent`. A handler that waits (running a macro)
    // keeps itself alive until it has answered.
    virtual void Handle(const QVariantMap& intent, Completion completion) = 0;

    // The bus method: "direct" names the intent class, the other keys are its parameters.
    static void HandleIntent(const QVariantMap& arguments, const QVBusReply& reply);
};
