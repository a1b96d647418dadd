#include "MacrosWindow/MacrosWindowHTML.h"

#include <algorithm>
#include <vector>

#include <QFile>

#include "Defines/QVPreferences.h"
#include "Descriptions/Template/MyTemplateFilters.h"
#include "Descriptions/Template/TemplateEngine.h"
#include "EditorKit/EditorAppearance.h"
#include "MFramework/QVIconRegistry.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "MacrosWindow/MacrosWindowDisabledGroupHolder.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
const QString& DetailDisplayTemplate()
{
    static const QString text = [] {
        QFile file(QStringLiteral(":/Editor/Templates/DetailDisplayView.html"));
        // A resource of our own, compiled in: bounded by what we ship.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return text;
}

QString Message(const QString& text)
{
    return QStringLiteral("\n<div class=\"Message\">\n\t%1\n</div>\n").arg(text);
}

const QString& DisabledGroupsTemplate()
{
    static const QString text = QStringLiteral(
        "<div class=\"MacroEntry MacroGroup\">"
        "<h1><img src={{ icon | inlineimage: 32 }} alt=\"Disabled groups icon\" width=\"32\" height=\"32\" /> "
        "{{ name | htmlencode }}</h1>"
        "<div class=\"DisabledGroupsHolder\">"
        "{% if groups %}<ul class=\"IconList\">"
        "{% for group in groups %}<li><img src={{ group.icon | inlineimage: 32 }} alt=\"Group icon\" width=\"32\" "
        "height=\"32\" /><span class=\"IconTitle\">{{ group.name | htmlencode }}</span></li>{% /for %}"
        "</ul>{% /if %}"
        "</div></div>");
    return text;
}

// The generic folder, made once.
const QVariant& DisabledGroupsIcon()
{
    static const QVariant icon = [] {
        const std::optional<QVImage> image = QVIconRegistryImageWithName(QVIconRegistry::kGenericFolder);
        return image ? MyTemplateFilters::ImageValue(*image) : QVariant();
    }();
    return icon;
}
} // namespace

QString MacrosWindowHTML::DisplayContentForDetail(const QString& content)
{
    const QVariantMap variables{
        {QStringLiteral("content"), content},
        {QStringLiteral("extrastyle"), QVPreferences::Get(QVPreferences::kDetailDisplayExtraStyleID)},
        {QStringLiteral("appearance"), QVAppearance::AppearanceClassName()},
    };
    return TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(DetailDisplayTemplate(), variables);
}

QString MacrosWindowHTML::NoSelection()
{
    return Message(QStringLiteral("Nothing Selected"));
}

QString MacrosWindowHTML::MultipleSelections()
{
    return Message(QStringLiteral("Multiple Selections"));
}

QString MacrosWindowHTML::DisplayContentForDisabledGroupHolder()
{
    struct Entry
    {
        QString name;
        QVariant icon;
    };
    std::vector<Entry> entries;
    MMacroDomain::DoForEveryMacroGroup([&entries](MMacroGroup* group) {
        if (group->IsActive())
            return;
        const std::optional<QVImage> image = group->GetXIcon().GetImageForDisplay();
        entries.push_back({group->GetName(), image ? MyTemplateFilters::ImageValue(*image) : QVariant()});
    });
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return QVLocalizedStandardCompare(a.name, b.name) < 0; });
    QVariantList groups;
    for (const Entry& entry : entries)
        groups.append(QVariantMap{{QStringLiteral("name"), entry.name}, {QStringLiteral("icon"), entry.icon}});
    const QVariantMap variables{
        {QStringLiteral("name"), MacrosWindowDisabledGroupHolder::Title(int(entries.size()), 0)},
        {QStringLiteral("icon"), DisabledGroupsIcon()},
        {QStringLiteral("groups"), groups},
    };
    return TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(DisabledGroupsTemplate(), variables);
}

QString MacrosWindowHTML::JavaScriptToSetAppearance()
{
    return QVFormat(QStringLiteral("document.body.className=\"%@\";"), QVAppearance::AppearanceClassName());
}
