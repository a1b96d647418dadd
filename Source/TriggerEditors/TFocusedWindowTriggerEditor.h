// The pane of a focused-window trigger: one pop-up, by index, of the change it fires on. Built
// from the layout "TFocusedWindowTrigger". Main thread only.
#pragma once

#include <memory>

#include <QPointer>

#include "HIFramework/QVPopUpButton.h"
#include "TriggerEditors/TriggerEditorBase.h"
#include "Triggers/TFocusedWindowTrigger.h"

class TFocusedWindowTriggerEditor : public TriggerEditorOf<TFocusedWindowTrigger>
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* focusedWindowChangeType MEMBER i_focusedWindowChangeType)
public:
    static std::unique_ptr<TFocusedWindowTriggerEditor> New();
    TFocusedWindowTriggerEditor() = default;

    QObject* setFieldsForFocusedWindow();
    Q_INVOKABLE void doFocusedWindowChanged(QObject* sender);
    QVPopUpButton* focusedWindowChangeType() const { return i_focusedWindowChangeType; }

    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForFocusedWindow(); }

private:
    QPointer<QVPopUpButton> i_focusedWindowChangeType;
};
