#include "Descriptions/HBaseActionDescription.h"

#include <exception>

#include <QFile>

#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HActionTypeInfo.h"
#include "Defines/QVOpen.h"
#include "Defines/QVPreferences.h"
#include "Descriptions/ActionColor.h"
#include "Descriptions/Template/MyTemplateFilters.h"
#include "Descriptions/Template/TemplateEngine.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVStyledText.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
bool HasVisibleCharacter(const QString& text)
{
    for (const QChar c : text)
        if (!c.isSpace())
            return true;
    return false;
}

QString FailedSummary()
{
    const QString address = qvr::encodeHTML(QVPreferences::Get(QVPreferences::kSupportAddressID));
    return QStringLiteral("<div><strong>Exception happeneded while trying to get display information.</strong><br />"
                          "Please report to <a href=\"mailto:%1\">%1</a></div>")
        .arg(address);
}
} // namespace

HBaseActionDescription::~HBaseActionDescription() = default;

QString HBaseActionDescription::InternalHTMLTitle(const HBaseAction& action) const
{
    // A class whose plain description can be empty (a plug-in not yet chosen) still gets a title
    // line: its type's title.
    QString title = action.InternalGetActionDescriptionString();
    if (title.trimmed().isEmpty())
        title = action.GetActionTitle();
    return title;
}

QString HBaseActionDescription::ExtraHTML(const HBaseAction&) const
{
    return QString("");
}

QString HBaseActionDescription::WikiName(const HBaseAction& action) const
{
    QString name = action.GetWikiActionTitle();
    name.replace(QLatin1Char(','), QLatin1Char(' '));
    name.replace(QLatin1Char('/'), QStringLiteral(" or "));
    name.replace(QStringLiteral("  "), QStringLiteral(" "));
    name.replace(QStringLiteral("  "), QStringLiteral(" "));
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return name;
}

QString HBaseActionDescription::ControllerClassName(const HBaseAction& action) const
{
    return PaneClassNameForType(action.GetActionType());
}

QString HBaseActionDescription::PaneClassNameForType(HActionType type)
{
    switch (type)
    {
#define QV_ACTION_PANE(Type, Pane)                                                                           \
    case HActionType::Type:                                                                                  \
        return QStringLiteral(#Pane);
#include "Descriptions/ActionPanes.def"
#undef QV_ACTION_PANE
    default:
        return QStringLiteral("ActionViewListItemController");
    }
}

QString HBaseActionDescription::GetActionHTMLDescriptionString(const HBaseAction& action)
{
    const QString name = action.GetActionName();
    if (!name.isEmpty())
        return name;
    return For(action).InternalHTMLTitle(action);
}

QString HBaseActionDescription::GetActionExtraHTML(const HBaseAction& action)
{
    return For(action).ExtraHTML(action);
}

const QString& HBaseActionDescription::ActionSummaryTemplate()
{
    static const QString text = QStringLiteral(
        "\n"
        "<div class=\"Action{{ actioncode }}\"><img src={{ icon | inlineimage: 16 }} alt=\"Action icon\" width=\"16\" "
        "height=\"16\" /><span class=\"IconTitle{% if disabled  %} Disabled{% /if %}\">{{ description | htmlencode }}"
        "</span>{% if color %}<img src={{ color | inlineimage: 12 }} alt=\"{{ colorname }}\" width=\"16\" height=\"16\" "
        "/>{% /if %}<br />\n"
        "{% if needextra %}<div class=\"ActionExtra{% if disabled  %} Disabled{% /if %}\">\n"
        "\t{{ extra }}\n"
        "{% if stoponfailure and notifyonfailure %}\tStop macro and notify on failure.<br />\n"
        "{% /if %}{% if stoponfailure and not notifyonfailure %}\tStop macro on failure.<br />\n"
        "{% /if %}{% if not stoponfailure and notifyonfailure %}\tNotify on failure.<br />\n"
        "{% /if %}</div>\n"
        "{% /if %}\n"
        "{% if notes %}{{ notes }}\n"
        "{% /if %}\n"
        "</div>\n");
    return text;
}

QVariantMap HBaseActionDescription::ActionSummaryValues(const HBaseAction& action)
{
    const bool active = action.IsActive();
    QVariantMap values;
    values.insert(QStringLiteral("actioncode"), HActionTypeName(action.GetActionType()));
    const std::optional<QVImage> icon = action.GetActionDescriptionXIconWithDisabledBadge().GetImageForDisplay();
    values.insert(QStringLiteral("icon"), icon ? MyTemplateFilters::ImageValue(*icon) : PlistNullMarker());
    values.insert(QStringLiteral("description"), GetActionHTMLDescriptionString(action));
    values.insert(QStringLiteral("disabled"), !active);
    const QString extra = GetActionExtraHTML(action);
    values.insert(QStringLiteral("extra"), HasVisibleCharacter(extra) ? extra : QString(""));
    const HActionColorType color = action.GetActionColor();
    if (color != kActionColorNone)
    {
        values.insert(QStringLiteral("color"),
                      MyTemplateFilters::ImageValue(ActionColor::MenuSwatch(
                          color, active ? ActionColor::kNormal : ActionColor::kInactiveSwatch)));
        values.insert(QStringLiteral("colorname"), QString::fromLatin1(kActionColorTypeNames[color]));
    }
    else
    {
        values.insert(QStringLiteral("color"), PlistNullMarker());
        values.insert(QStringLiteral("colorname"), PlistNullMarker());
    }
    const QString notes = action.GetActionNotes();
    values.insert(QStringLiteral("notes"),
                  notes.isEmpty() ? PlistNullMarker() : QVariant(UserTextForHTML(QVFormat("Note: %@", notes), !active)));
    const bool canFail = action.ActionCanFail();
    const bool stop = canFail && action.EffectiveStopOnFailure();
    const bool notify = canFail && action.NotifyOnFailure();
    values.insert(QStringLiteral("stoponfailure"), stop);
    values.insert(QStringLiteral("notifyonfailure"), notify);
    // "extra" is always present, so the block is always there.
    values.insert(QStringLiteral("needextra"), true);
    return values;
}

QString HBaseActionDescription::ActionDisplayHTML(const HBaseAction& action)
{
    try
    {
        return TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(ActionSummaryTemplate(),
                                                                                ActionSummaryValues(action));
    }
    catch (const XException& exception)
    {
        QVLog("always", "ActionDisplayHTML exception %@", exception.Message());
    }
    catch (const std::exception& exception)
    {
        QVLog("always", "ActionDisplayHTML exception %@", QString::fromLocal8Bit(exception.what()));
    }
    catch (...)
    {
        QVLog("always", "ActionDisplayHTML unknown exception");
    }
    return FailedSummary();
}

QString HBaseActionDescription::UserTextForHTML(const QString& text, bool disabled)
{
    if (!HasVisibleCharacter(text))
        return QString("");
    return QStringLiteral("<div class=\"UserText%1\">%2</div>")
        .arg(disabled ? QStringLiteral(" Disabled") : QString(), qvr::HTMLString(qvr::ShownText(text)));
}

QString HBaseActionDescription::UserTextForHTML(const QVStyledText& text, bool disabled)
{
    if (!HasVisibleCharacter(text.String()))
        return QString("");
    const qsizetype cut = qvr::ShownTextCut(text.String());
    QString html;
    if (cut == text.Length())
        html = text.HTMLString();
    else
    {
        QVStyledText shown = text.Substring(QVRange(0, cut));
        shown.qvr_appendString(QStringLiteral(u"…"));
        html = shown.HTMLString();
    }
    return QStringLiteral("<div class=\"UserText AttributedText%1\">%2</div>")
        .arg(disabled ? QStringLiteral(" Disabled") : QString(), html);
}

QString HBaseActionDescription::WikiURL(const QString& wikiName)
{
    return QVOpen::WikiLinkURL(QStringLiteral("action"), qvr::encodeURLField(wikiName));
}

QString HBaseActionDescription::WikiURLFor(const HBaseAction& action) const
{
    return WikiURL(WikiName(action));
}

QString HBaseActionDescription::WikiURLOf(const HBaseAction& action)
{
    return For(action).WikiURLFor(action);
}

void HBaseActionDescription::OpenWikiLink(const HBaseAction& action)
{
    qvr::qvOpenURL(WikiURLOf(action));
}

QStringList HBaseActionDescription::GetDisplayContent(const HActionList& list)
{
    QStringList content;
    content.reserve(list.Count());
    list.DoForEveryAction([&](HBaseAction& action) { content << ActionDisplayHTML(action); });
    return content;
}

void HBaseActionDescription::OpenWikiLink(const HActionList& list)
{
    if (const HBaseAction* first = list.IsEmpty() ? nullptr : list.GetAction(0))
        OpenWikiLink(*first);
}

const QString& HBaseActionDescription::SummaryStyleSheet()
{
    // Compiled into the editor; a program without the editor's resources shows plain summaries.
    static const QString sheet = [] {
        QFile file(QStringLiteral(":/Editor/Summary.css"));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.read(1024 * 1024));
    }();
    return sheet;
}
