// Parses arbitrary bytes as the kernel's mount table. Every name it reports must be non-empty
// and free of the separators the table escapes; any crash, hang or undefined behaviour is a
// finding.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "Platform/MountedVolumes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& name : Platform::MountedVolumes::ParseMountInfo(input))
        if (name.isEmpty() || (name != QStringLiteral("/") && name.contains(QLatin1Char('/'))))
            std::abort();
    return 0;
}
