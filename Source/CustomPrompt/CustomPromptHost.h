// The helper program's end of the pipe to the engine: one socket (fd 3, from the engine's
// socketpair), messages framed by JSONMessageFramer, every open prompt addressed by the id the
// engine gave it. The socket is the only way in: no bus name, no listening socket, so only the
// engine that started the program can drive it. A message of the wrong shape, or the engine's end
// closing, ends every prompt and the program (exit status 0: the engine has gone or misspoke,
// which is not this program's failure).
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "Utility/Network/JSONMessageFramer.h"

class QSocketNotifier;
class QTimer;
class CustomPromptWindowController;

class CustomPromptHost : public QObject
{
    Q_OBJECT
public:
    // How long the program stays after its last prompt closed, for the next one to open fast,
    // until an Open names another time (at most kMostIdle).
    static constexpr std::chrono::seconds kIdleExit{30};
    static constexpr std::chrono::seconds kMostIdle{24 * 3600};
    // How long a page's synchronous request waits for the engine's answer.
    static constexpr std::chrono::seconds kReplyWait{10};

    explicit CustomPromptHost(int socket, QObject* parent = nullptr);
    ~CustomPromptHost() override;

    // Writes one message; a pipe that fails to take it ends the program.
    void Send(const nlohmann::json& message);
    void Log(const QString& text);
    // Blocks until the engine answers the request (other messages meanwhile wait their turn),
    // the wait runs out or the pipe ends. The answer's "value", or nothing.
    std::optional<nlohmann::json> WaitForReply(int64_t promptId, int64_t request);
    // A controller has finished closing and may go.
    void PromptClosed(int64_t promptId);

private:
    void ReadAvailable();
    // Reads once; false when the pipe has ended or broke.
    bool ReadOnce(int timeoutMs);
    void HandleQueued();
    void Handle(const nlohmann::json& message);
    void Open(int64_t id, const nlohmann::json& message);
    void End(const QString& why);
    void UpdateIdleTimer();

    int mSocket;
    JSONMessageFramer mFramer;
    QSocketNotifier* mNotifier = nullptr;
    QTimer* mIdleTimer = nullptr;
    std::deque<nlohmann::json> mQueue;
    bool mHandling = false;
    bool mEnded = false;
    std::map<int64_t, std::unique_ptr<CustomPromptWindowController>> mPrompts;
};
