// Reads arbitrary bytes as an installed desktop entry, as the installed-applications list reads
// other packages' files. An entry shown as an application needs the "[Desktop Entry]" group and
// its Type line; any crash or undefined behaviour is a finding.
#include <cstdint>
#include <cstdlib>

#include <QByteArrayView>

#include "MFramework/CopyAllApplications.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    const CopyAllApplications::EntryFacts facts = CopyAllApplications::ReadDesktopEntry(input);
    if (facts.application && (!input.contains("[Desktop Entry]") || !input.contains("Application")))
        std::abort();
    return 0;
}
