#include "MacrosWindow/MacrosWindowInterface.h"

#include <memory>

#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QWindow>

#include "App/QVAppDelegate.h"
#include "HIFramework/QVWindow.h"
#include "MacrosWindow/MacrosWindowStandIn.h"
#include "MFramework/HTimeSaved.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroPreferenceFile.h"
#include "Macros/MMacroSmartGroup.h"
#include "XCAF/XPropertyList.h"
#include "Platform/Platform.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
// The coalesced save's target: it lives as long as the process.
const std::shared_ptr<int>& MacrosWindowSaveTarget()
{
    static const auto target = std::make_shared<int>(0);
    return target;
}

QPointer<MacrosWindowStandIn>& TheWindow()
{
    static QPointer<MacrosWindowStandIn> window;
    return window;
}

// The address the window's reload observer is registered under.
const int kReloadObserver = 0;

// Waits for the first expose of a window; the job is queued behind it, so it runs after the
// window's first paint, which the expose delivers.
class FirstExposeWatcher : public QObject
{
public:
    FirstExposeWatcher(QWindow* window, std::function<void()> job) : QObject(window), mJob(std::move(job)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed() && mJob)
        {
            Platform::RunOnMainThread(std::exchange(mJob, nullptr));
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> mJob;
};
} // namespace

void MacrosWindowInterface::Start()
{
    if (TheWindow())
        return;
    TheWindow() = MacrosWindowStandIn::Create();
    if (!TheWindow())
        return;
    HTimeSaved::Start();
    XNotificationCenter::AddApplicationInternalObserver(
        &kReloadObserver,
        [](const XNotification&) {
            if (TheWindow())
                TheWindow()->Reload();
        },
        QStringLiteral("QV_ReloadAllMacros"));
}

void MacrosWindowInterface::ApplicationDidFinishLaunching()
{
    if (MacrosWindowStandIn* window = TheWindow())
        if (QVWindow* shown = window->window())
            shown->makeKeyAndOrderFront(nullptr);
}

void MacrosWindowInterface::WhenWindowDrawn(std::function<void()> job)
{
    QWindow* handle = nullptr;
    if (MacrosWindowStandIn* window = TheWindow())
        if (QVWindow* shown = window->window(); shown && shown->isVisible())
            handle = shown->windowHandle();
    if (!handle || handle->isExposed())
    {
        Platform::RunOnMainThread(std::move(job));
        return;
    }
    handle->installEventFilter(new FirstExposeWatcher(handle, std::move(job)));
}

void MacrosWindowInterface::ApplicationWillTerminate()
{
    XNotificationCenter::RemoveApplicationInternalObserver(&kReloadObserver);
    HTimeSaved::Stop();
    // The rows go before the domain does.
    delete TheWindow().data();
    TheWindow() = nullptr;
}

MacrosWindowStandIn* MacrosWindowInterface::Window()
{
    return TheWindow();
}

bool MacrosWindowInterface::ImportFromURL(const QString& path, int mode)
{
    // Mode 2 asks for the modifier keys, which the stand-in does not read: it imports disabled.
    const bool disabled = mode != 1;
    if (QFileInfo(path).suffix().compare(QLatin1String("qvmacros"), Qt::CaseInsensitive) != 0)
    {
        QVLog("always", "Importing %@ (mode %d) is not available on this system yet", path, mode);
        return false;
    }
    MMacroDomain* domain = MMacroDomain::Get();
    const QVResult<QVariant> read = PlistReadFile(path);
    if (!domain || !read.ok() || !PlistIsArray(read.value()))
    {
        QVLog("always", "Import of %@ failed: %@", path,
              read.ok() ? QStringLiteral("not a macro exchange file") : read.error());
        return false;
    }
    std::vector<MMacro*> macros;
    std::vector<MMacroSmartGroup*> smartGroups;
    const size_t count = domain->MergePropertyListFromArray(read.value(), disabled, macros, smartGroups);
    QVLog("always", "Imported %lu macros and %lu smart groups from %@", (unsigned long)macros.size(),
          (unsigned long)smartGroups.size(), path);
    if (count == 0)
        return false;
    MMacroSerializedObject::SearchRecordsChanged();
    NoteChange(QStringLiteral("Import"), MacrosWindowChange::Import());
    return true;
}

void MacrosWindowInterface::DoResortForMacroStatsChanged()
{
    QVLog("MacrosWindow", "Macro statistics changed");
}

void MacrosWindowInterface::NoteChange(const QString& undoTitle, const MacrosWindowChange& change)
{
    QVLog("MacrosWindow", "Change %@ of %@", undoTitle, change.uid);
    if (MacrosWindowStandIn* window = TheWindow())
        window->Refresh(change);
    PerformCoalesced::Perform<int>(MacrosWindowSaveTarget(), QStringLiteral("DeferredSaveAllMacros"),
                                   kDeferredSaveDelay,
                                   [](const std::shared_ptr<int>&) { MMacroPreferenceFile::SaveAllMacros(); });
    if (QVAppDelegate* delegate = QVAppDelegate::appDelegate())
        delegate->macrosSavedClearAppleScriptCaches();
}

namespace
{
std::function<bool(QObject*)>& TryPasteHook()
{
    static std::function<bool(QObject*)> hook;
    return hook;
}
} // namespace

bool MacrosWindowInterface::TryPasteForView(QObject* view)
{
    const auto& hook = TryPasteHook();
    return hook ? hook(view) : false;
}

void MacrosWindowInterface::SetTryPasteForViewHook(std::function<bool(QObject*)> hook)
{
    TryPasteHook() = std::move(hook);
}
