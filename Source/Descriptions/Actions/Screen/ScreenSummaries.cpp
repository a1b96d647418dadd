// The describer of the location highlight: how long it shows and whether it animates.
#include "Actions/Screen/AHiliteLocation.h"
#include "Descriptions/Actions/Sources/SharedFieldDescriptions.h"
#include "Descriptions/HBaseActionDescription.h"

namespace
{
class AHiliteLocationDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AHiliteLocation&>(action);
        static const QString text = QStringLiteral(
            "\n{% if animate %}Animate and display for{% else %}Display for{% /if %} {{ display | htmlencode }} "
            "seconds.<br />\n");
        return SharedFieldDescriptions::Render(text, {{QStringLiteral("animate"), qint64(self.GetAnimate())},
                                                      {QStringLiteral("display"), self.GetDisplayTime()}});
    }
};
} // namespace

QV_DEFINE_ACTION_DESCRIPTION(AHiliteLocation, AHiliteLocationDescription)
