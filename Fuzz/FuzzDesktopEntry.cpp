// Reads arbitrary bytes as an installed application's desktop entry, for its name and its icon.
// An icon the lookup reports must be a file that exists; any crash, hang or undefined behaviour
// is a finding.
#include <cstdint>
#include <cstdlib>

#include <QFile>
#include <QFileInfo>

#include "FuzzSupport.h"
#include "MFramework/XApplicationIdentifier.h"
#include "Platform/ApplicationIcons.h"

namespace
{
QString gEntry;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gEntry = QString::fromStdString(QVFuzzPrivateFolder()) + QStringLiteral("/org.example.Fuzz.desktop");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QFile file(gEntry);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    if (auto icon = Platform::DesktopEntryIconFile(gEntry); icon && !QFileInfo(*icon).isFile())
        std::abort();
    const XApplicationIdentifier identity(gEntry);
    if (identity.GetName().isEmpty())
        std::abort();
    identity.GetXIcon();
    return 0;
}
