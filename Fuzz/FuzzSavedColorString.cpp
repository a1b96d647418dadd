// Reads arbitrary texts as the colour kept inside texts ("QVCOLOR:" and its components). The
// bytes are read as UTF-8 and as raw UTF-16. Checked: a colour read with components in range is
// written back in a form that reads again, to the same components; any crash, hang or undefined
// behaviour is a finding.
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "Platform/Platform.h"
#include "Utility/Colors/QVColorForms.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QVFuzzPrivateFolder(); // a text that does not scan is logged
    Platform::RecordMainThread();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QVFuzzTexts(data, size, [](const QString& text) {
        (void)qvr::isSavableString(text);
        const std::optional<QVColor> colour = qvr::colorFromSavableString(text);
        // Components outside 0 to 255 are read as they are (an extended colour) and need not come
        // back the same.
        if (!colour || colour->Resolve().spec() != QColor::Rgb)
            return;
        const QString saved = qvr::savableString(*colour);
        const std::optional<QVColor> again = qvr::colorFromSavableString(saved);
        if (!qvr::isSavableString(saved) || !again || qvr::compareRGB(*colour, *again) != 0)
            std::abort();
    });
    return 0;
}
