#include "Actions/Sources/ActionImageSource.h"

#include <QFile>

#include "MFramework/TriggerClipboard.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/QVFormat.h"
#include "MFramework/CSClipboardDataSet.h"
#include "Utility/Files/FileReference.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Files/QVPathExtension.h"
#include "Utility/Text/QVDisplayText.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XPlistFields.h"
#include "XCAF/XPropertyList.h"

namespace
{

constexpr const char* kTypeNames[] = {"Image",          "Icon", "SystemClipboard", "TriggerClipboard",
                                      "NamedClipboard", "File", "Screen"};
constexpr PlistEnum<ActionImageSourceType> kTypes{kTypeNames, ActionImageSourceType::Image};

const QString kSourceKey = QStringLiteral("ImageSource");
const QString kImageKey = QStringLiteral("Image");
const QString kIconKey = QStringLiteral("Icon");
const QString kClipboardUIDKey = QStringLiteral("ImageNamedClipboardName");
const QString kClipboardNameKey = QStringLiteral("ImageNamedClipboardRedundandDisplayName");
const QString kPathKey = QStringLiteral("ImagePath");
const QString kScreenAreaKey = QStringLiteral("ImageScreenArea");

int Sign(int c)
{
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::optional<QVImage> ImageOf(const std::shared_ptr<XClipboardDataSet>& set)
{
    return set ? set->Image() : std::nullopt;
}

} // namespace

void ActionImageSource::SetClipboardUID(const QString& uid)
{
    mNamedClipboard.SetClipboardUID(uid);
    mNamedClipboard.UpdateClipboardReference(false);
}

void ActionImageSource::SaveToDictionary(QVariantMap& dictionary) const
{
    if (mType != ActionImageSourceType::Image)
        dictionary.insert(kSourceKey, kTypes.StoredName(mType));
    switch (mType)
    {
    case ActionImageSourceType::Image:
        if (mImage)
            dictionary.insert(kImageKey, mImage->EncodedData());
        break;
    case ActionImageSourceType::Icon:
        if (const QVariant saved = mIcon.GetSavedData(); saved.isValid())
            dictionary.insert(kIconKey, saved);
        break;
    case ActionImageSourceType::NamedClipboard:
        mNamedClipboard.SaveToDictionary(dictionary, kClipboardUIDKey, kClipboardNameKey);
        break;
    case ActionImageSourceType::File:
        dictionary.insert(kPathKey, mPath);
        break;
    case ActionImageSourceType::Screen:
        dictionary.insert(kScreenAreaKey, mScreenArea.CopyToPropertyList());
        break;
    default:
        break;
    }
}

void ActionImageSource::InitializeFromDictionary(const QVariantMap& dictionary)
{
    mType = kTypes.Read(dictionary.value(kSourceKey));
    switch (mType)
    {
    case ActionImageSourceType::Image:
    {
        const auto data = PlistData(dictionary.value(kImageKey));
        mImage = data ? QVImage::FromEncodedData(*data) : std::nullopt;
        break;
    }
    case ActionImageSourceType::Icon:
        if (dictionary.contains(kIconKey))
            mIcon = XIcon::FromSavedData(dictionary.value(kIconKey));
        break;
    case ActionImageSourceType::NamedClipboard:
        mNamedClipboard.InitializeFromDictionary(dictionary, kClipboardUIDKey, kClipboardNameKey);
        mNamedClipboard.UpdateClipboardReference(false);
        break;
    case ActionImageSourceType::File:
        mPath = PlistString(dictionary.value(kPathKey)).value_or(QString());
        break;
    case ActionImageSourceType::Screen:
    {
        // A broken area dictionary leaves the defaults rather than failing the whole action.
        const QVariant area = dictionary.value(kScreenAreaKey);
        mScreenArea.LoadFromPropertyList(PlistIsDictionary(area) ? area : QVariant());
        break;
    }
    default:
        break;
    }
}

QString ActionImageSource::GetActionDescriptionString() const
{
    const QString format =
        qvr::localized(QStringLiteral("qvActionImageSource%1").arg(QLatin1String(kTypeNames[int(mType)])));
    switch (mType)
    {
    case ActionImageSourceType::NamedClipboard:
        return QVFormat(format, mNamedClipboard.GetClipboardName());
    case ActionImageSourceType::File:
        return QVFormat(format, qvr::qvr_summaryText(mPath, 50));
    case ActionImageSourceType::Screen:
        return QVFormat(format, mScreenArea.GetDescription(false));
    default:
        return format;
    }
}

int ActionImageSource::CompareWithSame(const ActionImageSource& other) const
{
    if (mType != other.mType)
        return mType < other.mType ? -1 : 1;
    switch (mType)
    {
    case ActionImageSourceType::Image:
        if (mImage && other.mImage)
            return Sign(mImage->CompareData(*other.mImage));
        return mImage ? 1 : (other.mImage ? -1 : 0);
    case ActionImageSourceType::Icon:
        return Sign(mIcon.CompareWithSame(other.mIcon));
    case ActionImageSourceType::NamedClipboard:
        return Sign(mNamedClipboard.CompareWithSame(other.mNamedClipboard));
    case ActionImageSourceType::File:
        return Sign(qvr::pathStandardCompare(mPath, other.mPath));
    case ActionImageSourceType::Screen:
        return mScreenArea.CompareWithSame(other.mScreenArea);
    default:
        return 0;
    }
}

void ActionImageSource::AddMatchStrings(StringSearchee& searchee) const
{
    switch (mType)
    {
    case ActionImageSourceType::NamedClipboard:
        mNamedClipboard.AddMatchStrings(searchee);
        break;
    case ActionImageSourceType::File:
        searchee.Add(mPath);
        break;
    case ActionImageSourceType::Screen:
        for (const QString& text : mScreenArea.MatchStrings())
            searchee.Add(text);
        break;
    default:
        break;
    }
}

std::shared_ptr<XClipboardDataSet> ActionImageSource::ClipboardKindDataSet() const
{
    switch (mType)
    {
    case ActionImageSourceType::SystemClipboard:
        return XClipboardHistory::Get(0);
    case ActionImageSourceType::TriggerClipboard:
        return TriggerClipboard::GetClipboardDataSet(true);
    case ActionImageSourceType::NamedClipboard:
    {
        ClipboardReference reference(mNamedClipboard);
        reference.UpdateClipboardReference(false);
        const auto clip = reference.SafeGetClipboardDataSet();
        return clip ? clip->GetClipboardDataSet() : nullptr;
    }
    default:
        return nullptr;
    }
}

std::optional<QVImage> ActionImageSource::GetSourceResult(bool nominalResolution, bool includeShadows) const
{
    switch (mType)
    {
    case ActionImageSourceType::Image:
        return mImage;
    case ActionImageSourceType::Icon:
        return mIcon.GetImageForDisplay();
    case ActionImageSourceType::SystemClipboard:
    case ActionImageSourceType::TriggerClipboard:
    case ActionImageSourceType::NamedClipboard:
        return ImageOf(ClipboardKindDataSet());
    case ActionImageSourceType::File:
    {
        const auto path = FileReference::PathToActualPath(mPath);
        if (!path)
            return std::nullopt;
        QFile file(*path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        auto image = QVImage::FromEncodedData(file.readAll());
        return image && image->HasPixels() ? image : std::nullopt;
    }
    case ActionImageSourceType::Screen:
        if (QVResult<QVImage> image = mScreenArea.Capture(nominalResolution, includeShadows, nullptr))
            return std::move(image).value();
        return std::nullopt;
    }
    return std::nullopt;
}

std::shared_ptr<XClipboardDataSet> ActionImageSource::GetSourceResultClipboard(bool nominalResolution,
                                                                               bool includeShadows,
                                                                               bool allowFileReference) const
{
    std::shared_ptr<XClipboardDataSet> set;
    switch (mType)
    {
    case ActionImageSourceType::SystemClipboard:
    case ActionImageSourceType::TriggerClipboard:
    case ActionImageSourceType::NamedClipboard:
        set = ClipboardKindDataSet();
        break;
    case ActionImageSourceType::File:
        if (const auto path = FileReference::PathToActualPath(mPath))
            set = XClipboardDataSet::MakeSharedFromFile(*path, allowFileReference);
        break;
    case ActionImageSourceType::Icon:
        if (!mIcon.GetImageForDisplay())
            return nullptr;
        return XClipboardDataSet::MakeShared(mIcon);
    case ActionImageSourceType::Screen:
        if (const auto image = mScreenArea.Capture(nominalResolution, includeShadows, nullptr))
            return XClipboardDataSet::MakeShared(*image);
        return nullptr;
    default:
        return mImage ? XClipboardDataSet::MakeShared(*mImage) : nullptr;
    }
    return set && set->HasImage() ? set : nullptr;
}

void ActionImageSource::UpdateClipboardReference(bool reset)
{
    if (mType == ActionImageSourceType::NamedClipboard)
        mNamedClipboard.UpdateClipboardReference(reset);
}
