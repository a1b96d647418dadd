// Reads arbitrary bytes as a WAV file for the pulse server's sample cache. Checked: what is read
// is a valid sample format with data no longer than the input; any crash, hang or undefined
// behaviour (a size that points past the bytes) is a finding.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "Platform/Pulse/PulseWave.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<Platform::PulseWave> wave = Platform::ReadPulseWave(bytes);
    if (wave && (!pa_sample_spec_valid(&wave->spec) || wave->data.isEmpty() || wave->data.size() > bytes.size()))
        std::abort();
    return 0;
}
