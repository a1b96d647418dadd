#include "Actions/Images/AOCRImage.h"

#include "MFramework/InsertText.h"
#include "MFramework/TesseractData.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr float kOCRImageCredit = 5;
} // namespace

QV_DEFINE_ACTION_MAKER(AOCRImage)
{
    Q_UNUSED(kind);
    return std::make_unique<AOCRImage>();
}

AOCRImage::AOCRImage()
{
    TakeFieldDefaults();
    mImageSource.SetType(ActionImageSourceType::SystemClipboard);
}

const PlistFields<AOCRImage>& AOCRImage::Fields()
{
    static const PlistFields<AOCRImage> fields{
        PlistKey<&AOCRImage::mLanguage>(QStringLiteral("Language"), DefaultLanguage(), PlistWrite::Always),
    };
    return fields;
}

void AOCRImage::CopyOtherMembers(const AOCRImage& from)
{
    mImageSource = from.mImageSource;
    mDisplay = from.mDisplay;
}

void AOCRImage::SaveOtherKeys(QVariantMap& dictionary) const
{
    mImageSource.SaveToDictionary(dictionary);
    mDisplay.SaveToDictionary(dictionary);
}

void AOCRImage::LoadOtherKeys(const QVariantMap& dictionary)
{
    mImageSource.InitializeFromDictionary(dictionary);
    mDisplay.InitializeFromDictionary(dictionary);
}

void AOCRImage::SetLanguage(const QString& language)
{
    QVAssertText(!language.isNull(), "inLanguage");
    mLanguage = language.isNull() ? QString("") : language;
}

void AOCRImage::SetVariable(const QString& name)
{
    QVAssertText(!name.isNull(), "inVariable");
    mDisplay.SetVariable(name.isNull() ? QString("") : name);
}

void AOCRImage::SetSaveToPath(const QString& path)
{
    QVAssertText(!path.isNull(), "inSaveToPath");
    mDisplay.SetSaveToPath(path.isNull() ? QString("") : path);
}

QString AOCRImage::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("qvOCRTitleFormat")), mImageSource.GetActionDescriptionString());
}

QString AOCRImage::GetNewActionTitle() const
{
    return qvr::localized(mImageSource.GetType() == ActionImageSourceType::Screen ? QStringLiteral("hkOCRScreen")
                                                                                   : QStringLiteral("hkOCRImage"));
}

void AOCRImage::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(QStringLiteral("Optical Character Recognition"));
    searchee.Add(QStringLiteral("Image"));
    mImageSource.AddMatchStrings(searchee);
    mDisplay.AddMatchStrings(searchee);
}

float AOCRImage::DoAction()
{
    QVAssertText(false, "false");
    return 0;
}

float AOCRImage::DoAction(std::unique_ptr<HBaseExecutionInfo>& info)
{
    const DisplayResultsKind kind = mDisplay.GetKind();
    QVAssertText(kind != kDisplayResultsNone && kind != kDisplayResultsAsynchronously,
                 "mDisplayData.KindUsesResults()");
    QString error;
    const std::optional<QVImage> image = AOCRImageExecutionInfo::ImageForSource(mImageSource, error);
    if (!image)
    {
        ThisActionFailed(error);
        return 0;
    }
    info = std::make_unique<AOCRImageExecutionInfo>(mLanguage, *image);
    return kOCRImageCredit;
}

bool AOCRImage::IsActionCompleted(std::unique_ptr<HBaseExecutionInfo>& info)
{
    auto* ocr = dynamic_cast<AOCRImageExecutionInfo*>(info.get());
    if (!ocr)
    {
        QVAssertText(false, "ainfo");
        return true;
    }
    if (!ocr->IsActionCompleted(this))
        return false;
    if (ocr->Failure())
        ThisActionFailed(*ocr->Failure());
    return true;
}

std::unique_ptr<InsertText> AOCRImage::DisplayResults(const QString& text)
{
    // A disposal that fails (a variable name it cannot use, say) has said so itself.
    return mDisplay.DisplayResults(text, QStringLiteral("qvOCRResultsTitle"), nullptr);
}

void AOCRImage::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mImageSource.UpdateClipboardReference(forNewAction);
    mDisplay.UpdateToDefaultValues(forNewAction);
    // An action on the system's own recogniser needs no language data.
    if (!IsAppleVision())
        mLanguage = TesseractData::UpdateToDefaultValues(forNewAction, mLanguage);
}
