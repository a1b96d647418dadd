#include "MacrosWindow/MacrosWindowInterface.h"

#include "EditorKit/EditorWindow.h"
#include "EditorKit/ErrorAlert.h"
#include "MacrosWindow/RecentMacrosController.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPointer>
#include <QWindow>

#include "Defines/QVPreferences.h"
#include "EditorKit/EditorCommands.h"
#include "EditorKit/EditorShell.h"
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
#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "Views/MacroViewListItem.h"
#include "Views/ViewList.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XStartMarks.h"

namespace
{
// The open windows, the front one first: a window moves to the front as it becomes key.
std::vector<QPointer<MacrosWindowController>>& Windows()
{
    static std::vector<QPointer<MacrosWindowController>> windows;
    return windows;
}

// The open windows now, the front one first.
std::vector<MacrosWindowController*> OpenWindows()
{
    std::erase_if(Windows(), [](const QPointer<MacrosWindowController>& window) { return !window; });
    std::vector<MacrosWindowController*> open;
    for (const QPointer<MacrosWindowController>& window : Windows())
        open.push_back(window.data());
    return open;
}

MacrosWindowController* FrontWindow()
{
    const std::vector<MacrosWindowController*> open = OpenWindows();
    return open.empty() ? nullptr : open.front();
}

void ReloadWindow(MacrosWindowController* window)
{
    window->reloadGroups(false);
    window->reloadMacros(false);
}

// A saved list longer than this is cut: each entry opens a window.
constexpr qsizetype kMaximumSavedWindows = 32;

// Makes a window from `settings` and keeps it in the list, behind those there are.
MacrosWindowController* AddWindow(const QVariantMap& settings)
{
    MacrosWindowController* controller = MacrosWindowController::Create(settings);
    if (!controller)
        return nullptr;
    Windows().emplace_back(controller);
    if (QVWindow* shown = controller->window())
    {
        // This platform has no menu bar of its own for the application: each window has one.
        if (EditorShell* shell = EditorShell::Get())
            if (QMenuBar* bar = shell->newMenuBar())
                shown->setMenuBar(bar);
        // A pending save is made as soon as the window stops being key.
        QObject::connect(shown, &QVWindow::didResignKey, shown, [] { MacrosWindowUndo::SaveAllMacrosIfNecessary(); });
        QPointer<MacrosWindowController> weak(controller);
        QObject::connect(shown, &QVWindow::didBecomeKey, controller, [weak] {
            if (weak)
                MacrosWindowInterface::WindowDidBecomeKey(weak);
        });
    }
    return controller;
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

// Whether the application is handling a request to quit. Qt closes every window and then ends
// the loop, but a window it cannot close (one that refuses, or a top-level window left visible)
// makes it give the quit up after the Macros windows have closed: the windows closed by a quit
// stay listed, and the quit is carried through.
bool gQuitting = false;

class QuitWatcher : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Quit && watched == QCoreApplication::instance() && !gQuitting)
        {
            gQuitting = true;
            // Queued ahead of the closing windows' own work, which reads the flag as it was.
            Platform::Clock::Get().After(0, [] { gQuitting = false; });
        }
        return false;
    }
};

void WatchForQuit()
{
    static QPointer<QuitWatcher> watcher;
    if (watcher || !QCoreApplication::instance())
        return;
    watcher = new QuitWatcher;
    watcher->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watcher);
}

// Names the top-level windows still shown, which kept a quit from ending the loop.
QString ShownTopLevelWindows()
{
    QStringList shown;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible())
            shown.append(QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(window->metaObject()->className()),
                                                            window->title()));
    return shown.join(QStringLiteral(", "));
}

// Rows out of sight put their drawing off for a few milliseconds: a row that shows is looked for
// until one has drawn, for at most two seconds.
void MarkOnceMacroListDrawn(int attempt)
{
    const MacrosWindowController* front = FrontWindow();
    const ViewList* list = front ? front->macrosViewList() : nullptr;
    bool drawn = !list || attempt >= 2000;
    if (list)
        for (ViewListItem* row : list->visibleSubviews())
            if (const auto* macro = qobject_cast<MacroViewListItem*>(row); macro && macro->fullDrawCount() > 0)
                drawn = true;
    if (drawn)
        XStartMarks::Mark("listdrawn");
    else
        Platform::Clock::Get().After(0.001, [attempt] { MarkOnceMacroListDrawn(attempt + 1); });
}
} // namespace

void MacrosWindowInterface::Start()
{
    if (FrontWindow())
        return;
    // The floors below reach the front window through its editor-window side.
    EditorWindow::SetFrontHook([]() -> EditorWindow* { return FrontWindow(); });
    // A paste into a field goes first to the field's own Macros window, else to the front one.
    EditorWindow::SetTryPasteForViewHook([](QObject* view) {
        MacrosWindowController* target = FrontWindow();
        for (MacrosWindowController* window : OpenWindows())
            if (auto* widget = qobject_cast<QWidget*>(view); widget && window->window() &&
                                                            window->window()->isAncestorOf(widget))
                target = window;
        return target && target->tryPasteForView(view);
    });
    WatchForQuit();
    // One window per saved dictionary, in the saved order (the front one first); one new window
    // when none was saved.
    const QVariantList saved = QVPreferences::Get(QVPreferences::kMacrosWindowControllerSettingsID);
    for (const QVariant& entry : saved.mid(0, kMaximumSavedWindows))
        if (const std::optional<QVariantMap> settings = PlistDictionary(entry))
            AddWindow(*settings);
    QVLog("MacrosWindow", "Opened %d windows from their saved settings", int(OpenWindows().size()));
    if (!FrontWindow())
        AddWindow(QVariantMap());
    if (!FrontWindow())
        return;
    HTimeSaved::Start();
    XNotificationCenter::AddApplicationInternalObserver(
        &kReloadObserver,
        [](const XNotification&) {
            for (MacrosWindowController* window : OpenWindows())
                ReloadWindow(window);
        },
        QStringLiteral("QV_ReloadAllMacros"));
    EditorCommands::Set("newEditorWindow:", {[](QVMenuItem*) { NewEditorWindow(); },
                                             [](QVMenuItem*) { return FrontWindow() != nullptr; }, {}});
    EditorCommands::Set("importActions:", {[](QVMenuItem*) { DoImportActions(); },
                                           [](QVMenuItem*) { return CanImportActions(); }, {}});
}

void MacrosWindowInterface::ApplicationDidFinishLaunching()
{
    // The back window first, so that the windows stand in the order they were saved in.
    const std::vector<MacrosWindowController*> open = OpenWindows();
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if (QVWindow* shown = (*it)->window())
            shown->makeKeyAndOrderFront(nullptr);
}

MacrosWindowController* MacrosWindowInterface::NewEditorWindow()
{
    MacrosWindowController* front = FrontWindow();
    if (!front)
        return nullptr;
    MacrosWindowController* controller = AddWindow(front->settingsForNewEditorWindow());
    if (!controller)
        return nullptr;
    WindowDidBecomeKey(controller);
    controller->windowWillShow();
    if (QVWindow* shown = controller->window())
        shown->makeKeyAndOrderFront(nullptr);
    XStartMarks::Mark("newshown");
    return controller;
}

void MacrosWindowInterface::WindowWillClose(MacrosWindowController* controller)
{
    auto& windows = Windows();
    const auto it = std::find(windows.begin(), windows.end(), controller);
    QVAssertText(it != windows.end(), "i != gMacrosWindowControllers.end()");
    if (it == windows.end())
        return;
    // Quitting closes every window first, in one pass of the main loop, and the loop ends with
    // it: the window leaves the list on the next pass, which only a window the user closed sees,
    // so that a quit saves every window.
    QPointer<MacrosWindowController> closing(controller);
    const bool quitting = gQuitting;
    Platform::Clock::Get().After(0, [closing, quitting] {
        if (!closing)
            return;
        // Still running after a quit closed the window: the quit was given up on the way.
        if (quitting)
        {
            QVLog("MacrosWindow", "The quit closed the Macros windows but was given up (shown: %s): the editor quits",
                  qUtf8Printable(ShownTopLevelWindows()));
            QCoreApplication::exit(0);
            return;
        }
        // The last window stays in the list, so that the next launch opens it again.
        if (OpenWindows().size() == 1)
        {
            QVLog("MacrosWindow", "The last Macros window closed: the editor quits");
            QCoreApplication::quit();
            return;
        }
        std::erase(Windows(), closing);
    });
}

void MacrosWindowInterface::WindowDidBecomeKey(MacrosWindowController* controller)
{
    auto& windows = Windows();
    const auto it = std::find(windows.begin(), windows.end(), controller);
    QVAssertText(it != windows.end(), "i != gMacrosWindowControllers.end()");
    if (it == windows.end())
        return;
    std::rotate(windows.begin(), it, it + 1);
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

void MacrosWindowInterface::MarkWhenMacroListDrawn()
{
    if (!XErrorHandler::MaybeShouldLog("StartTiming"))
        return;
    QWindow* handle = nullptr;
    if (QVWindow* shown = ShownWindow(); shown && shown->isVisible())
        handle = shown->windowHandle();
    if (!handle || handle->isExposed())
    {
        Platform::RunOnMainThread([] { MarkOnceMacroListDrawn(0); });
        return;
    }
    // Of a window's event filters the last installed is asked first: the mark is queued ahead of
    // other work that waits for the same expose.
    handle->installEventFilter(new FirstExposeWatcher(handle, [] {
        XStartMarks::Mark("exposed");
        MarkOnceMacroListDrawn(0);
    }));
}

void MacrosWindowInterface::ApplicationWillTerminate()
{
    // Each open window's settings, the front one first.
    const std::vector<MacrosWindowController*> open = OpenWindows();
    QVariantList settings;
    for (MacrosWindowController* window : open)
        settings.append(window->settings());
    if (!settings.isEmpty())
        QVPreferences::Set(QVPreferences::kMacrosWindowControllerSettingsID, QVariant(settings));
    QVLog("MacrosWindow", "Saved the settings of %d windows", int(settings.size()));
    // The edited-macro history is shared by every window and kept across launches.
    RecentMacrosController::save();
    MacrosWindowUndo::SaveAllMacrosIfNecessary();
    XNotificationCenter::RemoveApplicationInternalObserver(&kReloadObserver);
    HTimeSaved::Stop();
    // The rows go before the domain does.
    Windows().clear();
    for (MacrosWindowController* window : open)
        delete window;
}

MacrosWindowController* MacrosWindowInterface::Window()
{
    return FrontWindow();
}

QVWindow* MacrosWindowInterface::ShownWindow()
{
    MacrosWindowController* controller = FrontWindow();
    return controller ? controller->window() : nullptr;
}

bool MacrosWindowInterface::ImportFromURL(const QString& path, int mode)
{
    // Mode 2 asks for the modifier keys, which the stand-in does not read: it imports disabled.
    const bool disabled = mode != 1;
    // Actions go into the macro the front window edits.
    if (QFileInfo(path).suffix().compare(QLatin1String("qvactions"), Qt::CaseInsensitive) == 0)
    {
        MacrosWindowController* front = Window();
        if (!front || !front->canImportActions())
        {
            ErrorAlert::Error(front ? front->window() : nullptr, QStringLiteral("Import from URL must be editing a macro"),
                              QString());
            return false;
        }
        front->importActionsFromURL(path);
        return true;
    }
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
    MacrosWindowController* window = FrontWindow();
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
    for (MacrosWindowController* window : OpenWindows())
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
    for (MacrosWindowController* window : OpenWindows())
        if (QVWindow* shown = window->window())
            shown->setWindowModified(show);
}

bool MacrosWindowInterface::NeedSaveViewShown()
{
    return gNeedSaveViewShown;
}

void MacrosWindowInterface::DidDeferredSaveAllMacros()
{
    for (MacrosWindowController* window : OpenWindows())
        window->didDeferredSaveAllMacros();
}

void MacrosWindowInterface::DidReloadMacros(const QVariantMap& selectionStates)
{
    for (MacrosWindowController* window : OpenWindows())
    {
        ReloadWindow(window);
        // A window with no state of its own decides again from what its lists kept.
        const std::optional<QVariantMap> state = PlistDictionary(selectionStates.value(window->windowUID()));
        if (state && !state->isEmpty())
            window->restoreSelection(*state);
        else
            window->selectionChanged();
    }
}

void MacrosWindowInterface::StopRecording()
{
    for (MacrosWindowController* window : OpenWindows())
        window->stopRecording();
}

QVariantMap MacrosWindowInterface::SavedSelectionState()
{
    QVariantMap states;
    for (MacrosWindowController* window : OpenWindows())
        if (!window->savedSelectionState().isEmpty())
            states.insert(window->windowUID(), window->savedSelectionState());
    return states;
}

bool MacrosWindowInterface::ViewIsInEditorWindow(const QWidget* view)
{
    return view && qobject_cast<const IntegratedWindow*>(view->window());
}

void MacrosWindowInterface::DoImportActions()
{
    if (MacrosWindowController* front = Window())
        front->doImportActions();
}

bool MacrosWindowInterface::CanImportActions()
{
    MacrosWindowController* front = Window();
    return front && front->canImportActions();
}
