#include "Actions/Images/ANewImage.h"

#include "Actions/Images/ImageBuffer.h"
#include "Utility/Colors/QVColorForms.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/Calculate.h"

namespace
{
const QString kNewImageTargetPrefix = QStringLiteral("Target");
constexpr RGBColor kDefaultColour{0, 152, 255};
constexpr float kNewImageCredit = 10;
} // namespace

QV_DEFINE_ACTION_MAKER(ANewImage)
{
    Q_UNUSED(kind);
    return std::make_unique<ANewImage>();
}

ANewImage::ANewImage()
{
    TakeFieldDefaults();
}

const PlistFields<ANewImage>& ANewImage::Fields()
{
    static const PlistFields<ANewImage> fields{
        PlistKey<&ANewImage::mWidth>(QStringLiteral("Width"), QStringLiteral("100"), PlistWrite::Always),
        PlistKey<&ANewImage::mHeight>(QStringLiteral("Height"), QStringLiteral("100"), PlistWrite::Always),
    };
    return fields;
}

void ANewImage::CopyOtherMembers(const ANewImage& from)
{
    mTarget = from.mTarget;
    mColour = from.mColour;
}

void ANewImage::SaveOtherKeys(QVariantMap& dictionary) const
{
    mTarget.SaveToDictionary(dictionary, kNewImageTargetPrefix);
    qvr::saveWithKeyWithAlpha(QVColor(mColour), QString(), dictionary);
}

void ANewImage::LoadOtherKeys(const QVariantMap& dictionary)
{
    mTarget.InitializeFromDictionary(dictionary, kNewImageTargetPrefix);
    mColour = qvr::colorWithKey(QString(), dictionary, kDefaultColour, 100);
}

void ANewImage::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    mTarget.AddMatchStrings(searchee);
    searchee.Add(mWidth);
    searchee.Add(mHeight);
}

float ANewImage::DoAction()
{
    double width = 0;
    double height = 0;
    if (!Calculate::CalculateValue(mWidth, width))
    {
        ThisActionFailed(QVFormat("New Image failed to evaluate %@", mWidth));
        return kNewImageCredit;
    }
    if (!Calculate::CalculateValue(mHeight, height))
    {
        ThisActionFailed(QVFormat("New Image failed to evaluate %@", mHeight));
        return kNewImageCredit;
    }
    if (!(width >= 0.6 && width <= 10000 && height >= 0.6 && height <= 10000))
    {
        ThisActionFailed(QVFormat("New Image invalid image size %f,%f", width, height));
        return kNewImageCredit;
    }
    const QSize pixels{int(ImageBuffer::Rounded(width)), int(ImageBuffer::Rounded(height))};
    const std::optional<QVImage> image = ImageBuffer::Filled(pixels, mColour);
    if (!image)
    {
        ThisActionFailed(QStringLiteral("New Image failed"));
        return kNewImageCredit;
    }
    const QVResult<void> written = ImageBuffer::Write(mTarget, *image);
    if (!written)
        ThisActionFailed(QVFormat("New Image failed to write result with error %@", written.error()));
    return kNewImageCredit;
}

void ANewImage::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mTarget.UpdateToDefaultValues(forNewAction);
}
