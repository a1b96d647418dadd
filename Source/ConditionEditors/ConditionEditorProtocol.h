// What a condition row asks of the pane that edits its condition, and what the pane asks of its
// row. A pane keeps its own clone of the row's condition, edits only that clone and hands itself
// to the row after every edit (conditionEditorSave); the row's list then stores a clone of the
// pane's copy. The rows sit above the panes (in the action panes that hold condition lists) and
// hand themselves over as a QObject that is a ConditionEditorRow, held weakly. Main thread only.
#pragma once

class CBaseCondition;
class ConditionEditorProtocol;
class QObject;
class QVView;

class ConditionEditorRow
{
public:
    // The pane's report of an edit of its copy.
    virtual void conditionEditorSave(ConditionEditorProtocol* pane) = 0;

protected:
    ~ConditionEditorRow() = default;
};

class ConditionEditorProtocol
{
public:
    virtual ~ConditionEditorProtocol() = default;
    virtual QVView* view() const = 0;
    // `row` is a QObject that is a ConditionEditorRow; the pane never keeps it alive.
    virtual void SetupWithController(QObject* row) = 0;
    // Keeps a clone of `condition` (never null: that is reported and ignored) and shows it; the
    // control that should take the keyboard focus, or null.
    virtual QObject* setCondition(const CBaseCondition* condition) = 0;
    // The pane's own copy, still the pane's.
    virtual const CBaseCondition* condition() const = 0;
    // The row is letting the pane go.
    virtual void entryWasRemoved() = 0;
    // The editor's large-text setting changed; only panes that show text in a script font care.
    virtual void largeTextChanged() {}
};
