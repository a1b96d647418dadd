// The describers of the prompt actions: what each asks for, what it offers and where the answer
// goes; an alert names the sound it plays.
#include <QFileInfo>

#include "Actions/Prompts/AAlert.h"
#include "Actions/Prompts/ACustomPrompt.h"
#include "Actions/Prompts/ADisplayProgress.h"
#include "Actions/Prompts/APromptForFile.h"
#include "Actions/Prompts/APromptForRect.h"
#include "Actions/Prompts/APromptForSnippet.h"
#include "Actions/Prompts/APromptForUserInput.h"
#include "Actions/Prompts/APromptWithList.h"
#include "Descriptions/Actions/Sources/SharedFieldDescriptions.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Descriptions/Template/TemplateEngine.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
QString RenderPrompt(const QString& text, const QVariantMap& values)
{
    return TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(text, values);
}

class APromptForUserInputDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const APromptForUserInput&>(action);
        // The template names the fields by placeholders that become the window's own keys, so
        // the saved dictionaries render as they are.
        static const QString text = [] {
            QString stored = QStringLiteral(
                "\n {{ prompt }}\n{% if variables %}\n\tInput the following variables:\n"
                "\t<ul class=\"VariableList\">\n\t\t{% for variable in variables %}\n"
                "\t\t\t<li>{{ variable.VARIABLE | htmlencode }}{% if variable.DEFAULT %} (default to "
                "‘{{ variable.DEFAULT | htmlencode }}’){% /if %}</li>\n\t\t{% /for %}\n\t</ul>\n{% /if %}\n"
                "{% if buttons %}\n\tFinish with the following buttons:\n\t<ul class=\"VariableList\">\n"
                "\t\t{% for button in buttons %}\n\t\t\t<li>{{ button.BUTTON | htmlencode }}{% if button.CANCEL %}"
                " (cancel macro){% /if %}</li>\n\t\t{% /for %}\n\t</ul>\n{% /if %}\n");
            stored.replace(QStringLiteral("VARIABLE"), QStringLiteral("Variable"));
            stored.replace(QStringLiteral("DEFAULT"), QStringLiteral("Default"));
            stored.replace(QStringLiteral("BUTTON"), QStringLiteral("Button"));
            stored.replace(QStringLiteral("CANCEL"), QStringLiteral("Cancel"));
            return stored;
        }();
        return RenderPrompt(text, {{QStringLiteral("prompt"), UserTextForHTML(self.GetPrompt(), false)},
                                   {QStringLiteral("variables"), self.GetVariables()},
                                   {QStringLiteral("buttons"), self.GetButtons()}});
    }
};

// The options of a list prompt as one phrase: "A, b and c".
QString ListFeatures(const APromptWithList& self)
{
    QStringList phrases;
    if (self.mSort)
        phrases << QStringLiteral("sorting entries");
    if (self.mAllowMultiple)
        phrases << QStringLiteral("allowing multiple selections");
    if (self.mAlwaysShowAllEntries)
        phrases << QStringLiteral("always showing all entries");
    if (self.mTrimLines)
        phrases << QStringLiteral("trimming lines");
    if (phrases.isEmpty())
        return QString("");
    phrases.first()[0] = phrases.first()[0].toUpper();
    if (phrases.size() == 1)
        return phrases.first();
    const QString last = phrases.takeLast();
    return QVFormat(phrases.join(QStringLiteral(", ")) + QStringLiteral(" and %@"), last);
}

class APromptWithListDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        auto& self = const_cast<APromptWithList&>(static_cast<const APromptWithList&>(action));
        static const QString text =
            QStringLiteral("\n{% if search %}Default search: {{ search | htmlencode }}.<br />{% /if %}\n"
                           "{% if result %}{{ result | htmlencode }}.<br />{% /if %}\n"
                           "{% if features %}{{ features | htmlencode }}.<br />{% /if %}\n"
                           "{% if width %}{{ width | htmlencode }}.<br />{% /if %}\n");
        const ActionTextDestination& destination = self.Destination();
        const QString result =
            destination.GetSourceType() == ActionTextSourceType::kSource
                ? QString("")
                : QVFormat(qvr::localized(QStringLiteral("qvActionTextSourceDestinationHTML")),
                           destination.GetActionDescriptionString().value_or(QString("")));
        return RenderPrompt(text, {{QStringLiteral("search"), self.mInitialSearch},
                                   {QStringLiteral("result"), result},
                                   {QStringLiteral("features"), ListFeatures(self)},
                                   {QStringLiteral("width"), ByNameWidth::HTMLText(self.mWidth)}});
    }
};

class APromptForFileDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const APromptForFile&>(action);
        static const QString text = QStringLiteral(
            "\n{% if title %}With title “{{ title | htmlencode }}”<br />{% /if %}\n"
            "{% if name %}Default name “{{ name | htmlencode }}”<br />{% /if %}\n"
            "{% if kind %}File kind “{{ kind | htmlencode }}”<br />{% /if %}\n"
            "{% if location %}Initial directory “{{ location | htmlencode }}”<br />{% /if %}\n"
            "To variable {{ variable | htmlencode }}<br />\n");
        QVariantMap values{{QStringLiteral("title"), self.GetWindowTitle()},
                           {QStringLiteral("location"), self.GetLocation()},
                           {QStringLiteral("variable"), self.GetVariableText()}};
        switch (self.GetFileType())
        {
        case PromptForFileType::File:
        case PromptForFileType::Files:
            values.insert(QStringLiteral("kind"), self.GetParameter());
            break;
        case PromptForFileType::NewFile:
        case PromptForFileType::NewFolder:
        case PromptForFileType::NewFolderCreate:
            values.insert(QStringLiteral("name"), self.GetParameter());
            break;
        case PromptForFileType::Folder:
        case PromptForFileType::Folders:
            break;
        }
        return RenderPrompt(text, values);
    }
};

class APromptForSnippetDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const APromptForSnippet&>(action);
        static const QString text =
            QStringLiteral("\n{{ text }}\n{% if results %}{{ results | htmlencode }}<br />{% /if %}\n");
        return RenderPrompt(text, {{QStringLiteral("text"), UserTextForHTML(self.GetText(), false)},
                                   {QStringLiteral("results"),
                                    SharedFieldDescriptions::GetActionExtraResults(self.GetDisplayData())}});
    }
};

class APromptForRectDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        static const QString text = QStringLiteral("\nTo variable {{ variable | htmlencode }}<br />\n");
        return RenderPrompt(text, {{QStringLiteral("variable"),
                                    static_cast<const APromptForRect&>(action).GetVariableText()}});
    }
};

class ACustomPromptDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction& action) const override
    {
        return qvr::localized(static_cast<const ACustomPrompt&>(action).GetFloating()
                                  ? QStringLiteral("qvCustomPromptFloatingTitleWithText")
                                  : QStringLiteral("qvCustomPromptTitleWithText"));
    }
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ACustomPrompt&>(action);
        static const QString text = QStringLiteral(
            "\n {% if path %}Path: {{ path | htmlencode }}<br />{% /if %}\n"
            " {% if text %}<div class=\"UserText\">{{ text }}</div>{% /if %}\n"
            "{% if asynchronously %}Asyncronously.<br />{% /if %}\n"
            "{% if resizable %}Resizable.<br />{% /if %}\n"
            "{% if transparent %}Transparent.<br />{% /if %}\n"
            "{% if not hastitle %}Without Title Bar.<br />{% /if %}\n");
        const QVariant none = QVariant::fromValue(nullptr);
        const bool useText = self.UseHTMLText();
        return RenderPrompt(text,
                            {{QStringLiteral("text"), useText ? QVariant(qvr::HTMLString(self.GetHTMLText())) : none},
                             {QStringLiteral("path"), useText ? none : QVariant(self.GetPath())},
                             {QStringLiteral("asynchronously"), int(self.GetAsynchronously())},
                             {QStringLiteral("resizable"), int(self.GetResizable())},
                             {QStringLiteral("transparent"), int(self.GetTransparent())},
                             {QStringLiteral("hastitle"), int(self.GetHasTitle())}});
    }
};

class AAlertDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AAlert&>(action);
        static const QString text =
            QStringLiteral("\n {{ text }}\n{% if sound %}Play sound {{ sound | htmlencode }}<br/>{% /if %}\n");
        const QString& path = self.GetSoundPath();
        QString sound("");
        if (path == AAlert::DefaultSoundName())
            sound = QStringLiteral("Default Sound");
        else if (!path.isEmpty())
            sound = QFileInfo(path).completeBaseName();
        return RenderPrompt(text, {{QStringLiteral("text"), UserTextForHTML(self.GetText(), false)},
                                   {QStringLiteral("sound"), sound}});
    }
};

class ADisplayProgressDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ADisplayProgress&>(action);
        return QVFormat(qvr::localized(QStringLiteral("hkDisplayProgressHTMLTitle")), self.GetTitle(),
                        self.GetProgress());
    }
};
} // namespace

QV_DEFINE_ACTION_DESCRIPTION(AAlert, AAlertDescription)
QV_DEFINE_ACTION_DESCRIPTION(APromptWithList, APromptWithListDescription)
QV_DEFINE_ACTION_DESCRIPTION(APromptForUserInput, APromptForUserInputDescription)
QV_DEFINE_ACTION_DESCRIPTION(APromptForFile, APromptForFileDescription)
QV_DEFINE_ACTION_DESCRIPTION(APromptForRect, APromptForRectDescription)
QV_DEFINE_ACTION_DESCRIPTION(ADisplayProgress, ADisplayProgressDescription)
QV_DEFINE_ACTION_DESCRIPTION(APromptForSnippet, APromptForSnippetDescription)
QV_DEFINE_ACTION_DESCRIPTION(ACustomPrompt, ACustomPromptDescription)
