// An output of a private pulse server as another client of the server hears it: its monitor
// recorded by parec (16-bit mono at kRecordedRate), and where in the recording there was sound.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <QByteArray>
#include <QProcess>
#include <QString>

#include "OutsidePrograms.h"
#include "TestSupport.h"

namespace TestSupport
{
inline constexpr int kRecordedRate = 22050;
// Below this a sample counts as silence (the monitor of an idle null output gives zeros).
inline constexpr int kSilence = 300;

// Where sound is heard in 16-bit mono samples: from the first to the last sample above silence.
struct Heard
{
    qsizetype first = -1;
    qsizetype last = -1;
    int peak = 0;
    double Seconds() const { return first < 0 ? 0 : double(last - first + 1) / kRecordedRate; }
};

inline Heard HeardIn(const QByteArray& bytes)
{
    Heard heard;
    const qsizetype count = bytes.size() / 2;
    for (qsizetype i = 0; i < count; ++i)
    {
        int16_t sample;
        std::memcpy(&sample, bytes.constData() + 2 * i, 2);
        const int level = std::abs(int(sample));
        if (level <= kSilence)
            continue;
        if (heard.first < 0)
            heard.first = i;
        heard.last = i;
        heard.peak = std::max(heard.peak, level);
    }
    return heard;
}

// An output's monitor recorded from the time it is made, with short fragments so what was heard
// arrives soon.
class MonitorRecording
{
public:
    MonitorRecording(const QString& server, const QString& output)
    {
        mParec.start(OutsideProgram("parec"),
                     {QStringLiteral("-s"), server, QStringLiteral("-d"), output + QStringLiteral(".monitor"),
                      QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                      QStringLiteral("--rate=%1").arg(kRecordedRate), QStringLiteral("--channels=1"),
                      QStringLiteral("--latency-msec=20")});
    }
    ~MonitorRecording()
    {
        mParec.kill();
        mParec.waitForFinished(5000);
    }
    bool Started() { return mParec.waitForStarted(10000); }
    // Has the recording run until the monitor has given `seconds` of samples.
    bool WaitFor(double seconds)
    {
        return RunMainLoopUntil(
            [&]
            {
                mSamples += mParec.readAllStandardOutput();
                return mSamples.size() >= qsizetype(seconds * kRecordedRate) * 2;
            },
            30);
    }
    // Records until sound has been heard and then `quiet` seconds of silence have followed it.
    Heard UntilQuietAfterSound(double quiet)
    {
        Heard heard;
        RunMainLoopUntil(
            [&]
            {
                mSamples += mParec.readAllStandardOutput();
                heard = HeardIn(mSamples);
                return heard.first >= 0 && mSamples.size() / 2 - heard.last >= qsizetype(quiet * kRecordedRate);
            },
            30);
        return heard;
    }
    // Records until sound has been heard for `seconds`, and answers what was heard then.
    Heard UntilHeardFor(double seconds)
    {
        Heard heard;
        RunMainLoopUntil(
            [&]
            {
                mSamples += mParec.readAllStandardOutput();
                heard = HeardIn(mSamples);
                return heard.Seconds() >= seconds;
            },
            30);
        return heard;
    }

private:
    QProcess mParec;
    QByteArray mSamples;
};
} // namespace TestSupport
