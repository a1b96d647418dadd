// The interface sounds that the applications carry as resources, each made ready once through
// the installed sound player; a sound that cannot be made ready is tried again on the next call.
#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QtGui/QColor>

enum class SoundEffect
{
    RecordingTick = 1,
    RecordingTock = 2,
    Received = 3,
    SendComplete = 4,
    Copied = 5,
};

namespace SoundEffects
{
// The resource file name; values outside the table use the first effect's.
QString ResourceName(SoundEffect effect);
void Play(SoundEffect effect);
// Whether the effect's sound is ready.
bool Preload(SoundEffect effect);
// One second from now, the first effect, then each next one 0.3 seconds after the last. Main
// thread.
void PreloadAll();

// Reads a sound resource by file name (tests make one missing); nullptr restores the built-in.
void SetResourceReaderForTesting(std::function<std::optional<QByteArray>(const QString& name)> reader);
void ResetForTesting();
} // namespace SoundEffects

namespace RecordingUtils
{
// The recording indicator's blinking colour for now: a blend that rises over one second and
// falls over the next.
QColor Current();
QColor Paused();
// With `preloadOnly` readies both ticks and plays nothing; otherwise plays one unless the
// recording sounds are silenced.
void PlayTick(bool alternate, bool preloadOnly);
// The blend fraction at `secondsSince1970`.
float BlinkFraction(double secondsSince1970);
} // namespace RecordingUtils
