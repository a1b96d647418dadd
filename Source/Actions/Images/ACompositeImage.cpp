#include "Actions/Images/ACompositeImage.h"

#include <QtGui/QPainter>
#include <opencv2/core.hpp>

#include "Actions/Images/ImageBuffer.h"
#include "MFramework/XClipboardDataSet.h"
#include "Utility/Images/QVImageExtensions.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVStyledText.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Text/TextMeasurer.h"
#include "Utility/Tokens/Calculate.h"
#include "Utility/Tokens/TokenText.h"

namespace
{
const QString kTargetPrefix = QStringLiteral("Target");
const QString kSourcePrefix = QStringLiteral("Source");
constexpr float kCredit = 10;
// The width or height of text that has no limit.
constexpr double kUnlimitedText = 9999;
} // namespace

QV_DEFINE_ACTION_MAKER(ACompositeImage)
{
    Q_UNUSED(kind);
    return std::make_unique<ACompositeImage>();
}

ACompositeImage::ACompositeImage()
{
    TakeFieldDefaults();
}

const PlistFields<ACompositeImage>& ACompositeImage::Fields()
{
    static const PlistFields<ACompositeImage> fields{
        PlistKey<&ACompositeImage::mLeft>(QStringLiteral("Left"), QStringLiteral("100"), PlistWrite::Always),
        PlistKey<&ACompositeImage::mTop>(QStringLiteral("Top"), QStringLiteral("100"), PlistWrite::Always),
        PlistKey<&ACompositeImage::mWidth>(QStringLiteral("Width"), QStringLiteral("0"), PlistWrite::Always),
        PlistKey<&ACompositeImage::mHeight>(QStringLiteral("Height"), QStringLiteral("0"), PlistWrite::Always),
        PlistKey<&ACompositeImage::mUseText>(QStringLiteral("UseText"), false, PlistWrite::Always),
    };
    return fields;
}

void ACompositeImage::CopyOtherMembers(const ACompositeImage& from)
{
    mTarget = from.mTarget;
    mText = from.mText;
    mSource = from.mSource;
}

void ACompositeImage::SaveOtherKeys(QVariantMap& dictionary) const
{
    mTarget.SaveToDictionary(dictionary, kTargetPrefix);
    mSource.SaveToDictionary(dictionary, kSourcePrefix);
    mText.SaveToDictionary(dictionary, QStringLiteral("Text"), QStringLiteral("StyledText"));
}

void ACompositeImage::LoadOtherKeys(const QVariantMap& dictionary)
{
    mTarget.InitializeFromDictionary(dictionary, kTargetPrefix);
    mSource.InitializeFromDictionary(dictionary, kSourcePrefix);
    mText.InitializeFromDictionary(dictionary, QStringLiteral("Text"), QStringLiteral("StyledText"));
}

QString ACompositeImage::InternalGetActionDescriptionString() const
{
    return qvr::localized(mUseText ? QStringLiteral("qvCompositeImageText") : QStringLiteral("qvCompositeImageClipboard"));
}

QStringList ACompositeImage::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("annotate")};
}

void ACompositeImage::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    mTarget.AddMatchStrings(searchee);
    mSource.AddMatchStrings(searchee);
    for (const QString* text : {&mLeft, &mTop, &mWidth, &mHeight})
        searchee.Add(*text);
}

float ACompositeImage::DoAction()
{
    std::optional<QVImage> image;
    switch (ImageBuffer::Read(mTarget, image))
    {
    case ImageBuffer::ReadStatus::Missing:
        ThisActionFailed(QStringLiteral("Composite Image cannot get target"));
        return kCredit;
    case ImageBuffer::ReadStatus::NoImage:
        ThisActionFailed(QStringLiteral("Composite Image cannot get target image"));
        return kCredit;
    case ImageBuffer::ReadStatus::Image:
        break;
    }
    float credit = kCredit;
    std::optional<QVImage> picture;
    std::optional<QVStyledText> text;
    if (mUseText)
    {
        QVStyledText expanded = mText.CopyMutableAttributedString();
        credit += TokenText::Process(expanded, true, kNo);
        text = expanded;
    }
    else if (const std::shared_ptr<XClipboardDataSet> source = mSource.GetClipboardDataSet())
    {
        picture = source->Image();
        if (picture && !picture->HasPixels())
            picture.reset();
        if (!picture)
            text = source->AttributedString(false);
        if (text && text->String().isEmpty())
            text.reset();
    }
    if (!picture && !text)
    {
        ThisActionFailed(QStringLiteral("Composite Image cannot get source data"));
        return kCredit;
    }

    const QSize pixels = image->PixelSize();
    QVariantMap variables = ImageBuffer::CalculationVariables(*image, QSizeF(pixels));
    if (picture)
        ImageBuffer::AddSourceVariables(variables, *picture);
    double left = 0, top = 0, width = 0, height = 0;
    for (const auto& [expression, value] : {std::pair{&mLeft, &left}, std::pair{&mTop, &top}})
        if (!Calculate::CalculateValue(*expression, *value, &variables))
        {
            ThisActionFailed(QVFormat("Composite Image failed to evaluate %@", *expression));
            return 0;
        }
    // A width or height that does not evaluate counts as none given.
    if (!Calculate::CalculateValue(mWidth, width, &variables))
        width = 0;
    if (!Calculate::CalculateValue(mHeight, height, &variables))
        height = 0;
    const double l = ImageBuffer::Rounded(left);
    const double t = ImageBuffer::Rounded(top);
    double w = ImageBuffer::Rounded(width);
    double h = ImageBuffer::Rounded(height);
    if (picture)
    {
        if (w < 1)
            w = picture->PixelSize().width();
        if (h < 1)
            h = picture->PixelSize().height();
    }
    else
    {
        if (w < 1)
            w = kUnlimitedText;
        if (h < 1)
            h = kUnlimitedText;
    }

    std::optional<QImage> drawnText;
    if (text)
    {
        // The text wraps at the width and is cut at the height; no wider than what can show.
        const double wrap = std::min(w, double(ImageBuffer::kMaximumSide));
        QVResult<QImage> drawn = TextMeasurer::Current().Draw(*text, wrap, std::nullopt);
        if (!drawn)
        {
            ThisActionFailed(QVFormat("Composite Image failed to generate a resulting image"));
            return credit;
        }
        drawnText = drawn.value();
    }
    const std::optional<QVImage> result = ImageBuffer::Painted(*image, [&](QPainter& painter) {
        const QRectF into(l, t, w, h);
        if (picture)
        {
            const cv::Mat& source = picture->Pixels();
            const QImage placed(source.data, source.cols, source.rows, int(source.step), QImage::Format_ARGB32);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(into, placed);
        }
        else
        {
            painter.setClipRect(into);
            painter.drawImage(into.topLeft(), *drawnText);
        }
    });
    if (!result)
    {
        ThisActionFailed(QStringLiteral("Composite Image failed to generate a resulting image"));
        return credit;
    }
    const QVResult<void> written = ImageBuffer::Write(mTarget, *result);
    if (!written)
        ThisActionFailed(QVFormat("Composite Image failed to write result with error %@", written.error()));
    return credit;
}

void ACompositeImage::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mTarget.UpdateToDefaultValues(forNewAction);
    mSource.UpdateToDefaultValues(forNewAction);
}
