// The pane of a status menu trigger: it has nothing to edit and only explains the trigger, with
// another, emphasised text while the status menu is switched off. It follows the setting as the
// preferences or the engine announce its change. Built from the layout "TStatusMenuTrigger".
// Main thread only.
#pragma once

#include <memory>

#include <QPointer>

#include "HIFramework/QVWrappingTextField.h"
#include "Triggers/TStatusMenuTrigger.h"
#include "TriggerEditors/TriggerEditorBase.h"

class TStatusMenuTriggerEditor : public TriggerEditorOf<TStatusMenuTrigger>
{
    Q_OBJECT
    Q_PROPERTY(QVWrappingTextField* statusMenuTriggerText MEMBER i_statusMenuTriggerText)
public:
    static std::unique_ptr<TStatusMenuTriggerEditor> New();
    TStatusMenuTriggerEditor() = default;

    void SetupWithController(TriggerEditorRow* row) override;
    void setStatusMenuTriggerText();

    QVWrappingTextField* statusMenuTriggerText() const { return i_statusMenuTriggerText; }
    // The text with its first run of capitals and spaces that ends in a capital lower-cased and
    // in bold, as rich text; the text itself, escaped, when it has no such run.
    static QString EmphasisedText(const QString& text);

    static void InstallClasses();

protected:
    QObject* Fill() override
    {
        setStatusMenuTriggerText();
        return nullptr;
    }

private:
    QPointer<QVWrappingTextField> i_statusMenuTriggerText;
};
