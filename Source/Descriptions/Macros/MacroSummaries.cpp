#include "Descriptions/Macros/MacroSummaries.h"

#include "Descriptions/HBaseActionDescription.h"
#include "Descriptions/Template/MyTemplateFilters.h"
#include "Descriptions/Template/TemplateEngine.h"
#include "MFramework/XApplicationIdentifier.h"
#include "MFramework/XApplicationList.h"
#include "Macros/MFrontWindowCondition.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroAppTarget.h"
#include "Macros/MMacroDisplayInMenuBar.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroSmartGroup.h"
#include "Platform/QVFormat.h"
#include "Triggers/TBaseTrigger.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XPropertyList.h"

namespace
{
QString RenderMacroSummary(const QString& text, const QVariantMap& values)
{
    return TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(text, values);
}

// The icon's display image (its dimmed form when it has one), else the null marker, which the
// templates treat as absent.
QVariant MacroSummaryImage(const XIcon& icon)
{
    const std::optional<QVImage> image = icon.GetImageForDisplay();
    return image ? MyTemplateFilters::ImageValue(*image) : PlistNullMarker();
}

QString ActivateKindName(const PlistEnumName<MacroGroupActivateType>* names, qsizetype count, MacroGroupActivateType type)
{
    for (qsizetype index = 0; index < count; ++index)
        if (names[index].value == type)
            return QString::fromLatin1(names[index].name);
    return QString();
}
} // namespace

QVariantList MacroSummaries::TriggersDisplayContent(const MMacro& macro)
{
    QVariantList content;
    for (const auto& trigger : macro.GetTriggerList())
        content << QVariantMap{{QStringLiteral("description"), trigger->GetDescription()},
                               {QStringLiteral("icon"), MacroSummaryImage(trigger->GetXIcon())}};
    return content;
}

QString MacroSummaries::MacroDisplayHTML(const MMacro& macro, bool includeGroup)
{
    static const QString text = QStringLiteral(
        "\n"
        "<div class=\"MacroEntry Macro\">\n"
        "{% if includegroup %}\n"
        "<div class=\"GroupName\">\n"
        "\t<p>{{ groupname | htmlencode }}</p>\n"
        "</div>\n"
        "{% /if %}\n"
        "<h1><img src={{ icon | inlineimage: 32 }} alt=\"Macro icon\" width=\"32\" height=\"32\" />{{ name | htmlencode }} "
        "{% if disabled %}<span class=\"Disabled\"> &nbsp;(Disabled)</span>{% /if %}</h1>\n"
        "<div class=\"Triggers\">\n"
        "{% if triggers.@count == 0 %}\n"
        "\t<h2>No triggers specified.</h2>\n"
        "{% else %}\n"
        "\t<h2>Triggered by any of the following:</h2>\n"
        "\t<ul class=\"IconList\">\n"
        "\t\t{% for trigger in triggers %}\n"
        "\t\t\t<li><img src={{ trigger.icon | inlineimage: 16 }} alt=\"Trigger icon\" width=\"16\" height=\"16\" /><span "
        "class=\"IconTitle\">{{ trigger.description | htmlencode }}</span></li>\n"
        "\t\t{% /for %}\n"
        "\t</ul>\n"
        "{% /if %}\n"
        "</div>\n"
        "<div class=\"Actions\">\n"
        "{% if actions.@count == 0 %}\n"
        "\t<h2>Will do nothing.</h2>\n"
        "{% else %}\n"
        "\t<h2>Will execute the following actions:</h2>\n"
        "\t<ul class=\"IconList\">\n"
        "\t\t{% for action in actions %}\n"
        "\t\t\t<li>{{ action }}</li>\n"
        "\t\t{% /for %}\n"
        "\t</ul>\n"
        "{% /if %}\n"
        "</div>\n"
        "</div>\n");
    QVariantList actions;
    if (const auto list = macro.GetActionList())
        for (const QString& summary : HBaseActionDescription::GetDisplayContent(*list))
            actions << summary;
    const MMacroGroup* group = macro.GetOwningGroup();
    return RenderMacroSummary(text, {{QStringLiteral("icon"), MacroSummaryImage(macro.GetXIconWithDisabledBadge())},
                         {QStringLiteral("name"), macro.GetName()},
                         {QStringLiteral("disabled"), !macro.IsActive()},
                         {QStringLiteral("includegroup"), includeGroup},
                         {QStringLiteral("groupname"), group ? group->GetName() : QString()},
                         {QStringLiteral("triggers"), TriggersDisplayContent(macro)},
                         {QStringLiteral("actions"), actions}});
}

QString MacroSummaries::GroupDisplayHTML(const MMacroGroup& group)
{
    static const QString text = QStringLiteral(
        "\n"
        "<div class=\"MacroEntry MacroGroup\">\n"
        "<h1><img src={{ icon | inlineimage: 32 }}  width=\"32\" height=\"32\" />{{ name | htmlencode }} "
        "{% if disabled %}<span class=\"Disabled\"> (Disabled)</span>{% /if %}{% if disabledthismac %}<span "
        "class=\"Disabled\"> (Disabled on This Mac)</span>{% /if %}</h1>\n"
        "{% if not disabledeither %}{{ targetting }}\n"
        "{{ window }}\n"
        "{{ activate }}\n"
        "{% /if %}{{ displayinmenubar }}\n"
        "</div>\n");
    const bool active = group.IsActive();
    const bool disabledThisMac = group.IsDisabledForThisMac();
    return RenderMacroSummary(text, {{QStringLiteral("icon"), MacroSummaryImage(group.GetXIconWithDisabledBadge())},
                         {QStringLiteral("name"), group.GetName()},
                         {QStringLiteral("disabled"), !active},
                         {QStringLiteral("disabledthismac"), disabledThisMac},
                         {QStringLiteral("disabledeither"), !active || disabledThisMac},
                         {QStringLiteral("targetting"), AppTargetDisplayHTML(group.GetAppTarget())},
                         {QStringLiteral("displayinmenubar"), DisplayInMenuBarHTML(group.GetDisplayInMenuBar())},
                         {QStringLiteral("window"), FrontWindowDisplayHTML(group.GetFrontWindowCondition())},
                         {QStringLiteral("activate"), GroupActivateDisplayHTML(group)}});
}

QString MacroSummaries::GroupActivateDisplayHTML(const MMacroGroup& group)
{
    if (group.GetActivateType() == kMacroGroupActivateNormal)
        return QString("");
    static const QString text = QStringLiteral(
        "\n"
        "<div class=\"Activate\">\n"
        "\t<h2>{{ message | htmlencode }}</h2>\n"
        "\t<ul>\n"
        "{% if hotkey %}\n"
        "\t\t<li>The hot key {{ keystroke | htmlencode }} is pressed.</li>\n"
        "{% /if %}\n"
        "{% if statusmenu %}\n"
        "\t\t<li>The corresponding status menu is selected.</li>\n"
        "{% /if %}\n"
        "{% if macropalette %}\n"
        "\t\t<li>The corresponding macro palette button is clicked.</li>\n"
        "{% /if %}\n"
        "{% if not hotkey and not statusmenu and not macropalette %}\n"
        "\t\t<li>Manually activated by an action.</li>\n"
        "{% /if %}\n"
        "\t</ul>\n"
        "</div>\n");
    const QString kind = ActivateKindName(kMacroGroupActivateTypeNames, std::size(kMacroGroupActivateTypeNames),
                                group.GetActivateType());
    const QString message = qvr::localized(QStringLiteral("MacroGroupActivation%1%2")
                                               .arg(kind, group.GetPaletteUnderMouse() ? QStringLiteral("UnderMouse")
                                                                                       : QString()));
    const bool hotKey = group.GetKeyCode() != MMacroGroup::kNoKeyCode;
    return RenderMacroSummary(text, {{QStringLiteral("message"), message},
                         {QStringLiteral("hotkey"), hotKey},
                         {QStringLiteral("keystroke"), SystemDefinedKeys::GetKeystrokeText(
                                                           group.GetModifiers(), group.GetKeyCode(), KeyTextFormatShort)},
                         {QStringLiteral("statusmenu"), group.GetAddToStatusMenu()},
                         {QStringLiteral("macropalette"), group.GetAddToMacroPalette()}});
}

QString MacroSummaries::AppTargetDisplayHTML(const MMacroAppTarget& target)
{
    static const char* const kAvailableKeys[MMacroAppTarget::kTypeCount] = {
        "MacroGroupAvailableHTML_All",     "MacroGroupAvailableHTML_Active",
        "MacroGroupAvailableHTML_NotActive", "MacroGroupAvailableHTML_Running",
        "MacroGroupAvailableHTML_RunningNotActive", "MacroGroupAvailableHTML_NotRunning"};
    static const QString text = QStringLiteral(
        "\n"
        "<div class=\"Targetting\">\n"
        "<h2>{{ available }}</h2>\n"
        "{% if hasapplications %}\n"
        "\t{{ applications }}\n"
        "{% /if %}\n"
        "</div>\n");
    const int kind = target.GetTargetingType();
    const QString available = kind >= 0 && kind < MMacroAppTarget::kTypeCount
                                  ? qvr::localized(QString::fromLatin1(kAvailableKeys[kind]))
                                  : QString();
    return RenderMacroSummary(text, {{QStringLiteral("available"), available},
                         {QStringLiteral("hasapplications"), kind != kMacroAppTargetAll},
                         {QStringLiteral("applications"), ApplicationListDisplayHTML(target.GetApplicationList())}});
}

QString MacroSummaries::FrontWindowDisplayHTML(const MFrontWindowCondition& condition)
{
    static const QString text = QStringLiteral(
        "\n"
        "<div class=\"Targetting\">\n"
        "<h2>{{ available }}</h2>\n"
        "</div>\n");
    const int kind = condition.GetType();
    const QString name = kind >= 0 && kind < MFrontWindowCondition::kTypeCount
                             ? QString::fromLatin1(MFrontWindowCondition::kTypeNames[kind])
                             : QString();
    const QString format = qvr::localized(QStringLiteral("MacroGroupFrontWindowCondition_%1").arg(name));
    return RenderMacroSummary(text, {{QStringLiteral("available"), QVFormat(format, condition.GetTitle().toHtmlEscaped())}});
}

QString MacroSummaries::DisplayInMenuBarHTML(const MMacroDisplayInMenuBar& display)
{
    if (!display.GetDisplay())
        return QString("");
    static const QString text = QStringLiteral(
        "\n"
        "<div class=\"DisplayInMenuBar\">\n"
        "<h2>{{ title }}</h2>\n"
        "{% if icon %}<img src={{ icon | inlineimage: 32 }}  width=\"32\" height=\"32\" /><br />\n"
        "{% /if %}\n"
        "{% if iconClipboard %}Icon from {{ iconClipboard }}<br />\n"
        "{% /if %}\n"
        "{% if customTitle %}Title {{ customTitle }}<br />\n"
        "{% /if %}\n"
        "{% if titleVariable %}Title from variable {{ titleVariable }}<br />\n"
        "{% /if %}\n"
        "</div>\n");
    QString phrase;
    QVariant icon = PlistNullMarker(), iconClipboard = PlistNullMarker(), customTitle = PlistNullMarker(),
             titleVariable = PlistNullMarker();
    switch (display.GetIconType())
    {
    case kMacroDisplayInMenuBarIconMacroGroup:
        phrase = qvr::localized(QStringLiteral("MacroGroupDisplayInMenuBarHTML_MacroGroupIcon"));
        break;
    case kMacroDisplayInMenuBarIconCustom:
        phrase = qvr::localized(QStringLiteral("MacroGroupDisplayInMenuBarHTML_CustomIcon"));
        icon = MacroSummaryImage(display.GetIcon());
        break;
    case kMacroDisplayInMenuBarIconNamedClipboard:
        phrase = qvr::localized(QStringLiteral("MacroGroupDisplayInMenuBarHTML_NamedClipboardIcon"));
        iconClipboard = display.GetClipboardName().toHtmlEscaped();
        break;
    default:
        break;
    }
    // A title replaces the icon's phrase.
    switch (display.GetTitleType())
    {
    case kMacroDisplayInMenuBarTitleMacroGroup:
        phrase = qvr::localized(QStringLiteral("MacroGroupDisplayInMenuBarHTML_MacroGroupTitle"));
        break;
    case kMacroDisplayInMenuBarTitleCustom:
        phrase = qvr::localized(QStringLiteral("MacroGroupDisplayInMenuBarHTML_CustomTitle"));
        customTitle = display.GetTitle().toHtmlEscaped();
        break;
    case kMacroDisplayInMenuBarTitleVariable:
        phrase = qvr::localized(QStringLiteral("MacroGroupDisplayInMenuBarHTML_VariableTitle"));
        titleVariable = display.GetTitleVariable().toHtmlEscaped();
        break;
    default:
        break;
    }
    if (phrase == qvr::localized(QStringLiteral("MacroGroupDisplayInMenuBarHTML_Not")))
        phrase = qvr::localized(QStringLiteral("Macro Group Icon and Title"));
    const QString title = QVFormat(qvr::localized(QStringLiteral("MacroGroupDisplayInMenuBarHTML_Title")), phrase);
    return RenderMacroSummary(text, {{QStringLiteral("title"), title},
                         {QStringLiteral("icon"), icon},
                         {QStringLiteral("iconClipboard"), iconClipboard},
                         {QStringLiteral("customTitle"), customTitle},
                         {QStringLiteral("titleVariable"), titleVariable}});
}

QString MacroSummaries::SmartGroupDisplayHTML(const MMacroSmartGroup& group)
{
    static const QString text = QStringLiteral(
        "\n"
        "<div class=\"MacroEntry MacroGroup\">\n"
        "<h1><img src={{ icon | inlineimage: 32 }}  width=\"32\" height=\"32\" />{{ name | htmlencode }}</h1>\n"
        "{% if stringscount > 1 %}\n"
        "Match any of the following searches:\n"
        "{% else %}\n"
        "Match the following search:\n"
        "{% /if %}\n"
        "<ul class=\"StringList\">\n"
        "\t{% for string in strings %}\n"
        "\t\t<li>{{ string | htmlencode }}</li>\n"
        "\t{% /for %}\n"
        "</ul>\n"
        "</div>\n");
    const QStringList& strings = group.GetSearchStrings();
    return RenderMacroSummary(text, {{QStringLiteral("icon"), MacroSummaryImage(group.GetXIcon())},
                         {QStringLiteral("name"), group.GetName()},
                         {QStringLiteral("strings"), strings},
                         {QStringLiteral("stringscount"), qint64(strings.size())}});
}

QString MacroSummaries::ApplicationDisplayHTML(const XApplicationIdentifier& application)
{
    static const QString text = QStringLiteral(
        "\n"
        "<img src={{ icon | inlineimage: 16 }} width=\"16\" height=\"16\" /><span class=\"IconTitle\">"
        "{{ name | htmlencode }}</span>\n");
    return RenderMacroSummary(text, {{QStringLiteral("name"), application.GetName()},
                         {QStringLiteral("icon"), MacroSummaryImage(application.GetXIcon())}});
}

QString MacroSummaries::ApplicationListDisplayHTML(const XApplicationList& applications)
{
    static const QString text = QStringLiteral(
        "\n"
        "{% if applications.@count > 0 %}\n"
        "\t<ul class=\"IconList\">\n"
        "\t\t{% for app in applications %}\n"
        "\t\t\t<li>{{ app }}</li>\n"
        "\t\t{% /for %}\n"
        "\t</ul>\n"
        "{% /if %}\n");
    QVariantList items;
    applications.DoForEveryValue([&](const XApplicationIdentifier& application) {
        items << ApplicationDisplayHTML(application);
    });
    return RenderMacroSummary(text, {{QStringLiteral("applications"), items}});
}
