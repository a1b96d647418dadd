// The permission and system-state probes: their test overrides (the Fake preferences), what they
// record for the editor, the translocation path rule, the warnings they show (through the alert
// hook, as the engine's panel would get them) and the URLs they refuse to open.
#include <gtest/gtest.h>

#include <vector>

#include "Defines/QVOpen.h"
#include "Defines/QVPreferences.h"
#include "LogTestSupport.h"
#include "MFramework/AssistiveDevices.h"
#include "MFramework/QVAppTranslocate.h"
#include "MFramework/QVContacts.h"
#include "MFramework/ScreenRecording.h"
#include "MFramework/SecureInputMode.h"
#include "MFramework/SecurityAlert.h"
#include "Platform/Accessibility.h"
#include "Platform/Desktop.h"
#include "Platform/Simulated/SimulatedAccessibility.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"

namespace SecurityProbeTests
{
class SecurityProbes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SecurityAlert::SetShowHook([this](const SecurityAlert& alert) { mShown.push_back(alert); });
    }
    void TearDown() override
    {
        SecurityAlert::SetShowHook(nullptr);
        Platform::Accessibility::Install(nullptr);
        Platform::XDesktop::Install(nullptr);
        AssistiveDevices::ResetForTesting();
    }

    std::vector<SecurityAlert> mShown;
};

qsizetype TimesLogged(const QString& line)
{
    return TestSupport::LogLines().count(line);
}

TEST_F(SecurityProbes, SecureInputFollowsTheOverrideAndNamesNobody)
{
    // Without a desktop nothing can hold the keyboard.
    EXPECT_FALSE(SecureInputMode::Enabled());
    QVPreferences::SetBoolean(QVPreferences::kFakeSecureInputID, false);
    EXPECT_FALSE(SecureInputMode::Enabled());
    EXPECT_EQ(SecureInputMode::Who(), std::nullopt);
    QVPreferences::SetBoolean(QVPreferences::kFakeSecureInputID, true);
    EXPECT_TRUE(SecureInputMode::Enabled());
    EXPECT_EQ(SecureInputMode::Who(), std::nullopt);

    const QString nobody = SecureInputMode::ExplanationForWho(QString());
    EXPECT_TRUE(nobody.contains(QStringLiteral("another program"))) << nobody.toStdString();
    const QString named = SecureInputMode::ExplanationForWho(QStringLiteral("Terminal"));
    EXPECT_TRUE(named.contains(QStringLiteral("Terminal"))) << named.toStdString();

    SecureInputMode::ShowModalAlert(QStringLiteral("Terminal"));
    ASSERT_EQ(mShown.size(), 1u);
    EXPECT_EQ(mShown[0].title, QStringLiteral("Secure Input Is On"));
    EXPECT_EQ(mShown[0].explanation, named);
    EXPECT_EQ(mShown[0].button1, QString()) << "the panel's own OK";
    EXPECT_EQ(mShown[0].button2, QStringLiteral("Help"));
    EXPECT_TRUE(mShown[0].button2Action);
}

TEST_F(SecurityProbes, TranslocatedPathsAreTheMovedCopiesFolders)
{
    const struct
    {
        const char* path;
        bool translocated;
    } paths[] = {
        {"/private/var/folders/x", true}, {"/opt/Translocation/a", true}, {"/usr/bin", false},
        {"/tmp/quavrel", true},           {"/var/lib/q", true},           {"/Applications/Quavrel", false},
        {"/tmpfiles/q", false},           {"private/q", false},           {"", false},
    };
    for (const auto& p : paths)
        EXPECT_EQ(QVAppTranslocate::IsProbablyTranslocatedPath(QString::fromLatin1(p.path)), p.translocated) << p.path;

    // The test program is not on a read-only mount: recorded as not translocated.
    EXPECT_FALSE(QVAppTranslocate::IsProbablyTranslocated());
    EXPECT_TRUE(QVPreferences::Exists(QVPreferences::kEngineIsTranslocatedID));
    EXPECT_FALSE(QVPreferences::GetBoolean(QVPreferences::kEngineIsTranslocatedID, true));

    // The override answers for every path, the program's own included, and is recorded.
    QVPreferences::SetBoolean(QVPreferences::kFakeTranslocationID, true);
    EXPECT_TRUE(QVAppTranslocate::IsProbablyTranslocatedPath(QStringLiteral("/usr/bin")));
    EXPECT_TRUE(QVAppTranslocate::IsProbablyTranslocated());
    EXPECT_TRUE(QVPreferences::GetBoolean(QVPreferences::kEngineIsTranslocatedID, false));
    EXPECT_EQ(TimesLogged(QStringLiteral("AppTranslocation Security is active, this will cause problems")), 1);

    QVAppTranslocate::ShowModalAlert();
    ASSERT_EQ(mShown.size(), 1u);
    EXPECT_EQ(mShown[0].title, QStringLiteral("Quavrel Runs from a Read-Only Copy"));
    EXPECT_EQ(mShown[0].button2, QStringLiteral("Help"));
}

TEST_F(SecurityProbes, ContactsAreNeverAllowedAndAskingSaysSoOnce)
{
    EXPECT_FALSE(QVContacts::Enabled(kQVContactsTest));
    EXPECT_TRUE(QVPreferences::Exists(QVPreferences::kEngineHasContactsPermissionID));
    EXPECT_FALSE(QVPreferences::GetBoolean(QVPreferences::kEngineHasContactsPermissionID, true));
    EXPECT_EQ(TimesLogged(QStringLiteral("Contacts access is not available on this system")), 0);
    EXPECT_FALSE(QVContacts::Enabled(kQVContactsAsk));
    EXPECT_FALSE(QVContacts::Enabled(kQVContactsAsk));
    QVContacts::AskForPermission();
    EXPECT_EQ(TimesLogged(QStringLiteral("Contacts access is not available on this system")), 1);

    QVContacts::ShowModalAlert();
    ASSERT_EQ(mShown.size(), 1u);
    EXPECT_EQ(mShown[0].title, QStringLiteral("Contacts Are Not Available"));
    EXPECT_EQ(mShown[0].button1, QStringLiteral("Open Settings"));
    EXPECT_EQ(mShown[0].button2, QStringLiteral("Help"));
}

TEST_F(SecurityProbes, TheEditorsHalvesReadTheEnginesReportsAndNameMissingSettings)
{
    // The engine's reports, as stored; asking for both tells the engine to ask too.
    for (const bool granted : {true, false})
    {
        SCOPED_TRACE(granted);
        QVPreferences::SetBoolean(QVPreferences::kEngineHasScreenRecordingPermissionID, granted);
        QVPreferences::SetBoolean(QVPreferences::kEngineHasContactsPermissionID, granted);
        EXPECT_EQ(ScreenRecording::EngineEnabled(), granted);
        EXPECT_EQ(QVContacts::EngineEnabled(), granted);
    }
    int asked = 0;
    const auto observer = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_AskForContactsPermission"), [&] { ++asked; });
    QVContacts::AskForPermission(true);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return asked == 1; }, 10));

    // No settings page for any of the three on this desktop: each says so.
    AssistiveDevices::OpenPreferencePane();
    ScreenRecording::OpenPreferencePane();
    QVContacts::OpenPreferencePane();
    for (const char* what : {"accessibility", "screen recording", "contacts"})
        EXPECT_EQ(TimesLogged(QStringLiteral("Settings for %1 are not available on this system").arg(QLatin1String(what))), 1)
            << what;
}

TEST_F(SecurityProbes, ScreenRecordingIsTheDesktopsAnswerUnlessOverridden)
{
    auto desktop = std::make_shared<Platform::SimulatedDesktop>();
    Platform::XDesktop::Install(desktop);
    const bool allowed = desktop->HasScreenCapturePermission();

    // The override answers and records nothing.
    QVPreferences::SetBoolean(QVPreferences::kFakeScreenRecordingPermissionID, !allowed);
    EXPECT_EQ(ScreenRecording::Enabled(kScreenRecordingTest), !allowed);
    EXPECT_FALSE(QVPreferences::Exists(QVPreferences::kEngineHasScreenRecordingPermissionID));
    // The warning shows only while the answer is no.
    ScreenRecording::ShowModalAlert();
    EXPECT_EQ(mShown.size(), allowed ? 1u : 0u);

    QVPreferences::Remove(QVPreferences::kFakeScreenRecordingPermissionID);
    EXPECT_EQ(ScreenRecording::Enabled(kScreenRecordingAsk), allowed);
    EXPECT_TRUE(QVPreferences::Exists(QVPreferences::kEngineHasScreenRecordingPermissionID));
    EXPECT_EQ(QVPreferences::GetBoolean(QVPreferences::kEngineHasScreenRecordingPermissionID, !allowed), allowed);
}

TEST_F(SecurityProbes, TheAccessibilityOverrideIsRecordedAndItsGainAnnouncedOnce)
{
    QV_REQUIRE_PRIVATE_BUS();
    auto accessibility = std::make_shared<Platform::SimulatedAccessibility>();
    accessibility->SetEnabled(true);
    Platform::Accessibility::Install(accessibility);
    int announced = 0;
    const auto observer = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_EngineNowHasAssistiveDevices"), [&](const std::optional<QVariantMap>&) { ++announced; });
    QVPreferences::SetBoolean(QVPreferences::kFakeAccessibilityPermissionID, false);
    EXPECT_FALSE(AssistiveDevices::Enabled());
    EXPECT_FALSE(QVPreferences::GetBoolean(QVPreferences::kEngineHasAssistiveDevicesID, true));
    // Asking the system changes nothing while the override says no.
    AssistiveDevices::ForceSystemToNoticeUs();
    QVPreferences::SetBoolean(QVPreferences::kFakeAccessibilityPermissionID, true);
    EXPECT_TRUE(AssistiveDevices::Enabled());
    EXPECT_TRUE(AssistiveDevices::Enabled());
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(QVPreferences::GetBoolean(QVPreferences::kEngineHasAssistiveDevicesID, false));

    AssistiveDevices::ShowModalAlert();
    ASSERT_EQ(mShown.size(), 1u);
    EXPECT_EQ(mShown[0].title, QStringLiteral("Accessibility Is Off"));
    EXPECT_EQ(mShown[0].button1, QStringLiteral("Open Settings"));
    EXPECT_EQ(mShown[0].button2, QStringLiteral("Help"));
}

TEST(QVOpenURLs, TextThatIsNoURLIsOnlyLogged)
{
    for (const char* text : {"", "no scheme here", "http://exa mple.com/"})
    {
        SCOPED_TRACE(text);
        const QString line = QStringLiteral("Failed attempt to open invalid URL of '%1'").arg(QLatin1String(text));
        const qsizetype before = TimesLogged(line);
        qvr::qvOpenURL(QString::fromLatin1(text));
        EXPECT_EQ(TimesLogged(line), before + 1);
    }
}

} // namespace SecurityProbeTests
