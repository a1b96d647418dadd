// One variable of the Prompt for User Input action: its name, its default value and its field
// type. Choosing a type fills an untouched default field with that type's sample value, never a
// default the user typed. Only a valid variable name is stored. Layout
// "AddRemovePromptForVariableEntryView". Main thread only.
#pragma once

#include <memory>

#include <QPointer>
#include <QVariantMap>

#include "EditorFields/QVVariablesEditor.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"
#include "EditorFields/Rows/AddRemoveEntryController.h"

class AddRemovePromptForVariableEntryController : public AddRemoveEntryController, public VariablePopupMenuProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* i_name READ nameField WRITE setNameField)
    Q_PROPERTY(QVTextField* i_value READ defaultValueField WRITE setDefaultValueField)
    Q_PROPERTY(QVPopUpButton* i_variablePopupMenu READ variablePopupMenu WRITE setVariablePopupMenu)
    Q_PROPERTY(QVPopUpButton* i_typePopupButton READ typePopupButton WRITE setTypePopupButton)
public:
    explicit AddRemovePromptForVariableEntryController(AddRemoveEntryProtocol* controller = nullptr);
    ~AddRemovePromptForVariableEntryController() override;

    QString nibName() override { return QStringLiteral("AddRemovePromptForVariableEntryView"); }
    Q_INVOKABLE void awakeFromNib();
    QVTextField* desiredFirstResponder() const { return i_name; }

    // Shows the element; the field to focus.
    QVTextField* setVariable(const QVariantMap& variable);
    QVariantMap variable() const;
    bool isDifferentTo(const QVariantMap& variable) const;
    // Puts `value` into the default field when it is empty or still holds this row's own last value.
    void setDefaultTo(const QString& value);
    bool canSetDefault() const;
    void setHasInfo(bool hasInfo);
    int type() const { return i_type; }
    // The default value that choosing a type puts into an untouched default field.
    static QString DefaultForType(int type);

    Q_INVOKABLE void doNameChanged(QObject* sender);
    Q_INVOKABLE void doValueChanged(QObject* sender);
    Q_INVOKABLE void doTypeChanged(QObject* sender);
    void variablePopupMenuDidSetVariable(VariablePopupMenuController* controller) override;
    // Ticks the current type as the pull-down opens.
    void popupButtonWillPopUp();
    QString description() const;

    QVTextField* nameField() const { return i_name; }
    void setNameField(QVTextField* field) { i_name = field; }
    QVTextField* defaultValueField() const { return i_value; }
    void setDefaultValueField(QVTextField* field) { i_value = field; }
    QVPopUpButton* variablePopupMenu() const { return i_variablePopupMenu; }
    void setVariablePopupMenu(QVPopUpButton* button) { i_variablePopupMenu = button; }
    QVPopUpButton* typePopupButton() const { return i_typePopupButton; }
    void setTypePopupButton(QVPopUpButton* button) { i_typePopupButton = button; }

private:
    void variableChanged();
    void HandToOwner();

    QPointer<QVTextField> i_name;
    QPointer<QVTextField> i_value;
    QPointer<QVPopUpButton> i_variablePopupMenu;
    std::unique_ptr<VariablePopupMenuController> i_variablePopupMenuController;
    QPointer<QVPopUpButton> i_typePopupButton;
    QString i_variableName;
    int i_type = 0;
    QString i_defaultSetTo;
};
