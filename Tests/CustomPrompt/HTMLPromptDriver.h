// The engine's side of the HTML prompt helper, as a test plays it: a socketpair, the program
// started with posix_spawn and the socket as fd 3, the environment as the engine passes it, and
// messages read and written with the same framer. Everything the program sends is kept in order,
// so a test can wait for a message and then look at what came before it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QFile>
#include <QProcessEnvironment>
#include <QSocketNotifier>
#include <QString>

#include "TestSupport.h"
#include "Utility/Network/JSONMessageFramer.h"
#include "QVBuiltPaths.h"

extern char** environ;

namespace TestSupport
{
class HTMLPromptDriver
{
public:
    using json = nlohmann::json;

    ~HTMLPromptDriver()
    {
        delete mNotifier;
        if (mSocket >= 0)
            ::close(mSocket);
        if (mPid > 0 && !mExited)
        {
            ::kill(mPid, SIGTERM);
            int status = 0;
            ::waitpid(mPid, &status, 0);
        }
    }

    // Starts the program on `display`; false with the reason in Problem().
    bool Start(const QString& display)
    {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
            return Fail("socketpair failed");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The engine passes the platform as an argument, never through the environment.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.insert(QStringLiteral("DISPLAY"), display);
        if (::geteuid() == 0)
            environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        std::vector<std::string> texts;
        for (const QString& entry : environment.toStringList())
            texts.push_back(entry.toStdString());
        std::vector<char*> envp;
        for (std::string& text : texts)
            envp.push_back(text.data());
        envp.push_back(nullptr);
        std::string program = QString::fromUtf8(QV_HTMLPROMPT_PROGRAM).toStdString();
        std::string platformFlag = "-platform", platform = "xcb";
        char* argv[] = {program.data(), platformFlag.data(), platform.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pair[1], 3);
        const int spawned = ::posix_spawn(&mPid, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(pair[1]);
        mSocket = pair[0];
        if (spawned != 0)
        {
            mPid = -1;
            return Fail("the program could not be started");
        }
        ::fcntl(mSocket, F_SETFL, ::fcntl(mSocket, F_GETFL) | O_NONBLOCK);
        mNotifier = new QSocketNotifier(mSocket, QSocketNotifier::Read);
        QObject::connect(mNotifier, &QSocketNotifier::activated, [this] { Read(); });
        return true;
    }
    QString Problem() const { return mProblem; }
    pid_t Pid() const { return mPid; }
    int Socket() const { return mSocket; }

    void Send(const json& message)
    {
        const std::optional<std::string> bytes = JSONMessageFramer::Frame(message);
        if (bytes)
            SendBytes(*bytes);
    }
    // Raw bytes, for messages no engine would send.
    void SendBytes(const std::string& bytes)
    {
        size_t written = 0;
        while (written < bytes.size())
        {
            const ssize_t n = ::send(mSocket, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
            if (n > 0)
                written += size_t(n);
            else if (n < 0 && (errno == EAGAIN || errno == EINTR))
                RunMainLoopUntil([] { return true; }, 0.01);
            else
                return;
        }
    }

    // Everything received so far, in order.
    const std::vector<json>& Received() const { return mReceived; }
    bool AtEnd() const { return mEnd; }

    // The first message from `from` on that matches; its index is in `at`.
    std::optional<json> WaitFor(const std::function<bool(const json&)>& match, size_t from = 0, size_t* at = nullptr,
                                double timeoutSeconds = 30)
    {
        std::optional<json> found;
        RunMainLoopUntil(
            [&]
            {
                for (size_t i = from; i < mReceived.size(); ++i)
                {
                    if (match(mReceived[i]))
                    {
                        found = mReceived[i];
                        if (at)
                            *at = i;
                        return true;
                    }
                }
                return mEnd;
            },
            timeoutSeconds);
        return found;
    }
    // The first message of `type` for prompt `id`, from `from` on.
    std::optional<json> WaitForType(const std::string& type, int64_t id, size_t from = 0, size_t* at = nullptr)
    {
        return WaitFor([&](const json& m) { return m.value("type", "") == type && m.value("id", int64_t(-1)) == id; },
                       from, at);
    }
    // The first page message named `name` (the first element of its array).
    std::optional<json> WaitForPageMessage(const std::string& name, int64_t id, size_t from = 0, size_t* at = nullptr)
    {
        return WaitFor(
            [&](const json& m)
            {
                return m.value("type", "") == "Message" && m.value("id", int64_t(-1)) == id && m["body"].is_array() &&
                       !m["body"].empty() && m["body"][0] == name;
            },
            from, at);
    }

    // Evaluates a script in the prompt and waits for its result message.
    std::optional<json> Evaluate(int64_t id, const std::string& script)
    {
        const int64_t token = mNextToken++;
        Send({{"type", "Evaluate"}, {"id", id}, {"token", token}, {"script", script}});
        return WaitFor([&](const json& m) { return m.value("type", "") == "ScriptResult" && m["token"] == token; });
    }

    // Waits for the program to end; its exit status, or nothing (killed by a signal, or still
    // running after the time).
    std::optional<int> WaitForExit(double timeoutSeconds = 30)
    {
        int status = 0;
        RunMainLoopUntil(
            [&]
            {
                if (mExited)
                    return true;
                if (::waitpid(mPid, &status, WNOHANG) == mPid)
                {
                    mExited = true;
                    mStatus = status;
                }
                return mExited;
            },
            timeoutSeconds);
        if (!mExited || !WIFEXITED(mStatus))
            return std::nullopt;
        return WEXITSTATUS(mStatus);
    }

private:
    bool Fail(const char* why)
    {
        mProblem = QString::fromLatin1(why);
        return false;
    }
    void Read()
    {
        char chunk[65536];
        while (true)
        {
            const ssize_t n = ::recv(mSocket, chunk, sizeof chunk, 0);
            if (n > 0)
            {
                mFramer.Append(chunk, size_t(n));
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EINTR))
            {
                mEnd = true;
                mNotifier->setEnabled(false);
            }
            break;
        }
        while (std::optional<json> message = mFramer.Take())
            mReceived.push_back(std::move(*message));
        if (mFramer.IsBroken())
            mEnd = true;
    }

    pid_t mPid = -1;
    int mSocket = -1;
    bool mExited = false;
    int mStatus = 0;
    bool mEnd = false;
    int64_t mNextToken = 1;
    QString mProblem;
    JSONMessageFramer mFramer;
    QSocketNotifier* mNotifier = nullptr;
    std::vector<json> mReceived;
};
} // namespace TestSupport
