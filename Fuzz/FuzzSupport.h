// What every fuzz target needs around the code under test.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <stdlib.h>

#include <QString>

// A fresh private folder that HOME, the XDG folders and TMPDIR point into, so that log files and
// other files the code writes stay out of the user's folders. Call from LLVMFuzzerInitialize.
inline std::string QVFuzzPrivateFolder()
{
    char folder[] = "/tmp/quavrel-fuzz-XXXXXX";
    if (!mkdtemp(folder))
        std::abort();
    const std::string root = folder;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "TMPDIR"})
        ::setenv(name, root.c_str(), 1);
    return root;
}

// Hands the input to `check` twice: read as UTF-8, and its bytes taken as UTF-16 code units (so
// that lone surrogates and every other unit reach the code too).
template <typename Check>
void QVFuzzTexts(const uint8_t* data, size_t size, Check check)
{
    check(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    QString units(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(units.data(), data, size_t(units.size()) * 2);
    check(units);
}
