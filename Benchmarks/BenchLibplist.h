// The peer that our property-list writer is measured against: libplist writing the same tree in
// its binary form.
#pragma once

#include <benchmark/benchmark.h>

#include <plist/plist.h>

#include <QByteArray>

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
