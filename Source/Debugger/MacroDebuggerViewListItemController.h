// One row of the debugger window: an execution group's name, the action each of its running
// lists is at (nested lists indented further), optionally the variables it touched, and buttons
// that continue, pause, step, cancel or edit it. Each refresh hands it a fresh snapshot of its
// execution. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include <QObject>
#include <QPointer>

#include "Actions/Executor/HExecutionEntry.h"
#include "Debugger/MacroDebuggerControlButtons.h"
#include "Debugger/MacroDebuggerViewListItem.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVTextField.h"
#include "Views/ViewListProtocol.h"

class MacroDebuggerWindowController;

class MacroDebuggerViewListItemController : public QObject, public ViewListItemProtocol
{
    Q_OBJECT
    Q_PROPERTY(MacroDebuggerViewListItem* rowView READ rowView WRITE setRowView)
    Q_PROPERTY(MacroDebuggerControlButtons* controlButtons READ controlButtons WRITE setControlButtons)
    Q_PROPERTY(QVButton* cancelButton READ cancelButton WRITE setCancelButton)
    Q_PROPERTY(QVButton* editButton READ editButton WRITE setEditButton)
    Q_PROPERTY(QVTextField* macroNameField READ macroNameField WRITE setMacroNameField)
    Q_PROPERTY(QVTextField* action1Field READ action1Field WRITE setAction1Field)
    Q_PROPERTY(QVTextField* variable1Field READ variable1Field WRITE setVariable1Field)
public:
    // The pitch of action and variable lines.
    static constexpr double kLineHeight = 18;
    static constexpr int kMaximumVariables = 10;
    static constexpr qsizetype kMaximumValueLength = 1000;
    // Option (Alt) in the modifier flags.
    static constexpr uint64_t kOptionKeyFlag = 0x80000;

    Q_INVOKABLE MacroDebuggerViewListItemController() = default;
    ~MacroDebuggerViewListItemController() override;

    // A row for the entry, added to the window's list; null when its layout cannot be loaded.
    static std::shared_ptr<MacroDebuggerViewListItemController> Create(MacroDebuggerWindowController* controller,
                                                                       const HExecutionEntry& entry);

    // Shows the entry; true when the row's height changed.
    bool updateExecutionEntry(const HExecutionEntry& entry);
    const HExecutionEntry& executionEntry() const { return i_executionEntry; }

    ViewListItem* view() const override { return i_view; }
    std::optional<QString> viewListItemAccessibilityRoleDescription() override { return QStringLiteral("Macro"); }
    std::optional<QString> viewListItemAccessibilityString() override { return i_executionEntry.name; }

    // The button actions, as the layout names them; the Option key comes from the click.
    Q_INVOKABLE void doControlButtonsAction(QObject* sender);
    Q_INVOKABLE void doCancelAction(QObject* sender);
    Q_INVOKABLE void doEditAction(QObject* sender);
    // The same with the modifier flags given.
    void ControlButtonsAction(int segment, uint64_t modifierFlags);
    void CancelAction(uint64_t modifierFlags);

    // Lines as shown now, for the window's readers and tests.
    const std::vector<QPointer<QVTextField>>& actionTextFields() const { return i_actionTextFields; }
    const std::vector<QPointer<QVTextField>>& variableTextFields() const { return i_variableTextFields; }

    MacroDebuggerViewListItem* rowView() const { return i_view; }
    void setRowView(MacroDebuggerViewListItem* view) { i_view = view; }
    MacroDebuggerControlButtons* controlButtons() const { return i_controlButtons; }
    void setControlButtons(MacroDebuggerControlButtons* buttons) { i_controlButtons = buttons; }
    QVButton* cancelButton() const { return i_cancelButton; }
    void setCancelButton(QVButton* button) { i_cancelButton = button; }
    QVButton* editButton() const { return i_editButton; }
    void setEditButton(QVButton* button) { i_editButton = button; }
    QVTextField* macroNameField() const { return i_macroNameField; }
    void setMacroNameField(QVTextField* field) { i_macroNameField = field; }
    QVTextField* action1Field() const { return i_action1Field; }
    void setAction1Field(QVTextField* field) { i_action1Field = field; }
    QVTextField* variable1Field() const { return i_variable1Field; }
    void setVariable1Field(QVTextField* field) { i_variable1Field = field; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The text a variable line shows for a value: cut, and on one line.
    static QString OneLineValue(QString value);

    QPointer<MacroDebuggerViewListItem> i_view;
    QPointer<MacroDebuggerControlButtons> i_controlButtons;
    QPointer<QVButton> i_cancelButton;
    QPointer<QVButton> i_editButton;
    QPointer<QVTextField> i_macroNameField;
    QPointer<QVTextField> i_action1Field;
    QPointer<QVTextField> i_variable1Field;
    QPointer<MacroDebuggerWindowController> i_controller;
    HExecutionEntry i_executionEntry;
    std::vector<QPointer<QVTextField>> i_actionTextFields;
    std::vector<QPointer<QVTextField>> i_variableTextFields;
    uint64_t mCancelClickFlags = 0;
};
