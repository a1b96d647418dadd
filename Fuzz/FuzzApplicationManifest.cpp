// Reads arbitrary bytes as an application folder's signed manifest. A manifest that is accepted
// must name only relative paths without "." or ".." components and only link targets that are
// relative; any crash, hang or undefined behaviour is a finding.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QList>

#include "Utility/Files/ApplicationSignature.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QVResult<ApplicationSignature::Manifest> manifest = ApplicationSignature::ParseManifest(bytes);
    if (!manifest)
        return 0;
    for (const auto& [path, entry] : *manifest)
    {
        if (path.isEmpty() || path.startsWith('/') || path.contains('\0'))
            std::abort();
        for (const QByteArray& part : path.split('/'))
            if (part.isEmpty() || part == "." || part == "..")
                std::abort();
        if (entry.link ? (entry.value.isEmpty() || entry.value.startsWith('/')) : entry.value.size() != 32)
            std::abort();
    }
    return 0;
}
