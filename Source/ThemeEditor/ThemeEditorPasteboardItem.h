// The theme pasteboard item: one palette's settings as a binary property list of their stored
// form under "com.tollmere.quavrel.themedpaletteinfo", beside a TIFF picture of the palette for
// other programs (offered as PNG too). Readers take only the dictionary. What comes off the
// clipboard is outside input: at most kMaximumBytes are decoded, anything but a dictionary is
// refused, and values are read type-strictly.
#pragma once

#include <optional>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVariantMap>

#include "MFramework/ThemedPaletteInfo.h"
#include "Platform/Pasteboard.h"

class ThemeEditorPasteboardItem
{
public:
    static const QString kType;
    static constexpr qsizetype kMaximumBytes = 64 * 1024;

    // The item's representations: the dictionary first, then the picture when there is one.
    static Platform::PasteboardContents Contents(const ThemedPaletteInfo& info, const QImage& picture);
    // The settings dictionary in the item's bytes; none for anything else.
    static std::optional<QVariantMap> DictionaryFromBytes(const QByteArray& bytes);
    // The settings a reader takes from the dictionary: loaded from the built-in defaults, and
    // always the target's own (never the Default palette's mark).
    static ThemedPaletteInfo SettingsFromDictionary(const QVariantMap& dictionary);
};
