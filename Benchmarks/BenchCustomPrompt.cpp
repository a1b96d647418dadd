// Showing a custom HTML prompt, timed from the engine's Open to the prompt window becoming the
// active window as another X client sees it: with the helper program starting for it (cold) and
// already running (warm). Beside it the bare peer, a Qt program with one web view loading the
// same page: started for it (cold), and a second view in the running program (warm).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QFile>
#include <QProcessEnvironment>
#include <QString>

#include "BenchXServer.h"
#include "Utility/Network/JSONMessageFramer.h"
#include "QVBuiltPaths.h"

extern char** environ;

namespace
{
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;
QString gDisplay;

const std::string& PagePath()
{
    static const std::string path = std::string(QV_SOURCE_PREFIX) + "Tests/Fixtures/CustomPrompt/Form.html";
    return path;
}

std::vector<std::string> ChildEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("DISPLAY"), gDisplay);
    if (::geteuid() == 0)
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    std::vector<std::string> texts;
    for (const QString& entry : environment.toStringList())
        texts.push_back(entry.toStdString());
    return texts;
}

// Another client of the server: a window of its own (the one the user works in) and the root
// window's _NET_ACTIVE_WINDOW.
class ActiveWindowWatcher
{
public:
    ActiveWindowWatcher()
    {
        mConnection = xcb_connect(gDisplay.toLocal8Bit().constData(), nullptr);
        mScreen = xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data;
        mActive = Atom("_NET_ACTIVE_WINDOW");
        const uint32_t rootMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(mConnection, mScreen->root, XCB_CW_EVENT_MASK, &rootMask);
        mWindow = xcb_generate_id(mConnection);
        xcb_create_window(mConnection, XCB_COPY_FROM_PARENT, mWindow, mScreen->root, 40, 40, 500, 400, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, mScreen->root_visual, 0, nullptr);
        xcb_map_window(mConnection, mWindow);
        xcb_flush(mConnection);
        Activate(mWindow);
    }
    ~ActiveWindowWatcher() { xcb_disconnect(mConnection); }

    // Gives the user's window the front back and waits until it has it.
    bool TakeFront()
    {
        Activate(mWindow);
        return WaitFor([this](uint32_t active) { return active == mWindow; });
    }
    // Waits until another window than the user's is active.
    bool WaitForOther()
    {
        return WaitFor([this](uint32_t active) { return active != 0 && active != mWindow; });
    }

private:
    xcb_atom_t Atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(mConnection, xcb_intern_atom(mConnection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
        free(reply);
        return atom;
    }
    uint32_t Active()
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            mConnection, xcb_get_property(mConnection, 0, mScreen->root, mActive, XCB_ATOM_WINDOW, 0, 1), nullptr);
        uint32_t window = 0;
        if (reply && xcb_get_property_value_length(reply) >= 4)
            window = *static_cast<uint32_t*>(xcb_get_property_value(reply));
        free(reply);
        return window;
    }
    void Activate(uint32_t window)
    {
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = mActive;
        message.data.data32[0] = 2;
        xcb_send_event(mConnection, 0, mScreen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(mConnection);
    }
    template <typename Predicate>
    bool WaitFor(Predicate predicate)
    {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < deadline)
        {
            if (predicate(Active()))
                return true;
            pollfd in{xcb_get_file_descriptor(mConnection), POLLIN, 0};
            ::poll(&in, 1, 100);
            while (xcb_generic_event_t* event = xcb_poll_for_event(mConnection))
                free(event);
        }
        return false;
    }

    xcb_connection_t* mConnection = nullptr;
    xcb_screen_t* mScreen = nullptr;
    xcb_atom_t mActive = XCB_ATOM_NONE;
    xcb_window_t mWindow = 0;
};

// The helper program as the engine drives it.
class Helper
{
public:
    Helper()
    {
        int pair[2];
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
        std::vector<std::string> texts = ChildEnvironment();
        std::vector<char*> envp;
        for (std::string& text : texts)
            envp.push_back(text.data());
        envp.push_back(nullptr);
        std::string program = QV_HTMLPROMPT_PROGRAM, flag = "-platform", platform = "xcb";
        char* argv[] = {program.data(), flag.data(), platform.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pair[1], 3);
        ::posix_spawn(&mPid, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(pair[1]);
        mSocket = pair[0];
    }
    ~Helper()
    {
        ::close(mSocket);
        int status = 0;
        ::waitpid(mPid, &status, 0);
    }
    void Send(const json& message)
    {
        const std::string bytes = *JSONMessageFramer::Frame(message);
        for (size_t at = 0; at < bytes.size();)
        {
            const ssize_t n = ::send(mSocket, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            at += size_t(n);
        }
    }
    // The next message of `type` for prompt `id`.
    std::optional<json> WaitFor(const std::string& type, int64_t id)
    {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < deadline)
        {
            while (std::optional<json> message = mFramer.Take())
            {
                const bool page = (*message)["type"] == "Message" && (*message)["body"].is_array() &&
                                  !(*message)["body"].empty() && (*message)["body"][0] == type;
                if ((*message)["id"] == id && ((*message)["type"] == type || page))
                    return message;
            }
            pollfd in{mSocket, POLLIN, 0};
            if (::poll(&in, 1, 1000) <= 0)
                continue;
            char chunk[65536];
            const ssize_t n = ::recv(mSocket, chunk, sizeof chunk, 0);
            if (n <= 0)
                return std::nullopt;
            mFramer.Append(chunk, size_t(n));
        }
        return std::nullopt;
    }
    // Opens the page, answers its first size request as the engine does and waits for the window.
    bool Show(int64_t id, ActiveWindowWatcher& watcher)
    {
        static const std::string script = []
        {
            QFile library(QStringLiteral(":/CustomPrompt/QVCustomPromptLibrary.js"));
            library.open(QIODevice::ReadOnly);
            return "document.qvvar = {};\n" + library.readAll().toStdString();
        }();
        Send({{"type", "Open"}, {"id", id}, {"path", PagePath()}, {"script", script}});
        if (!WaitFor("InitialResizeWindow", id))
            return false;
        Send({{"type", "SetFrame"}, {"id", id}, {"frame", {200, 150, 300, 120}}});
        Send({{"type", "Show"}, {"id", id}});
        return watcher.WaitForOther();
    }
    bool Close(int64_t id)
    {
        Send({{"type", "Close"}, {"id", id}});
        return WaitFor("Closed", id).has_value();
    }

private:
    pid_t mPid = -1;
    int mSocket = -1;
    JSONMessageFramer mFramer;
};

// The bare peer, told over its standard input.
class Peer
{
public:
    Peer()
    {
        int input[2];
        ::pipe2(input, O_CLOEXEC);
        std::vector<std::string> texts = ChildEnvironment();
        std::vector<char*> envp;
        for (std::string& text : texts)
            envp.push_back(text.data());
        envp.push_back(nullptr);
        std::string program = QV_BARE_WEB_VIEW, flag = "-platform", platform = "xcb";
        char* argv[] = {program.data(), flag.data(), platform.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        ::posix_spawn(&mPid, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        mInput = input[1];
    }
    ~Peer()
    {
        ::close(mInput);
        int status = 0;
        ::waitpid(mPid, &status, 0);
    }
    void Line(const std::string& line)
    {
        const std::string text = line + "\n";
        if (::write(mInput, text.data(), text.size()) != ssize_t(text.size()))
            return;
    }
    bool Show(ActiveWindowWatcher& watcher)
    {
        Line("show " + PagePath());
        return watcher.WaitForOther();
    }

private:
    pid_t mPid = -1;
    int mInput = -1;
};

void BM_HelperCold(benchmark::State& state)
{
    ActiveWindowWatcher watcher;
    for (auto _ : state)
    {
        state.PauseTiming();
        watcher.TakeFront();
        state.ResumeTiming();
        auto helper = std::make_unique<Helper>();
        if (!helper->Show(1, watcher))
            state.SkipWithError("the prompt did not become active");
        state.PauseTiming();
        helper->Close(1);
        helper.reset();
        state.ResumeTiming();
    }
}

void BM_BareWebViewCold(benchmark::State& state)
{
    ActiveWindowWatcher watcher;
    for (auto _ : state)
    {
        state.PauseTiming();
        watcher.TakeFront();
        state.ResumeTiming();
        auto peer = std::make_unique<Peer>();
        if (!peer->Show(watcher))
            state.SkipWithError("the view did not become active");
        state.PauseTiming();
        peer.reset();
        state.ResumeTiming();
    }
}

void BM_HelperWarm(benchmark::State& state)
{
    ActiveWindowWatcher watcher;
    Helper helper;
    int64_t id = 1;
    helper.Show(id, watcher);
    helper.Close(id);
    for (auto _ : state)
    {
        state.PauseTiming();
        watcher.TakeFront();
        ++id;
        state.ResumeTiming();
        if (!helper.Show(id, watcher))
            state.SkipWithError("the prompt did not become active");
        state.PauseTiming();
        helper.Close(id);
        state.ResumeTiming();
    }
}

void BM_BareWebViewWarm(benchmark::State& state)
{
    ActiveWindowWatcher watcher;
    Peer peer;
    peer.Show(watcher);
    for (auto _ : state)
    {
        state.PauseTiming();
        peer.Line("close");
        watcher.TakeFront();
        state.ResumeTiming();
        if (!peer.Show(watcher))
            state.SkipWithError("the view did not become active");
    }
}

BENCHMARK(BM_HelperCold)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_BareWebViewCold)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_HelperWarm)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_BareWebViewWarm)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    return QVBenchmarkMainOnPrivateXServer(argc, argv, gDisplay, true);
}
