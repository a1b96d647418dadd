// What every trigger pane shares: the root view of its layout, its row, and the one path by which
// a control's change reaches the pane's copy of the trigger. Every edit handler goes through
// Edit, so no handler can write into a trigger while its controls are being filled, animated or
// taken down, or forget to hand the pane to its row. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QString>

#include "EditorKit/EditorPane.h"
#include "EditorKit/PaneEdit.h"
#include "HIFramework/QVView.h"
#include "TriggerEditors/TriggerEditorProtocol.h"
#include "Triggers/TBaseTrigger.h"
#include "XCAF/XErrorHandler.h"

class TriggerEditorBase : public EditorPane, public TriggerEditorProtocol
{
    Q_OBJECT
public:
    QVView* view() const override { return i_view; }
    void SetupWithController(TriggerEditorRow* row) override { i_controller = row; }
    void entryWasRemoved() override;
    TriggerEditorRow* controller() const { return i_controller; }

    // Hands the pane to its row, which stores a clone of the pane's copy.
    void save();

protected:
    // Whether an edit runs while the pane's view is hidden or out of its window.
    using WhenHidden = PaneEdit::WhenHidden;
    // The four steps of an edit: ignored while hidden (unless `whenHidden` says otherwise), then
    // the pane's announcement, then nothing without a trigger, else `write` and the save.
    void Edit(const std::function<void()>& write, WhenHidden whenHidden = WhenHidden::Ignore);
    // Runs after the visibility check and before the trigger is looked at.
    virtual void WillEdit() {}

    TriggerEditorRow* i_controller = nullptr;
};

// A pane of one trigger class: it keeps its own clone, narrowed to that class, and fills its
// controls from it on every setTrigger.
template <class TriggerClass> class TriggerEditorOf : public TriggerEditorBase
{
public:
    QObject* setTrigger(const TBaseTrigger& trigger) override
    {
        std::unique_ptr<TBaseTrigger> clone = trigger.Clone();
        auto* narrowed = dynamic_cast<TriggerClass*>(clone.get());
        if (!narrowed)
        {
            // The row hands a pane only triggers of the type it serves.
            QVAssertFailed("inTrigger");
            return nullptr;
        }
        clone.release();
        i_trigger.reset(narrowed);
        return Fill();
    }
    const TBaseTrigger* trigger() const override { return i_trigger.get(); }

protected:
    // Puts the copy's values into the controls; the control that takes the focus, or null.
    virtual QObject* Fill() = 0;
    // Edit, with the pane's copy handed to `write`.
    void EditTrigger(const std::function<void(TriggerClass&)>& write,
                     WhenHidden whenHidden = WhenHidden::Ignore)
    {
        Edit([&] { write(*i_trigger); }, whenHidden);
    }

    std::unique_ptr<TriggerClass> i_trigger;
};
