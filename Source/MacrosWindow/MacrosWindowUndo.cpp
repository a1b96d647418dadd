#include "MacrosWindow/MacrosWindowUndo.h"

#include <memory>
#include <optional>

#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>

#include "Defines/QVPreferences.h"
#include "EditorKit/EditorShell.h"
#include "HIFramework/QVApplication.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVWindow.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroPreferenceFile.h"
#include "Platform/QVFormat.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace MacrosWindowUndo
{
namespace
{
const QString kDeferredSaveKey = QStringLiteral("DeferredSaveAllMacros");

struct State
{
    std::vector<UndoEntry> undoStack;
    std::vector<UndoEntry> redoStack;
    bool needSave = false;
    bool reloadInProgress = false;
    std::optional<double> maximumUndoSize;
};

State& TheState()
{
    static State state;
    return state;
}

// The coalesced save's target: it lives as long as the process.
const std::shared_ptr<int>& SaveTarget()
{
    static const auto target = std::make_shared<int>(0);
    return target;
}

// Read once: a bound changed while the editor runs applies from the next launch.
double MaximumUndoSize()
{
    State& state = TheState();
    if (!state.maximumUndoSize)
    {
        double size = kDefaultMaximumUndoSize;
        QVPreferences::Get(QVPreferences::PreferenceID{QString::fromLatin1(QVPreferences::kEditorDomain),
                                                       QStringLiteral("MaximumUndoSize")},
                           &size, kDefaultMaximumUndoSize);
        state.maximumUndoSize = size;
    }
    return *state.maximumUndoSize;
}

std::function<void()>& ScriptingCachesHook()
{
    static std::function<void()> hook;
    return hook;
}

void ClearScriptingCaches()
{
    if (ScriptingCachesHook())
        ScriptingCachesHook()();
}

void DeferredSaveAllMacros()
{
    TheState().needSave = false;
    MacrosWindowInterface::ShowNeedSaveView(false);
    // A flush runs the save early; the timer must not save a second time.
    PerformCoalesced::Cancel<int>(SaveTarget(), kDeferredSaveKey);
    MMacroPreferenceFile::SaveAllMacros();
    MacrosWindowInterface::DidDeferredSaveAllMacros();
}

void AddUndo(const QString& title)
{
    State& state = TheState();
    // With nothing pending the saved bytes are the model before this change: only the first
    // commit of a burst costs a snapshot.
    if (!state.needSave)
    {
        state.undoStack.emplace_back();
        double total = 0;
        for (const UndoEntry& entry : state.undoStack)
            total += double(entry.UndoDataSize());
        const double maximum = MaximumUndoSize();
        while (total > maximum && !state.undoStack.empty())
        {
            total -= double(state.undoStack.front().UndoDataSize());
            state.undoStack.erase(state.undoStack.begin());
        }
        state.redoStack.clear();
    }
    state.needSave = true;
    if (state.undoStack.empty())
        return;
    UndoEntry& newest = state.undoStack.back();
    if (newest.UndoTitle().isNull())
        newest.SetUndoTitle(title.isNull() ? QStringLiteral("") : title);
    else if (newest.UndoTitle() != title)
        newest.SetUndoTitle(QStringLiteral(""));
}

void Step(std::vector<UndoEntry>& from, std::vector<UndoEntry>& to)
{
    State& state = TheState();
    if (from.empty())
        return;
    state.reloadInProgress = true;
    MacrosWindowInterface::StopRecording();
    if (state.needSave)
        DeferredSaveAllMacros();
    UndoEntry current;
    current.SetUndoTitle(from.back().UndoTitle());
    to.push_back(std::move(current));
    // Taken off its stack first: a snapshot that fails to reload shows its alert and the
    // stacks stay as they are now.
    const UndoEntry entry = std::move(from.back());
    from.pop_back();
    entry.Perform();
    state.reloadInProgress = false;
    ClearScriptingCaches();
}

// What SetMacroUndoMenu saw last.
struct UndoMenuMemory
{
    bool known = false;
    QPointer<MacrosWindowController> window;
    bool key = false;
    bool searchFocused = false;
};

UndoMenuMemory& TheUndoMenuMemory()
{
    static UndoMenuMemory memory;
    return memory;
}

constexpr int64_t kUndoItemTag = 7001;
constexpr int64_t kRedoItemTag = 7003;
const QByteArray kStandardUndo = QByteArrayLiteral("undo:");
const QByteArray kStandardRedo = QByteArrayLiteral("redo:");

// Qt keeps a line edit's undo steps to itself; setting its text anew is the one way to empty
// them, so the text, cursor and selection are put back as they were, telling no one.
void EmptyTextUndo(QLineEdit* edit)
{
    if (!edit || (!edit->isUndoAvailable() && !edit->isRedoAvailable()))
        return;
    const QSignalBlocker quiet(edit);
    const int cursor = edit->cursorPosition();
    const int selectionStart = edit->selectionStart();
    const int selectionLength = edit->selectionLength();
    edit->setText(edit->text());
    if (selectionStart >= 0)
        edit->setSelection(selectionStart, selectionLength);
    edit->setCursorPosition(cursor);
}

QString MenuTitle(const QString& verb, const std::vector<UndoEntry>& stack)
{
    if (stack.empty() || stack.back().UndoTitle().isEmpty())
        return verb;
    return verb + u' ' + stack.back().UndoTitle();
}
} // namespace

UndoEntry::UndoEntry()
    : mSavedSelectionState(MacrosWindowInterface::SavedSelectionState()), mMacroData(MMacroPreferenceFile::SavedData())
{
}

void UndoEntry::Perform() const
{
    MMacroPreferenceFile::UndoRedoMacroData(mMacroData);
    MMacroPreferenceFile::ReloadAllMacros();
    MacrosWindowInterface::DidReloadMacros(mSavedSelectionState);
}

void PrivateSaveAllMacrosSoon(const QString& undoTitle)
{
    AddUndo(undoTitle);
    MacrosWindowInterface::ShowNeedSaveView(true);
    PerformCoalesced::Perform<int>(SaveTarget(), kDeferredSaveKey, kDeferredSaveDelay,
                                   [](const std::shared_ptr<int>&) { DeferredSaveAllMacros(); });
    ClearScriptingCaches();
}

bool NeedSaveAllMacros()
{
    return TheState().needSave;
}

void SaveAllMacrosIfNecessary()
{
    if (TheState().needSave)
        DeferredSaveAllMacros();
}

void RevertToRevision(const QString& name)
{
    SaveAllMacrosIfNecessary();
    // The need-save flag stays set after this step: the next commit joins the revert's step and
    // the next flush saves the reverted model once more.
    AddUndo(QVFormat(qvr::localized(QStringLiteral("RevertChange")), MMacroDomain::DisplayNameForRevision(name)));
    MMacroPreferenceFile::RevertToRevision(name);
}

bool ReloadInProgress()
{
    return TheState().reloadInProgress;
}

void HandleReloadMacros()
{
    State& state = TheState();
    state.reloadInProgress = true;
    MMacroPreferenceFile::ReloadAllMacros();
    MacrosWindowInterface::DidReloadMacros(QVariantMap());
    state.reloadInProgress = false;
}

void Undo()
{
    State& state = TheState();
    Step(state.undoStack, state.redoStack);
}

void Redo()
{
    State& state = TheState();
    Step(state.redoStack, state.undoStack);
}

bool CanUndo()
{
    return !TheState().undoStack.empty();
}

bool CanRedo()
{
    return !TheState().redoStack.empty();
}

QString UndoMenuTitle()
{
    return MenuTitle(QStringLiteral("Undo"), TheState().undoStack);
}

QString RedoMenuTitle()
{
    return MenuTitle(QStringLiteral("Redo"), TheState().redoStack);
}

bool ValidateMenuItem(QVMenuItem* item, bool& enabled)
{
    if (!item)
        return false;
    if (item->action() == QByteArrayLiteral("macrosUndo:"))
    {
        item->setText(UndoMenuTitle());
        enabled = CanUndo();
        return true;
    }
    if (item->action() == QByteArrayLiteral("macrosRedo:"))
    {
        item->setText(RedoMenuTitle());
        enabled = CanRedo();
        return true;
    }
    return false;
}

void SetMacroUndoMenu()
{
    MacrosWindowController* front = MacrosWindowInterface::Window();
    QVWindow* shown = front ? front->window() : nullptr;
    // With no editor window there is nothing to point the menu at.
    if (!shown)
        return;
    const bool key = shown->isKeyWindow();
    QVTextField* field = front->searchField();
    QLineEdit* edit = field ? field->lineEdit() : nullptr;
    const QObject* responder = shown->firstResponder();
    const bool searchFocused = field && (responder == field || (edit && responder == edit));

    UndoMenuMemory& memory = TheUndoMenuMemory();
    const bool sameWindow = memory.known && memory.window == front;
    if (sameWindow && memory.key == key && memory.searchFocused == searchFocused)
        return;
    if (!sameWindow || memory.searchFocused != searchFocused)
        EmptyTextUndo(edit);
    memory.known = true;
    memory.window = front;
    memory.key = key;
    memory.searchFocused = searchFocused;

    const bool standard = !key || searchFocused;
    EditorShell* shell = EditorShell::Get();
    QVMenu* edits = shell ? shell->mainMenuNamed(QStringLiteral("editMenu")) : nullptr;
    if (!edits)
        return;
    for (QVMenuItem* item : edits->items())
    {
        const bool undo = item->tag() == kUndoItemTag;
        if (!undo && item->tag() != kRedoItemTag)
            continue;
        item->setAction(standard ? (undo ? kStandardUndo : kStandardRedo)
                                 : QByteArray(undo ? "macrosUndo:" : "macrosRedo:"));
        // The file-level items take their step titles as the menu is validated; a text field
        // names no steps, so its items read plainly too.
        item->setTitle(undo ? QStringLiteral("Undo") : QStringLiteral("Redo"));
    }
}

void SetScriptingCachesHook(std::function<void()> clear)
{
    ScriptingCachesHook() = std::move(clear);
}

void DebugClearUnnecessaryState()
{
    TheState().undoStack.clear();
    TheState().redoStack.clear();
}

const std::vector<UndoEntry>& UndoStackForTesting()
{
    return TheState().undoStack;
}

const std::vector<UndoEntry>& RedoStackForTesting()
{
    return TheState().redoStack;
}

void ResetForTesting()
{
    PerformCoalesced::Cancel<int>(SaveTarget(), kDeferredSaveKey);
    TheState() = State();
    TheUndoMenuMemory() = UndoMenuMemory();
}
} // namespace MacrosWindowUndo
