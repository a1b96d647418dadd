#include "SoundEffects.h"

#include <array>
#include <cmath>

#include <QFile>

#include "Defines/QVPreferences.h"
#include "Platform/Clock.h"
#include "Platform/SoundPlayer.h"
#include "Utility/Colors/NamedColors.h"

namespace
{
constexpr const char* kResources[] = {"RecordingTick.wav", "RecordingTock.wav", "Received.wav", "SendComplete.wav",
                                      "Copied.wav"};
constexpr int kCount = std::size(kResources);
// Seconds from 1970 to 2001, the clock's absolute-time origin.
constexpr double kSince1970 = 978307200.0;

struct Slot
{
    uint32_t id = 0;
    bool created = false;
};
std::array<Slot, kCount> sSlots;
std::function<std::optional<QByteArray>(const QString&)> sReader;

int IndexOf(SoundEffect effect)
{
    const int index = static_cast<int>(effect) - 1;
    return index >= 0 && index < kCount ? index : 0;
}

std::optional<QByteArray> ReadResource(const QString& name)
{
    if (sReader)
        return sReader(name);
    QFile file(QStringLiteral(":/Sounds/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool Create(SoundEffect effect)
{
    Slot& slot = sSlots[IndexOf(effect)];
    if (slot.created)
        return true;
    const QString name = SoundEffects::ResourceName(effect);
    const std::optional<QByteArray> wav = ReadResource(name);
    if (!wav)
        return false;
    const QVResult<uint32_t> id = Platform::SoundPlayer::Current().Create(name, *wav);
    if (!id)
        return false;
    slot.id = id.value();
    slot.created = true;
    return true;
}

void PreloadFrom(int index)
{
    SoundEffects::Preload(static_cast<SoundEffect>(index + 1));
    if (index + 1 < kCount)
        Platform::Clock::Get().After(0.3, [index] { PreloadFrom(index + 1); });
}
} // namespace

namespace SoundEffects
{
QString ResourceName(SoundEffect effect)
{
    return QString::fromLatin1(kResources[IndexOf(effect)]);
}

void Play(SoundEffect effect)
{
    if (!Create(effect))
        return;
    (void)Platform::SoundPlayer::Current().Play(sSlots[IndexOf(effect)].id);
}

bool Preload(SoundEffect effect)
{
    return Create(effect);
}

void PreloadAll()
{
    Platform::Clock::Get().After(1.0, [] { PreloadFrom(0); });
}

void SetResourceReaderForTesting(std::function<std::optional<QByteArray>(const QString& name)> reader)
{
    sReader = std::move(reader);
}

void ResetForTesting()
{
    sSlots = {};
    sReader = nullptr;
}
} // namespace SoundEffects

namespace RecordingUtils
{
float BlinkFraction(double secondsSince1970)
{
    double whole = 0;
    double x = std::modf(secondsSince1970 * 0.5, &whole);
    if (x > 0.5)
        x = 1.0 - x;
    return static_cast<float>(2.0 * x);
}

QColor Current()
{
    return NamedColors::recordingBackgroundBlended(BlinkFraction(Platform::Clock::Get().AbsoluteTime() + kSince1970));
}

QColor Paused()
{
    return NamedColors::recordingPaused().Resolve();
}

void PlayTick(bool alternate, bool preloadOnly)
{
    if (preloadOnly)
    {
        SoundEffects::Preload(SoundEffect::RecordingTick);
        SoundEffects::Preload(SoundEffect::RecordingTock);
        return;
    }
    if (QVPreferences::GetBoolean(QVPreferences::kSilenceRecordingSoundsID, false))
        return;
    SoundEffects::Play(alternate ? SoundEffect::RecordingTock : SoundEffect::RecordingTick);
}
} // namespace RecordingUtils
