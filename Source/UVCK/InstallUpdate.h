// Stand-in: installing a downloaded update (unpacking, the signature check, replacing the
// application folder and relaunching) is not built yet; Install reports "kInstallFailed".
#pragma once

#include <QString>

class InstallUpdate
{
public:
    // The archive, whose digest matched, lies in its own working folder, which the installer
    // takes over (and removes when it is done with it).
    static void Install(const QString& archivePath);
    // Tells the editor (QV_InstallFailed) and the user (an alert sound with the reason logged).
    static void Failed(const QString& reasonKey);
    // Binds the update window to these two.
    static void InstallHooks();
};
