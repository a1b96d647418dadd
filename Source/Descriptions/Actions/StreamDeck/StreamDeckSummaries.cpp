// The describer of the Stream Deck image action: the icon it sets, when it sets a fixed one.
#include "Actions/StreamDeck/AStreamDeckSetImage.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Descriptions/Template/MyTemplateFilters.h"
#include "Descriptions/Template/TemplateEngine.h"

namespace
{
class AStreamDeckSetImageDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AStreamDeckSetImage&>(action);
        static const QString text = QStringLiteral(
            "\n{% if icon %}<img src={{ icon | inlineimage: 32 }}  width=\"32\" height=\"32\" /><br />\n{% /if %}\n");
        QVariant icon = QVariant::fromValue(nullptr);
        if (self.GetFrom() == StreamDeckSetImageFromType::Icon)
            if (const std::optional<QVImage> image = self.GetIcon().GetImageForDisplay())
                icon = MyTemplateFilters::ImageValue(*image);
        return TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(text, {{QStringLiteral("icon"), icon}});
    }
};
} // namespace

QV_DEFINE_ACTION_DESCRIPTION(AStreamDeckSetImage, AStreamDeckSetImageDescription)
