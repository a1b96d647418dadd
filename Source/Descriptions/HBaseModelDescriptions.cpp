#include "Descriptions/HBaseModelDescriptions.h"

#include <exception>

#include "Collections/CBaseCollection.h"
#include "Collections/CCollectionList.h"
#include "Collections/CCollectionType.h"
#include "Conditions/CBaseCondition.h"
#include "Conditions/CConditionList.h"
#include "Conditions/CConditionType.h"
#include "Descriptions/Template/MyTemplateFilters.h"
#include "Descriptions/Template/TemplateEngine.h"
#include "Triggers/TBaseTrigger.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

#define TRIGGER_TYPE(number, stem, ...) const TBaseTriggerDescription& TriggerDescription_##stem();
#include "Triggers/TTriggerTypes.def"
#undef TRIGGER_TYPE
#define QV_CONDITION_TYPE(Name, Class, ...) const CBaseConditionDescription& ConditionDescription_##Class();
#include "Conditions/CConditionTypes.def"
#undef QV_CONDITION_TYPE
#define QV_COLLECTION_TYPE(Name, Class, ...) const CBaseCollectionDescription& CollectionDescription_##Class();
#include "Collections/CCollectionTypes.def"
#undef QV_COLLECTION_TYPE

namespace
{
// The common shape of the three summaries: the kind's class, the title, then the body.
const QString& ModelSummaryTemplate()
{
    static const QString text = QStringLiteral(
        "<div class=\"{{ kind }}{{ code }}\"><span class=\"IconTitle\">{{ description | htmlencode }}</span>"
        "{% if extra %}<div class=\"ActionExtra\">{{ extra }}</div>{% /if %}</div>\n");
    return text;
}

template <typename Build>
QString SafeSummary(const char* what, Build build)
{
    try
    {
        return TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(ModelSummaryTemplate(), build());
    }
    catch (const XException& exception)
    {
        QVLog("always", "%s DisplayHTML exception %@", what, exception.Message());
    }
    catch (const std::exception& exception)
    {
        QVLog("always", "%s DisplayHTML exception %@", what, QString::fromLocal8Bit(exception.what()));
    }
    catch (...)
    {
        QVLog("always", "%s DisplayHTML unknown exception", what);
    }
    return QStringLiteral("<div><strong>Exception happeneded while trying to get display information.</strong></div>");
}

QString TitleOr(const QString& description, const QString& typeTitle)
{
    return description.trimmed().isEmpty() ? typeTitle : description;
}

using TriggerDescriber = const TBaseTriggerDescription& (*)();
const TriggerDescriber kTriggerDescribers[] = {
#define TRIGGER_TYPE(number, stem, ...) &TriggerDescription_##stem,
#include "Triggers/TTriggerTypes.def"
#undef TRIGGER_TYPE
};
static_assert(std::size(kTriggerDescribers) == kTriggerTypeCount);

using ConditionDescriber = const CBaseConditionDescription& (*)();
const ConditionDescriber kConditionDescribers[] = {
#define QV_CONDITION_TYPE(Name, Class, ...) &ConditionDescription_##Class,
#include "Conditions/CConditionTypes.def"
#undef QV_CONDITION_TYPE
};
static_assert(std::size(kConditionDescribers) == kConditionTypeCount);

using CollectionDescriber = const CBaseCollectionDescription& (*)();
const CollectionDescriber kCollectionDescribers[] = {
#define QV_COLLECTION_TYPE(Name, Class, ...) &CollectionDescription_##Class,
#include "Collections/CCollectionTypes.def"
#undef QV_COLLECTION_TYPE
};
static_assert(std::size(kCollectionDescribers) == kCollectionTypeCount);
} // namespace

// ---- Triggers

TBaseTriggerDescription::~TBaseTriggerDescription() = default;

QString TBaseTriggerDescription::HTMLTitle(const TBaseTrigger& trigger) const
{
    return TitleOr(trigger.GetDescription(), trigger.GetTriggerTypeDescription());
}

QString TBaseTriggerDescription::ExtraHTML(const TBaseTrigger&) const
{
    return QString("");
}

QString TBaseTriggerDescription::LabelBaseKey(int type)
{
    const auto triggerType = static_cast<TriggerType>(type);
    const char* subtype = TBaseTrigger::TimeSubtypeName(triggerType);
    return TBaseTrigger::TypeName(triggerType) + (subtype ? QString::fromLatin1(subtype) : QString());
}

QString TBaseTriggerDescription::EditorLabel(int type)
{
    const QString key = QStringLiteral("t%1TriggerLabel").arg(LabelBaseKey(type));
    const QString result = qvr::localized(key);
    QVAssertMessage(result != key, "![key isEqualToString:[key localized]]");
    return result;
}

QString TBaseTriggerDescription::EditorGenericLabel(int type)
{
    const QString key = QStringLiteral("t%1TriggerGenericLabel").arg(LabelBaseKey(type));
    const QString result = qvr::localized(key);
    QVAssertMessage(result != key, "![key isEqualToString:result]");
    QVAssertMessage(result != QLatin1String("Generic Trigger Label"),
                    "![result isEqualToString:@\"Generic Trigger Label\"]");
    return result;
}

const TBaseTriggerDescription& TBaseTriggerDescription::For(const TBaseTrigger& trigger)
{
    static const TBaseTriggerDescription fallback;
    const int type = trigger.GetTriggerType();
    return type >= 0 && type < kTriggerTypeCount ? kTriggerDescribers[type]() : fallback;
}

QString TBaseTriggerDescription::DisplayHTML(const TBaseTrigger& trigger)
{
    return SafeSummary("Trigger", [&] {
        const TBaseTriggerDescription& describer = For(trigger);
        return QVariantMap{{QStringLiteral("kind"), QStringLiteral("Trigger")},
                           {QStringLiteral("code"), QString::number(trigger.GetTriggerType())},
                           {QStringLiteral("description"), describer.HTMLTitle(trigger)},
                           {QStringLiteral("extra"), describer.ExtraHTML(trigger)}};
    });
}

// ---- Conditions

CBaseConditionDescription::~CBaseConditionDescription() = default;

QString CBaseConditionDescription::HTMLTitle(const CBaseCondition& condition) const
{
    return TitleOr(condition.GetDescription(), condition.GetConditionTypeDescription());
}

QString CBaseConditionDescription::ExtraHTML(const CBaseCondition&) const
{
    return QString("");
}

std::optional<QVImage> CBaseConditionDescription::ExtraImage(const CBaseCondition&) const
{
    return std::nullopt;
}

QVariantList CBaseConditionDescription::DisplayContent(const CConditionList& conditions)
{
    QVariantList content;
    content.reserve(conditions.GetCount());
    for (qsizetype index = 0; index < conditions.GetCount(); ++index)
    {
        const CBaseCondition& condition = conditions.GetCondition(index);
        QVariantMap row{{QStringLiteral("description"), condition.GetDescription()}};
        if (const std::optional<QVImage> icon = condition.GetXIcon().GetImageForDisplay())
        {
            row.insert(QStringLiteral("icon"), MyTemplateFilters::ImageValue(*icon));
            if (const std::optional<QVImage> extra = For(condition).ExtraImage(condition))
                row.insert(QStringLiteral("extraicon"), MyTemplateFilters::ImageValue(*extra));
        }
        content << row;
    }
    return content;
}

const QString& CBaseConditionDescription::RowTemplate()
{
    static const QString text = QStringLiteral(
        "<li><img src={{ condition.icon | inlineimage: 16 }} alt=\"Condition icon\" width=\"16\" height=\"16\" />"
        "<span class=\"IconTitle\">{{ condition.description | htmlencode }}</span>{% if condition.extraicon %}"
        "<img src={{ condition.extraicon | inlineimage: 16 }} alt=\"Swatch\" width=\"16\" height=\"16\" />"
        "{% /if %}</li>\n");
    return text;
}

const CBaseConditionDescription& CBaseConditionDescription::For(const CBaseCondition& condition)
{
    static const CBaseConditionDescription fallback;
    const auto type = static_cast<int32_t>(condition.GetConditionType());
    return type >= 0 && type < kConditionTypeCount ? kConditionDescribers[type]() : fallback;
}

QString CBaseConditionDescription::DisplayHTML(const CBaseCondition& condition)
{
    return SafeSummary("Condition", [&] {
        const CBaseConditionDescription& describer = For(condition);
        return QVariantMap{{QStringLiteral("kind"), QStringLiteral("Condition")},
                           {QStringLiteral("code"), ConditionTypeName(condition.GetConditionType())},
                           {QStringLiteral("description"), describer.HTMLTitle(condition)},
                           {QStringLiteral("extra"), describer.ExtraHTML(condition)}};
    });
}

// ---- Collections

CBaseCollectionDescription::~CBaseCollectionDescription() = default;

QString CBaseCollectionDescription::HTMLTitle(const CBaseCollection& collection) const
{
    return TitleOr(collection.GetDescription(), collection.GetCollectionTypeDescription());
}

QString CBaseCollectionDescription::ExtraHTML(const CBaseCollection&) const
{
    return QString("");
}

QVariantList CBaseCollectionDescription::DisplayContent(const CCollectionList& collections)
{
    QVariantList content;
    content.reserve(collections.GetCount());
    for (qsizetype index = 0; index < collections.GetCount(); ++index)
    {
        const std::unique_ptr<CBaseCollection> copy = collections.GetCollection(index).Clone();
        QVariantMap row{{QStringLiteral("description"), copy->GetDescription()}};
        if (const std::optional<QVImage> icon = copy->GetXIcon().GetImageForDisplay())
            row.insert(QStringLiteral("icon"), MyTemplateFilters::ImageValue(*icon));
        content << row;
    }
    return content;
}

const QString& CBaseCollectionDescription::RowTemplate()
{
    static const QString text = QStringLiteral(
        "<li><img src={{ collection.icon | inlineimage: 16 }} alt=\"collection icon\" width=\"16\" height=\"16\" />"
        "<span class=\"IconTitle\">{{ collection.description | htmlencode }}</span></li>\n");
    return text;
}

const CBaseCollectionDescription& CBaseCollectionDescription::For(const CBaseCollection& collection)
{
    static const CBaseCollectionDescription fallback;
    const auto type = static_cast<int32_t>(collection.GetCollectionType());
    return type >= 0 && type < kCollectionTypeCount ? kCollectionDescribers[type]() : fallback;
}

QString CBaseCollectionDescription::DisplayHTML(const CBaseCollection& collection)
{
    return SafeSummary("Collection", [&] {
        const CBaseCollectionDescription& describer = For(collection);
        return QVariantMap{{QStringLiteral("kind"), QStringLiteral("Collection")},
                           {QStringLiteral("code"), CollectionTypeName(collection.GetCollectionType())},
                           {QStringLiteral("description"), describer.HTMLTitle(collection)},
                           {QStringLiteral("extra"), describer.ExtraHTML(collection)}};
    });
}
