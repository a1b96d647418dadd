// Installing a downloaded update: the installed application is a relocatable folder named like
// "Quavrel.app" (bin/ with the programs, share/, Contents/Info.plist), signed over a manifest
// with the key the installed folder carries. The engine replaces the folder itself when the user
// may move it; otherwise the helper hoistling does it as root, run once through a privileged
// runner (pkexec).
#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

class InstallUpdate
{
public:
    // The archive, whose digest matched, lies in its own working folder, which the installer
    // takes over (and moves to the Trash when it is done with it).
    static void Install(const QString& archivePath);
    // Tells the editor (QV_InstallFailed) and the user (an alert sound with the reason logged).
    static void Failed(const QString& reasonKey);
    // Binds the update window to these two.
    static void InstallHooks();

    // The application folder of an engine program: the parent of its bin/ folder, when that is
    // named like "Quavrel….app" and holds Contents/Info.plist; none for a build folder or a
    // package under /usr.
    static std::optional<QString> ApplicationFolder(const QString& enginePath);
    // Whether an archive's entry name stays inside the folder it is unpacked into.
    static bool SafeArchiveEntry(const QString& name);

    // Runs `command` as root with `input` on its standard input and hands its first output line
    // to `done` (an empty text when it could not run). The default runs it through pkexec.
    using PrivilegedRunner =
        std::function<void(const QStringList& command, const QByteArray& input, std::function<void(const QString&)> done)>;
    static void SetPrivilegedRunner(PrivilegedRunner runner);

    // Starts the relaunch script for `target` and quits the engine; false when it could not be
    // prepared. Tests put their own in place (the engine run tests the real one).
    using Relauncher = std::function<bool(const QString& target)>;
    static void SetRelauncherForTesting(Relauncher relauncher);
    // The engine program the installation starts from (empty: the running one).
    static void SetEnginePathForTesting(const QString& path);
    // The script that waits for the given processes to end, then starts the target's editor, else
    // its engine; `waitFile` is touched first.
    static QString RelaunchScript(const QString& waitFile, const QList<qint64>& processes, const QString& target);
};
