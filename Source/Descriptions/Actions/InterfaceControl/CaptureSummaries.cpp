// The describers of the screen capture and the image search: where the picture goes, whether
// shadows are kept, and which image is looked for where.
#include "Actions/InterfaceControl/AFindImage.h"
#include "Actions/InterfaceControl/AScreenCapture.h"
#include "Descriptions/Actions/Sources/SharedFieldDescriptions.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
using SharedFieldDescriptions::Render;

class AScreenCaptureDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction& action) const override
    {
        return QVFormat(QStringLiteral("%@ to %@"), action.GetActionDescriptionString(),
                        static_cast<const AScreenCapture&>(action).GetDestination().GetDisplayName());
    }
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AScreenCapture&>(action);
        // Only a window has a shadow to leave out; a screen always shows the shadows on it.
        const bool shadow = !ScreenAreaTypeIsWindow(self.GetScreenArea().GetType()) || self.GetIncludeShadows();
        static const QString text = QStringLiteral(
            "\n{% if shadow %}Including shadows.<br />{% /if %}\n"
            "{% if nominal %}Always use nominal (72dpi) resolution.<br />{% /if %}\n");
        return Render(text, {{QStringLiteral("shadow"), qint64(shadow)},
                             {QStringLiteral("nominal"), qint64(self.GetAlwaysNominalResolution())}});
    }
};

class AFindImageDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AFindImage&>(action);
        return QVFormat(qvr::localized(QStringLiteral("qvFindImageHTML")),
                        SharedFieldDescriptions::FindImageSelectionText(int(self.GetSelection())),
                        self.GetVariable().isNull() ? QString("") : self.GetVariable());
    }
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AFindImage&>(action);
        static const QString text = QStringLiteral(
            "\n{% if image %}{{ image }}. {% /if %}Fuzz: {{ fuzz }}%<br />\n"
            "{% if in %}in {{ in | htmlencode }}.<br />{% /if %}\n"
            "{% if waitforimage %}Wait for Image.%<br />{% /if %}\n");
        return Render(text, {{QStringLiteral("image"), SharedFieldDescriptions::GetActionExtraHTML(self.GetImageSource())},
                             {QStringLiteral("fuzz"), qint64(self.GetFuzz())},
                             {QStringLiteral("in"), self.GetScreenArea().GetDescription(true)},
                             {QStringLiteral("waitforimage"), qint64(self.GetWaitForImage())}});
    }
};
} // namespace

QV_DEFINE_ACTION_DESCRIPTION(AScreenCapture, AScreenCaptureDescription)
QV_DEFINE_ACTION_DESCRIPTION(AFindImage, AFindImageDescription)
