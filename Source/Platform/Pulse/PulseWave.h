// The sound of a WAV file as the pulse server takes it. The bytes come from files, so every
// size in them is checked against the bytes that are there.
#pragma once

#include <optional>

#include <QByteArray>

#include <pulse/sample.h>

namespace Platform
{
struct PulseWave
{
    pa_sample_spec spec{};
    QByteArray data;
};

// The PCM format and data of 8- or 16-bit PCM WAV bytes; nullopt for anything else.
std::optional<PulseWave> ReadPulseWave(const QByteArray& wav);
} // namespace Platform
