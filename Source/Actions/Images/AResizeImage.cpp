#include "Actions/Images/AResizeImage.h"

#include <cmath>

#include "Actions/Images/ImageBuffer.h"
#include "Utility/Images/QVImageExtensions.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/Calculate.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kResizeImageTargetPrefix = QStringLiteral("Target");
const QString kActionKey = QStringLiteral("ResizeAction");
constexpr float kResizeImageCredit = 10;

bool UsesLeftAndTop(ResizeImageActionType action)
{
    return action == kResizeImageAddMargin || action == kResizeImageCrop;
}
} // namespace

QV_DEFINE_ACTION_MAKER(AResizeImage)
{
    Q_UNUSED(kind);
    return std::make_unique<AResizeImage>();
}

AResizeImage::AResizeImage()
{
    TakeFieldDefaults();
}

const PlistFields<AResizeImage>& AResizeImage::Fields()
{
    static const PlistFields<AResizeImage> fields{
        PlistKey<&AResizeImage::mLeft>(QStringLiteral("Left"), QStringLiteral("100"), PlistWrite::Always),
        PlistKey<&AResizeImage::mTop>(QStringLiteral("Top"), QStringLiteral("100"), PlistWrite::Always),
        PlistKey<&AResizeImage::mWidth>(QStringLiteral("Width"), QStringLiteral("100"), PlistWrite::Always),
        PlistKey<&AResizeImage::mHeight>(QStringLiteral("Height"), QStringLiteral("100"), PlistWrite::Always),
    };
    return fields;
}

void AResizeImage::CopyOtherMembers(const AResizeImage& from)
{
    mAction = from.mAction;
    mTarget = from.mTarget;
}

void AResizeImage::SaveOtherKeys(QVariantMap& dictionary) const
{
    dictionary.insert(kActionKey, kResizeImageActionTypes.StoredName(mAction));
    mTarget.SaveToDictionary(dictionary, kResizeImageTargetPrefix);
}

void AResizeImage::LoadOtherKeys(const QVariantMap& dictionary)
{
    const auto action = kResizeImageActionTypes.Find(dictionary.value(kActionKey));
    if (!action)
        QVThrow(QStringLiteral("v >= 0"));
    mAction = *action;
    mTarget.InitializeFromDictionary(dictionary, kResizeImageTargetPrefix);
}

QString AResizeImage::GetNewActionTitle() const
{
    return qvr::localized(QStringLiteral("qvResizeImageAction") + kResizeImageActionTypes.StoredName(mAction));
}

QString AResizeImage::InternalGetActionDescriptionString() const
{
    return GetNewActionTitle();
}

void AResizeImage::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    mTarget.AddMatchStrings(searchee);
    if (UsesLeftAndTop(mAction))
    {
        searchee.Add(mTop);
        searchee.Add(mLeft);
    }
    searchee.Add(mWidth);
    searchee.Add(mHeight);
}

float AResizeImage::DoAction()
{
    std::optional<QVImage> image;
    switch (ImageBuffer::Read(mTarget, image))
    {
    case ImageBuffer::ReadStatus::Missing:
        ThisActionFailed(QStringLiteral("Resize Image cannot get target"));
        return kResizeImageCredit;
    case ImageBuffer::ReadStatus::NoImage:
        ThisActionFailed(QStringLiteral("Resize Image cannot get source image"));
        return kResizeImageCredit;
    case ImageBuffer::ReadStatus::Image:
        break;
    }
    const QSize pixels = image->PixelSize();
    const double W = pixels.width();
    const double H = pixels.height();
    const QSizeF S = image->PointSize();
    const QVariantMap variables = ImageBuffer::CalculationVariables(*image, QSizeF(pixels));

    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    const auto evaluate = [&](const QString& text, double& value, const char* format) {
        if (Calculate::CalculateValue(text, value, &variables))
            return true;
        ThisActionFailed(QVFormat(format, text));
        return false;
    };
    if (UsesLeftAndTop(mAction) && (!evaluate(mLeft, left, "Resize Image failed to evaluate left %@") ||
                                    !evaluate(mTop, top, "Resize Image failed to evaluate top %@")))
        return 0;
    if (!evaluate(mWidth, width, "Resize Image failed to evaluate width %@") ||
        !evaluate(mHeight, height, "Resize Image failed to evaluate height %@"))
        return 0;
    const float l = ImageBuffer::Rounded(left);
    const float t = ImageBuffer::Rounded(top);
    const float w = ImageBuffer::Rounded(width);
    const float h = ImageBuffer::Rounded(height);
    const auto tooLarge = [](double x, double y) {
        return x > ImageBuffer::kMaximumSide || y > ImageBuffer::kMaximumSide;
    };

    std::optional<QVImage> result;
    switch (mAction)
    {
    case kResizeImageScaleTo:
        if (w < 1 || h < 1 || tooLarge(w, h))
        {
            ThisActionFailed(QVFormat("Resize Image failed to scale to %f,%f", double(w), double(h)));
            return kResizeImageCredit;
        }
        result = ImageBuffer::Scaled(*image, QSize(int(w), int(h)));
        if (result)
            result = result->WithPointSize(S);
        break;
    case kResizeImageScaleToFit:
    {
        double factor = 1;
        if (w >= 1 && w < W)
            factor = w / W;
        if (h >= 1 && h < H * factor)
            factor = h / H;
        if (factor >= 1)
            return kResizeImageCredit;
        const QSize fitted{int(ImageBuffer::Rounded(W * factor)), int(ImageBuffer::Rounded(H * factor))};
        result = ImageBuffer::Scaled(*image, fitted.expandedTo(QSize(1, 1)));
        if (result)
            result = result->WithPointSize(S);
        break;
    }
    case kResizeImageResizeTo:
    {
        if (std::trunc(w) <= 0 || std::trunc(h) <= 0 || tooLarge(w, h))
        {
            ThisActionFailed(QVFormat("Resize Image failed to resize to %f,%f", double(w), double(h)));
            return kResizeImageCredit;
        }
        const QSize canvas{int(w), int(h)};
        const int x = int(ImageBuffer::Rounded((w - W) / 2));
        const int fromBottom = int(ImageBuffer::Rounded((h - H) / 2));
        result = ImageBuffer::Placed(*image, canvas, x, canvas.height() - fromBottom - int(H));
        if (result)
            result = result->WithPointSize(ImageBuffer::KeptPointSize(*image, canvas));
        break;
    }
    case kResizeImageAddMargin:
    {
        const float newWidth = ImageBuffer::Rounded(W + l + w);
        const float newHeight = ImageBuffer::Rounded(H + t + h);
        if (newWidth < 1 || newHeight < 1 || tooLarge(newWidth, newHeight))
        {
            ThisActionFailed(
                QVFormat("Resize Image failed to add margin to %f,%f", double(newWidth), double(newHeight)));
            return kResizeImageCredit;
        }
        const QSize canvas{int(newWidth), int(newHeight)};
        result = ImageBuffer::Placed(*image, canvas, int(l), int(t));
        if (result)
            result = result->WithPointSize(ImageBuffer::KeptPointSize(*image, canvas));
        break;
    }
    case kResizeImageCrop:
    {
        if (w < 1 || h < 1 || tooLarge(w, h))
        {
            ThisActionFailed(QVFormat("Resize Image failed to crop to %f,%f", double(w), double(h)));
            return kResizeImageCredit;
        }
        const QSize canvas{int(w), int(h)};
        result = ImageBuffer::Placed(*image, canvas, -int(l), -int(t));
        if (result)
            result = result->WithPointSize(ImageBuffer::KeptPointSize(*image, canvas));
        break;
    }
    case kResizeImageSetDPI:
        if (w < 1 || h < 1)
        {
            ThisActionFailed(QVFormat("Set DPI failed for %f,%f", double(w), double(h)));
            return kResizeImageCredit;
        }
        result = image->WithPointSize(QSizeF(W / w * 72, H / h * 72));
        break;
    }
    if (!result)
    {
        ThisActionFailed(QVFormat("Resize Image failed to resize to %f,%f", double(w), double(h)));
        return kResizeImageCredit;
    }
    const QVResult<void> written = ImageBuffer::Write(mTarget, *result);
    if (!written)
        ThisActionFailed(QVFormat("Resize Image failed to write result with error %@", written.error()));
    return kResizeImageCredit;
}

void AResizeImage::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mTarget.UpdateToDefaultValues(forNewAction);
}
