// Cuts the byte stream between the engine and its HTML prompt helper into messages: each is a
// 4-byte length (most significant byte first) and that many bytes of one JSON object. Both ends
// read what the other wrote, so each end treats the stream as outside input: a length above the
// bound, a text that is not JSON, JSON nested deeper than nlohmann parses safely, or a value that
// is not an object breaks the stream for good, and the reader closes its end. A broken stream
// never holds the announced bytes: the length is refused before they are read.
//
// Plain C++ and nlohmann only, so the helper program compiles this one file without the layers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class JSONMessageFramer
{
public:
    static constexpr size_t kMaxMessageBytes = size_t(64) * 1024 * 1024;
    static constexpr int kMaxNesting = 512;

    // Bytes as they arrive, in any pieces. Ignored once broken.
    void Append(const char* data, size_t size);
    // The next whole message, when the bytes so far hold one; nothing when more are needed or the
    // stream is broken.
    std::optional<nlohmann::json> Take();
    bool IsBroken() const { return !mProblem.empty(); }
    // Why the stream broke ("" while it is whole).
    const std::string& Problem() const { return mProblem; }
    // Bytes held that no message has taken yet.
    size_t Pending() const { return mBuffer.size() - mStart; }

    // The bytes of one message; nothing when the object's text exceeds the bound.
    static std::optional<std::string> Frame(const nlohmann::json& object);
    // Sends `bytes` whole over a non-blocking socket: an interrupted send goes on, a full socket
    // is waited for (ten seconds at a time). False when the other end takes no more.
    static bool SendAll(int socket, const std::string& bytes);
    // Whether the text nests arrays and objects deeper than `limit` (strings are skipped, so
    // brackets inside them do not count).
    static bool NestsDeeperThan(const std::string& text, size_t from, size_t length, int limit);

private:
    void Break(std::string problem);

    std::string mBuffer;
    size_t mStart = 0;
    std::string mProblem;
};
