#include "Actions/Images/ATrimImage.h"

#include "Actions/Images/ImageBuffer.h"
#include "Utility/Images/QVImageExtensions.h"
#include "Utility/Text/StringSearchee.h"

namespace
{
const QString kTargetPrefix = QStringLiteral("Target");
constexpr float kCredit = 10;
} // namespace

QV_DEFINE_ACTION_MAKER(ATrimImage)
{
    Q_UNUSED(kind);
    return std::make_unique<ATrimImage>();
}

ATrimImage::ATrimImage() = default;

const PlistFields<ATrimImage>& ATrimImage::Fields()
{
    static const PlistFields<ATrimImage> fields{};
    return fields;
}

void ATrimImage::CopyOtherMembers(const ATrimImage& from)
{
    mTarget = from.mTarget;
}

void ATrimImage::SaveOtherKeys(QVariantMap& dictionary) const
{
    mTarget.SaveToDictionary(dictionary, kTargetPrefix);
}

void ATrimImage::LoadOtherKeys(const QVariantMap& dictionary)
{
    mTarget.InitializeFromDictionary(dictionary, kTargetPrefix);
}

void ATrimImage::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    mTarget.AddMatchStrings(searchee);
}

float ATrimImage::DoAction()
{
    std::optional<QVImage> image;
    switch (ImageBuffer::Read(mTarget, image))
    {
    case ImageBuffer::ReadStatus::Missing:
        ThisActionFailed(QStringLiteral("Trim Image cannot get target"));
        return kCredit;
    case ImageBuffer::ReadStatus::NoImage:
        ThisActionFailed(QStringLiteral("Trim Image failed to get source image"));
        return kCredit;
    case ImageBuffer::ReadStatus::Image:
        break;
    }
    const std::optional<QVImage> result = qvr::trimImage(*image);
    if (!result)
    {
        ThisActionFailed(QStringLiteral("Trim Image failed to generate new image"));
        return kCredit;
    }
    const QVResult<void> written = ImageBuffer::Write(mTarget, *result);
    if (!written)
        ThisActionFailed(QVFormat("Trim Image failed to write result with error %@", written.error()));
    return kCredit;
}

void ATrimImage::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mTarget.UpdateToDefaultValues(forNewAction);
}
