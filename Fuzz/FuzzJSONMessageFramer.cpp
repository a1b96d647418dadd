// Feeds arbitrary bytes in arbitrary pieces to the framer of the HTML prompt helper's pipe, as a
// peer's socket delivers them. It must never hold more than one message's bound plus a read,
// must stay broken once broken, and every message it hands out must be an object that frames
// back to a stream it reads again as the same object; any crash, hang, leak, undefined
// behaviour or disagreement is a finding.
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "Utility/Network/JSONMessageFramer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QVFuzzPrivateFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t steer = data[0];
    const char* bytes = reinterpret_cast<const char*>(data) + 1;
    const size_t length = size - 1;
    JSONMessageFramer framer;
    size_t at = 0;
    int round = 0;
    bool wasBroken = false;
    while (at < length)
    {
        const size_t piece = std::min(length - at, size_t(1 + ((steer >> (round++ % 8)) & 7) * 97));
        framer.Append(bytes + at, piece);
        at += piece;
        while (std::optional<nlohmann::json> message = framer.Take())
        {
            if (!message->is_object() || wasBroken)
                std::abort();
            const std::optional<std::string> again = JSONMessageFramer::Frame(*message);
            if (!again)
                std::abort();
            JSONMessageFramer reader;
            reader.Append(again->data(), again->size());
            const std::optional<nlohmann::json> back = reader.Take();
            if (!back || *back != *message || reader.Pending() != 0)
                std::abort();
        }
        if (wasBroken && !framer.IsBroken())
            std::abort();
        wasBroken = framer.IsBroken();
        if (framer.Pending() > JSONMessageFramer::kMaxMessageBytes + 4 + length)
            std::abort();
    }
    return 0;
}
