// The permission and system-state probes in the running engine, driven from outside as the editor
// drives them: the engine records them at launch, tests again on the editor's check
// notifications, and announces each change with QV_EngineSecurityUpdated.
#include <gtest/gtest.h>

#include <QProcess>

#include "Defines/QVPreferences.h"
#include "EngineMacroFile.h"
#include "LogTestSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
using TestSupport::LogLines;
using TestSupport::RunMainLoopUntil;
} // namespace

TEST(EngineSecurityProbes, TheEditorsChecksRecordTheProbesAgain)
{
    QV_REQUIRE_PRIVATE_BUS();
    // The test override stands for a moved, read-only copy of the engine.
    QVPreferences::SetBoolean(QVPreferences::kFakeTranslocationID, true);
    ASSERT_TRUE(TestSupport::PrepareEngineStart({.root = TestSupport::EngineMacroFileRoot(QStringLiteral("SAVE-PROBES"))}));
    int updates = 0;
    const auto observer = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_EngineSecurityUpdated"), [&](const std::optional<QVariantMap>&) { ++updates; });
    TestSupport::StartedEngine engine;
    engine.process.setProcessEnvironment(TestSupport::EngineStartEnvironment());
    const qsizetype before = LogLines().size();
    engine.process.start(TestSupport::EngineProgram(), {QStringLiteral("--desktop=simulated")});
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return LogLines().mid(before).contains(QStringLiteral("Quavrel Engine started (pid %1)").arg(engine.process.processId())); },
        30));
    ASSERT_TRUE(TestSupport::EngineRoundTrip());
    EXPECT_EQ(LogLines().mid(before).count(QStringLiteral("AppTranslocation Security is active, this will cause problems")), 1);
    EXPECT_TRUE(QVPreferences::GetBoolean(QVPreferences::kEngineIsTranslocatedID, false));
    EXPECT_TRUE(QVPreferences::Exists(QVPreferences::kEngineHasContactsPermissionID));
    EXPECT_FALSE(QVPreferences::GetBoolean(QVPreferences::kEngineHasContactsPermissionID, true));

    // Without the override the engine's own program is where it was installed.
    QVPreferences::Remove(QVPreferences::kFakeTranslocationID);
    const int had = updates;
    XNotificationCenter::PostNotification(QStringLiteral("QV_CheckTranslocated"));
    ASSERT_TRUE(RunMainLoopUntil([&] { return updates > had; }, 15));
    EXPECT_FALSE(QVPreferences::GetBoolean(QVPreferences::kEngineIsTranslocatedID, true));

    // Asking for Contacts access twice says once that there is none.
    XNotificationCenter::PostNotification(QStringLiteral("QV_AskForContactsPermission"));
    XNotificationCenter::PostNotification(QStringLiteral("QV_AskForContactsPermission"));
    const QString none = QStringLiteral("Contacts access is not available on this system");
    ASSERT_TRUE(RunMainLoopUntil([&] { return LogLines().mid(before).contains(none); }, 15));
    ASSERT_TRUE(TestSupport::EngineRoundTrip());
    EXPECT_EQ(LogLines().mid(before).count(none), 1);
}
