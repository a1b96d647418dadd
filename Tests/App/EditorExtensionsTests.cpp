// The editor's small extensions that need no window: GMT times of day, bus lists of texts, named
// values of a dictionary, the text size and gesture practice as the engine hears of them.
#include <gtest/gtest.h>

#include <QDBusVariant>
#include <QTimeZone>

#include "Defines/LargeText.h"
#include "Defines/QVPreferences.h"
#include "EditorKit/EditorAppearance.h"
#include "EditorKit/GMTTimes.h"
#include "EditorKit/ValueExtensions.h"
#include "XCAF/XNotificationCenter.h"
#include "MFramework/GestureMonitor.h"
#include "TestSupport.h"

TEST(EditorExtensions, GMTTimesOfDay)
{
    const struct
    {
        int64_t hour, minutes, seconds;
        int64_t expected;
    } made[] = {
        {0, 0, 0, 0},
        {25, 61, 61, 1 * 3600 + 1 * 60 + 1},
        {23, 59, 59, 86399},
        {24, 60, 60, 0},
    };
    for (const auto& entry : made)
    {
        SCOPED_TRACE(testing::Message() << entry.hour << ":" << entry.minutes << ":" << entry.seconds);
        const QDateTime date = qvr::dateWithGMTHour(entry.hour, entry.minutes, entry.seconds);
        EXPECT_EQ(date.toMSecsSinceEpoch(), entry.expected * 1000);
        EXPECT_EQ(date.date(), QDate(1970, 1, 1));
    }
    const QDateTime oneOhOne = qvr::dateWithGMTHour(25, 61, 61);
    EXPECT_EQ(qvr::GMThour(oneOhOne), 1);
    EXPECT_EQ(qvr::GMTminutes(oneOhOne), 1);
    EXPECT_EQ(qvr::GMTseconds(oneOhOne), 1);

    const struct
    {
        int64_t millisecondsSince1970;
        int64_t secondsIntoDay;
    } days[] = {
        {0, 0},
        {-1000, 86399},
        {-(86400 + 1) * 1000, 86399},
        // Truncated toward zero first: half a second before 1970 is still second 0.
        {-500, 0},
        {-1500, 86399},
        {86400 * 1000, 0},
        {(86400 * 3 + 3723) * 1000 + 999, 3723},
    };
    for (const auto& entry : days)
    {
        SCOPED_TRACE(entry.millisecondsSince1970);
        const QDateTime date = QDateTime::fromMSecsSinceEpoch(entry.millisecondsSince1970, Qt::UTC);
        EXPECT_EQ(qvr::secondsIntoGMTDay(date), entry.secondsIntoDay);
    }
    const QDateTime late = QDateTime::fromMSecsSinceEpoch(-1000, Qt::UTC);
    EXPECT_EQ(qvr::GMThour(late), 23);
    EXPECT_EQ(qvr::GMTminutes(late), 59);
    EXPECT_EQ(qvr::GMTseconds(late), 59);
}

TEST(EditorExtensions, BusListsOfTexts)
{
    EXPECT_EQ(qvr::arrayOfStrings(QStringList{QStringLiteral("a"), QStringLiteral("b")}),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // An `av`: texts in variants; an item that is no text gives an empty text in its place.
    const QVariantList items = {QVariant::fromValue(QDBusVariant(QStringLiteral("one"))),
                                QVariant::fromValue(QDBusVariant(qint64(2))), QStringLiteral("three"), QVariant()};
    EXPECT_EQ(qvr::arrayOfStrings(items),
              (QStringList{QStringLiteral("one"), QString(), QStringLiteral("three"), QString()}));
    EXPECT_EQ(qvr::arrayOfStrings(QVariant()), QStringList());
    EXPECT_EQ(qvr::arrayOfStrings(QStringLiteral("not a list")), QStringList());
}

TEST(EditorExtensions, NamedValuesOfADictionary)
{
    static const char* const kTable[] = {"Left", "Middle", "Right", nullptr};
    const QVariantMap dictionary = {{QStringLiteral("Side"), QStringLiteral("Right")},
                                    {QStringLiteral("Number"), qint64(1)},
                                    {QStringLiteral("Other"), QStringLiteral("Up")}};
    const struct
    {
        std::optional<QVariantMap> dictionary;
        const char* key;
        int expected;
    } cases[] = {
        {dictionary, "Side", 2},  {dictionary, "Number", 7}, {dictionary, "Other", 7},
        {dictionary, "None", 7},  {std::nullopt, "Side", 7}, {dictionary, "", 7},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.key);
        EXPECT_EQ(DictionaryExtensions::GetEnumerated(entry.dictionary, QString::fromLatin1(entry.key), kTable, 7),
                  entry.expected);
    }
}

TEST(EditorExtensions, TextSizeAndGesturePracticeReachTheBus)
{
    QV_REQUIRE_PRIVATE_BUS();
    QStringList heard;
    std::vector<std::shared_ptr<BlockNotificationObserver>> observers;
    for (const char* name : {"QV_LargeTextChanged", "QV_GestureStartMonitoring", "QV_GestureStopMonitoring"})
        observers.push_back(BlockNotificationObserver::blockNotificationObserver(
            QString::fromLatin1(name), [&heard, name](const std::optional<QVariantMap>& info) {
                heard << QString::fromLatin1(name) + (info ? QStringLiteral(" with info") : QString());
            }));

    LargeText::Set(17);
    EXPECT_EQ(LargeText::Get(), 17);
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(heard, QStringList{QStringLiteral("QV_LargeTextChanged")});

    heard.clear();
    GestureMonitor::StartMonitoring();
    EXPECT_TRUE(GestureMonitor::EditorIsMonitoring());
    ASSERT_TRUE(TestSupport::DrainBus());
    GestureMonitor::StopMonitoring();
    EXPECT_FALSE(GestureMonitor::EditorIsMonitoring());
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(heard, (QStringList{QStringLiteral("QV_GestureStartMonitoring"), QStringLiteral("QV_GestureStopMonitoring")}));
}
