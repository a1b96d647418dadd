#include "Actions/StreamDeck/AStreamDeckSetImage.h"

#include <cmath>

#include <QFile>

#include "Actions/Executor/HExecuteActionListManager.h"
#include "Actions/StreamDeck/StreamDeckMessages.h"
#include "Macros/MMacroSerializedObject.h"
#include "MFramework/QVIconRegistry.h"
#include "MFramework/XClipboardDataSet.h"
#include "Utility/Files/FileReference.h"
#include "Utility/Images/QVImage.h"
#include "Utility/Images/QVImageExtensions.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVDisplayText.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kFromTypeKey = QStringLiteral("FromType");
const QString kMacroUIDKey = QStringLiteral("MacroUID");
const QString kTargetPrefix = QStringLiteral("Target");
const QString kIconKey = QStringLiteral("Icon");
const QString kPathKey = QStringLiteral("Path");
constexpr double kSide = 144;

std::optional<QVImage> ImageOfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<QVImage> image = QVImage::FromEncodedData(file.readAll());
    // Decoded now, under the readers' allocation limit.
    if (!image || !image->HasPixels() || image->PixelSize().isEmpty())
        return std::nullopt;
    return image;
}
} // namespace

QV_DEFINE_ACTION_MAKER(AStreamDeckSetImage)
{
    Q_UNUSED(kind);
    return std::make_unique<AStreamDeckSetImage>();
}

const PlistFields<AStreamDeckSetImage>& AStreamDeckSetImage::Fields()
{
    static const PlistFields<AStreamDeckSetImage> fields{
        PlistKey<&AStreamDeckSetImage::mButtonID>(QStringLiteral("ButtonID"), StreamDeckMessages::kDefaultButtonID,
                                                  PlistWrite::Always),
    };
    return fields;
}

void AStreamDeckSetImage::CopyOtherMembers(const AStreamDeckSetImage& from)
{
    mFrom = from.mFrom;
    mMacroUID = from.mMacroUID;
    mClipboard = from.mClipboard;
    mIcon = from.mIcon;
    mPath = from.mPath;
}

void AStreamDeckSetImage::SaveOtherKeys(QVariantMap& dictionary) const
{
    dictionary.insert(kFromTypeKey, kStreamDeckSetImageFromTypes.StoredName(mFrom));
    switch (mFrom)
    {
    case StreamDeckSetImageFromType::Macro:
        dictionary.insert(kMacroUIDKey, mMacroUID);
        break;
    case StreamDeckSetImageFromType::Clipboard:
        mClipboard.SaveToDictionary(dictionary, kTargetPrefix);
        break;
    case StreamDeckSetImageFromType::Icon:
        if (const QVariant saved = mIcon.GetSavedData(); saved.isValid())
            dictionary.insert(kIconKey, saved);
        break;
    case StreamDeckSetImageFromType::File:
        dictionary.insert(kPathKey, mPath);
        break;
    default:
        break;
    }
}

void AStreamDeckSetImage::LoadOtherKeys(const QVariantMap& dictionary)
{
    const std::optional<StreamDeckSetImageFromType> from = kStreamDeckSetImageFromTypes.Find(dictionary.value(kFromTypeKey));
    if (!from)
        throw XException(QStringLiteral("good"), __FILE__, __LINE__);
    mFrom = *from;
    switch (mFrom)
    {
    case StreamDeckSetImageFromType::Macro:
        if (const std::optional<QString> uid = PlistString(dictionary.value(kMacroUIDKey)))
            mMacroUID = *uid;
        else
            throw XException(QStringLiteral("dictionary->Get( CFSTR(\"MacroUID\"), value )"), __FILE__, __LINE__);
        break;
    case StreamDeckSetImageFromType::Clipboard:
        mClipboard.InitializeFromDictionary(dictionary, kTargetPrefix);
        break;
    case StreamDeckSetImageFromType::Icon:
        if (dictionary.contains(kIconKey))
            mIcon = XIcon::FromSavedData(dictionary.value(kIconKey));
        break;
    case StreamDeckSetImageFromType::File:
        mPath = PlistString(dictionary.value(kPathKey)).value_or(QString(""));
        break;
    default:
        break;
    }
}

void AStreamDeckSetImage::SetButtonID(const QString& buttonID)
{
    QVAssertText(!buttonID.isNull(), "inButtonID");
    mButtonID = buttonID.trimmed();
}

QString AStreamDeckSetImage::InternalGetActionDescriptionString() const
{
    const QString name = QString::fromLatin1(kStreamDeckSetImageFromTypeNames[int(mFrom)]);
    QString from = qvr::localized(QStringLiteral("aStreamDeckSetImage_To") + name);
    switch (mFrom)
    {
    case StreamDeckSetImageFromType::Macro:
        if (const MMacroSerializedObject* macro = MMacroSerializedObject::FindObjectByUID(mMacroUID))
            from = QVFormat(from, macro->GetName());
        else
            from = qvr::localized(QStringLiteral("aStreamDeckSetImage_ToMacroUnknown"));
        break;
    case StreamDeckSetImageFromType::Clipboard:
        from = QVFormat(from, mClipboard.GetDisplayName());
        break;
    case StreamDeckSetImageFromType::File:
        from = QVFormat(qvr::localized(QStringLiteral("aStreamDeckSetImage_ToFile")), qvr::qvr_summaryText(mPath, 50));
        break;
    default:
        break;
    }
    return QVFormat(qvr::localized(QStringLiteral("aStreamDeckSetImage_DescriptionFormat")), mButtonID, from);
}

void AStreamDeckSetImage::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    if (mFrom == StreamDeckSetImageFromType::File)
        searchee.Add(mPath);
    else if (mFrom == StreamDeckSetImageFromType::Clipboard)
        mClipboard.AddMatchStrings(searchee);
}

std::optional<QVImage> AStreamDeckSetImage::ButtonPicture(const QVImage& image)
{
    QSizeF size = qvr::pixelSize(image);
    double width = size.width();
    double height = size.height();
    if (width < 1 || height < 1)
    {
        const QSizeF points = image.PointSize();
        const double longer = std::max(points.width(), points.height());
        if (longer <= 0)
            return std::nullopt;
        width = std::round(points.width() * kSide / longer);
        height = std::round(points.height() * kSide / longer);
    }
    double factor = 1;
    if (width > kSide)
        factor = kSide / width;
    if (height * factor > kSide)
        factor = kSide / height;
    const QSizeF pixels(std::round(width * factor), std::round(height * factor));
    return image.IsTemplate() ? qvr::qvr_templateImageWithSize(image, pixels) : qvr::imageWithPixelSize(image, pixels);
}

QString AStreamDeckSetImage::ImageText(const QVImage& image)
{
    return QStringLiteral("data:image/tiff;base64,") +
           QString::fromLatin1(qvr::qvr_compressedTIFFRepresentation(image).toBase64());
}

QVResult<std::optional<QVImage>> AStreamDeckSetImage::SourcePicture() const
{
    switch (mFrom)
    {
    case StreamDeckSetImageFromType::Default:
        return std::optional<QVImage>();
    case StreamDeckSetImageFromType::ThisMacro:
    case StreamDeckSetImageFromType::Macro:
    {
        const QString uid =
            mFrom == StreamDeckSetImageFromType::ThisMacro ? HExecuteActionListManager::ExecutingMacroUUID() : mMacroUID;
        const MMacroSerializedObject* macro = MMacroSerializedObject::FindObjectByUID(uid);
        if (!macro)
            return QVFailure(QVFormat("Set Image could not find macro for UID “%@”", uid));
        return macro->GetXIcon().GetImageForDisplay();
    }
    case StreamDeckSetImageFromType::Clipboard:
    {
        const std::shared_ptr<XClipboardDataSet> set = mClipboard.GetClipboardDataSet();
        if (!set)
            return QVFailure(QVFormat("Set Image could not read %@", mClipboard.GetDisplayName()));
        std::optional<QVImage> image = set->Image();
        if (!image)
            return QVFailure(QVFormat("Set Image could not get image from %@", mClipboard.GetDisplayName()));
        return image;
    }
    case StreamDeckSetImageFromType::Icon:
        return mIcon.Defined() ? mIcon.GetImageForDisplay() : XIcon(QVIconRegistry::kQuavrel).GetImageForDisplay();
    case StreamDeckSetImageFromType::File:
    {
        const std::optional<QString> path = FileReference::PathToActualPath(mPath);
        std::optional<QVImage> image = path ? ImageOfFile(*path) : std::nullopt;
        if (!image)
            return QVFailure(QVFormat("Set Image could not get image from file %@", mPath));
        return image;
    }
    }
    return std::optional<QVImage>();
}

float AStreamDeckSetImage::DoAction()
{
    float credit = 0;
    const QString buttonID = StreamDeckMessages::ExpandedButtonID(mButtonID, &credit);
    credit += 0.02f;
    const QVResult<std::optional<QVImage>> picture = SourcePicture();
    if (!picture)
    {
        ThisActionFailed(picture.error());
        return credit;
    }
    QString text = QStringLiteral("");
    if (*picture)
        if (const std::optional<QVImage> sized = ButtonPicture(**picture))
            text = ImageText(*sized);
    XNotificationCenter::PostNotification(
        StreamDeckMessages::kSetImage,
        QVariantMap{{StreamDeckMessages::kIDKey, buttonID}, {StreamDeckMessages::kImageKey, text}});
    return credit;
}

void AStreamDeckSetImage::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mClipboard.UpdateToDefaultValues(forNewAction);
}
