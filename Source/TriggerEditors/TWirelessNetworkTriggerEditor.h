// The pane of a Wi-Fi network trigger: the match pop-up by index (any, name is, contains,
// matches, BSSID), the name field (hidden for any network), the connected pop-up by index (0
// connected, 1 disconnected) and a pull-down of the remembered networks (hidden for any network
// and for BSSID), rebuilt each time it opens. While the user has the name field focused in the
// front editor, the next network joined or left fills the name in. The pane listens to the
// editor's own Wi-Fi watch; the listener holds the pane weakly and stops when the row lets the
// pane go. Built from the layout "TWirelessNetworkTrigger". Main thread only.
#pragma once

#include <memory>

#include <QPointer>

#include "EditorFields/ActionOnChangeTextField.h"
#include "HIFramework/QVPopUpButton.h"
#include "MFramework/WirelessNetwork.h"
#include "TriggerEditors/TriggerEditorBase.h"
#include "Triggers/TWirelessNetworkTrigger.h"

class TWirelessNetworkTriggerEditor : public TriggerEditorOf<TWirelessNetworkTrigger>
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* wirelessNetworkMatchType MEMBER i_wirelessNetworkMatchType)
    Q_PROPERTY(ActionOnChangeTextField* wirelessNetworkNameTextField MEMBER i_wirelessNetworkNameTextField)
    Q_PROPERTY(QVPopUpButton* wirelessNetworkConnected MEMBER i_wirelessNetworkConnected)
    Q_PROPERTY(QVPopUpButton* wirelessNetworkPopupMenu MEMBER i_wirelessNetworkPopupMenu)
public:
    static std::unique_ptr<TWirelessNetworkTriggerEditor> New();
    TWirelessNetworkTriggerEditor() = default;
    ~TWirelessNetworkTriggerEditor() override;

    void SetupWithController(TriggerEditorRow* row) override;
    void entryWasRemoved() override;

    QObject* setFieldsForWirelessNetwork();
    Q_INVOKABLE void doWirelessNetworkChanged(QObject* sender);
    void wirelessNetworkPopupButtonWillPopUp();
    Q_INVOKABLE void doSelectWirelessNetworkMenuItem(QObject* sender);
    void setFieldsForWirelessNetworkChange(const WirelessNetwork::Networks& before,
                                           const WirelessNetwork::Networks& after);

    QVPopUpButton* wirelessNetworkMatchType() const { return i_wirelessNetworkMatchType; }
    ActionOnChangeTextField* wirelessNetworkNameTextField() const { return i_wirelessNetworkNameTextField; }
    QVPopUpButton* wirelessNetworkConnected() const { return i_wirelessNetworkConnected; }
    QVPopUpButton* wirelessNetworkPopupMenu() const { return i_wirelessNetworkPopupMenu; }
    int wirelessNetworkToken() const { return i_wirelessNetworkToken; }

    static void InstallClasses();
    static inline const QString kNoneKnown = QStringLiteral("None Known");

protected:
    QObject* Fill() override { return setFieldsForWirelessNetwork(); }

private:
    void ApplyHidingRules(WirelessNetworkMatchType match);
    void StopListening();

    QPointer<QVPopUpButton> i_wirelessNetworkMatchType;
    QPointer<ActionOnChangeTextField> i_wirelessNetworkNameTextField;
    QPointer<QVPopUpButton> i_wirelessNetworkConnected;
    QPointer<QVPopUpButton> i_wirelessNetworkPopupMenu;
    int i_wirelessNetworkToken = 0;
    QMetaObject::Connection mWillPopUp;
};
