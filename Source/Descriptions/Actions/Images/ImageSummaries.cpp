// The describers of the image actions: which clipboard each one changes, and the sizes,
// places, shapes and colours it uses.
#include "Actions/Images/ACompositeImage.h"
#include "Actions/Images/ADrawImage.h"
#include "Actions/Images/AGetImageSize.h"
#include "Actions/Images/ANewImage.h"
#include "Actions/Images/AOCRImage.h"
#include "Actions/Images/AResizeImage.h"
#include "Actions/Images/ASetDesktopImage.h"
#include "Actions/Images/ASetFileIcon.h"
#include "Actions/Images/ATransformImage.h"
#include "Actions/Images/ATrimImage.h"
#include "Descriptions/Actions/Sources/SharedFieldDescriptions.h"
#include "Descriptions/HBaseActionDescription.h"
#include "MFramework/TesseractData.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
using SharedFieldDescriptions::Render;
using SharedFieldDescriptions::SwatchValue;

// The stored name of a kind, the first one for a value outside the table.
template <size_t Count>
QString KindName(const char* const (&names)[Count], int kind)
{
    return QString::fromLatin1(names[kind >= 0 && size_t(kind) < Count ? size_t(kind) : 0]);
}

QString Localized(const QString& key)
{
    return qvr::localized(key);
}

class AOCRImageDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AOCRImage&>(action);
        const QString language = self.IsAppleVision()
                                     ? QStringLiteral("Apple Text Recognition")
                                     : TesseractData::FullNameDisplayTitleForLanguage(self.GetLanguage());
        static const QString text = QStringLiteral("\nUsing {{ language | htmlencode }}<br />\n"
                                                   "{% if results %}{{ results | htmlencode }}<br />{% /if %}\n");
        return Render(text, {{QStringLiteral("language"), language},
                             {QStringLiteral("results"),
                              SharedFieldDescriptions::GetActionExtraResults(self.GetDisplayData())}});
    }
};

class ATransformImageDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ATransformImage&>(action);
        const QString format = Localized(QStringLiteral("qvTransformImageActionHTML") +
                                         KindName(kTransformImageActionTypeNames, int(self.GetAction())));
        if (self.GetAction() == kTransformImageFreeRotate)
            return QVFormat(format, self.GetTarget().GetDisplayName(), self.GetRotation());
        return QVFormat(format, self.GetTarget().GetDisplayName());
    }
};

class AResizeImageDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AResizeImage&>(action);
        return QVFormat(Localized(QStringLiteral("qvResizeImageActionHTML") +
                                  KindName(kResizeImageActionTypeNames, int(self.GetAction()))),
                        self.GetTarget().GetDisplayName());
    }
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AResizeImage&>(action);
        const ResizeImageActionType kind = self.GetAction();
        static const QString text = QStringLiteral(
            "\n{% if issize %}To {{ fit }} {{ width | htmlencode }} wide, {{ height | htmlencode }} high.<br />{% /if %}\n"
            "{% if ismargins %}Add {{ left | htmlencode }} at left,{{ top | htmlencode }} at top, {{ width | htmlencode }} "
            "at right, {{ height | htmlencode }} at bottom.<br />{% /if %}\n"
            "{% if iscrop %}From ({{ left | htmlencode }},{{ top | htmlencode }}) {{ width | htmlencode }} wide, "
            "{{ height | htmlencode }} high.<br />{% /if %}\n"
            "{% if isdpi %}To DPI ({{ width | htmlencode }},{{ height | htmlencode }}).<br />{% /if %}\n");
        return Render(text,
                      {{QStringLiteral("issize"), qint64(kind == kResizeImageScaleTo || kind == kResizeImageScaleToFit ||
                                                         kind == kResizeImageResizeTo)},
                       {QStringLiteral("ismargins"), qint64(kind == kResizeImageAddMargin)},
                       {QStringLiteral("iscrop"), qint64(kind == kResizeImageCrop)},
                       {QStringLiteral("isdpi"), qint64(kind == kResizeImageSetDPI)},
                       {QStringLiteral("left"), self.GetLeft()},
                       {QStringLiteral("top"), self.GetTop()},
                       {QStringLiteral("width"), self.GetWidth()},
                       {QStringLiteral("height"), self.GetHeight()},
                       {QStringLiteral("fit"), kind == kResizeImageScaleToFit ? QStringLiteral("fit") : QString("")}});
    }
};

class ACompositeImageDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ACompositeImage&>(action);
        if (self.GetUseText())
            return QVFormat(Localized(QStringLiteral("qvCompositeImageHTMLText")), self.GetTarget().GetDisplayName());
        return QVFormat(Localized(QStringLiteral("qvCompositeImageHTMLClipboard")), self.GetSource().GetDisplayName(),
                        self.GetTarget().GetDisplayName());
    }
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ACompositeImage&>(action);
        // The texts are compared as written: "00" is a size, not the image's own.
        const bool atPoint = self.GetWidth() == QLatin1String("0") && self.GetHeight() == QLatin1String("0");
        const QString where = atPoint ? QVFormat(QStringLiteral("At (%@,%@)"), self.GetLeft(), self.GetTop())
                                      : QVFormat(QStringLiteral("In (%@,%@,%@,%@)"), self.GetLeft(), self.GetTop(),
                                                 self.GetWidth(), self.GetHeight());
        static const QString text = QStringLiteral("\n {{ text }}\n {{ where }}.<br />\n");
        return Render(text, {{QStringLiteral("where"), where},
                             {QStringLiteral("text"), self.GetUseText()
                                                          ? SharedFieldDescriptions::GetDisplayHTMLContent(self.GetText())
                                                          : QString("")}});
    }
};

class ADrawImageDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction& action) const override
    {
        return QVFormat(Localized(QStringLiteral("qvDrawImageActionHTML")),
                        static_cast<const ADrawImage&>(action).GetTarget().GetDisplayName());
    }
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ADrawImage&>(action);
        QString what;
        switch (self.GetKind())
        {
        case kDrawImageLine:
            what = QVFormat(Localized(QStringLiteral("qvDrawImageLineHTML")), self.GetLeft(), self.GetTop(),
                            self.GetWidth(), self.GetHeight(), self.GetThickness());
            break;
        case kDrawImageRectangle:
            what = QVFormat(Localized(QStringLiteral("qvDrawImageRectangleHTML")), self.GetLeft(), self.GetTop(),
                            self.GetWidth(), self.GetHeight(), self.GetThickness(), self.GetCorner());
            break;
        case kDrawImageOval:
            what = QVFormat(Localized(QStringLiteral("qvDrawImageOvalHTML")), self.GetLeft(), self.GetTop(),
                            self.GetWidth(), self.GetHeight(), self.GetThickness());
            break;
        }
        static const QString text = QStringLiteral(
            "\n {{ what }}<br />\n"
            " {%if fill %}<span class=\"IconLabel\">Fill</span> <img src={{ fill | inlineimage: 16 }} alt=\"Swatch\" "
            "width=\"16\" height=\"16\" /> {% /if %}<span class=\"IconLabel\">Stroke</span> <img src={{ stroke | "
            "inlineimage: 16 }} alt=\"Swatch\" width=\"16\" height=\"16\" /><br />\n");
        return Render(text, {{QStringLiteral("what"), what},
                             {QStringLiteral("fill"),
                              self.GetKind() == kDrawImageLine ? QVariant() : SwatchValue(self.GetFillColor())},
                             {QStringLiteral("stroke"), SwatchValue(self.GetStrokeColor())}});
    }
};

class ANewImageDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction& action) const override
    {
        return QVFormat(Localized(QStringLiteral("qvNewImageHTMLDescriptionTitleFormat")),
                        static_cast<const ANewImage&>(action).GetTarget().GetDisplayName());
    }
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ANewImage&>(action);
        static const QString text = QStringLiteral(
            "\n<span class=\"IconLabel\">Size ({{ width | htmlencode }},{{ height | htmlencode }}) and color</span> "
            "</span><img src={{ color | inlineimage: 16 }} alt=\"Swatch\" width=\"16\" height=\"16\" /><br />\n");
        return Render(text, {{QStringLiteral("width"), self.GetWidth()},
                             {QStringLiteral("height"), self.GetHeight()},
                             {QStringLiteral("color"), SwatchValue(self.GetColour())}});
    }
};

class ATrimImageDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction& action) const override
    {
        return QVFormat(Localized(QStringLiteral("hkTrimImageHTMLTitle")),
                        static_cast<const ATrimImage&>(action).GetTarget().GetDisplayName());
    }
};

class AGetImageSizeDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const QString variable = static_cast<const AGetImageSize&>(action).GetVariable();
        static const QString text = QStringLiteral("\n{{ text }}\nTo variable \u2018{{ variable | htmlencode }}\u2019<br />\n");
        return Render(text, {{QStringLiteral("variable"), variable.isNull() ? QString("") : variable}});
    }
};

class ASetDesktopImageDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ASetDesktopImage&>(action);
        const QString scaling = Localized(QStringLiteral("qvSetDesktopImage") +
                                          KindName(kDesktopScalingTypeNames, int(self.GetScaling())));
        static const QString text = QStringLiteral(
            "\n{{ scaling | htmlencode }}{% if color %}<span class=\"IconTitle\">, Background Fill: </span><img src={{ "
            "color | inlineimage: 16 }} alt=\"Swatch\" width=\"16\" height=\"16\" />{% /if %}\n");
        return Render(text, {{QStringLiteral("scaling"), scaling},
                             {QStringLiteral("color"), ASetDesktopImage::NeedsBackgroundColor(self.GetScaling())
                                                           ? SwatchValue(self.GetBackgroundColor())
                                                           : QVariant()}});
    }
};

class ASetFileIconDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        static const QString text = QStringLiteral("\n{% if image %}{{ image }}<br />{% /if %}\n");
        return Render(text, {{QStringLiteral("image"), SharedFieldDescriptions::GetActionExtraHTML(
                                                           static_cast<const ASetFileIcon&>(action).GetImageSource())}});
    }
};
} // namespace

QV_DEFINE_ACTION_DESCRIPTION(AOCRImage, AOCRImageDescription)
QV_DEFINE_ACTION_DESCRIPTION(ATransformImage, ATransformImageDescription)
QV_DEFINE_ACTION_DESCRIPTION(AResizeImage, AResizeImageDescription)
QV_DEFINE_ACTION_DESCRIPTION(ACompositeImage, ACompositeImageDescription)
QV_DEFINE_ACTION_DESCRIPTION(ADrawImage, ADrawImageDescription)
QV_DEFINE_ACTION_DESCRIPTION(ANewImage, ANewImageDescription)
QV_DEFINE_ACTION_DESCRIPTION(ATrimImage, ATrimImageDescription)
QV_DEFINE_ACTION_DESCRIPTION(AGetImageSize, AGetImageSizeDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASetDesktopImage, ASetDesktopImageDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASetFileIcon, ASetFileIconDescription)
