// The describer of the location action: where the location it reads goes.
#include "Actions/Location/AGetLocation.h"
#include "Descriptions/Actions/Sources/SharedFieldDescriptions.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Descriptions/Template/TemplateEngine.h"

namespace
{
class AGetLocationDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        static const QString text = QStringLiteral("\n{% if results %}{{ results | htmlencode }}<br />{% /if %}\n");
        return TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(
            text, {{QStringLiteral("results"), SharedFieldDescriptions::GetActionExtraResults(
                                                   static_cast<const AGetLocation&>(action).GetDisplayData())}});
    }
};
} // namespace

QV_DEFINE_ACTION_DESCRIPTION(AGetLocation, AGetLocationDescription)
