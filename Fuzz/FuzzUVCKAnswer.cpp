// Reads arbitrary bytes as the update server's answer on both channels. A version that comes out
// must be one the digits of a version line spell; any crash, hang or undefined behaviour is a
// finding.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "Utility/Network/UVCKAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const bool testChannel : {false, true})
    {
        const std::optional<UVCKAnswer> answer = UVCKAnswer::Parse(body, testChannel);
        if (answer && answer->version != 0 && !body.contains(testChannel ? "TestVersion:" : "ReleaseVersion:"))
            std::abort();
        if (answer && answer->downloadURL.size() > body.size())
            std::abort();
    }
    return 0;
}
