// The pane of a device key trigger: the recording field of the key or button (the engine watches
// the devices and reports the next element pressed), how it must be pressed (the hot-key pane's
// fire types and tap counts), and whether any modifiers or exactly these must be held. Choosing a
// modifier box also switches to "these modifiers". Built from the layout "THIDTrigger". Main
// thread only.
#pragma once

#include <memory>

#include <QPointer>

#include "EditorFields/Recording/HIDView.h"
#include "EditorFields/Rows/ModifiersController.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVView.h"
#include "Triggers/THIDTrigger.h"
#include "TriggerEditors/TriggerEditorBase.h"

class THIDTriggerEditor : public TriggerEditorOf<THIDTrigger>, public ModifiersControllerProtocol
{
    Q_OBJECT
    Q_PROPERTY(HIDView* HIDView MEMBER i_HIDView)
    Q_PROPERTY(QVPopUpButton* HIDFireType MEMBER i_HIDFireType)
    Q_PROPERTY(QVView* HIDUseModifiers MEMBER i_HIDUseModifiers)
    Q_PROPERTY(QVView* HIDModifiers MEMBER i_HIDModifiers)
public:
    // The radio cells' tags.
    static constexpr qint64 kAnyModifiersTag = 1;
    static constexpr qint64 kTheseModifiersTag = 2;

    static std::unique_ptr<THIDTriggerEditor> New();
    THIDTriggerEditor() = default;

    QObject* setFieldsForHID();
    Q_INVOKABLE void doHIDChanged(QObject* sender);
    Q_INVOKABLE void doHIDUseModifiersChanged(QObject* sender);
    void doHIDModifierBitsChanged(uint32_t bits);
    void modifiersControllerModifiersChanged(ModifiersController* controller, uint32_t modifiers) override;

    HIDView* hidView() const { return i_HIDView; }
    QVPopUpButton* hidFireType() const { return i_HIDFireType; }
    ModifiersController* hidModifiersController() const { return i_HIDModifiersController.get(); }
    // The radio cell of `tag`, or null.
    QVButton* useModifiersCell(qint64 tag) const;
    // The tag of the selected radio cell, 0 with none.
    qint64 selectedUseModifiersTag() const;

    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForHID(); }

private:
    void SelectUseModifiersTag(qint64 tag);

    QPointer<HIDView> i_HIDView;
    QPointer<QVPopUpButton> i_HIDFireType;
    QPointer<QVView> i_HIDUseModifiers;
    QPointer<QVView> i_HIDModifiers;
    std::unique_ptr<ModifiersController> i_HIDModifiersController;
};
