// Feeds arbitrary bytes to the web server's request framer in arbitrary pieces, announcing bodies
// of arbitrary lengths after some headers, as a connection does. The framer must never take more
// than its room, never hold more than one frame's bound, hand out every byte exactly once and in
// order, and cut a complete header block right after its first empty line; any crash, hang,
// leak, undefined behaviour or disagreement is a finding.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "FuzzSupport.h"
#include "Utility/Network/WebRequestFramer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QVFuzzPrivateFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first bytes steer: the header bound, then the piece sizes and body lengths.
    const qsizetype bound = 8 + data[0] % 64;
    const uint8_t steer = data[1];
    const QByteArray input(reinterpret_cast<const char*>(data) + 2, qsizetype(size - 2));
    WebRequestFramer framer(bound);
    QByteArray handedOut;
    qsizetype at = 0;
    int round = 0;
    while (true)
    {
        if (std::optional<WebRequestFramer::Frame> frame = framer.Take())
        {
            if (!frame->isBody)
            {
                const qsizetype end = frame->bytes.indexOf("\r\n\r\n");
                if (frame->complete && end != frame->bytes.size() - 4)
                    std::abort();
                if (!frame->complete && (end >= 0 || frame->bytes.size() != bound + 4))
                    std::abort();
                // Some headers announce a body.
                if ((steer >> (round % 8)) & 1)
                    framer.ExpectBody(1 + uint32_t(frame->bytes.size() * 3 % 97));
            }
            handedOut += frame->bytes;
            ++round;
            continue;
        }
        const qsizetype room = framer.Room();
        if (room <= 0)
            std::abort(); // no frame and no room: the connection would stall
        if (at >= input.size())
            break;
        const qsizetype piece = std::min<qsizetype>({room, input.size() - at, 1 + (at * 7 + steer) % 13});
        framer.Append(input.mid(at, piece));
        at += piece;
        if (framer.Buffered() > std::max<qsizetype>(bound + 4, 97))
            std::abort();
    }
    if (handedOut.size() + framer.Buffered() != input.size() || !input.startsWith(handedOut))
        std::abort();
    return 0;
}
