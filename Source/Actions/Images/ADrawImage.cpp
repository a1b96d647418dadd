#include "Actions/Images/ADrawImage.h"

#include <QtGui/QPainterPath>
#include <QtGui/QPen>
#include <QtGui/QPainter>

#include "Actions/Images/ImageBuffer.h"
#include "Utility/Colors/QVColorForms.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/Calculate.h"

namespace
{
const QString kTargetPrefix = QStringLiteral("Target");
const QString kFillPrefix = QStringLiteral("Fill");
const QString kStrokePrefix = QStringLiteral("Stroke");
constexpr RGBColor kDefaultFill{0, 0, 0};
constexpr RGBColor kDefaultStroke{255, 0, 0};
constexpr float kCredit = 10;
} // namespace

QV_DEFINE_ACTION_MAKER(ADrawImage)
{
    Q_UNUSED(kind);
    return std::make_unique<ADrawImage>();
}

ADrawImage::ADrawImage()
{
    TakeFieldDefaults();
}

const PlistFields<ADrawImage>& ADrawImage::Fields()
{
    static const PlistFields<ADrawImage> fields{
        PlistKey<&ADrawImage::mKind>(QStringLiteral("DrawAction"), kDrawImageActionTypes, PlistWrite::Always),
        PlistKey<&ADrawImage::mLeft>(QStringLiteral("Left"), QStringLiteral("100"), PlistWrite::Always),
        PlistKey<&ADrawImage::mTop>(QStringLiteral("Top"), QStringLiteral("100"), PlistWrite::Always),
        PlistKey<&ADrawImage::mWidth>(QStringLiteral("Width"), QStringLiteral("200"), PlistWrite::Always),
        PlistKey<&ADrawImage::mHeight>(QStringLiteral("Height"), QStringLiteral("200"), PlistWrite::Always),
        PlistKey<&ADrawImage::mThickness>(QStringLiteral("Thickness"), QStringLiteral("5"), PlistWrite::Always),
        PlistKey<&ADrawImage::mCorner>(QStringLiteral("Corner"), QStringLiteral("0"), PlistWrite::Always),
    };
    return fields;
}

void ADrawImage::CopyOtherMembers(const ADrawImage& from)
{
    mTarget = from.mTarget;
    mFill = from.mFill;
    mStroke = from.mStroke;
}

void ADrawImage::SaveOtherKeys(QVariantMap& dictionary) const
{
    mTarget.SaveToDictionary(dictionary, kTargetPrefix);
    qvr::saveWithKeyWithAlpha(QVColor(mFill), kFillPrefix, dictionary);
    qvr::saveWithKeyWithAlpha(QVColor(mStroke), kStrokePrefix, dictionary);
}

void ADrawImage::LoadOtherKeys(const QVariantMap& dictionary)
{
    mTarget.InitializeFromDictionary(dictionary, kTargetPrefix);
    mFill = qvr::colorWithKey(kFillPrefix, dictionary, kDefaultFill, 0);
    mStroke = qvr::colorWithKey(kStrokePrefix, dictionary, kDefaultStroke, 100);
}

QString ADrawImage::GetActionDescriptionShortString() const
{
    return qvr::localized(QStringLiteral("qvDrawImageAction") + kDrawImageActionTypes.StoredName(mKind));
}

QString ADrawImage::InternalGetActionDescriptionString() const
{
    return GetActionDescriptionShortString();
}

void ADrawImage::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    mTarget.AddMatchStrings(searchee);
    for (const QString* text : {&mLeft, &mTop, &mWidth, &mHeight, &mThickness, &mCorner})
        searchee.Add(*text);
}

float ADrawImage::DoAction()
{
    std::optional<QVImage> image;
    switch (ImageBuffer::Read(mTarget, image))
    {
    case ImageBuffer::ReadStatus::Missing:
        ThisActionFailed(QStringLiteral("Draw Image cannot get target"));
        return kCredit;
    case ImageBuffer::ReadStatus::NoImage:
        ThisActionFailed(QStringLiteral("Draw Image cannot get source data"));
        return kCredit;
    case ImageBuffer::ReadStatus::Image:
        break;
    }
    const QSize pixels = image->PixelSize();
    const QVariantMap variables = ImageBuffer::CalculationVariables(*image, QSizeF(pixels));
    double left = 0, top = 0, width = 0, height = 0, thickness = 0, corner = 0;
    const auto evaluate = [&](const QString& text, double& value) {
        if (Calculate::CalculateValue(text, value, &variables))
            return true;
        ThisActionFailed(QVFormat("Draw Image failed to evaluate %@", text));
        return false;
    };
    if (!evaluate(mLeft, left) || !evaluate(mTop, top) || !evaluate(mWidth, width) || !evaluate(mHeight, height) ||
        !evaluate(mThickness, thickness) || (mKind == kDrawImageRectangle && !evaluate(mCorner, corner)))
        return 0;
    if (mKind == kDrawImageOval)
    {
        left -= width * 0.5;
        top -= height * 0.5;
    }
    const double l = ImageBuffer::Rounded(left);
    const double t = ImageBuffer::Rounded(top);
    const double w = ImageBuffer::Rounded(width);
    const double h = ImageBuffer::Rounded(height);

    // The canvas is top-down, so positions measured from the top-left are used as they are.
    QPainterPath path;
    switch (mKind)
    {
    case kDrawImageLine:
        path.moveTo(l, t);
        path.lineTo(w, h);
        break;
    case kDrawImageRectangle:
        if (corner > 0.01)
            path.addRoundedRect(QRectF(l, t, w, h), corner, corner);
        else
            path.addRect(QRectF(l, t, w, h));
        break;
    case kDrawImageOval:
        path.addEllipse(QRectF(l, t, w, h));
        break;
    }
    const std::optional<QVImage> result = ImageBuffer::Painted(*image, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        if (mKind != kDrawImageLine)
            painter.fillPath(path, mFill);
        if (thickness > 0)
        {
            QPen pen(mStroke, thickness, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
            painter.strokePath(path, pen);
        }
    });
    if (!result)
    {
        ThisActionFailed(QStringLiteral("Draw Image cannot get source data"));
        return kCredit;
    }
    const QVResult<void> written = ImageBuffer::Write(mTarget, *result);
    if (!written)
        ThisActionFailed(QVFormat("Draw Image failed to write result with error %@", written.error()));
    return kCredit;
}

void ADrawImage::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mTarget.UpdateToDefaultValues(forNewAction);
}
