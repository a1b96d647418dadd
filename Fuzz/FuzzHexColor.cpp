// Reads arbitrary texts as the web's hexadecimal colour form, with or without "#". The bytes are
// read as UTF-8 and as raw UTF-16. Checked: a colour that is read is written in a form that
// reads back to the same red, green and blue; any crash, hang or undefined behaviour is a finding.
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "Platform/Platform.h"
#include "Utility/Colors/QVColorForms.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QVFuzzPrivateFolder();
    Platform::RecordMainThread();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QVFuzzTexts(data, size, [](const QString& text) {
        const std::optional<QColor> colour = qvr::colorFromCSSColor(text);
        if (!colour)
            return;
        if (!colour->isValid())
            std::abort();
        const std::optional<QColor> again = qvr::colorFromCSSColor(qvr::cssColor(QVColor(*colour)));
        if (!again || again->red() != colour->red() || again->green() != colour->green() ||
            again->blue() != colour->blue())
            std::abort();
    });
    return 0;
}
