#include "Utility/Network/JSONMessageFramer.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

void JSONMessageFramer::Append(const char* data, size_t size)
{
    if (IsBroken() || size == 0)
        return;
    // Taken messages are dropped from the front only now and then, so that many small messages
    // in one read do not move the rest of the buffer each time.
    if (mStart > 0 && (mStart == mBuffer.size() || mStart >= 65536))
    {
        mBuffer.erase(0, mStart);
        mStart = 0;
    }
    mBuffer.append(data, size);
}

std::optional<nlohmann::json> JSONMessageFramer::Take()
{
    if (IsBroken() || Pending() < 4)
        return std::nullopt;
    const auto* head = reinterpret_cast<const unsigned char*>(mBuffer.data() + mStart);
    const size_t length = (size_t(head[0]) << 24) | (size_t(head[1]) << 16) | (size_t(head[2]) << 8) | size_t(head[3]);
    if (length > kMaxMessageBytes)
    {
        Break("a message of " + std::to_string(length) + " bytes is over the bound");
        return std::nullopt;
    }
    if (Pending() - 4 < length)
        return std::nullopt;
    const size_t from = mStart + 4;
    mStart = from + length;
    if (NestsDeeperThan(mBuffer, from, length, kMaxNesting))
    {
        Break("a message nests deeper than " + std::to_string(kMaxNesting));
        return std::nullopt;
    }
    nlohmann::json value = nlohmann::json::parse(mBuffer.begin() + std::ptrdiff_t(from),
                                                 mBuffer.begin() + std::ptrdiff_t(from + length), nullptr, false);
    if (value.is_discarded())
    {
        Break("a message is not JSON");
        return std::nullopt;
    }
    if (!value.is_object())
    {
        Break("a message is not a JSON object");
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> JSONMessageFramer::Frame(const nlohmann::json& object)
{
    // Invalid UTF-8 from a page is replaced rather than thrown on.
    std::string text = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (text.size() > kMaxMessageBytes)
        return std::nullopt;
    const auto length = uint32_t(text.size());
    std::string bytes;
    bytes.reserve(4 + text.size());
    bytes.push_back(char(length >> 24));
    bytes.push_back(char((length >> 16) & 0xFF));
    bytes.push_back(char((length >> 8) & 0xFF));
    bytes.push_back(char(length & 0xFF));
    bytes += text;
    return bytes;
}

bool JSONMessageFramer::NestsDeeperThan(const std::string& text, size_t from, size_t length, int limit)
{
    int depth = 0;
    bool inString = false;
    for (size_t i = from, end = from + length; i < end; ++i)
    {
        const char c = text[i];
        if (inString)
        {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > limit)
                return true;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return false;
}

void JSONMessageFramer::Break(std::string problem)
{
    mProblem = std::move(problem);
    mBuffer.clear();
    mBuffer.shrink_to_fit();
    mStart = 0;
}

bool JSONMessageFramer::SendAll(int socket, const std::string& bytes)
{
    size_t written = 0;
    while (written < bytes.size())
    {
        const ssize_t n = ::send(socket, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
        if (n > 0)
        {
            written += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            pollfd out{socket, POLLOUT, 0};
            if (::poll(&out, 1, 10000) > 0)
                continue;
        }
        return false;
    }
    return true;
}
