// What a trigger row asks of the pane that edits its trigger. A pane keeps a clone of the
// model's trigger, edits only that clone and reports each edit through its row's
// triggerEditorSave, so the row's owner stores a new trigger list. Main thread only.
#pragma once

class AddRemoveTriggerEntryController;
class QObject;
class QVView;
class TBaseTrigger;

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
    virtual void SetupWithController(AddRemoveTriggerEntryController* row) = 0;
};
