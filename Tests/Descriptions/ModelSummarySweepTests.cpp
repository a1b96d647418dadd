#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTextDocument>

#include "Collections/CBaseCollection.h"
#include "Collections/CCollectionType.h"
#include "Conditions/CBaseCondition.h"
#include "Conditions/CConditionType.h"
#include "Descriptions/HBaseModelDescriptions.h"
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
