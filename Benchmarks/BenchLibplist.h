// The peers that our property-list code is measured against: libplist parsing a file in a
// default process of its own, and libplist writing the same tree in its binary form.
#pragma once

#include <benchmark/benchmark.h>

#include <plist/plist.h>

#include <cstdio>
#include <ctime>
#include <utility>

#include <QByteArray>
#include <QFile>
#include <QString>

// Parses `bytes` once with libplist, then times its binary write of that tree.
inline void LibplistBinaryWrite(benchmark::State& state, const QByteArray& bytes)
{
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    for (auto _ : state)
    {
        char* out = nullptr;
        uint32_t length = 0;
        plist_to_bin(root, &out, &length);
        benchmark::DoNotOptimize(out);
        plist_to_bin_free(out);
    }
    plist_free(root);
}

// Wall and CPU time of one libplist parse (and free) of `bytes`, in milliseconds.
inline std::pair<double, double> TimedLibplistParse(const QByteArray& bytes)
{
    timespec wall0, cpu0, wall1, cpu1;
    clock_gettime(CLOCK_MONOTONIC, &wall0);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    plist_free(root);
    clock_gettime(CLOCK_MONOTONIC, &wall1);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
    const auto ms = [](const timespec& a, const timespec& b)
    { return double(b.tv_sec - a.tv_sec) * 1e3 + double(b.tv_nsec - a.tv_nsec) / 1e6; };
    return {ms(wall0, wall1), ms(cpu0, cpu1)};
}

// The child's part: parse the file twice in this fresh, untuned process and print both times
// (cold wall, cold CPU, warm wall, warm CPU).
inline int RunLibplistPeer(const char* path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = file.readAll();
    const auto cold = TimedLibplistParse(bytes);
    const auto warm = TimedLibplistParse(bytes);
    std::printf("%f %f %f %f\n", cold.first, cold.second, warm.first, warm.second);
    return 0;
}
