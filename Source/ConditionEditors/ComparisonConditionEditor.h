// The panes that test a text or a number against a comparison kind (GenericCondition) share one
// pop-up behaviour. Between openings the pop-up holds only the current kind's item; each opening
// (checked like an edit) lists the kinds the pane offers, the current one always among them and
// selected; a choice stores the item's tag as the kind, sizes the pop-up, shows the value field
// only for a kind that takes a value (at once, or sliding in the clipboard pane), gives the field
// the kind's completion, and saves. A pane names its pop-up, its value field, its change action,
// the text source kind and include set that decide the offered kinds, and where its condition
// keeps the kind. Main thread only.
#pragma once

#include <cstdint>
#include <optional>

#include <QMetaObject>
#include <QPointer>

#include "Actions/Sources/ActionTextEither.h"
#include "ConditionEditors/ConditionEditorBase.h"
#include "Conditions/GenericCondition.h"
#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/GenericConditionEditor.h"
#include "HIFramework/QVPopUpButton.h"

namespace ComparisonMenu
{
enum class ValueField
{
    // Shown and hidden at once.
    Fades,
    // Slid in and out, at once.
    Slides,
    // Every offered kind takes a value: the field stays and keeps its completion.
    Stays,
};

struct Settings
{
    // The pane's change action, as its menu items name it.
    const char* action = "";
    // An ActionTextSourceType and GenericConditionInclude bits, for GenericConditionEditor::FillMenu.
    int32_t sourceType = 0;
    uint32_t include = 0;
    // Whether the pop-up is sized to its title when shown.
    bool sizeWhenShown = true;
    ValueField valueField = ValueField::Fades;
};

// The display step: the one item of `kind`, sized when asked.
void Show(QVPopUpButton* popup, GenericConditionType kind, bool size);
// Shows or hides `field` for `kind` without animation and sets its completion kind.
void ShowValueField(ActionOnChangeTextField* field, GenericConditionType kind, ValueField how);
// The kind a chosen menu item stands for; none when the sender is not an item of a kind.
std::optional<GenericConditionType> ChosenKind(QObject* sender, QVPopUpButton* popup);
} // namespace ComparisonMenu

template <class ConditionClass> class ComparisonConditionEditorOf : public ConditionEditorOf<ConditionClass>
{
public:
    void SetupWithController(QObject* row) override
    {
        ConditionEditorBase::SetupWithController(row);
        QObject::disconnect(mWillPopUp);
        if (QVPopUpButton* popup = ComparisonPopup())
            mWillPopUp =
                QObject::connect(popup, &QVPopUpButton::willPopUp, this, [this] { ComparisonWillPopUp(); });
    }
    void entryWasRemoved() override
    {
        ConditionEditorBase::entryWasRemoved();
        QObject::disconnect(mWillPopUp);
    }

protected:
    explicit ComparisonConditionEditorOf(ComparisonMenu::Settings settings) : mComparison(settings) {}

    virtual QVPopUpButton* ComparisonPopup() const = 0;
    // None: the pane has no value field of this kind (the script pane's is its own).
    virtual ActionOnChangeTextField* ComparisonValueField() const = 0;
    virtual GenericConditionType Kind(const ConditionClass& condition) const = 0;
    virtual void SetKind(ConditionClass& condition, GenericConditionType kind) = 0;
    // After a choice stored the new kind, before the save: the pane's own controls follow it.
    virtual void KindChosen(ConditionClass& condition) { ShowValueFieldFor(Kind(condition)); }

    // The display step and the value field, for the fill operation.
    void ShowComparison(const ConditionClass& condition)
    {
        ComparisonMenu::Show(ComparisonPopup(), Kind(condition), mComparison.sizeWhenShown);
        ShowValueFieldFor(Kind(condition));
    }
    void ShowValueFieldFor(GenericConditionType kind)
    {
        if (mComparison.valueField != ComparisonMenu::ValueField::Stays)
            ComparisonMenu::ShowValueField(ComparisonValueField(), kind, mComparison.valueField);
    }
    // The opening step: checked like an edit, then the offered kinds.
    void ComparisonWillPopUp()
    {
        if (!this->MayEdit())
            return;
        GenericConditionEditor::FillMenu(GenericCondition(Kind(*this->i_condition)), ComparisonPopup(), this,
                                         QByteArray(mComparison.action), mComparison.sourceType,
                                         mComparison.include);
    }
    // The choosing step, from the pane's change action.
    void ComparisonChosen(QObject* sender)
    {
        this->EditCondition(
            [&](ConditionClass& condition)
            {
                const std::optional<GenericConditionType> kind =
                    ComparisonMenu::ChosenKind(sender, ComparisonPopup());
                if (kind)
                    SetKind(condition, *kind);
                ComparisonMenu::Show(ComparisonPopup(), Kind(condition), true);
                KindChosen(condition);
            });
    }

    ComparisonMenu::Settings mComparison;
    QMetaObject::Connection mWillPopUp;
};
