#include "CustomPromptHost.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include "CustomPromptWindowController.h"

namespace
{
constexpr size_t kReadChunk = 256 * 1024;

QString StringMember(const nlohmann::json& message, const char* key)
{
    const auto it = message.find(key);
    return it != message.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

bool BoolMember(const nlohmann::json& message, const char* key, bool fallback)
{
    const auto it = message.find(key);
    return it != message.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

std::optional<int64_t> IntegerMember(const nlohmann::json& message, const char* key)
{
    const auto it = message.find(key);
    if (it == message.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<int64_t>();
}

std::optional<QRect> RectMember(const nlohmann::json& message, const char* key)
{
    const auto it = message.find(key);
    if (it == message.end() || !it->is_array() || it->size() != 4)
        return std::nullopt;
    int parts[4];
    for (size_t i = 0; i < 4; ++i)
    {
        const nlohmann::json& part = (*it)[i];
        if (!part.is_number())
            return std::nullopt;
        const double value = part.get<double>();
        if (!(value > -1e6 && value < 1e6))
            return std::nullopt;
        parts[i] = int(value);
    }
    if (parts[2] < 1 || parts[3] < 1)
        return std::nullopt;
    return QRect(parts[0], parts[1], parts[2], parts[3]);
}
} // namespace

CustomPromptHost::CustomPromptHost(int socket, QObject* parent) : QObject(parent), mSocket(socket)
{
    mNotifier = new QSocketNotifier(socket, QSocketNotifier::Read, this);
    connect(mNotifier, &QSocketNotifier::activated, this, &CustomPromptHost::ReadAvailable);
    mIdleTimer = new QTimer(this);
    mIdleTimer->setSingleShot(true);
    mIdleTimer->setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(kIdleExit));
    connect(mIdleTimer, &QTimer::timeout, this, [] { QCoreApplication::exit(0); });
    UpdateIdleTimer();
}

CustomPromptHost::~CustomPromptHost() = default;

void CustomPromptHost::Send(const nlohmann::json& message)
{
    if (mEnded)
        return;
    const std::optional<std::string> bytes = JSONMessageFramer::Frame(message);
    if (!bytes)
    {
        // A page's message over the bound is dropped, not the pipe: the page is not the engine.
        Log(QStringLiteral("Custom HTML Prompt message over the size bound was dropped"));
        return;
    }
    if (!JSONMessageFramer::SendAll(mSocket, *bytes))
        End(QStringLiteral("the engine's end does not take messages"));
}

void CustomPromptHost::Log(const QString& text)
{
    Send({{"type", "Log"}, {"text", text.toStdString()}});
}

bool CustomPromptHost::ReadOnce(int timeoutMs)
{
    if (mEnded)
        return false;
    pollfd in{mSocket, POLLIN, 0};
    const int ready = ::poll(&in, 1, timeoutMs);
    if (ready < 0)
        return errno == EINTR;
    if (ready == 0)
        return true;
    std::string chunk(kReadChunk, '\0');
    const ssize_t n = ::recv(mSocket, chunk.data(), chunk.size(), MSG_DONTWAIT);
    if (n < 0)
    {
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
            return true;
        End(QStringLiteral("the pipe failed"));
        return false;
    }
    if (n == 0)
    {
        End(QStringLiteral("the engine closed its end"));
        return false;
    }
    mFramer.Append(chunk.data(), size_t(n));
    while (std::optional<nlohmann::json> message = mFramer.Take())
        mQueue.push_back(std::move(*message));
    if (mFramer.IsBroken())
    {
        End(QString::fromStdString(mFramer.Problem()));
        return false;
    }
    return true;
}

void CustomPromptHost::ReadAvailable()
{
    if (ReadOnce(0))
        HandleQueued();
}

void CustomPromptHost::HandleQueued()
{
    // A handler that waits for a reply reads on; what it queues is handled here afterwards.
    if (mHandling)
        return;
    mHandling = true;
    while (!mEnded && !mQueue.empty())
    {
        nlohmann::json message = std::move(mQueue.front());
        mQueue.pop_front();
        Handle(message);
    }
    mHandling = false;
}

std::optional<nlohmann::json> CustomPromptHost::WaitForReply(int64_t promptId, int64_t request)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + kReplyWait;
    size_t looked = 0;
    while (!mEnded)
    {
        for (auto it = mQueue.begin() + std::ptrdiff_t(looked); it != mQueue.end(); ++it)
        {
            if (StringMember(*it, "type") == QLatin1String("Reply") && IntegerMember(*it, "id") == promptId &&
                IntegerMember(*it, "request") == request)
            {
                const auto value = it->find("value");
                std::optional<nlohmann::json> answer = value != it->end() ? *value : nlohmann::json();
                mQueue.erase(it);
                QTimer::singleShot(0, this, &CustomPromptHost::HandleQueued);
                return answer;
            }
        }
        looked = mQueue.size();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        if (!ReadOnce(int(left)))
            break;
    }
    if (!mQueue.empty())
        QTimer::singleShot(0, this, &CustomPromptHost::HandleQueued);
    return std::nullopt;
}

void CustomPromptHost::Handle(const nlohmann::json& message)
{
    const QString type = StringMember(message, "type");
    const std::optional<int64_t> id = IntegerMember(message, "id");
    if (!id)
    {
        End(QStringLiteral("a message without a prompt id"));
        return;
    }
    if (type == QLatin1String("Open"))
    {
        Open(*id, message);
        return;
    }
    const auto found = mPrompts.find(*id);
    if (type == QLatin1String("Reply"))
        return; // the page stopped waiting for it
    if (type != QLatin1String("SetFrame") && type != QLatin1String("Show") && type != QLatin1String("Close") &&
        type != QLatin1String("Evaluate") && type != QLatin1String("AllowedSchemes"))
    {
        End(QStringLiteral("a message of an unknown type"));
        return;
    }
    // A prompt that has just closed may still be addressed by messages already on their way.
    if (found == mPrompts.end() || found->second->IsClosing())
    {
        if (type == QLatin1String("Evaluate"))
            Send({{"type", "ScriptResult"}, {"id", *id}, {"token", message.value("token", nlohmann::json())},
                  {"text", ""}, {"value", nullptr}});
        return;
    }
    CustomPromptWindowController& prompt = *found->second;
    if (type == QLatin1String("SetFrame"))
    {
        if (const std::optional<QRect> frame = RectMember(message, "frame"))
            prompt.SetFrame(*frame);
        else
            End(QStringLiteral("a frame that is not four numbers"));
    }
    else if (type == QLatin1String("Show"))
        prompt.Show();
    else if (type == QLatin1String("Close"))
        prompt.Close(true);
    else if (type == QLatin1String("Evaluate"))
        prompt.Evaluate(message.value("token", nlohmann::json()), StringMember(message, "script"));
    else
    {
        const auto schemes = message.find("schemes");
        if (schemes == message.end() || !schemes->is_array())
        {
            End(QStringLiteral("schemes that are not a list"));
            return;
        }
        QStringList list;
        for (const nlohmann::json& scheme : *schemes)
        {
            if (scheme.is_string())
                list << QString::fromStdString(scheme.get<std::string>());
        }
        prompt.SetAllowedSchemes(list);
    }
}

void CustomPromptHost::Open(int64_t id, const nlohmann::json& message)
{
    if (mPrompts.count(id))
    {
        End(QStringLiteral("a second prompt with the same id"));
        return;
    }
    CustomPromptSettings settings;
    settings.path = StringMember(message, "path");
    settings.floating = BoolMember(message, "floating", false);
    settings.transparent = BoolMember(message, "transparent", false);
    settings.resizable = BoolMember(message, "resizable", false);
    settings.hasTitle = BoolMember(message, "hasTitle", true);
    settings.documentStartScript = StringMember(message, "script");
    if (const QString reloadName = StringMember(message, "reloadName"); !reloadName.isEmpty())
        settings.reloadName = reloadName;
    settings.developerTools = BoolMember(message, "developerTools", false);
    // How long to stay after the last prompt closes: the engine's setting as of its latest prompt.
    if (const auto idle = message.find("idleSeconds"); idle != message.end() && idle->is_number())
    {
        const double seconds = idle->get<double>();
        if (seconds >= 0 && seconds <= double(kMostIdle.count()))
            mIdleTimer->setInterval(std::chrono::milliseconds(qint64(seconds * 1000)));
    }
    mPrompts.emplace(id, std::make_unique<CustomPromptWindowController>(*this, id, settings));
    UpdateIdleTimer();
}

void CustomPromptHost::PromptClosed(int64_t promptId)
{
    // Not deleted inside its own callbacks.
    QTimer::singleShot(0, this,
                       [this, promptId]
                       {
                           mPrompts.erase(promptId);
                           UpdateIdleTimer();
                       });
}

void CustomPromptHost::End(const QString& why)
{
    if (mEnded)
        return;
    mEnded = true;
    mNotifier->setEnabled(false);
    ::shutdown(mSocket, SHUT_RDWR);
    mQueue.clear();
    for (auto& [id, prompt] : mPrompts)
        prompt->Abandon();
    qInfo("quavrel-htmlprompt: %s", qPrintable(why));
    QCoreApplication::exit(0);
}

void CustomPromptHost::UpdateIdleTimer()
{
    if (mPrompts.empty())
        mIdleTimer->start();
    else
        mIdleTimer->stop();
}
