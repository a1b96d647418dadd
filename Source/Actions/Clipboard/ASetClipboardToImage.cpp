#include "Actions/Clipboard/ASetClipboardToImage.h"

#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"

namespace
{
const QString kSetClipboardToImageTargetPrefix = QStringLiteral("Target");
constexpr float kSetClipboardToImageCredit = 5;
} // namespace

QV_DEFINE_ACTION_MAKER(ASetClipboardToImage)
{
    Q_UNUSED(kind);
    return std::make_unique<ASetClipboardToImage>();
}

ASetClipboardToImage::ASetClipboardToImage() = default;

const PlistFields<ASetClipboardToImage>& ASetClipboardToImage::Fields()
{
    static const PlistFields<ASetClipboardToImage> fields{};
    return fields;
}

void ASetClipboardToImage::CopyOtherMembers(const ASetClipboardToImage& from)
{
    mTarget = from.mTarget;
    mSource = from.mSource;
}

void ASetClipboardToImage::SaveOtherKeys(QVariantMap& dictionary) const
{
    mTarget.SaveToDictionary(dictionary, kSetClipboardToImageTargetPrefix);
    mSource.SaveToDictionary(dictionary);
}

void ASetClipboardToImage::LoadOtherKeys(const QVariantMap& dictionary)
{
    mTarget.InitializeFromDictionary(dictionary, kSetClipboardToImageTargetPrefix);
    mSource.InitializeFromDictionary(dictionary);
}

QString ASetClipboardToImage::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("aSetClipboardToImageTitleFormat")).toUtf8().constData(),
                    mTarget.GetDisplayName());
}

void ASetClipboardToImage::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    mTarget.AddMatchStrings(searchee);
    mSource.AddMatchStrings(searchee);
}

float ASetClipboardToImage::DoAction()
{
    // At the image's own resolution, shadows included; a file may give a reference to itself.
    const auto dataSet = mSource.GetSourceResultClipboard(false, true, true);
    if (!dataSet)
    {
        ThisActionFailed(QStringLiteral("Set Clipboard to Image failed to get image"));
        return kSetClipboardToImageCredit;
    }
    if (const QVResult<void> written = mTarget.WriteClipboardDataSet(dataSet); !written)
        ThisActionFailed(QVFormat("Set Clipboard to Image failed to write result with error %@", written.error()));
    return kSetClipboardToImageCredit;
}

void ASetClipboardToImage::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mTarget.UpdateToDefaultValues(forNewAction);
    mSource.UpdateClipboardReference(forNewAction);
}
