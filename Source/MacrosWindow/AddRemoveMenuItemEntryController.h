// One step of a menu path in the select-menu-item editor: the menu title (kind 0: neither add
// nor remove), a submenu (kind 1: both) or the menu item (kind 2: add only), so a path always
// keeps its title and its item and only submenus come and go. Layout
// "AddRemoveMenuItemEntryView". Main thread only.
#pragma once

#include <cstdint>

#include <QPointer>

#include "HIFramework/QVTextField.h"
#include "EditorFields/Rows/AddRemoveEntryController.h"

class AddRemoveMenuItemEntryController : public AddRemoveEntryController
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* i_label READ label WRITE setLabel)
    Q_PROPERTY(QVTextField* i_name READ nameField WRITE setNameField)
public:
    enum Kind : int32_t
    {
        kTitle = 0,
        kSubmenu = 1,
        kItem = 2,
    };

    explicit AddRemoveMenuItemEntryController(AddRemoveEntryProtocol* controller = nullptr);

    QString nibName() override { return QStringLiteral("AddRemoveMenuItemEntryView"); }
    QVTextField* desiredFirstResponder() const { return i_name; }

    QString name() const;
    void setName(const QString& name);
    int32_t kind() const { return i_kind; }
    void setKind(int32_t kind);
    // The name field's action: the row's value is stored at its index.
    Q_INVOKABLE void doTextChanged(QObject* sender);
    QString description() const;

    QVTextField* label() const { return i_label; }
    void setLabel(QVTextField* field) { i_label = field; }
    QVTextField* nameField() const { return i_name; }
    void setNameField(QVTextField* field) { i_name = field; }

private:
    QPointer<QVTextField> i_label;
    QPointer<QVTextField> i_name;
    int32_t i_kind = kTitle;
};
