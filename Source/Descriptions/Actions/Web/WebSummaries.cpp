// The describers of the web actions that describe themselves: the application a URL opens with,
// what a fetch sends and where its result goes, and the text a form field is set to.
#include "Actions/Web/AGetURL.h"
#include "Actions/Web/AOpenURL.h"
#include "Actions/Web/ASetSafariFieldToText.h"
#include "Descriptions/Actions/Sources/SharedFieldDescriptions.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Descriptions/Macros/MacroSummaries.h"
#include "Descriptions/Template/TemplateEngine.h"

namespace
{
class AOpenURLDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AOpenURL&>(action);
        if (self.IsDefaultApplication())
            return QString("");
        static const QString text =
            QStringLiteral("\n<span class=\"IconTitle\">With</span> {{ application }}<br />\n"
                           "{% if background %}In the background.<br />{% /if %}\n");
        return TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(
            text,
            {{QStringLiteral("application"), MacroSummaries::ApplicationDisplayHTML(self.GetApplication())},
             {QStringLiteral("background"), int(self.GetOpenInBackground())}});
    }
};

class AGetURLDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AGetURL&>(action);
        static const QString text =
            QStringLiteral("\n{% if parameter %}With parameter: {{ parameter | htmlencode }}<br />{% /if %}\n"
                           "{% if results %}{{ results | htmlencode }}<br />{% /if %}\n");
        // A fetch has no standard error to merge.
        return TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(
            text, {{QStringLiteral("parameter"), self.GetParameter()},
                   {QStringLiteral("results"), SharedFieldDescriptions::GetActionExtraResults(
                                                   self.GetDisplayData(), self.GetTrimResults(), false)}});
    }
};

class ASetSafariFieldToTextDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        static const QString text = QStringLiteral("\n{{ text }}\n");
        return TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(
            text, {{QStringLiteral("text"),
                    HBaseActionDescription::UserTextForHTML(
                        static_cast<const ASetSafariFieldToText&>(action).GetText(), false)}});
    }
};
} // namespace

QV_DEFINE_ACTION_DESCRIPTION(AOpenURL, AOpenURLDescription)
QV_DEFINE_ACTION_DESCRIPTION(AGetURL, AGetURLDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASetSafariFieldToText, ASetSafariFieldToTextDescription)
