#include "ThemeEditor/ThemeEditorPasteboardItem.h"

#include "Utility/Images/QVImage.h"
#include "Utility/Images/QVImageExtensions.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

const QString ThemeEditorPasteboardItem::kType = QStringLiteral("com.tollmere.quavrel.themedpaletteinfo");

Platform::PasteboardContents ThemeEditorPasteboardItem::Contents(const ThemedPaletteInfo& info, const QImage& picture)
{
    ThemedPaletteInfo explicitInfo = info;
    explicitInfo.mUseDefaultInstead = false;
    Platform::PasteboardContents contents;
    if (QVResult<QByteArray> bytes = PlistToData(explicitInfo.GetPropertyList()))
        contents.push_back({kType, *bytes});
    if (!picture.isNull())
        contents.push_back({QStringLiteral("image/tiff"), QByteArray(),
                            std::make_shared<const Platform::PasteboardDeferredBytes>(
                                [picture]
                                {
                                    const std::optional<QVImage> image = QVImage::FromQImage(picture);
                                    return image ? qvr::qvr_compressedTIFFRepresentation(*image) : QByteArray();
                                })});
    return contents;
}

std::optional<QVariantMap> ThemeEditorPasteboardItem::DictionaryFromBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > kMaximumBytes)
        return std::nullopt;
    const QVResult<QVariant> value = PlistFromData(bytes);
    if (!value)
        return std::nullopt;
    return PlistDictionary(*value);
}

ThemedPaletteInfo ThemeEditorPasteboardItem::SettingsFromDictionary(const QVariantMap& dictionary)
{
    ThemedPaletteInfo info(dictionary);
    if (info.mUseDefaultInstead)
        QVAssertFailed("!info.mUseDefaultInstead");
    info.mUseDefaultInstead = false;
    return info;
}
