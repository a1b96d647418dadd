#include "MacrosWindow/MacrosWindowHTML.h"

#include <QFile>

#include "App/EditorExtensions.h"
#include "Defines/QVPreferences.h"
#include "Descriptions/Template/TemplateEngine.h"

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
