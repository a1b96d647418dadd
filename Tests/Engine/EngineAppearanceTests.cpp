// The running engine applies appearance changes that another program announces on the bus.
#include <gtest/gtest.h>

#include <QProcess>

#include "EngineMacroFile.h"
#include "EngineProcess.h"
#include "LogTestSupport.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"

TEST(EngineAppearance, AnnouncedChangesReachTheEnginesHandler)
{
    QV_REQUIRE_PRIVATE_BUS();
    ASSERT_TRUE(TestSupport::SaveEngineMacroFile(QStringLiteral("SAVE-1")));
    TestSupport::EngineProcess engine;
    ASSERT_TRUE(engine.WaitUntilServing());
    ASSERT_TRUE(TestSupport::EngineRoundTrip(10));
    const QString malformed = QStringLiteral("Assertion Failed: userInfo[QVNotifications::kAppearancePreferenceFromKey]");
    EXPECT_FALSE(TestSupport::LogLines().filter(malformed).size());

    // A change without its sender is refused by the engine's handler, and said so in its log.
    XNotificationCenter::PostNotification(QStringLiteral("QV_AppearancePreferenceChanged"),
                                          QVariantMap{{QStringLiteral("Appearance"), QStringLiteral("Dark")}});
    ASSERT_TRUE(TestSupport::EngineRoundTrip(10));
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return !TestSupport::LogLines().filter(malformed).isEmpty(); }, 10));

    // A well-formed one is applied without a report.
    XNotificationCenter::PostNotification(
        QStringLiteral("QV_AppearancePreferenceChanged"),
        QVariantMap{{QStringLiteral("Appearance"), QStringLiteral("Dark")}, {QStringLiteral("From"), QStringLiteral("Action")}});
    ASSERT_TRUE(TestSupport::EngineRoundTrip(10));
    EXPECT_EQ(TestSupport::LogLines().filter(QStringLiteral("Assertion Failed: userInfo")).size(), 1);
    EXPECT_EQ(TestSupport::LogLines().filter(QStringLiteral("Assertion Failed: result >= 0")).size(), 0);

    engine.Process().terminate();
    ASSERT_TRUE(engine.Process().waitForFinished(10000));
    EXPECT_EQ(engine.Process().exitStatus(), QProcess::NormalExit);
}
