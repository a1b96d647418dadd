// Reads arbitrary bytes as the colour catalogue (JSON: a name to its light and dark values).
// Checked: every entry read has two valid colours; any crash, hang or undefined behaviour is a
// finding.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "FuzzSupport.h"
#include "Platform/Platform.h"
#include "Utility/Colors/NamedColors.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QVFuzzPrivateFolder();
    Platform::RecordMainThread();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray json(reinterpret_cast<const char*>(data), qsizetype(size));
    const NamedColors::Catalogue catalogue = NamedColors::ReadCatalogue(json);
    for (const NamedColors::CatalogueColor& colour : catalogue)
        if (!colour.light.isValid() || !colour.dark.isValid())
            std::abort();
    return 0;
}
