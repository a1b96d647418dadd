// The pane of a cron trigger: the cron text, checked as it is typed, and a label that says the
// expression in words or shows the parser's error. The text is stored and saved whether or not
// it parses. Built from the layout "TCronTrigger". Main thread only.
#pragma once

#include <memory>

#include <QPointer>

#include "HIFramework/QVTextField.h"
#include "HIFramework/QVWrappingTextField.h"
#include "Triggers/TCronTrigger.h"
#include "TriggerEditors/TriggerEditorBase.h"

class TCronTriggerEditor : public TriggerEditorOf<TCronTrigger>
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* cronTextField MEMBER i_cronTextField)
    Q_PROPERTY(QVWrappingTextField* cronDescriptionTextField MEMBER i_cronDescriptionTextField)
public:
    // The longest start of a cron text that is parsed for the description.
    static constexpr qsizetype kDescribedLength = 1000;

    static std::unique_ptr<TCronTriggerEditor> New();
    TCronTriggerEditor() = default;

    QObject* setFieldsForCron();
    Q_INVOKABLE void doCronChanged(QObject* sender);
    void updateCron();

    QVTextField* cronTextField() const { return i_cronTextField; }
    QVWrappingTextField* cronDescriptionTextField() const { return i_cronDescriptionTextField; }

    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForCron(); }

private:
    QPointer<QVTextField> i_cronTextField;
    QPointer<QVWrappingTextField> i_cronDescriptionTextField;
};
