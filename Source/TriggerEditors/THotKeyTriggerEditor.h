// The pane of a hot-key trigger: the recording field of its keystroke and the pop-up of how the
// key must be pressed (pressed, released, held, long pressed, tapped n times, tapped exactly n
// times). Both controls send doHotKeyChanged, which writes the keystroke, fire type and tap
// count into the pane's copy and has the row store it. Built from the layout "THotKeyTrigger".
// Main thread only.
#pragma once

#include <memory>

#include <QPointer>

#include "EditorFields/Recording/HotKeyView.h"
#include "HIFramework/QVPopUpButton.h"
#include "Triggers/THotKeyTrigger.h"
#include "TriggerEditors/TriggerEditorBase.h"

class THotKeyTriggerEditor : public TriggerEditorOf<THotKeyTrigger>
{
    Q_OBJECT
    Q_PROPERTY(HotKeyView* hotKeyView READ hotKeyView WRITE setHotKeyView)
    Q_PROPERTY(QVPopUpButton* hotKeyFireType READ hotKeyFireType WRITE setHotKeyFireType)
public:
    // The tutorial finds the key field by this tag.
    static constexpr qint64 kHotKeyViewTag = 967004;

    // The pane with its layout loaded; null when the layout cannot be built.
    static std::unique_ptr<THotKeyTriggerEditor> New();
    // An owner without its layout (the layout check builds one onto it).
    THotKeyTriggerEditor() = default;

    void SetupWithController(TriggerEditorRow* row) override;

    // Fills the controls from the pane's copy; the view that takes the focus.
    QObject* setFieldsForHotKey();

    // The action of both controls.
    Q_INVOKABLE void doHotKeyChanged(QObject* sender);

    // The fire type and tap count a pop-up tag stands for; the tap count is `keptTapCount`
    // for the plain fire types.
    static void FireTypeForTag(qint64 tag, uint32_t keptTapCount, HotKeyTriggerFireType& fireType,
                               uint32_t& tapCount);

    HotKeyView* hotKeyView() const { return i_hotKeyView; }
    void setHotKeyView(HotKeyView* view) { i_hotKeyView = view; }
    QVPopUpButton* hotKeyFireType() const { return i_hotKeyFireType; }
    void setHotKeyFireType(QVPopUpButton* popUp) { i_hotKeyFireType = popUp; }

    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForHotKey(); }

private:
    QPointer<HotKeyView> i_hotKeyView;
    QPointer<QVPopUpButton> i_hotKeyFireType;
};
