// The update window as the engine's update check and installer reach it, without the toolkit's
// headers (UVCKResultsWindowController.h has the window itself). Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include <QString>

namespace UVCKResultsWindow
{
// UVCKResultsWindowController::DisplayUVCKResultsWithNewVersion.
bool Display(uint32_t newVersion, uint32_t currentVersion, const QString& releaseNotes, const QString& downloadURL,
             const QString& md5);
// UVCKResultsWindowController::Displayed.
bool Displayed();
// UVCKResultsWindowController::SetInstallHooks.
void SetInstallHooks(std::function<void(const QString& archivePath)> install,
                     std::function<void(const QString& reasonKey)> failed);
} // namespace UVCKResultsWindow
