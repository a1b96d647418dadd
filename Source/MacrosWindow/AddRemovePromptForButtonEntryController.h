// One button of the Prompt for User Input action: its title and whether it cancels. Layout
// "AddRemovePromptForButtonEntryView". Main thread only.
#pragma once

#include <QPointer>
#include <QVariantMap>

#include "HIFramework/QVButton.h"
#include "HIFramework/QVTextField.h"
#include "EditorFields/Rows/AddRemoveEntryController.h"

class AddRemovePromptForButtonEntryController : public AddRemoveEntryController
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* i_name READ nameField WRITE setNameField)
    Q_PROPERTY(QVButton* i_cancel READ cancelBox WRITE setCancelBox)
public:
    explicit AddRemovePromptForButtonEntryController(AddRemoveEntryProtocol* controller = nullptr);

    QString nibName() override { return QStringLiteral("AddRemovePromptForButtonEntryView"); }
    QVTextField* desiredFirstResponder() const { return i_name; }

    // Shows the element; the field to focus.
    QVTextField* setButton(const QVariantMap& button);
    QVariantMap button() const;
    bool isDifferentTo(const QVariantMap& button) const;

    Q_INVOKABLE void doTextChanged(QObject* sender);
    Q_INVOKABLE void doCancelChanged(QObject* sender);
    QString description() const;

    QVTextField* nameField() const { return i_name; }
    void setNameField(QVTextField* field) { i_name = field; }
    QVButton* cancelBox() const { return i_cancel; }
    void setCancelBox(QVButton* box) { i_cancel = box; }

private:
    QPointer<QVTextField> i_name;
    QPointer<QVButton> i_cancel;
};
