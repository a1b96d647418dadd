// The describers of the actions that hold other actions: their title lines name their conditions
// or collections, and their summaries show those rows and then their nested actions' own
// summaries, so a summary of a macro reads down through every level of nesting.
#include "Actions/ControlFlow/AAssert.h"
#include "Actions/ControlFlow/AFor.h"
#include "Actions/ControlFlow/AGroup.h"
#include "Actions/ControlFlow/AIfThenElse.h"
#include "Actions/ControlFlow/APauseUntil.h"
#include "Actions/ControlFlow/ARepeat.h"
#include "Actions/ControlFlow/ASwitch.h"
#include "Actions/ControlFlow/ATryCatch.h"
#include "Actions/ControlFlow/AUntil.h"
#include "Actions/ControlFlow/AWhile.h"
#include "Actions/Framework/HActionList.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Descriptions/HBaseModelDescriptions.h"
#include "Descriptions/Template/TemplateEngine.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
QString RenderNestedSummary(const QString& text, const QVariantMap& values)
{
    return TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(text, values);
}

QVariantList NestedActionItems(const std::shared_ptr<HActionList>& list)
{
    QVariantList items;
    if (!list)
        return items;
    for (const QString& summary : HBaseActionDescription::GetDisplayContent(*list))
        items << summary;
    return items;
}

// The pieces the bodies are put together from; `name` is the template variable they read.
QString NestedConditionRows(const QString& name)
{
    return QStringLiteral("{% for condition in ") + name + QStringLiteral(" %}") +
           CBaseConditionDescription::RowTemplate() + QStringLiteral("{% /for %}");
}

QString NestedCollectionRows(const QString& name)
{
    return QStringLiteral("{% for collection in ") + name + QStringLiteral(" %}") +
           CBaseCollectionDescription::RowTemplate() + QStringLiteral("{% /for %}");
}

QString NestedItemsPart(const QString& name)
{
    return QStringLiteral("<ul class=\"IconList\">\n{% for action in ") + name +
           QStringLiteral(" %}<li>{{ action }}</li>\n{% /for %}</ul>\n");
}

QString NestedActionsBlock(const QString& name)
{
    return QStringLiteral("{% if ") + name +
           QStringLiteral(".@count == 0 %}<h3>Do nothing.</h3>\n{% else %}<h3>Execute the Following Actions:</h3>\n") +
           NestedItemsPart(name) + QStringLiteral("{% /if %}");
}

bool HasNestedActions(const std::shared_ptr<HActionList>& list)
{
    return list && !list->IsEmpty();
}

class AIfThenElseDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction& action) const override
    {
        const auto& conditions = static_cast<const AIfThenElse&>(action).GetConditions();
        if (conditions.GetCount() == 0)
            return qvr::localized(QStringLiteral("qvIfThenElseNoConditionsTitle"));
        return QVFormat("If %@", conditions.GetConditionDisplayText());
    }
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AIfThenElse&>(action);
        if (self.GetConditions().GetCount() == 0)
            return QString("");
        static const QString text = QStringLiteral("<ul class=\"IconList\">\n") + NestedConditionRows("conditions") +
                                    QStringLiteral("</ul>\n") + NestedActionsBlock("thenactions") +
                                    QStringLiteral("{% if elseactions.@count > 0 %}<h3>Otherwise, Execute the "
                                                   "Following Actions:</h3>\n") +
                                    NestedItemsPart("elseactions") + QStringLiteral("{% /if %}");
        return RenderNestedSummary(text, {{QStringLiteral("conditions"), CBaseConditionDescription::DisplayContent(self.GetConditions())},
                             {QStringLiteral("thenactions"), NestedActionItems(self.GetThenActionList())},
                             {QStringLiteral("elseactions"), NestedActionItems(self.GetElseActionList())}});
    }
};

class AWhileDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction& action) const override
    {
        const auto& conditions = static_cast<const AWhile&>(action).GetConditions();
        if (conditions.GetCount() == 0)
            return QStringLiteral("While With No Conditions Will Do Nothing");
        return QVFormat("While %@", conditions.GetConditionDisplayText());
    }
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AWhile&>(action);
        if (self.GetConditions().GetCount() == 0)
            return QString("");
        static const QString text = QStringLiteral("<ul class=\"IconList\">\n") + NestedConditionRows("conditions") +
                                    QStringLiteral("<li>") + NestedActionsBlock("actions") + QStringLiteral("</li>\n</ul>\n");
        return RenderNestedSummary(text, {{QStringLiteral("conditions"), CBaseConditionDescription::DisplayContent(self.GetConditions())},
                             {QStringLiteral("actions"), NestedActionItems(self.GetActionList())}});
    }
};

// The actions run before the test, so the summary shows them before the until line.
class AUntilDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AUntil&>(action);
        if (self.GetConditions().GetCount() > 0)
            return QStringLiteral("Execute the Following Actions");
        if (HasNestedActions(self.GetActionList()))
            return QStringLiteral("Until With No Conditions Will Execute the Following Actions Once");
        return QStringLiteral("Until With No Actions and No Conditions Will Do Nothing");
    }
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AUntil&>(action);
        static const QString text = QStringLiteral("{% if actions.@count > 0 %}") + NestedItemsPart("actions") +
                                    QStringLiteral("{% /if %}{% if conditions.@count > 0 %}<ul class=\"IconList\">\n"
                                                   "<li><h3>{{ until | htmlencode }}</h3>\n<ul class=\"IconList\">\n") +
                                    NestedConditionRows("conditions") + QStringLiteral("</ul>\n</li>\n</ul>\n{% /if %}");
        const QString until = self.GetActionTitle() + QLatin1Char(' ') + self.GetConditions().GetConditionDisplayText();
        return RenderNestedSummary(text, {{QStringLiteral("conditions"), CBaseConditionDescription::DisplayContent(self.GetConditions())},
                             {QStringLiteral("actions"), NestedActionItems(self.GetActionList())},
                             {QStringLiteral("until"), until}});
    }
};

// Repeat and Group show their actions and nothing else.
template <typename Action>
QString NestedListOnlyBody(const HBaseAction& action)
{
    const auto list = static_cast<const Action&>(action).GetActionList();
    if (!HasNestedActions(list))
        return QString("");
    static const QString text = NestedItemsPart("actions");
    return RenderNestedSummary(text, {{QStringLiteral("actions"), NestedActionItems(list)}});
}

class ARepeatDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ARepeat&>(action);
        if (!HasNestedActions(self.GetActionList()))
            return QStringLiteral("Repeat With No Actions Will Do Nothing");
        return QVFormat("Repeat the Following Actions %@ Times", self.GetCountExpression());
    }
    QString ExtraHTML(const HBaseAction& action) const override { return NestedListOnlyBody<ARepeat>(action); }
};

class AGroupDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction& action) const override
    {
        return HasNestedActions(static_cast<const AGroup&>(action).GetActionList())
                   ? QStringLiteral("Execute the Following Actions")
                   : QStringLiteral("Execute Nothing");
    }
    QString ExtraHTML(const HBaseAction& action) const override { return NestedListOnlyBody<AGroup>(action); }
};

class AForDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction& action) const override
    {
        // Two stands for two or more.
        const qsizetype count = std::min<qsizetype>(static_cast<const AFor&>(action).GetCollections().GetCount(), 2);
        return qvr::localized(QStringLiteral("qvForHTMLTitle%1").arg(count));
    }
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AFor&>(action);
        if (self.GetCollections().GetCount() == 0)
            return QString("");
        static const QString text = QStringLiteral("<ul class=\"IconList\">\n") + NestedCollectionRows("collections") +
                                    QStringLiteral("</ul>\n") + NestedActionsBlock("actions");
        return RenderNestedSummary(text,
                      {{QStringLiteral("collections"), CBaseCollectionDescription::DisplayContent(self.GetCollections())},
                       {QStringLiteral("actions"), NestedActionItems(self.GetActionList())}});
    }
};

class ATryCatchDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction&) const override
    {
        return qvr::localized(QStringLiteral("qvTryCatchHTMLTitle"));
    }
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ATryCatch&>(action);
        static const QString text = NestedActionsBlock("tryactions") +
                                    QStringLiteral("{% if catchactions.@count > 0 %}<h3>If Any Actions are Aborted, "
                                                   "Execute the Following Actions:</h3>\n") +
                                    NestedItemsPart("catchactions") + QStringLiteral("{% /if %}");
        return RenderNestedSummary(text, {{QStringLiteral("tryactions"), NestedActionItems(self.GetTryActionList())},
                             {QStringLiteral("catchactions"), NestedActionItems(self.GetCatchActionList())}});
    }
};

// The title stays the base one: the text the action switches on.
class ASwitchDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& cases = static_cast<const ASwitch&>(action).GetCaseEntries();
        QVariantList entries;
        for (qsizetype index = 0; cases && index < cases->Count(); ++index)
        {
            const HCaseEntry* entry = cases->GetCaseEntry(index);
            entries << QVariantMap{{QStringLiteral("description"), entry->GetDescription()},
                                   {QStringLiteral("actions"), NestedActionItems(entry->GetActionList())}};
        }
        static const QString text = QStringLiteral(
            "{% for entry in entries %}<h3>{{ entry.description | htmlencode }}, {% if entry.actions.@count == 0 %}"
            "Do Nothing.</h3>\n{% else %}Execute the Following Actions:</h3>\n<ul class=\"IconList\">\n"
            "{% for action in entry.actions %}<li>{{ action }}</li>\n{% /for %}</ul>\n{% /if %}{% /for %}");
        return RenderNestedSummary(text, {{QStringLiteral("entries"), entries}});
    }
};

// Pause Until and Assert: a title and the rows of their conditions.
template <typename Action>
class ConditionsOnlyDescription : public HBaseActionDescription
{
public:
    ConditionsOnlyDescription(const char* format, const char* empty) : mFormat(format), mEmpty(empty) {}
    QString InternalHTMLTitle(const HBaseAction& action) const override
    {
        const auto& conditions = static_cast<const Action&>(action).GetConditions();
        if (conditions.GetCount() == 0)
            return QString::fromLatin1(mEmpty);
        return QVFormat(mFormat, conditions.GetConditionDisplayText());
    }
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& conditions = static_cast<const Action&>(action).GetConditions();
        if (conditions.GetCount() == 0)
            return QString("");
        static const QString text =
            QStringLiteral("<ul class=\"IconList\">\n") + NestedConditionRows("conditions") + QStringLiteral("</ul>\n");
        return RenderNestedSummary(text, {{QStringLiteral("conditions"), CBaseConditionDescription::DisplayContent(conditions)}});
    }

private:
    const char* mFormat;
    const char* mEmpty;
};

class APauseUntilDescription : public ConditionsOnlyDescription<APauseUntil>
{
public:
    APauseUntilDescription()
        : ConditionsOnlyDescription("Pause Until %@", "Pause Until With No Conditions Will Do Nothing")
    {
    }
};

class AAssertDescription : public ConditionsOnlyDescription<AAssert>
{
public:
    AAssertDescription() : ConditionsOnlyDescription("Assert %@", "Assert With No Conditions Will Do Nothing") {}
};
} // namespace

QV_DEFINE_ACTION_DESCRIPTION(AIfThenElse, AIfThenElseDescription)
QV_DEFINE_ACTION_DESCRIPTION(AWhile, AWhileDescription)
QV_DEFINE_ACTION_DESCRIPTION(AUntil, AUntilDescription)
QV_DEFINE_ACTION_DESCRIPTION(ARepeat, ARepeatDescription)
QV_DEFINE_ACTION_DESCRIPTION(AFor, AForDescription)
QV_DEFINE_ACTION_DESCRIPTION(AGroup, AGroupDescription)
QV_DEFINE_ACTION_DESCRIPTION(ATryCatch, ATryCatchDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASwitch, ASwitchDescription)
QV_DEFINE_ACTION_DESCRIPTION(APauseUntil, APauseUntilDescription)
QV_DEFINE_ACTION_DESCRIPTION(AAssert, AAssertDescription)
