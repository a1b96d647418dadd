// The pane of a wireless network condition: a compact form (any network connected, or none) and
// a full one (a network named, containing or matching a text, or with a BSSID, connected or
// not), the pane sliding between their heights; a menu of the remembered networks fills the
// name. Built from the layout "CWirelessNetworkCondition". Main thread only.
#pragma once

#include <memory>

#include <QPointer>

#include "ConditionEditors/ConditionEditorBase.h"
#include "Conditions/CWirelessNetworkCondition.h"
#include "EditorFields/ActionOnChangeTextField.h"
#include "HIFramework/QVPopUpButton.h"

class CWirelessNetworkConditionEditor : public ConditionEditorOf<CWirelessNetworkCondition>
{
    Q_OBJECT
    Q_PROPERTY(
        QVPopUpButton* wirelessNetworkConditionSelectionType MEMBER i_wirelessNetworkConditionSelectionType)
    Q_PROPERTY(QVPopUpButton* wirelessNetworkConditionType MEMBER i_wirelessNetworkConditionType)
    Q_PROPERTY(ActionOnChangeTextField* wirelessNetworkNameTextField MEMBER i_wirelessNetworkNameTextField)
    Q_PROPERTY(QVPopUpButton* wirelessNetworkPopupMenu MEMBER i_wirelessNetworkPopupMenu)
public:
    // Selection items: 10 any network connected, 11 none connected, 20 + match type otherwise.
    static constexpr int kAnyConnectedTag = 10;
    static constexpr int kAnyNotConnectedTag = 11;
    static constexpr int kNamedTagBase = 20;

    static std::unique_ptr<CWirelessNetworkConditionEditor> New();

    void SetupWithController(QObject* row) override;
    void entryWasRemoved() override;
    QObject* setFieldsForWirelessNetwork();
    Q_INVOKABLE void doWirelessNetworkChanged(QObject* sender);
    Q_INVOKABLE void doSelectWirelessNetworkMenuItem(QObject* sender);
    void wirelessNetworkPopupButtonWillPopUp();
    void resizeWirelessNetworkForSelection(WirelessNetworkMatchType match);

    // The two heights of every such pane, measured from the first one shown.
    static int FullHeight() { return sFullHeight; }
    static int CompactHeight() { return sCompactHeight; }

    QVPopUpButton* selectionPopup() const { return i_wirelessNetworkConditionSelectionType; }
    QVPopUpButton* connectionPopup() const { return i_wirelessNetworkConditionType; }
    ActionOnChangeTextField* nameField() const { return i_wirelessNetworkNameTextField; }
    QVPopUpButton* networksPopup() const { return i_wirelessNetworkPopupMenu; }

    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForWirelessNetwork(); }

private:
    static inline int sFullHeight = -1;
    static inline int sCompactHeight = -1;

    QPointer<QVPopUpButton> i_wirelessNetworkConditionSelectionType;
    QPointer<QVPopUpButton> i_wirelessNetworkConditionType;
    QPointer<ActionOnChangeTextField> i_wirelessNetworkNameTextField;
    QPointer<QVPopUpButton> i_wirelessNetworkPopupMenu;
    QMetaObject::Connection mWillPopUp;
};
