// One search string of a smart group's list: a text field whose every edit goes to the row's
// owner as the row's new value. Read-only rows (the built-in smart group of all macros) can be
// neither typed into nor selected. Main thread only.
#pragma once

#include <QPointer>

#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/Rows/AddRemoveEntryController.h"

class AddRemoveSmartGroupSearchEntryController : public AddRemoveEntryController
{
    Q_OBJECT
    Q_PROPERTY(ActionOnChangeTextField* name READ nameField WRITE setNameField)
public:
    explicit AddRemoveSmartGroupSearchEntryController(AddRemoveEntryProtocol* controller = nullptr)
        : AddRemoveEntryController(controller)
    {
    }

    static void InstallClasses();

    QString nibName() override { return QStringLiteral("AddRemoveSmartGroupSearchEntryView"); }
    bool initWithController() override
    {
        InstallClasses();
        return AddRemoveEntryController::initWithController();
    }

    void setName(const QString& name);
    QString name() const;
    QObject* desiredFirstResponder() const { return i_name.data(); }
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    Q_INVOKABLE void doTextChanged(QObject* sender = nullptr);

    ActionOnChangeTextField* nameField() const { return i_name; }
    void setNameField(ActionOnChangeTextField* field) { i_name = field; }

private:
    QPointer<ActionOnChangeTextField> i_name;
};
