// Puts the feedback window on the Help menu's command and the crash-report dialog in the launch
// check. Called once by the editor's start.
#pragma once

void InstallFeedback();
