#include "ConditionEditors/CModifiersConditionEditor.h"

#include "HIFramework/QVLayoutLoader.h"

std::unique_ptr<CModifiersConditionEditor> CModifiersConditionEditor::New()
{
    auto pane = std::make_unique<CModifiersConditionEditor>();
    if (!LoadLayout(QStringLiteral("CModifiersCondition"), pane.get()))
        return nullptr;
    CModifiersConditionEditor* p = pane.get();
    const auto row = [p](QVView* view)
    {
        auto controller = std::make_unique<ModifiersController>();
        controller->setView(view);
        controller->awakeFromNib();
        controller->setDelegate(p);
        return controller;
    };
    p->i_modifiersDownController = row(p->i_modifiersDownView);
    p->i_modifiersUpController = row(p->i_modifiersUpView);
    return pane;
}

void CModifiersConditionEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(CModifiersConditionEditor::staticMetaObject,
                                       [] { return new CModifiersConditionEditor; });
}

QObject* CModifiersConditionEditor::setFieldsForModifiers()
{
    if (!CheckCondition())
        return nullptr;
    if (i_modifiersDownController)
        i_modifiersDownController->setModifierBits(i_condition->mModifiersDown);
    if (i_modifiersUpController)
        i_modifiersUpController->setModifierBits(i_condition->mModifiersUp);
    return nullptr;
}

void CModifiersConditionEditor::modifiersControllerModifiersChanged(ModifiersController* controller, uint32_t)
{
    if (controller == i_modifiersDownController.get())
        doModifiersDownChanged(controller);
    else if (controller == i_modifiersUpController.get())
        doModifiersUpChanged(controller);
}

void CModifiersConditionEditor::Exclude(ModifiersController* changed, uint32_t& changedMask,
                                        ModifiersController* other, uint32_t& otherMask)
{
    changedMask = changed->modifierBits();
    const uint32_t otherBits = other->modifierBits();
    if (otherBits & changedMask)
    {
        other->setModifierBits(otherBits & ~changedMask);
        otherMask = other->modifierBits();
    }
}

void CModifiersConditionEditor::doModifiersDownChanged(QObject*)
{
    EditCondition(
        [this](CModifiersCondition& condition)
        {
            if (i_modifiersDownController && i_modifiersUpController)
                Exclude(i_modifiersDownController.get(), condition.mModifiersDown,
                        i_modifiersUpController.get(), condition.mModifiersUp);
        });
}

void CModifiersConditionEditor::doModifiersUpChanged(QObject*)
{
    EditCondition(
        [this](CModifiersCondition& condition)
        {
            if (i_modifiersDownController && i_modifiersUpController)
                Exclude(i_modifiersUpController.get(), condition.mModifiersUp,
                        i_modifiersDownController.get(), condition.mModifiersDown);
        });
}
