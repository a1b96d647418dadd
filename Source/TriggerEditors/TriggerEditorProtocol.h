// What a trigger row asks of the pane that edits its trigger, and what the pane asks of its row.
// A pane keeps a clone of the model's trigger, edits only that clone and reports each edit
// through its row's triggerEditorSave, so the row's owner stores a new trigger list. The rows
// sit above the panes (in the Macros window) and hand themselves over as a TriggerEditorRow.
// Main thread only.
#pragma once

class MMacro;
class MMacroGroup;
class QObject;
class QVView;
class TBaseTrigger;
class TriggerEditorProtocol;

class TriggerEditorRow
{
public:
    // The pane's report of an edit of its clone.
    virtual void triggerEditorSave(TriggerEditorProtocol* pane) = 0;
    // The macro, or the macro group, whose trigger the row shows; null for the other kind.
    virtual MMacro* triggerEditorMacro(TriggerEditorProtocol* pane) = 0;
    virtual MMacroGroup* triggerEditorMacroGroup(TriggerEditorProtocol* pane) = 0;

protected:
    ~TriggerEditorRow() = default;
};

class TriggerEditorProtocol
{
public:
    virtual ~TriggerEditorProtocol() = default;
    virtual QVView* view() const = 0;
    // Keeps a clone of `trigger`; the view that should take the focus, or null.
    virtual QObject* setTrigger(const TBaseTrigger& trigger) = 0;
    // The pane's current clone.
    virtual const TBaseTrigger* trigger() const = 0;
    // The row is letting the pane go.
    virtual void entryWasRemoved() = 0;
    virtual void SetupWithController(TriggerEditorRow* row) = 0;
};
