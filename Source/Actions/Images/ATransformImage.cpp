#include "Actions/Images/ATransformImage.h"

#include <opencv2/core.hpp>

#include "Actions/Images/ImageBuffer.h"
#include "Utility/Images/QVImageExtensions.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/Calculate.h"

namespace
{
const QString kTransformImageTargetPrefix = QStringLiteral("Target");
constexpr float kTransformImageCredit = 10;

QString TitleKey(TransformImageActionType action)
{
    return QStringLiteral("qvTransformImageAction") + kTransformImageActionTypes.StoredName(action);
}

// Mirrors and quarter turns move whole pixels, so they are exact.
std::optional<QVImage> Moved(const QVImage& image, TransformImageActionType action)
{
    const cv::Mat& pixels = image.Pixels();
    cv::Mat result;
    switch (action)
    {
    case kTransformImageFlipHorizontal:
        cv::flip(pixels, result, 1);
        break;
    case kTransformImageFlipVertical:
        cv::flip(pixels, result, 0);
        break;
    case kTransformImageRotateCW:
        cv::rotate(pixels, result, cv::ROTATE_90_CLOCKWISE);
        break;
    case kTransformImageRotate180:
        cv::rotate(pixels, result, cv::ROTATE_180);
        break;
    case kTransformImageRotateCCW:
        cv::rotate(pixels, result, cv::ROTATE_90_COUNTERCLOCKWISE);
        break;
    case kTransformImageFreeRotate:
        return std::nullopt;
    }
    const std::optional<QVImage> moved = QVImage::FromPixels(result);
    if (!moved)
        return std::nullopt;
    const QSizeF points = image.PointSize();
    const bool turned = action == kTransformImageRotateCW || action == kTransformImageRotateCCW;
    return moved->WithPointSize(turned ? points.transposed() : points);
}
} // namespace

QV_DEFINE_ACTION_MAKER(ATransformImage)
{
    Q_UNUSED(kind);
    return std::make_unique<ATransformImage>();
}

ATransformImage::ATransformImage()
{
    TakeFieldDefaults();
}

const PlistFields<ATransformImage>& ATransformImage::Fields()
{
    static const PlistFields<ATransformImage> fields{
        PlistKey<&ATransformImage::mAction>(QStringLiteral("TransformAction"), kTransformImageActionTypes,
                                            PlistWrite::Always),
        PlistKey<&ATransformImage::mRotation>(QStringLiteral("Rotation"), QStringLiteral("45"), PlistWrite::Always),
    };
    return fields;
}

void ATransformImage::CopyOtherMembers(const ATransformImage& from)
{
    mTarget = from.mTarget;
}

void ATransformImage::SaveOtherKeys(QVariantMap& dictionary) const
{
    mTarget.SaveToDictionary(dictionary, kTransformImageTargetPrefix);
}

void ATransformImage::LoadOtherKeys(const QVariantMap& dictionary)
{
    mTarget.InitializeFromDictionary(dictionary, kTransformImageTargetPrefix);
}

QString ATransformImage::GetNewActionTitle() const
{
    return qvr::localized(TitleKey(mAction));
}

QString ATransformImage::InternalGetActionDescriptionString() const
{
    if (mAction == kTransformImageFreeRotate)
        return QVFormat(qvr::localized(TitleKey(mAction)), mRotation);
    return qvr::localized(TitleKey(mAction));
}

void ATransformImage::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    mTarget.AddMatchStrings(searchee);
    if (mAction == kTransformImageFreeRotate)
        searchee.Add(mRotation);
}

float ATransformImage::DoAction()
{
    std::optional<QVImage> image;
    switch (ImageBuffer::Read(mTarget, image))
    {
    case ImageBuffer::ReadStatus::Missing:
        ThisActionFailed(QStringLiteral("Transform Image cannot get target"));
        return kTransformImageCredit;
    case ImageBuffer::ReadStatus::NoImage:
        ThisActionFailed(QStringLiteral("Transform Image cannot get source image"));
        return kTransformImageCredit;
    case ImageBuffer::ReadStatus::Image:
        break;
    }
    std::optional<QVImage> result;
    if (mAction == kTransformImageFreeRotate)
    {
        const QVariantMap variables = ImageBuffer::CalculationVariables(*image, image->PointSize());
        double degrees = 0;
        if (!Calculate::CalculateValue(mRotation, degrees, &variables))
        {
            ThisActionFailed(QVFormat("Transform Image Rotate failed to evaluate %@", mRotation));
            return 0;
        }
        result = ImageBuffer::Rotated(*image, degrees);
    }
    else
        result = Moved(*image, mAction);
    if (!result)
    {
        ThisActionFailed(QStringLiteral("Transform Image failed to generate new image"));
        return kTransformImageCredit;
    }
    const QVResult<void> written = ImageBuffer::Write(mTarget, *result);
    if (!written)
        ThisActionFailed(QVFormat("Transform Image failed to write result with error %@", written.error()));
    return kTransformImageCredit;
}

void ATransformImage::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mTarget.UpdateToDefaultValues(forNewAction);
}
