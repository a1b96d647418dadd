#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTextDocument>

#include "Actions/ControlFlow/AFor.h"
#include "Actions/ControlFlow/AIfThenElse.h"
#include "Actions/Framework/HActionTypeInfo.h"
#include "Collections/CBaseCollection.h"
#include "Collections/CCollectionType.h"
#include "Conditions/CBaseCondition.h"
#include "Conditions/CConditionType.h"
#include "Conditions/CScreenImageCondition.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Descriptions/HBaseModelDescriptions.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Triggers/TBaseTrigger.h"
#include "Triggers/TTriggerFactory.h"

namespace
{
// The checks every default object's title and summary pass.
void CheckSummary(const QString& title, const QString& html, const QString& cssClass)
{
    EXPECT_FALSE(title.trimmed().isEmpty());
    EXPECT_TRUE(html.contains(QStringLiteral("class=\"%1\"").arg(cssClass))) << html.toStdString();
    EXPECT_FALSE(html.contains("{{") || html.contains("{%")) << html.toStdString();
    EXPECT_FALSE(html.contains("Exception happeneded")) << html.toStdString();
    QTextDocument document;
    document.setHtml(html);
    const QString plain = document.toPlainText();
    EXPECT_TRUE(plain.contains(title.simplified())) << plain.toStdString();
    // Keys are words run together after a lower-case family prefix ("tHotKeyTriggerTitle").
    static const QRegularExpression rawKey(QStringLiteral("\\b[a-z]{1,2}[A-Z][A-Za-z]+(Title|Format)\\b"));
    EXPECT_FALSE(rawKey.match(plain).hasMatch()) << plain.toStdString();
}

TEST(ModelSummarySweep, EveryTriggerType)
{
    for (int type = 0; type < kTriggerTypeCount; ++type)
    {
        SCOPED_TRACE(type);
        const TTriggerFactory* factory = TTriggerFactory::GetTriggerFactory(static_cast<TriggerType>(type));
        ASSERT_TRUE(factory);
        const auto trigger = factory->CreateTrigger();
        ASSERT_TRUE(trigger);
        const QString title = TBaseTriggerDescription::For(*trigger).HTMLTitle(*trigger);
        EXPECT_NE(title, TTriggerFactory::GetTriggerTitleKey(static_cast<TriggerType>(type)));
        CheckSummary(title, TBaseTriggerDescription::DisplayHTML(*trigger), QStringLiteral("Trigger%1").arg(trigger->GetTriggerType()));
        // Both labels resolve: a missing key would come back as the key itself.
        const QString base = TBaseTriggerDescription::LabelBaseKey(type);
        const QString label = TBaseTriggerDescription::EditorLabel(type);
        const QString generic = TBaseTriggerDescription::EditorGenericLabel(type);
        EXPECT_NE(label, QStringLiteral("t%1TriggerLabel").arg(base));
        EXPECT_NE(generic, QStringLiteral("t%1TriggerGenericLabel").arg(base));
        EXPECT_FALSE(label.trimmed().isEmpty());
        EXPECT_FALSE(generic.trimmed().isEmpty());
    }
}

TEST(ModelSummarySweep, TimeTriggersLabelFromTheirOwnKeys)
{
    // Types 3 to 6 share the stored name "Time"; each label has a key of its own.
    const struct
    {
        int type;
        const char* base;
    } cases[] = {{3, "TimeTime"}, {4, "TimeWhile"}, {5, "TimeLaunch"}, {6, "TimeLogin"}, {0, "HotKey"}, {20, "FocussedWindow"}};
    QStringList labels;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.base);
        EXPECT_EQ(TBaseTriggerDescription::LabelBaseKey(c.type), QString::fromLatin1(c.base));
        EXPECT_EQ(TBaseTriggerDescription::EditorLabel(c.type),
                  qvr::localized(QStringLiteral("t%1TriggerLabel").arg(QLatin1String(c.base))));
        labels << TBaseTriggerDescription::EditorLabel(c.type);
    }
    labels.removeDuplicates();
    EXPECT_EQ(labels.size(), qsizetype(std::size(cases)));
}

TEST(ModelSummarySweep, EveryConditionTypeRendersAsARowOfAnIf)
{
    auto action = HBaseAction::CreateActionOfType(HActionType::IfThenElse);
    ASSERT_TRUE(action);
    auto& conditions = static_cast<AIfThenElse&>(*action).GetConditions();
    for (int32_t type = 0; type < kConditionTypeCount; ++type)
        conditions.AppendCondition(CBaseCondition::Create(static_cast<ConditionType>(type)));
    const QVariantList content = CBaseConditionDescription::DisplayContent(conditions);
    ASSERT_EQ(content.size(), kConditionTypeCount);
    const QString html = HBaseActionDescription::GetActionExtraHTML(*action);
    EXPECT_EQ(html.count(QStringLiteral("alt=\"Condition icon\"")), kConditionTypeCount) << html.toStdString();
    QTextDocument document;
    document.setHtml(html);
    const QString plain = document.toPlainText();
    for (int32_t type = 0; type < kConditionTypeCount; ++type)
    {
        SCOPED_TRACE(kConditionTypeNames[type]);
        const QVariantMap row = content[type].toMap();
        EXPECT_EQ(row.value("description").toString(), conditions.GetCondition(type).GetDescription());
        EXPECT_TRUE(plain.contains(conditions.GetCondition(type).GetDescription().simplified())) << plain.toStdString();
        // Only the pixel condition shows a swatch after its description.
        EXPECT_EQ(row.contains("extraicon"), type == int32_t(ConditionType::Pixel));
    }
    EXPECT_EQ(html.count(QStringLiteral("alt=\"Swatch\"")), 1);
}

TEST(ModelSummarySweep, EveryCollectionTypeRendersAsARowOfAForEach)
{
    auto action = HBaseAction::CreateActionOfType(HActionType::For);
    ASSERT_TRUE(action);
    auto& collections = static_cast<AFor&>(*action).GetCollections();
    for (int32_t type = 0; type < kCollectionTypeCount; ++type)
        collections.AppendCollection(CBaseCollection::Create(static_cast<CollectionType>(type)));
    const QVariantList content = CBaseCollectionDescription::DisplayContent(collections);
    ASSERT_EQ(content.size(), kCollectionTypeCount);
    const QString html = HBaseActionDescription::GetActionExtraHTML(*action);
    EXPECT_EQ(html.count(QStringLiteral("alt=\"collection icon\"")), kCollectionTypeCount) << html.toStdString();
    for (int32_t type = 0; type < kCollectionTypeCount; ++type)
    {
        SCOPED_TRACE(kCollectionTypeNames[type]);
        const QVariantMap row = content[type].toMap();
        EXPECT_EQ(row.keys(), (QStringList{"description", "icon"}));
        EXPECT_EQ(row.value("description").toString(), collections.GetCollection(type).GetDescription());
    }
    EXPECT_EQ(CBaseCollectionDescription::DisplayContent(CCollectionList()).size(), 0);
}

TEST(ModelSummarySweep, EveryContainerNestsItsChildrensSummaries)
{
    const QVariantMap comment{{"MacroActionType", "Comment"}, {"Title", "Inner"}, {"Text", ""}};
    const QVariantMap calculation{{"ConditionList", QVariantList{QVariantMap{{"ConditionType", "Calculation"}, {"Text", "1"}}}},
                                  {"ConditionListMatch", "All"}};
    const QVariantMap range{{"CollectionList", QVariantList{QVariantMap{{"CollectionType", "Range"}}}}};
    const QVariantList inner{comment};
    const QVariantMap cases[] = {
        {{"MacroActionType", "IfThenElse"}, {"Conditions", calculation}, {"ThenActions", inner}, {"ElseActions", QVariantList{}}},
        {{"MacroActionType", "While"}, {"Conditions", calculation}, {"Actions", inner}},
        {{"MacroActionType", "Until"}, {"Conditions", calculation}, {"Actions", inner}},
        {{"MacroActionType", "Repeat"}, {"CountExpression", "2"}, {"Actions", inner}},
        {{"MacroActionType", "For"}, {"Variable", "Item"}, {"Collections", range}, {"Actions", inner}},
        {{"MacroActionType", "Group"}, {"Actions", inner}},
        {{"MacroActionType", "TryCatch"}, {"TryActions", inner}, {"CatchActions", QVariantList{}}},
        {{"MacroActionType", "Switch"}, {"Source", "Text"}, {"Text", "x"},
         {"CaseEntries", QVariantList{QVariantMap{{"ConditionType", "Contains"}, {"TestValue", "x"}, {"Actions", inner}}}}},
        {{"MacroActionType", "PauseUntil"}, {"Conditions", calculation}},
        {{"MacroActionType", "Assert"}, {"Conditions", calculation}},
    };
    for (const QVariantMap& settings : cases)
    {
        const QString name = settings.value("MacroActionType").toString();
        SCOPED_TRACE(name.toStdString());
        const auto action = HBaseAction::CreateFromPropertyList(settings);
        ASSERT_TRUE(action);
        const QString html = HBaseActionDescription::ActionDisplayHTML(*action);
        EXPECT_TRUE(html.contains(QStringLiteral("class=\"Action%1\"").arg(HActionTypeName(action->GetActionType()))))
            << html.toStdString();
        const bool holdsActions = name != "PauseUntil" && name != "Assert";
        EXPECT_EQ(html.contains(QStringLiteral("class=\"ActionComment\"")), holdsActions) << html.toStdString();
        EXPECT_FALSE(html.contains("{{") || html.contains("{%")) << html.toStdString();
    }
}

TEST(ModelSummarySweep, EveryConditionType)
{
    for (int32_t type = 0; type < kConditionTypeCount; ++type)
    {
        SCOPED_TRACE(kConditionTypeNames[type]);
        const auto condition = CBaseCondition::Create(static_cast<ConditionType>(type));
        ASSERT_TRUE(condition);
        CheckSummary(CBaseConditionDescription::For(*condition).HTMLTitle(*condition),
                     CBaseConditionDescription::DisplayHTML(*condition),
                     QStringLiteral("Condition%1").arg(QString::fromLatin1(kConditionTypeNames[type])));
    }
}

TEST(ModelSummarySweep, EveryCollectionType)
{
    for (int32_t type = 0; type < kCollectionTypeCount; ++type)
    {
        SCOPED_TRACE(kCollectionTypeNames[type]);
        const auto collection = CBaseCollection::Create(static_cast<CollectionType>(type));
        ASSERT_TRUE(collection);
        CheckSummary(CBaseCollectionDescription::For(*collection).HTMLTitle(*collection),
                     CBaseCollectionDescription::DisplayHTML(*collection),
                     QStringLiteral("Collection%1").arg(QString::fromLatin1(kCollectionTypeNames[type])));
    }
}
} // namespace

namespace
{
TEST(ConditionExtraImage, ScreenImageThumbnailIsFramedAndOnlyFromAHeldImage)
{
    auto condition = CBaseCondition::Create(ConditionType::ScreenImage);
    auto& screen = static_cast<CScreenImageCondition&>(*condition);
    const CBaseConditionDescription& describer = CBaseConditionDescription::For(*condition);
    for (int kind = 1; kind <= int(ActionImageSourceType::Screen); ++kind)
    {
        screen.mImageSource.SetType(ActionImageSourceType(kind));
        EXPECT_FALSE(describer.ExtraImage(*condition)) << kind;
    }
    screen.mImageSource.SetType(ActionImageSourceType::Image);
    screen.mImageSource.SetImage(
        QVImage::Drawn(QSizeF(40, 40), [](QPainter& painter, const QRectF& rect) { painter.fillRect(rect, QColor(0, 0, 255)); }));
    const std::optional<QVImage> thumbnail = describer.ExtraImage(*condition);
    ASSERT_TRUE(thumbnail);
    ASSERT_FALSE(thumbnail->Representations().empty());
    const QImage pixels = thumbnail->Representations().front().pixels;
    ASSERT_EQ(pixels.size(), QSize(16, 16));
    // Probes: the black frame, the white frame inside it, the image scaled into the middle.
    EXPECT_EQ(QColor(pixels.pixel(0, 8)), QColor(Qt::black));
    EXPECT_EQ(QColor(pixels.pixel(1, 8)), QColor(Qt::white));
    EXPECT_EQ(QColor(pixels.pixel(8, 8)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(pixels.pixel(15, 15)), QColor(Qt::black));
}
} // namespace
