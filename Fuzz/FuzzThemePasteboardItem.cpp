// The theme pasteboard item as another program may put it on the clipboard: arbitrary bytes
// under the theme type. What the readers take must be a dictionary turned into explicit
// settings that store and load back unchanged. Any crash, hang, leak or broken invariant is a
// finding.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "FuzzSupport.h"
#include "Platform/Platform.h"
#include "ThemeEditor/ThemeEditorPasteboardItem.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QVFuzzPrivateFolder();
    Platform::RecordMainThread();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QVariantMap> dictionary = ThemeEditorPasteboardItem::DictionaryFromBytes(bytes);
    if (!dictionary)
        return 0;
    if (bytes.size() > ThemeEditorPasteboardItem::kMaximumBytes)
        std::abort();
    const ThemedPaletteInfo settings = ThemeEditorPasteboardItem::SettingsFromDictionary(*dictionary);
    if (settings.mUseDefaultInstead)
        std::abort();
    const QVariantMap stored = settings.GetPropertyList();
    if (!(ThemedPaletteInfo(stored) == settings))
        std::abort();
    return 0;
}
