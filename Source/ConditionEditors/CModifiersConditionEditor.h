// The pane of a modifiers condition: a row of modifier boxes that must be down and a row that
// must be up. A modifier is never required both ways: turning it on in one row turns it off in
// the other, and both masks are saved together. Built from the layout "CModifiersCondition".
// Main thread only.
#pragma once

#include <memory>

#include <QPointer>

#include "ConditionEditors/ConditionEditorBase.h"
#include "Conditions/CModifiersCondition.h"
#include "EditorFields/Rows/ModifiersController.h"

class CModifiersConditionEditor : public ConditionEditorOf<CModifiersCondition>,
                                  public ModifiersControllerProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVView* modifiersDownView MEMBER i_modifiersDownView)
    Q_PROPERTY(QVView* modifiersUpView MEMBER i_modifiersUpView)
public:
    static std::unique_ptr<CModifiersConditionEditor> New();

    QObject* setFieldsForModifiers();
    void doModifiersDownChanged(QObject* sender);
    void doModifiersUpChanged(QObject* sender);
    void modifiersControllerModifiersChanged(ModifiersController* controller, uint32_t modifiers) override;

    ModifiersController* downController() const { return i_modifiersDownController.get(); }
    ModifiersController* upController() const { return i_modifiersUpController.get(); }

    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForModifiers(); }

private:
    // Stores `changed`'s mask in `changedMask`; the other row loses the bits it shares with it.
    void Exclude(ModifiersController* changed, uint32_t& changedMask, ModifiersController* other,
                 uint32_t& otherMask);

    QPointer<QVView> i_modifiersDownView;
    QPointer<QVView> i_modifiersUpView;
    std::unique_ptr<ModifiersController> i_modifiersDownController;
    std::unique_ptr<ModifiersController> i_modifiersUpController;
};
