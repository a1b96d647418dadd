#include "App/QVAppDelegate.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "ActionEditors/Shared/LintActionEditors.h"
#include "EditorFields/Recording/KeyMonitor.h"
#include "EditorFields/TokenTextEditor.h"
#include "App/QVAppDelegateGURL.h"
#include "EditorKit/ErrorAlert.h"
#include "App/QVEngineControl.h"
#include "EditorKit/YellowAlert.h"
#include "Defines/QVAppearance.h"
#include "HIFramework/QVMenu.h"
#include "Defines/QVMacroEnableOverrides.h"
#include "Defines/QVPreferences.h"
#include "Defines/QVUserNotifications.h"
#include "Defines/QVVariables.h"
#include "MFramework/DaemonLoginStatus.h"
#include "MFramework/GestureMonitor.h"
#include "MFramework/QVAppDetails.h"
#include "EditorKit/QVDiagnostics.h"
#include "MFramework/TesseractDownload.h"
#include "MFramework/XIcon.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroPreferenceFile.h"
#include "MacrosWindow/MacrosWindowAppleScript.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Platform/Platform.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Utility/Files/AsyncCoallescedWriter.h"
#include "Utility/Network/Reachability.h"
#include "Utility/Scheduling/DeferredJobs.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Tokens/QVDictionary.h"
#include "Utility/CachedCompiledScripts/CachedCompiledScripts.h"
#include "Utility/QVShortcuts/QVShortcuts.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"
#include "XCAF/XRunningApplicationsList.h"
#include "XCAF/XStartMarks.h"

namespace
{
QVAppDelegate* gAppDelegate = nullptr;

const char* const kEditorObservedNotifications[] = {
    "QV_ManualUVCKCheckGotError", "QV_ManualUVCKCheckNoNewVersion", "QV_InstallFailed",
    "QV_QuitEditor",              "QV_SetMacroEnable",              "QV_SharingIncomingChange",
    "QV_AppearancePreferenceChanged",
};

void EditorSQLiteLog(void*, int, const char* message)
{
    QVLog("always", "%@", QString::fromUtf8(message));
}

// Obsolete status-menu display numbers become the names that replaced them.
void MigrateStatusMenuDisplayType()
{
    const uint32_t old = QVPreferences::Get(QVPreferences::kStatusMenuDisplayTypeID);
    static const char* const kNames[] = {"Alphabetical", "ByGroup", "Hierarchical"};
    if (old <= 2)
    {
        QVPreferences::Set(QVPreferences::kStatusMenuDisplayType2ID, QString::fromLatin1(kNames[old]));
        QVPreferences::Remove(QVPreferences::kStatusMenuDisplayTypeID);
    }
}
} // namespace

QVAppDelegate::QVAppDelegate()
{
    gAppDelegate = this;
    EditorShell::Set(this);
}

QVAppDelegate::~QVAppDelegate()
{
    for (QVMenu* menu : mMainMenus)
        delete menu;
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    if (gAppDelegate == this)
    {
        gAppDelegate = nullptr;
        EditorShell::Set(nullptr);
    }
}

QVAppDelegate* QVAppDelegate::appDelegate()
{
    return gAppDelegate;
}

void QVAppDelegate::addIntegratedWindow(QVWindow* window)
{
    std::erase_if(mIntegratedWindows, [](const QPointer<QVWindow>& known) { return !known; });
    const bool known = std::find(mIntegratedWindows.begin(), mIntegratedWindows.end(), window) != mIntegratedWindows.end();
    QVAssertText(!known, "![i_integratedWindows containsObject:window]");
    if (!known)
        mIntegratedWindows.emplace_back(window);
}

void QVAppDelegate::checkAndMakeKeyWindow(QVWindow* window)
{
    if (!window || qvr::qvr_isKeyWindow(window))
        return;
    for (const QPointer<QVWindow>& known : mIntegratedWindows)
        if (known && qvr::qvr_isKeyWindow(known))
        {
            window->makeKeyWindow();
            return;
        }
}

void QVAppDelegate::applicationWillFinishLaunching()
{
    QVAppearance::SetInitialDarkMode();
    QVLog("display", "Editor Starting %@", QCoreApplication::applicationVersion());
    // Only possible before SQLite initialises itself.
    sqlite3_config(SQLITE_CONFIG_LOG, &EditorSQLiteLog, nullptr);
    for (const QVIconRegistry entry :
         {QVIconRegistry::kHistoryTemplate, QVIconRegistry::kHUDClose, QVIconRegistry::kAlertCaution,
          QVIconRegistry::kPaletteIcon, QVIconRegistry::kContacts, QVIconRegistry::kUsedMacrosTemplate,
          QVIconRegistry::kModifiedMacrosTemplate})
        mRegistryIcons.emplace_back(entry);
    QVPreferences::RemoveBogusDotDatFiles();
    QVPreferences::MacUUID();
    Reachability::CheckReachability();
    MigrateStatusMenuDisplayType();
    QVPreferences::Remove(QVPreferences::kFixFinderSelectionBugID);
    QVPreferences::Remove(QVPreferences::kFavoriteActionsID);
    QVVariables::Start();
    GestureMonitor::Start();
    XRunningApplicationsList::Start();
    for (const char* name : kEditorObservedNotifications)
        XNotificationCenter::AddCocoaObserver(
            this, [this](const XNotification& notification) { NotificationCallback(notification); },
            QString::fromLatin1(name));
    mMacroDomain = std::make_unique<MMacroDomain>();
    TTriggerManagerDomain::CreateTriggerManagers();
    // The save that loading may ask for waits for the window (applicationDidFinishLaunching).
    XStartMarks::Mark("load");
    MMacroPreferenceFile::InitialLoadAllMacros(MMacroPreferenceFile::StartUpSave::Deferred);
    XStartMarks::Mark("loaded");
    QVDictionary::Start();
    TesseractDownload::Start();
}

void QVAppDelegate::applicationDidFinishLaunching(uint64_t modifierFlags)
{
    QVAppDetails::Start();
    XStartMarks::Mark("window");
    MacrosWindowInterface::Start();
    MacrosWindowInterface::ApplicationDidFinishLaunching();
    XStartMarks::Mark("shown");
    // Building a large file's tree takes a few hundred milliseconds of the main thread: the window
    // comes first. A window that is never drawn (hidden, no screen) waits no longer than this.
    if (MMacroPreferenceFile::StartUpWorkPending())
    {
        MacrosWindowInterface::WhenWindowDrawn(&MMacroPreferenceFile::RunStartUpWork);
        Platform::Clock::Get().After(kStartUpSaveLatest, &MMacroPreferenceFile::RunStartUpWork);
    }
    // After the start-up work, so that it marks the first paint before that work runs.
    MacrosWindowInterface::MarkWhenMacroListDrawn();
    if (!QVEngineControl::AllFourModifiersHeld(modifierFlags))
    {
        Platform::Clock::Get().After(kLaunchEngineDelay, [this] { launchOrRelaunchEngine(); });
        Platform::Clock::Get().After(kDeferredStartupDelay, [this] { deferredStartupActions(); });
    }
    else
    {
        QVEngineControl::KillEngines(true);
        const QString text = qvr::localized(QStringLiteral("QuitEngineFromEditorLaunch"));
        QVUserNotifications::Notify(QStringLiteral("Quit Quavrel Engine"), text);
        QVLog("always", "%@", text);
    }
    // The engine among the programs started at login: repaired when it is there more than once
    // or wrongly.
    DaemonLoginStatus::EnsureCorrectDaemonLoginStatus();
    // Developer output of the help pages' names, when the preference asks for it.
    TokenTextEditor::WriteWikiHelpData();
    CalculateEditor::WriteWikiHelpData();
    if (QVPreferences::Get(QVPreferences::kShowDevelopMenuID))
        LintActionEditors::Lint();
    QVDiagnostics::CheckForNew();
}

void QVAppDelegate::applicationDidBecomeActive()
{
    QVShortcuts::InvalidateCache();
    showBundleMovedAlertIfNeeded();
    CheckNewVersion();
}

void QVAppDelegate::launchOrRelaunchEngine()
{
    if (!QVEngineControl::KillEngines(false))
        QVEngineControl::LaunchEngine();
    MMacroPreferenceFile::InitialEngineFinishedRelaunching();
}

void QVAppDelegate::deferredStartupActions()
{
    CheckNewVersion();
    mDeferOpenFiles = true;
    const QStringList queued = std::exchange(mDeferredOpenFiles, QStringList());
    for (const QString& path : queued)
        OpenFileNow(path);
}

void QVAppDelegate::CheckNewVersion()
{
    if (QVPreferences::Get(QVPreferences::kReportNewVersionID).isEmpty() || mCheckNewVersionPending)
        return;
    mCheckNewVersionPending = true;
    Platform::Clock::Get().After(1.0, [this] {
        mCheckNewVersionPending = false;
        if (QVPreferences::Get(QVPreferences::kReportNewVersionID).isEmpty())
            return;
        QVPreferences::Remove(QVPreferences::kReportNewVersionID);
        XNotificationCenter::PostNotification(QStringLiteral("QV_ManualUVCKCheck"));
    });
}

void QVAppDelegate::showBundleMovedAlertIfNeeded()
{
    if (!QVEngineControl::EditorProgramMoved())
        return;
    // Until the editor's alerts exist, the banner carries the question's one safe answer.
    YellowAlert::DisplayAlert(QStringLiteral("BundleMoved"), true,
                              QStringLiteral("Quavrel has been moved or renamed. To prevent errors, Quavrel and "
                                             "Quavrel Engine must be relaunched."),
                              QString(), QStringLiteral("Quit"), [] {
                                  QVEngineControl::KillEngines(true);
                                  QCoreApplication::quit();
                              });
}

bool QVAppDelegate::openFile(const QString& path)
{
    if (mDeferOpenFiles)
        return OpenFileNow(path);
    mDeferredOpenFiles << path;
    return true;
}

namespace
{
std::function<bool(const QString&)>& ZipImporter()
{
    static std::function<bool(const QString&)> importer;
    return importer;
}

std::function<bool(const QString&)>& LibraryImporter()
{
    static std::function<bool(const QString&)> importer;
    return importer;
}

// Documents come from other programs: only a regular file of this user is read.
bool IsOwnRegularFile(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode) &&
           status.st_uid == ::getuid();
}
} // namespace

void QVAppDelegate::SetZipImporterHook(std::function<bool(const QString& path)> importer)
{
    ZipImporter() = std::move(importer);
}

void QVAppDelegate::SetLibraryImporterHook(std::function<bool(const QString& path)> importer)
{
    LibraryImporter() = std::move(importer);
}

int QVAppDelegate::ResolveImportMode(int mode, uint64_t modifierFlags)
{
    constexpr uint64_t kModifierMask = 0x1E0000;
    constexpr uint64_t kOption = 0x80000;
    if (mode != 2)
        return mode;
    return (modifierFlags & kModifierMask) == kOption ? 1 : 0;
}

bool QVAppDelegate::OpenFileNow(const QString& path)
{
    mOpenedFiles << path;
    if (!IsOwnRegularFile(path))
    {
        QVLog("always", "Not opening %@: only regular files of this user are opened", path);
        return false;
    }
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("qvlibrary"))
    {
        if (!LibraryImporter())
        {
            QVLog("always", "Importing %@ into the library is not available on this system yet", path);
            return true;
        }
        LibraryImporter()(path);
        return true;
    }
    if (extension == QLatin1String("qvmacros") || extension == QLatin1String("qvactions"))
    {
        const QVResult<uint64_t> flags = Platform::XDesktop::Current().ModifierFlags();
        MacrosWindowInterface::ImportFromURL(path, ResolveImportMode(2, flags ? *flags : 0));
        return true;
    }
    if (extension == QLatin1String("zip"))
    {
        if (!ZipImporter())
        {
            QVLog("always", "Importing %@ is not available on this system yet", path);
            return false;
        }
        return ZipImporter()(path);
    }
    return false;
}

QVResult<void> QVAppDelegate::handleGetURL(const std::optional<QString>& url)
{
    if (!url)
    {
        QVLog("display", "handle geturl a URL must be specified %@", QString());
        return QVFailure(QStringLiteral("a URL must be specified"));
    }
    const std::vector<EditorURLRequest> requests = ParseEditorURL(*url);
    if (requests.empty())
    {
        // A link past the length bound is logged by its length only.
        QVLog("display", "handle geturl unknown URL specified %@",
              url->size() > kMaxEditorURLLength ? QStringLiteral("(%1 characters)").arg(url->size()) : *url);
        return QVFailure(QStringLiteral("unknown URL specified"));
    }
    for (const EditorURLRequest& request : requests)
        handleOrDefer(request.kind, request.group, request.macro, request.category, request.search);
    return {};
}

void QVAppDelegate::handleOrDefer(uint32_t kind, const std::optional<QString>& group,
                                  const std::optional<QString>& macro, const std::optional<QString>& category,
                                  const std::optional<QString>& search)
{
    if (!MacrosWindowInterface::Window())
    {
        Platform::Clock::Get().After(kDeferURLRetry, [this, kind, group, macro, category, search] {
            if (gAppDelegate == this)
                handleOrDefer(kind, group, macro, category, search);
        });
        return;
    }
    const QString none;
    switch (kind)
    {
    case 0:
        editMacro(macro.value_or(none));
        break;
    case 1:
        MacrosWindowAppleScript::SetMacrosFilter(search.value_or(none));
        break;
    case 2:
        MacrosWindowAppleScript::SelectMacroGroupFilter(group.value_or(none), search.value_or(none));
        break;
    case 3:
        MacrosWindowAppleScript::SetActionsFilter(search.value_or(none));
        break;
    case 4:
        MacrosWindowAppleScript::SetActionsCategoryFilter(category.value_or(none), search.value_or(none));
        break;
    default:
        break;
    }
}

bool QVAppDelegate::editMacro(const QString& nameOrUID)
{
    QString uid;
    if (MMacroSerializedObject::FindMacroByUID(nameOrUID))
        uid = nameOrUID;
    else
        MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro* macro) {
            if (uid.isEmpty() && macro->GetName() == nameOrUID)
                uid = macro->GetUID();
        });
    if (uid.isEmpty())
        MMacroDomain::DoForEveryMacroGroup([&](MMacroGroup* group) {
            if (uid.isEmpty() && group->NameOrUIDMatches(nameOrUID))
                uid = group->GetUID();
        });
    if (uid.isEmpty())
    {
        // Nothing visible beyond the window coming forward.
        MacrosWindowAppleScript::EditMacro(QString());
        return false;
    }
    return MacrosWindowAppleScript::EditMacro(uid);
}

void QVAppDelegate::notifyFailureWithTitle(const QString& titleKey, const QString& descriptionKey)
{
    ErrorAlert::Message(nullptr, titleKey, descriptionKey, false);
}

void QVAppDelegate::NotificationCallback(const XNotification& notification)
{
    const QString& name = notification.name;
    if (name == QLatin1String("QV_ManualUVCKCheckGotError"))
        notifyFailureWithTitle(QStringLiteral("ManualUVCKErrorTitle"), QStringLiteral("ManualUVCKErrorStr"));
    else if (name == QLatin1String("QV_ManualUVCKCheckNoNewVersion"))
        notifyFailureWithTitle(QStringLiteral("ManualUVCKNoNewVersionTitle"),
                               QStringLiteral("ManualUVCKNoNewVersionStr"));
    else if (name == QLatin1String("QV_InstallFailed"))
        notifyFailureWithTitle(QStringLiteral("InstallFailedTitle"), QStringLiteral("InstallFailedStr"));
    else if (name == QLatin1String("QV_QuitEditor"))
    {
        QVLog("Quit", "Received kQuitEditor notification event");
        QCoreApplication::quit();
    }
    else if (name == QLatin1String("QV_SetMacroEnable"))
        notificationsSetMacroEnable();
    else if (name == QLatin1String("QV_SharingIncomingChange"))
        MMacroPreferenceFile::ProcessSharingIncomingChange();
    else if (name == QLatin1String("QV_AppearancePreferenceChanged"))
        QVAppearance::HandleNotificationUpdateAppearanceChanged(notification.userInfo);
}

bool QVAppDelegate::isEngineRunning() const
{
    return XRunningApplicationsList::FirstApplicationWithBundleID(QStringLiteral("com.tollmere.quavrel.engine"))
        .has_value();
}

void QVAppDelegate::applicationWillTerminate()
{
    mAppIsTerminating = true;
    // The keyboard is let go of first: nothing below may wait on a grab.
    KeyMonitor::Finish();
    MacrosWindowInterface::ApplicationWillTerminate();
    MMacroDomain::Terminate();
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    DeferredJobs::Finish();
    MMacroPreferenceFile::FinalSaveAllMacros();
    XRunningApplicationsList::Stop();
    XErrorHandler::Quitting();
    QVLog("display", "Editor Quitting");
    mMacroDomain.reset();
    Reachability::Stop();
    GestureMonitor::Stop();
    AsyncCoallescedWriter::applicationWillTerminate();
    QVDictionary::Finish();
    QVVariables::Finish();
    TesseractDownload::Finish();
    CachedCompiledScripts::Finish();
    PerformCoalesced::Finish();
    XNotificationCenter::DumpRemainingCocoaNotifications();
}
