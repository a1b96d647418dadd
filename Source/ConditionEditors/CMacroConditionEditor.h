// The pane of a macro condition: the macro or group it tests, chosen with the Macros window's
// macro selector, and the state it must be in. The executing states apply to macros only: their
// items are disabled for a group, and a group chosen while one of them is the kind turns the kind
// into IsEnabled before the one save. Built from the layout "CMacroCondition". Main thread only.
//
// The selector is the Macros window's, which sits above the panes: the window installs its maker
// (SetMacroSelectorHook) at start. Without it the pane shows its state pop-up alone and says so
// once in the log.
#pragma once

#include <functional>
#include <memory>

#include <QPointer>

#include "ConditionEditors/ConditionEditorBase.h"
#include "Conditions/CMacroCondition.h"
#include "HIFramework/QVPopUpButton.h"

// What the pane asks of the macro selector.
class MacroConditionSelector
{
public:
    virtual ~MacroConditionSelector() = default;
    // Macros and macro groups.
    virtual void setMacroSelectionContainsMacrosAndGroups() = 0;
    virtual void setMacroUID(const QString& uid) = 0;
};

class CMacroConditionEditor : public ConditionEditorOf<CMacroCondition>
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* macroMacroSelector MEMBER i_macroMacroSelectorButton)
    Q_PROPERTY(QVPopUpButton* macroConditionType MEMBER i_macroConditionType)
public:
    // Makes the selector on `button`; `chosen` runs with each UID the user chooses.
    using SelectorMaker = std::function<std::unique_ptr<MacroConditionSelector>(
        QVPopUpButton* button, std::function<void(QString)> chosen)>;
    static void SetMacroSelectorHook(SelectorMaker maker);

    static std::unique_ptr<CMacroConditionEditor> New();

    QObject* setFieldsForMacro();
    void updateConditionTypeMenu();
    Q_INVOKABLE void doMacroConditionChanged(QObject* sender);
    // The selector's choice.
    void macroSelectionControllerSetMacroUID(const QString& uid);

    QVPopUpButton* statePopup() const { return i_macroConditionType; }
    QVPopUpButton* selectorButton() const { return i_macroMacroSelectorButton; }

    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForMacro(); }

private:
    QPointer<QVPopUpButton> i_macroMacroSelectorButton;
    QPointer<QVPopUpButton> i_macroConditionType;
    std::unique_ptr<MacroConditionSelector> i_macroMacroSelector;
};
