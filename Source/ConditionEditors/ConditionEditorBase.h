// What every condition pane shares: the root view of its layout, the weak reference to its row,
// its own copy of the condition, and the one path by which a control's change reaches that copy
// (the guard the trigger panes use too). A pane of one condition class derives from
// ConditionEditorOf<Class> and fills its controls in Fill. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QString>

#include "ConditionEditors/ConditionEditorProtocol.h"
#include "Conditions/CBaseCondition.h"
#include "EditorKit/EditorPane.h"
#include "EditorKit/PaneEdit.h"
#include "HIFramework/QVView.h"
#include "XCAF/XErrorHandler.h"

class ConditionEditorBase : public EditorPane, public ConditionEditorProtocol
{
    Q_OBJECT
public:
    QVView* view() const override { return i_view; }
    void SetupWithController(QObject* row) override { i_controller = row; }
    void entryWasRemoved() override;
    QObject* controller() const { return i_controller; }

    // Hands the pane to its row, which stores a clone of the pane's copy; nothing without a row.
    void save();

protected:
    using WhenHidden = PaneEdit::WhenHidden;
    // The four steps of an edit: ignored while hidden (unless `whenHidden` says otherwise),
    // nothing without a condition (reported), else `write` and the save.
    void Edit(const std::function<void()>& write, WhenHidden whenHidden = WhenHidden::Ignore);
    // The first two steps alone, for a handler that only looks (a menu about to open).
    bool MayEdit();

    QPointer<QObject> i_controller;
};

template <class ConditionClass> class ConditionEditorOf : public ConditionEditorBase
{
public:
    QObject* setCondition(const CBaseCondition* condition) override
    {
        if (!condition)
        {
            QVAssertFailed("inCondition");
            return nullptr;
        }
        std::unique_ptr<CBaseCondition> clone = condition->Clone();
        // A clone of another class gives no condition: the pane then holds none.
        auto* narrowed = dynamic_cast<ConditionClass*>(clone.get());
        if (narrowed)
            clone.release();
        i_condition.reset(narrowed);
        return Fill();
    }
    const CBaseCondition* condition() const override { return i_condition.get(); }

protected:
    // Puts the copy's values into the controls; the control that takes the focus, or null.
    // Runs with no condition too (it then reports "thisCondition").
    virtual QObject* Fill() = 0;
    // Edit, with the pane's copy handed to `write`.
    void EditCondition(const std::function<void(ConditionClass&)>& write,
                       WhenHidden whenHidden = WhenHidden::Ignore)
    {
        Edit([&] { write(*i_condition); }, whenHidden);
    }
    bool HasCondition() const { return i_condition != nullptr; }
    // For fill operations: false, reported, without a condition.
    bool CheckCondition() const
    {
        if (i_condition)
            return true;
        QVAssertFailed("thisCondition");
        return false;
    }

    std::unique_ptr<ConditionClass> i_condition;
};
