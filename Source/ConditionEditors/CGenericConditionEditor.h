// The pane shown for a condition type whose own pane is not built: it names the condition's
// type and what it tests, and edits nothing, so it never asks its row to save. Built from the
// layout "CGenericCondition".
#pragma once

#include <memory>

#include <QPointer>

#include "ConditionEditors/ConditionEditorBase.h"
#include "HIFramework/QVTextField.h"

class CGenericConditionEditor : public ConditionEditorOf<CBaseCondition>
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* genericConditionText MEMBER i_genericConditionText)
public:
    static std::unique_ptr<CGenericConditionEditor> New();
    CGenericConditionEditor() = default;

    QObject* setFieldsForGeneric();
    QVTextField* descriptionField() const { return i_genericConditionText; }

    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForGeneric(); }

private:
    QPointer<QVTextField> i_genericConditionText;
};
