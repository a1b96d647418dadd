// The describers of the condition types. A type listed here says nothing of its own yet and
// shows the base summary; a type that describes itself gets its own describer file.
#include "Descriptions/HBaseModelDescriptions.h"

#include "Conditions/CPixelCondition.h"
#include "Conditions/CScreenImageCondition.h"
#include "Utility/Images/QVImageExtensions.h"

namespace
{
// A pixel condition shows the colour it looks for beside its description.
class CPixelConditionDescription : public CBaseConditionDescription
{
public:
    std::optional<QVImage> ExtraImage(const CBaseCondition& condition) const override
    {
        const auto& pixel = static_cast<const CPixelCondition&>(condition);
        return qvr::imageWithSwatch(QVColor(QColor(pixel.mRed, pixel.mGreen, pixel.mBlue)));
    }
};

// A screen-image condition shows a thumbnail of the image it looks for, in a black and a white
// frame. It draws from the image the condition already holds; a file or the screen is never read
// while a summary is drawn, so a condition that names one has no thumbnail.
class CScreenImageConditionDescription : public CBaseConditionDescription
{
public:
    std::optional<QVImage> ExtraImage(const CBaseCondition& condition) const override
    {
        const std::optional<QVImage> raw =
            static_cast<const CScreenImageCondition&>(condition).mImageSource.GetRawImage();
        if (!raw)
            return std::nullopt;
        return QVImage::Drawn(QSizeF(16, 16), [image = *raw](QPainter& painter, const QRectF& bounds) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Qt::black, 1));
            painter.drawRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5));
            painter.setPen(QPen(Qt::white, 1));
            painter.drawRect(bounds.adjusted(1.5, 1.5, -1.5, -1.5));
            const QRectF inside(2, 2, 12, 12);
            painter.fillRect(inside, Qt::white);
            image.Draw(painter, inside, QPainter::CompositionMode_SourceOver, 1.0);
        });
    }
};
} // namespace

QV_DEFINE_CONDITION_DESCRIPTION(CApplicationCondition, CBaseConditionDescription)
QV_DEFINE_CONDITION_DESCRIPTION(CFrontWindowCondition, CBaseConditionDescription)
QV_DEFINE_CONDITION_DESCRIPTION(CButtonCondition, CBaseConditionDescription)
QV_DEFINE_CONDITION_DESCRIPTION(CMenuCondition, CBaseConditionDescription)
QV_DEFINE_CONDITION_DESCRIPTION(CModifiersCondition, CBaseConditionDescription)
QV_DEFINE_CONDITION_DESCRIPTION(CKeyCondition, CBaseConditionDescription)
QV_DEFINE_CONDITION_DESCRIPTION(CTypedStringCondition, CBaseConditionDescription)
QV_DEFINE_CONDITION_DESCRIPTION(CDiskCondition, CBaseConditionDescription)
QV_DEFINE_CONDITION_DESCRIPTION(CPathCondition, CBaseConditionDescription)
QV_DEFINE_CONDITION_DESCRIPTION(CClipboardCondition, CBaseConditionDescription)
QV_DEFINE_CONDITION_DESCRIPTION(CVariableCondition, CBaseConditionDescription)
QV_DEFINE_CONDITION_DESCRIPTION(CFileAttributeCondition, CBaseConditionDescription)
QV_DEFINE_CONDITION_DESCRIPTION(CTextCondition, CBaseConditionDescription)
QV_DEFINE_CONDITION_DESCRIPTION(CCalculationCondition, CBaseConditionDescription)
QV_DEFINE_CONDITION_DESCRIPTION(CMacroCondition, CBaseConditionDescription)
QV_DEFINE_CONDITION_DESCRIPTION(CEnvironmentVariableCondition, CBaseConditionDescription)
QV_DEFINE_CONDITION_DESCRIPTION(CActionResultCondition, CBaseConditionDescription)
QV_DEFINE_CONDITION_DESCRIPTION(CScreenImageCondition, CScreenImageConditionDescription)
QV_DEFINE_CONDITION_DESCRIPTION(CPixelCondition, CPixelConditionDescription)
QV_DEFINE_CONDITION_DESCRIPTION(CLocationCondition, CBaseConditionDescription)
QV_DEFINE_CONDITION_DESCRIPTION(CUSBDeviceCondition, CBaseConditionDescription)
QV_DEFINE_CONDITION_DESCRIPTION(CWirelessNetworkCondition, CBaseConditionDescription)
QV_DEFINE_CONDITION_DESCRIPTION(CScriptCondition, CBaseConditionDescription)
QV_DEFINE_CONDITION_DESCRIPTION(COCRCondition, CBaseConditionDescription)
QV_DEFINE_CONDITION_DESCRIPTION(CAnyWindowCondition, CBaseConditionDescription)
QV_DEFINE_CONDITION_DESCRIPTION(CMouseButtonCondition, CBaseConditionDescription)
