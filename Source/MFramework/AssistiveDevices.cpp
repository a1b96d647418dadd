#include "MFramework/AssistiveDevices.h"

#include "Defines/QVOpen.h"
#include "Platform/Clock.h"
#include "Defines/QVPreferences.h"
#include "MFramework/SecurityAlert.h"
#include "Platform/Accessibility.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
// Starts on: only a change seen within this run is announced.
bool gTrusted = true;
} // namespace

namespace
{
bool AskWithoutRecording()
{
    const std::optional<bool> fake = QVPreferences::Get(QVPreferences::kFakeAccessibilityPermissionID);
    return fake ? *fake : Platform::Accessibility::Current().IsEnabled();
}

void AskEngineToReport()
{
    XNotificationCenter::PostNotification(QStringLiteral("QV_CheckAssistiveDevicesEnabled"));
}
} // namespace

bool AssistiveDevices::Enabled()
{
    const bool trusted = AskWithoutRecording();
    const bool previous = gTrusted;
    QVPreferences::SetSecurityBoolean(QVPreferences::kEngineHasAssistiveDevicesID, trusted);
    gTrusted = trusted;
    if (trusted && !previous)
        XNotificationCenter::PostNotification(QStringLiteral("QV_EngineNowHasAssistiveDevices"));
    return trusted;
}

bool AssistiveDevices::EngineEnabled()
{
    AskEngineToReport();
    return QVPreferences::Get(QVPreferences::kEngineHasAssistiveDevicesID);
}

bool AssistiveDevices::EnabledForBoth()
{
    const bool trusted = AskWithoutRecording();
    AskEngineToReport();
    return trusted && QVPreferences::Get(QVPreferences::kEngineHasAssistiveDevicesID);
}

void AssistiveDevices::WarnUnlessEnabledForBoth(std::function<void()> warn)
{
    if (!AskWithoutRecording())
    {
        warn();
        return;
    }
    AskEngineToReport();
    if (QVPreferences::Get(QVPreferences::kEngineHasAssistiveDevicesID))
    {
        QVLog("AssistiveDevices", "AssistiveDevices: the engine may read other applications");
        return;
    }
    // The engine announces a report that differs from the stored one; one that stays the same
    // comes as silence, which the wait turns into that same answer.
    struct Question
    {
        std::function<void()> warn;
        uint64_t timer = 0;
        bool decided = false;
    };
    auto question = std::make_shared<Question>();
    question->warn = std::move(warn);
    const auto decide = [question] {
        if (std::exchange(question->decided, true))
            return;
        XNotificationCenter::RemoveCocoaObserver(question.get(), QStringLiteral("QV_EngineSecurityUpdated"));
        Platform::Clock::Get().Cancel(question->timer);
        const bool reported = QVPreferences::Exists(QVPreferences::kEngineHasAssistiveDevicesID);
        const bool may = QVPreferences::Get(QVPreferences::kEngineHasAssistiveDevicesID);
        const QString answer = !reported ? QStringLiteral("has not answered")
                               : may     ? QStringLiteral("may read other applications")
                                         : QStringLiteral("may not read other applications");
        QVLog("AssistiveDevices", "AssistiveDevices: the engine %@", answer);
        if (reported && !may)
            question->warn();
    };
    XNotificationCenter::AddCocoaObserver(
        question.get(), [decide](const XNotification&) { decide(); }, QStringLiteral("QV_EngineSecurityUpdated"));
    question->timer = Platform::Clock::Get().After(kEngineAnswerSeconds, decide);
}

void AssistiveDevices::OpenPreferencePane()
{
    qvr::qvOpenSettingsURL(QStringLiteral("AccessibilitySettingsURL"), QStringLiteral("accessibility"));
}

void AssistiveDevices::ForceSystemToNoticeUs()
{
    Platform::Accessibility& accessibility = Platform::Accessibility::Current();
    const std::optional<bool> fake = QVPreferences::Get(QVPreferences::kFakeAccessibilityPermissionID);
    if (fake ? *fake : accessibility.IsEnabled())
        return;
    if (accessibility.SetEnabled(true))
        QVLog("always", "AssistiveDevices: asked programs to expose their interfaces (IsEnabled was false)");
    else
        QVLog("always", "AssistiveDevices: could not ask programs to expose their interfaces");
}

void AssistiveDevices::ShowModalAlert()
{
    SecurityAlert alert = SecurityAlert::FromKeys(
        QStringLiteral("AccessibilityWarningTitle"), qvr::localized(QStringLiteral("AccessibilityWarningMessage")),
        QStringLiteral("AccessibilityWarningDefaultButton"), QStringLiteral("AccessibilityWarningHelpButton"));
    alert.button1Action = [] { OpenPreferencePane(); };
    alert.button2Action = [] { qvr::qvOpenKeyedURL(QStringLiteral("AccessibilityWarningHelpURL")); };
    SecurityAlert::Show(alert);
}

void AssistiveDevices::ResetForTesting()
{
    gTrusted = true;
}
