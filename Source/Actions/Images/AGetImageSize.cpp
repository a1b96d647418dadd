#include "Actions/Images/AGetImageSize.h"

#include "Actions/Images/ImageBuffer.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "Utility/Images/QVImageExtensions.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kGetImageSizeTargetPrefix = QStringLiteral("Target");
const QString kVariableKey = QStringLiteral("Variable");
constexpr float kGetImageSizeCredit = 5;

int Whole(double value)
{
    return int(ImageBuffer::Rounded(value));
}
} // namespace

QV_DEFINE_ACTION_MAKER(AGetImageSize)
{
    Q_UNUSED(kind);
    return std::make_unique<AGetImageSize>();
}

AGetImageSize::AGetImageSize()
{
    TakeFieldDefaults();
}

const PlistFields<AGetImageSize>& AGetImageSize::Fields()
{
    static const PlistFields<AGetImageSize> fields{
        PlistKey<&AGetImageSize::mAttribute>(QStringLiteral("Attribute"), kSizeAttributeTypes, PlistWrite::Always),
    };
    return fields;
}

void AGetImageSize::CopyOtherMembers(const AGetImageSize& from)
{
    mTarget = from.mTarget;
    mVariable = from.mVariable;
}

void AGetImageSize::SaveOtherKeys(QVariantMap& dictionary) const
{
    mTarget.SaveToDictionary(dictionary, kGetImageSizeTargetPrefix);
    mVariable.SaveToDictionary(dictionary, kVariableKey);
}

void AGetImageSize::LoadOtherKeys(const QVariantMap& dictionary)
{
    mTarget.InitializeFromDictionary(dictionary, kGetImageSizeTargetPrefix);
    mVariable.LoadFromDictionary(dictionary, kVariableKey, QStringLiteral("VarName"));
}

void AGetImageSize::SetVariable(const QString& name)
{
    QVAssertText(!name.isNull(), "inVariable");
    mVariable = name.isNull() ? QString("") : name;
}

QString AGetImageSize::InternalGetActionDescriptionString() const
{
    QString name = kSizeAttributeTypes.StoredName(mAttribute);
    if (mAttribute == kSizeAttributePixelHeight)
        name = QStringLiteral("PixelHeight");
    return QVFormat(qvr::localized(QStringLiteral("qvGetImageSize")),
                    qvr::localized(QStringLiteral("kSizeAttribute") + name), mTarget.GetDisplayName());
}

void AGetImageSize::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    mTarget.AddMatchStrings(searchee);
    searchee.Add(mVariable.GetName());
}

QString AGetImageSize::SizeText(const QVImage& image, SizeAttributeType attribute)
{
    const QSizeF pixels(image.PixelSize());
    QSizeF points = image.PointSize();
    if (points.width() < 1 || points.height() < 1)
        points = pixels;
    switch (attribute)
    {
    case kSizeAttributePixelSize:
        return QVFormat("%d,%d", Whole(pixels.width()), Whole(pixels.height()));
    case kSizeAttributePixelWidth:
        return QVFormat("%d", Whole(pixels.width()));
    case kSizeAttributePixelHeight:
        return QVFormat("%d", Whole(pixels.height()));
    case kSizeAttributePointSize:
        return QVFormat("%d,%d", Whole(points.width()), Whole(points.height()));
    case kSizeAttributePointWidth:
        return QVFormat("%d", Whole(points.width()));
    case kSizeAttributePointHeight:
        return QVFormat("%d", Whole(points.height()));
    case kSizeAttributeDPI:
    {
        const QSizeF dpi = qvr::qvr_DPI(image);
        if (Whole(dpi.width()) == Whole(dpi.height()))
            return QVFormat("%d", Whole(dpi.width()));
        return QVFormat("%d,%d", Whole(dpi.width()), Whole(dpi.height()));
    }
    }
    return QString();
}

float AGetImageSize::DoAction()
{
    std::optional<QVImage> image;
    QString text = QStringLiteral("");
    if (ImageBuffer::Read(mTarget, image) == ImageBuffer::ReadStatus::Image)
        text = SizeText(*image, mAttribute);
    const VariableInstanceInformation instance = VariableInstanceInformation::FromCurrent();
    QVAssertText(!instance.GetThisExecutionMacro().isNull(), "instance.GetThisExecutionMacro()");
    QVVariables::Set(instance, mVariable.GetName(), text, QVVariables::kFromEngineAction);
    return kGetImageSizeCredit;
}

void AGetImageSize::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mVariable.UpdateToDefaultValues(forNewAction);
    mTarget.UpdateToDefaultValues(forNewAction);
}
