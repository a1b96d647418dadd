// Cuts the bytes of one web server connection into what the request handler takes: a header
// block up to and including its empty line (CR LF CR LF), then, when the handler announces one,
// a body of exactly that many bytes. Bytes past a frame stay for the next one (a pipelined
// request). It never holds more than the frame in hand may need: the caller reads at most
// Room() bytes from its socket before asking for the next frame, so a peer that sends without
// end only fills its own send buffer.
#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>

class WebRequestFramer
{
public:
    explicit WebRequestFramer(qsizetype maxHeaderBytes) : mMaxHeaderBytes(maxHeaderBytes) {}

    struct Frame
    {
        QByteArray bytes;
        // False for a header block cut at the bound without its empty line (the handler answers
        // it 400 and closes).
        bool complete = true;
        bool isBody = false;
    };

    // How many more bytes the frame in hand may take.
    qsizetype Room() const
    {
        const qsizetype limit = mBodyLength ? qsizetype(*mBodyLength) : mMaxHeaderBytes + 4;
        return limit > mBuffer.size() ? limit - mBuffer.size() : 0;
    }
    // At most Room() bytes.
    void Append(const QByteArray& bytes) { mBuffer += bytes; }

    // The next whole frame, when the bytes so far hold one.
    std::optional<Frame> Take()
    {
        if (mBodyLength)
        {
            const qsizetype length = qsizetype(*mBodyLength);
            if (mBuffer.size() < length)
                return std::nullopt;
            Frame frame{mBuffer.left(length), true, true};
            mBuffer.remove(0, length);
            mBodyLength.reset();
            return frame;
        }
        const qsizetype end = mBuffer.indexOf("\r\n\r\n", mSearchFrom);
        if (end >= 0)
        {
            Frame frame{mBuffer.left(end + 4)};
            mBuffer.remove(0, end + 4);
            mSearchFrom = 0;
            return frame;
        }
        if (mBuffer.size() >= mMaxHeaderBytes + 4)
        {
            Frame frame{mBuffer, false};
            mBuffer.clear();
            mSearchFrom = 0;
            return frame;
        }
        // A header arriving a byte at a time is not searched from its start each time.
        mSearchFrom = std::max<qsizetype>(0, mBuffer.size() - 3);
        return std::nullopt;
    }

    // After a header: the next frame is a body of `length` bytes (not 0).
    void ExpectBody(uint32_t length)
    {
        mBodyLength = length;
        mSearchFrom = 0;
    }

    qsizetype Buffered() const { return mBuffer.size(); }

private:
    qsizetype mMaxHeaderBytes;
    QByteArray mBuffer;
    qsizetype mSearchFrom = 0;
    std::optional<uint32_t> mBodyLength;
};
