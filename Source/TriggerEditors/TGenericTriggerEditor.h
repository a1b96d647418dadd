// The pane of the trigger types that have no settings: it says what the trigger does and edits
// nothing, so it never asks its row to save. Built from the layout "TGenericTrigger".
#pragma once

#include <memory>

#include <QPointer>

#include "HIFramework/QVTextField.h"
#include "TriggerEditors/TriggerEditorBase.h"

class TGenericTriggerEditor : public TriggerEditorOf<TBaseTrigger>
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* genericTriggerText MEMBER i_genericTriggerText)
public:
    // The pane with its layout loaded; without a view when the layout cannot be built, so the
    // row still holds its trigger.
    static std::unique_ptr<TGenericTriggerEditor> New();
    TGenericTriggerEditor() = default;

    void entryWasRemoved() override {}
    QObject* setFieldsForGeneric();

    QVTextField* descriptionField() const { return i_genericTriggerText; }

    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForGeneric(); }

private:
    QPointer<QVTextField> i_genericTriggerText;
};
