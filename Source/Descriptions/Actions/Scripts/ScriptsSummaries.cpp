// The describers of the script actions: which script runs, what it reads as its input and where
// its result goes, and for a plug-in the values of its parameters.
#include <QUrl>

#include "Actions/Prompts/AExecuteJavaScriptForCustomPrompt.h"
#include "Actions/Scripts/AExecuteBaseScript.h"
#include "Actions/Scripts/AExecuteShortcut.h"
#include "Actions/Scripts/APlugIn.h"
#include "Actions/Web/AExecuteJavaScript.h"
#include "Descriptions/Actions/Sources/SharedFieldDescriptions.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Descriptions/Template/TemplateEngine.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
// What the script reads on its standard input; "" when it reads nothing.
QString InputSourceLine(const ActionTextSource& input)
{
    if (input.GetSourceType() == ActionTextSourceType::kNothing)
        return QString("");
    return QVFormat(qvr::localized(QStringLiteral("qvActionTextSourceHTML")),
                    input.GetActionDescriptionString().value_or(QString()));
}

// The script's text when it runs its text, else its file: the other one is left out.
void AddPathOrText(QVariantMap& values, bool useText, const QString& text, const QString& path)
{
    const QVariant none = QVariant::fromValue(nullptr);
    values.insert(QStringLiteral("text"), useText ? QVariant(qvr::HTMLString(text)) : none);
    values.insert(QStringLiteral("path"), useText ? none : QVariant(path));
}

const QString kResultsLine = QStringLiteral(" {% if results %}{{ results | htmlencode }}<br />{% /if %}\n");
const QString kSourceLine = QStringLiteral("\n {% if source %}{{ source | htmlencode }}.<br />{% /if %}\n");
const QString kPathAndTextLines =
    QStringLiteral(" {% if path %}Path: {{ path | htmlencode }}<br />{% /if %}\n"
                   " {% if text %}<div class=\"UserText\">{{ text }}</div>{% /if %}\n");

class AExecuteBaseScriptDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction& action) const override
    {
        return QVFormat(qvr::localized(QStringLiteral("qvExecuteBaseScriptTitle")),
                        static_cast<const AExecuteBaseScript&>(action).GetScriptTypeName());
    }
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AExecuteBaseScript&>(action);
        static const QString text = kSourceLine + kPathAndTextLines + kResultsLine;
        QVariantMap values{{QStringLiteral("source"), InputSourceLine(self.InputSource())},
                           {QStringLiteral("results"),
                            SharedFieldDescriptions::GetActionExtraResults(
                                self.GetDisplayData(), self.GetTrimResults(), self.GetIncludeStdErr())}};
        AddPathOrText(values, self.UseScriptText(), self.GetScriptText(), self.GetPath());
        return TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(text, values);
    }
};

class AExecuteShortcutDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AExecuteShortcut&>(action);
        // Editing opens the shortcut: there is no input and no result to speak of.
        if (self.GetMode() == kExecuteShortcutEdit)
            return QString("");
        static const QString text = kSourceLine + kResultsLine;
        return TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(
            text, {{QStringLiteral("source"), InputSourceLine(self.InputSource())},
                   {QStringLiteral("results"),
                    SharedFieldDescriptions::GetActionExtraResults(
                        self.GetDisplayData(), self.GetTrimResults(), self.GetIncludeStdErr())}});
    }
};

class AExecuteJavaScriptForCustomPromptDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AExecuteJavaScriptForCustomPrompt&>(action);
        static const QString text = QStringLiteral("\n") + kPathAndTextLines + kResultsLine;
        QVariantMap values{{QStringLiteral("results"),
                            SharedFieldDescriptions::GetActionExtraResults(self.GetDisplayData())}};
        AddPathOrText(values, self.UseScriptText(), self.GetScriptText(), self.GetPath());
        return TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(text, values);
    }
};

class AExecuteWorkflowDescription : public HBaseActionDescription
{
public:
    // The type's title: a workflow's summary never names the workflow in its title.
    QString InternalHTMLTitle(const HBaseAction& action) const override { return action.GetActionTitle(); }
    QString ExtraHTML(const HBaseAction& action) const override
    {
        static const QString text =
            QStringLiteral("\n {% if path %}Path: {{ path | htmlencode }}<br />{% /if %}\n");
        return TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(
            text, {{QStringLiteral("path"), static_cast<const AExecuteWorkflow&>(action).GetPath()}});
    }
};

class APlugInDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const APlugIn&>(action);
        QVariantList parameters;
        for (const APlugIn::ParameterEntry& entry : self.GetInformationParameterEntries())
        {
            if (entry.type == kInformationParameterINVALID || entry.type == kInformationParameterHidden)
                continue;
            const QString value = self.GetParameterValue(entry.label);
            parameters << QVariantMap{
                {QStringLiteral("label"), entry.label},
                {QStringLiteral("value"), value},
                {QStringLiteral("text"), HBaseActionDescription::UserTextForHTML(value, false)},
                {QStringLiteral("istext"), int(entry.type == kInformationParameterText ||
                                               entry.type == kInformationParameterTokenText)}};
        }
        static const QString text = QStringLiteral(
            "\n{% if params %}\n"
            "\t<ul class=\"VariableList\">\n"
            "\t\t{% for param in params %}\n"
            "<li>{{ param.label | htmlencode }}: {% if param.istext %}{{ param.text }}{% else %}"
            "{{ param.value | htmlencode }}{% /if %}</li>\n"
            "\t\t{% /for %}\n"
            "\t</ul>\n"
            "{% /if %}\n"
            "{% if results %}{{ results | htmlencode }}<br />{% /if %}\n");
        const QString body = TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(
            text, {{QStringLiteral("params"), parameters}, {QStringLiteral("results"), Results(self)}});
        // Nothing to show is no body at all, not the template's bare line breaks.
        return body.trimmed().isEmpty() ? QString("") : body;
    }
    // How the result is shown; "" for a plug-in that offers no choice of it.
    static QString Results(const APlugIn& self)
    {
        if (!self.ShouldDisplayKind())
            return QString("");
        return SharedFieldDescriptions::GetActionExtraResults(self.GetDisplayData(), self.GetTrimResults(),
                                                              self.GetIncludeStdErr());
    }
    // A plug-in whose parameters are all hidden and whose result needs no place shows its title
    // only; an entry of a type we do not know may still need editing.
    QString ControllerClassName(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const APlugIn&>(action);
        if (self.HasShownParameterEntry() || self.NeedDisplayKind())
            return QStringLiteral("APlugInEditor");
        return HBaseActionDescription::ControllerClassName(action);
    }
    QString WikiName(const HBaseAction&) const override { return QStringLiteral("Plug_In"); }
    QString WikiURLFor(const HBaseAction& action) const override
    {
        // A plug-in's own help page, when its description names one that is a URL.
        if (const std::optional<QString> help = static_cast<const APlugIn&>(action).GetInformationHelpURL())
            if (const QUrl url(*help, QUrl::StrictMode); url.isValid() && !url.scheme().isEmpty())
                return *help;
        return HBaseActionDescription::WikiURLFor(action);
    }
};
} // namespace

QV_DEFINE_ACTION_DESCRIPTION(AExecuteAppleScript, AExecuteBaseScriptDescription)
QV_DEFINE_ACTION_DESCRIPTION(AExecuteShellScript, AExecuteBaseScriptDescription)
QV_DEFINE_ACTION_DESCRIPTION(AExecuteSwiftScript, AExecuteBaseScriptDescription)
QV_DEFINE_ACTION_DESCRIPTION(AExecuteJavaScriptForAutomation, AExecuteBaseScriptDescription)
QV_DEFINE_ACTION_DESCRIPTION(AExecuteJavaScript, AExecuteBaseScriptDescription)
QV_DEFINE_ACTION_DESCRIPTION(AExecuteJavaScriptForCustomPrompt, AExecuteJavaScriptForCustomPromptDescription)
QV_DEFINE_ACTION_DESCRIPTION(AExecuteWorkflow, AExecuteWorkflowDescription)
QV_DEFINE_ACTION_DESCRIPTION(AExecuteShortcut, AExecuteShortcutDescription)
QV_DEFINE_ACTION_DESCRIPTION(APlugIn, APlugInDescription)
