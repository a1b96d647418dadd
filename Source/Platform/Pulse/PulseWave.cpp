#include "Platform/Pulse/PulseWave.h"

namespace Platform
{
std::optional<PulseWave> ReadPulseWave(const QByteArray& wav)
{
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE")
        return std::nullopt;
    PulseWave wave;
    bool haveFormat = false;
    qsizetype at = 12;
    const auto u16 = [&wav](qsizetype i) { return quint16(uchar(wav[i]) | uchar(wav[i + 1]) << 8); };
    const auto u32 = [&](qsizetype i) { return quint32(u16(i) | quint32(u16(i + 2)) << 16); };
    while (at + 8 <= wav.size())
    {
        const QByteArray id = wav.mid(at, 4);
        const quint32 size = u32(at + 4);
        const qsizetype body = at + 8;
        if (size > quint32(wav.size() - body))
            return std::nullopt;
        if (id == "fmt " && size >= 16)
        {
            const quint16 format = u16(body), channels = u16(body + 2), bits = u16(body + 14);
            if (format != 1 || channels == 0 || channels > 8 || (bits != 8 && bits != 16))
                return std::nullopt;
            wave.spec.format = bits == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
            wave.spec.channels = uint8_t(channels);
            wave.spec.rate = u32(body + 4);
            haveFormat = pa_sample_spec_valid(&wave.spec);
        }
        else if (id == "data")
            wave.data = wav.mid(body, size);
        at = body + size + (size & 1);
    }
    if (!haveFormat || wave.data.isEmpty())
        return std::nullopt;
    return wave;
}
} // namespace Platform
