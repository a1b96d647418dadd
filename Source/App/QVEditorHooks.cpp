#include "App/QVEditorHooks.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include "App/QVAppDelegate.h"
#include "App/YellowAlert.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/QVLayoutLoader.h"
#include "MFramework/HTimeSaved.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "Macros/MMacroPreferenceFile.h"
#include "MacrosWindow/MacrosWindowStandIn.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

void InstallEditorHooks()
{
    HExecuteActionListManager::InstallExecutorInterface();
    XErrorHandler::SetPreferenceHook([](const QString& key) { return QVPreferences::ReadOwnDomain(key); });
    XNotificationCenter::InstallHooks();
    QVLayoutLoader::InstallToolkitClasses();
    MacrosWindowStandIn::InstallClasses();
    HTimeSaved::SetResortHook(&MacrosWindowInterface::DoResortForMacroStatsChanged);

    MMacroPreferenceFile::EditorHooks hooks;
    hooks.bannerSeen = &YellowAlert::Seen;
    hooks.displayBanner = [](const QString& code, const QString& text, const QString& helpURL,
                             const QString& buttonTitle, std::function<void()> button) {
        YellowAlert::DisplayAlert(code, false, text, helpURL, buttonTitle, std::move(button));
    };
    hooks.macrosSaved = [] {
        if (QVAppDelegate* delegate = QVAppDelegate::appDelegate())
            delegate->macrosSavedClearAppleScriptCaches();
    };
    hooks.isTerminating = [] {
        const QVAppDelegate* delegate = QVAppDelegate::appDelegate();
        return delegate && delegate->isTerminating();
    };
    hooks.revealPath = [](const QString& path) {
        // The folder opens in the user's file manager; the path is one argument, never a command.
        QProcess::startDetached(QStringLiteral("gio"), {QStringLiteral("open"), QFileInfo(path).absolutePath()});
    };
    hooks.terminate = [] { QCoreApplication::quit(); };
    MMacroPreferenceFile::SetEditorHooks(hooks);
}
