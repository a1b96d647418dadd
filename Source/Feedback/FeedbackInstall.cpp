#include "Feedback/FeedbackInstall.h"

#include "EditorKit/EditorCommands.h"
#include "EditorKit/QVDiagnostics.h"
#include "Feedback/FeedbackWindowController.h"
#include "Feedback/QVDiagnosticsWindowController.h"

void InstallFeedback()
{
    EditorCommands::Command feedback;
    feedback.perform = [](QVMenuItem*) { FeedbackWindowController::showFeedbackWindow(); };
    feedback.enabled = [](QVMenuItem*) { return !FeedbackWindowController::isFeedbackWindowFront(); };
    EditorCommands::Set("showFeedback:", feedback);
    QVDiagnostics::SetAskHook(&QVDiagnosticsWindowController::Ask);
}
