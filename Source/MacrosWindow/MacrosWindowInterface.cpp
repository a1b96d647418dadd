#include "MacrosWindow/MacrosWindowInterface.h"

#include <memory>

#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QWindow>

#include "App/QVAppDelegate.h"
#include "HIFramework/QVWindow.h"
#include "MacrosWindow/IntegratedWindow.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/MacrosWindowUndo.h"
#include "Macros/MMacroGroup.h"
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
QPointer<MacrosWindowController>& TheWindow()
{
    static QPointer<MacrosWindowController> window;
    return window;
}

void ReloadWindow(MacrosWindowController* window)
{
    window->reloadGroups(false);
    window->reloadMacros(false);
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
    TheWindow() = MacrosWindowController::Create(QVariantMap());
    if (!TheWindow())
        return;
    // A pending save is made as soon as the window stops being key.
    if (QVWindow* shown = TheWindow()->window())
        QObject::connect(shown, &QVWindow::didResignKey, shown, [] { MacrosWindowUndo::SaveAllMacrosIfNecessary(); });
    HTimeSaved::Start();
    XNotificationCenter::AddApplicationInternalObserver(
        &kReloadObserver,
        [](const XNotification&) {
            if (TheWindow())
                ReloadWindow(TheWindow());
        },
        QStringLiteral("QV_ReloadAllMacros"));
}

void MacrosWindowInterface::ApplicationDidFinishLaunching()
{
    if (QVWindow* shown = ShownWindow())
        shown->makeKeyAndOrderFront(nullptr);
}

void MacrosWindowInterface::WhenWindowDrawn(std::function<void()> job)
{
    QWindow* handle = nullptr;
    if (QVWindow* shown = ShownWindow(); shown && shown->isVisible())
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
    MacrosWindowUndo::SaveAllMacrosIfNecessary();
    XNotificationCenter::RemoveApplicationInternalObserver(&kReloadObserver);
    HTimeSaved::Stop();
    // The rows go before the domain does.
    delete TheWindow().data();
    TheWindow() = nullptr;
}

MacrosWindowController* MacrosWindowInterface::Window()
{
    return TheWindow();
}

QVWindow* MacrosWindowInterface::ShownWindow()
{
    MacrosWindowController* controller = TheWindow();
    return controller ? controller->window() : nullptr;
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
    const QVResult<QVariant> read = PlistReadFile(path);
    if (!read.ok())
    {
        QVLog("always", "Import of %@ failed: %@", path, read.error());
        return false;
    }
    return ImportArray(read.value(), disabled ? 0 : 1, path);
}

bool MacrosWindowInterface::ImportArray(const QVariant& array, int mode, const QString& from)
{
    MMacroDomain* domain = MMacroDomain::Get();
    if (!domain || !PlistIsArray(array))
    {
        QVLog("always", "Import of %@ failed: not a macro exchange file", from);
        return false;
    }
    std::vector<MMacro*> macros;
    std::vector<MMacroSmartGroup*> smartGroups;
    const size_t count = domain->MergePropertyListFromArray(array, mode == 0, macros, smartGroups);
    QVLog("always", "Imported %lu macros and %lu smart groups from %@", (unsigned long)macros.size(),
          (unsigned long)smartGroups.size(), from);
    if (count == 0)
        return false;
    MMacroSerializedObject::SearchRecordsChanged();
    // The groups are announced untitled, the macros with the step's title: one undo step.
    NoteChange(QString(), MacrosWindowChange(kMacrosWindowChangeGroupsAdded));
    NoteChange(QStringLiteral("Import"), MacrosWindowChange(kMacrosWindowChangeMacrosAdded));
    return true;
}

void MacrosWindowInterface::SelectObject(const QString& uid)
{
    if (!MMacroSerializedObject::FindObjectByUID(uid))
        return;
    MacrosWindowController* window = TheWindow();
    if (!window)
        return;
    if (QVWindow* shown = window->window())
        shown->makeKeyAndOrderFront(nullptr);
    window->selectObjectWithUID(uid);
}

void MacrosWindowInterface::DoResortForMacroStatsChanged()
{
    QVLog("MacrosWindow", "Macro statistics changed");
}

namespace
{
std::function<void(const QString&, const MacrosWindowChange&)>& NoteChangeObserver()
{
    static std::function<void(const QString&, const MacrosWindowChange&)> observer;
    return observer;
}
} // namespace

void MacrosWindowInterface::SetNoteChangeObserverForTesting(
    std::function<void(const QString&, const MacrosWindowChange&)> observer)
{
    NoteChangeObserver() = std::move(observer);
}

void MacrosWindowInterface::NoteChange(const QString& undoTitle, const MacrosWindowChange& change)
{
    if (NoteChangeObserver())
        NoteChangeObserver()(undoTitle, change);
    QVLog("MacrosWindow", "Change %d titled %@", int(change.Type()), undoTitle);
    if (MacrosWindowController* window = TheWindow())
        window->noteChange(change);
    if (!undoTitle.isNull())
        MacrosWindowUndo::PrivateSaveAllMacrosSoon(undoTitle);
}

MacrosWindowChangeType MacrosWindowInterface::ChangedTypeOf(const MMacroSerializedObject* object)
{
    if (dynamic_cast<const MMacroGroup*>(object))
        return kMacrosWindowChangeGroupsChanged;
    if (dynamic_cast<const MMacroSmartGroup*>(object))
        return kMacrosWindowChangeSmartGroupsChanged;
    return kMacrosWindowChangeMacrosChanged;
}

namespace
{
bool gNeedSaveViewShown = false;
} // namespace

void MacrosWindowInterface::ShowNeedSaveView(bool show)
{
    gNeedSaveViewShown = show;
    if (QVWindow* shown = ShownWindow())
        shown->setWindowModified(show);
}

bool MacrosWindowInterface::NeedSaveViewShown()
{
    return gNeedSaveViewShown;
}

void MacrosWindowInterface::DidDeferredSaveAllMacros()
{
    if (MacrosWindowController* window = TheWindow())
        window->didDeferredSaveAllMacros();
}

void MacrosWindowInterface::DidReloadMacros(const QVariantMap& selectionStates)
{
    MacrosWindowController* window = TheWindow();
    if (!window)
        return;
    ReloadWindow(window);
    // A window with no state of its own decides again from what its lists kept.
    const std::optional<QVariantMap> state = PlistDictionary(selectionStates.value(window->windowUID()));
    if (state && !state->isEmpty())
        window->restoreSelection(*state);
    else
        window->selectionChanged();
}

void MacrosWindowInterface::StopRecording() {}

QVariantMap MacrosWindowInterface::SavedSelectionState()
{
    QVariantMap states;
    if (MacrosWindowController* window = TheWindow(); window && !window->savedSelectionState().isEmpty())
        states.insert(window->windowUID(), window->savedSelectionState());
    return states;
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

bool MacrosWindowInterface::ViewIsInEditorWindow(const QWidget* view)
{
    return view && qobject_cast<const IntegratedWindow*>(view->window());
}
