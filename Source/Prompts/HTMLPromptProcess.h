// The engine's end of the HTML prompt helper program: one child process and one socket
// (a socketpair; the child has its end as fd 3), messages framed by JSONMessageFramer. The
// child is started on the first prompt, started again when it has died, and leaves by itself
// a while after its last prompt closed; its end closing (it exited, crashed or was killed)
// closes every prompt it held, so a waiting action always goes on.
//
// Only the child's socket reaches the prompts: a message is delivered only to a prompt this
// process opened and still knows, and the child's input is bounded by the framer. Main thread.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include <QString>

#include <nlohmann/json.hpp>

#include "Utility/Network/JSONMessageFramer.h"

class QSocketNotifier;

class HTMLPromptProcess
{
public:
    // Gets each message the child sends for the prompt; an empty optional when the child's end
    // has closed.
    using Receiver = std::function<void(const std::optional<nlohmann::json>& message)>;

    static HTMLPromptProcess& Get();

    // The prompt's id, with the child running; nothing (and the reason) when it cannot start.
    std::optional<int64_t> Register(Receiver receiver, QString* problem);
    void Unregister(int64_t id);
    // False when the child is not there to take it.
    bool Send(const nlohmann::json& message);

    bool IsRunning() const { return mSocket >= 0; }
    pid_t Pid() const { return mPid; }
    size_t PromptCount() const { return mReceivers.size(); }

    // The program to start (tests); nullopt: beside the engine's own.
    static void SetProgramForTesting(const std::optional<QString>& path);

private:
    HTMLPromptProcess() = default;
    bool Start(QString* problem);
    void ReadAvailable();
    void Ended(const char* why);
    void Reap();

    pid_t mPid = -1;
    int mSocket = -1;
    QSocketNotifier* mNotifier = nullptr;
    JSONMessageFramer mFramer;
    int64_t mNextId = 1;
    std::map<int64_t, Receiver> mReceivers;
};
