#include "App/QVEditorHooks.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QWindow>

#include "Actions/ControlFlow/AExecuteSubroutine.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "App/ErrorAlert.h"
#include "App/QVAppDelegate.h"
#include "App/YellowAlert.h"
#include "Defines/QVPreferences.h"
#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "MFramework/HTimeSaved.h"
#include "Macros/MMacroPreferenceFile.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "MacrosWindow/MacrosWindowStandIn.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

void InstallEditorHooks()
{
    HExecuteActionListManager::InstallExecutorInterface();
    XErrorHandler::SetPreferenceHook([](const QString& key) { return QVPreferences::ReadOwnDomain(key); });
    XNotificationCenter::InstallHooks();
    QVLayoutLoader::InstallToolkitClasses();
    MacrosWindowStandIn::InstallClasses();
    EditorFields::InstallClasses();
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
    hooks.initialLoadRead = &AExecuteSubroutine::EraseAllExtraneousParameters;
    MMacroPreferenceFile::SetEditorHooks(hooks);

    // The logger's alerts become banners (it hops to the main thread first).
    XErrorHandler::SetEditorAlertHook([](const QString& code, const QString& text) {
        if (YellowAlert::Seen(code))
            return;
        QVLog("always", "%@", text);
        YellowAlert::DisplayAlert(code, false, text, QString(), QString(), {});
    });
    // An uncaught exception's warning, as an alert that does not block (any thread may report it).
    XErrorHandler::SetEditorCriticalAlertHook([](const QString& title, const QString& text) {
        Platform::RunOnMainThread([title, text] { ErrorAlert::Critical(nullptr, title, text); });
    });
    // The banner follows the editor windows as they become key.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        QObject::connect(application, &QGuiApplication::focusWindowChanged, application, [](QWindow* focused) {
            const MacrosWindowStandIn* front = MacrosWindowInterface::Window();
            if (focused && front && front->window() && front->window()->windowHandle() == focused)
                YellowAlert::EditorWindowActivated();
        });
}
