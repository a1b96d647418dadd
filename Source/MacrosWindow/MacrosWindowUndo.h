// The editor's undo works on whole macro files: a step is the file as last saved plus the
// selection every editor window showed then. A burst of titled commits is saved once, 1.0 s
// after the last one ("DeferredSaveAllMacros"), and forms one step. Main thread only.
#pragma once

#include <functional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QVariantMap>

class QVMenuItem;

namespace MacrosWindowUndo
{
// One step: the last saved bytes (implicitly shared, so taking one copies nothing) and the
// selection states by window UID.
class UndoEntry
{
public:
    UndoEntry();
    // Writes the bytes back as the macro file, rebuilds the model and restores the selections.
    void Perform() const;
    qint64 UndoDataSize() const { return mMacroData.size(); }
    const QString& UndoTitle() const { return mUndoTitle; }
    void SetUndoTitle(const QString& title) { mUndoTitle = title; }
    const QByteArray& MacroData() const { return mMacroData; }

private:
    QVariantMap mSavedSelectionState;
    QByteArray mMacroData;
    // Null until the first title is merged in; empty once titles of a burst differed.
    QString mUndoTitle;
};

inline constexpr double kDeferredSaveDelay = 1.0;
inline constexpr double kDefaultMaximumUndoSize = 200000000.0;

// The tail of every titled commit: an undo step when nothing is pending, the need-save
// indicator, the (re)scheduled save, the scripting caches cleared.
void PrivateSaveAllMacrosSoon(const QString& undoTitle);
bool NeedSaveAllMacros();
// The pending save, now; nothing when none is pending.
void SaveAllMacrosIfNecessary();
// Makes a saved revision the macro file as one undoable step.
void RevertToRevision(const QString& name);
// True while the model is replaced from a snapshot or the file: panes write nothing back then.
bool ReloadInProgress();
// The file was replaced from outside the editor's own undo: the model and windows reload.
void HandleReloadMacros();
void Undo();
void Redo();
bool CanUndo();
bool CanRedo();
// "Undo <title>" or a bare "Undo" (likewise Redo).
QString UndoMenuTitle();
QString RedoMenuTitle();
// Titles and enables the file-level Undo and Redo items; false for any other item.
bool ValidateMenuItem(QVMenuItem* item, bool& enabled);
// Empties both stacks.
void DebugClearUnnecessaryState();
// Points the Edit menu's Undo and Redo items (tags 7001 and 7003) at the file-level undo while
// the front editor window is key and its search field does not have the focus, and otherwise at
// the nil-targeted "undo:" and "redo:", which a focused text widget answers with its own undo.
// A change of window, or of the focus into or out of the search field, empties the search
// field's own undo, so that its typing steps do not outlive the focus they were made in.
void SetMacroUndoMenu();

// What drops the scripting interface's cached collections after every titled commit, undo and
// redo: the scripting interface installs it as it first builds them. None: nothing is cached.
void SetScriptingCachesHook(std::function<void()> clear);

// Tests: the stacks, oldest first, and a fresh module (the size bound is read again).
const std::vector<UndoEntry>& UndoStackForTesting();
const std::vector<UndoEntry>& RedoStackForTesting();
void ResetForTesting();
} // namespace MacrosWindowUndo
