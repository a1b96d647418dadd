#include "TriggerEditors/TWirelessNetworkTriggerEditor.h"

#include <algorithm>

#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVViewExtensions.h"
#include "TriggerEditors/LearnedDeviceName.h"

std::unique_ptr<TWirelessNetworkTriggerEditor> TWirelessNetworkTriggerEditor::New()
{
    auto pane = std::make_unique<TWirelessNetworkTriggerEditor>();
    if (!LoadLayout(QStringLiteral("TWirelessNetworkTrigger"), pane.get()))
        return nullptr;
    // The pull-down's title item keeps a tag of its own, so rebuilding leaves it standing.
    if (pane->i_wirelessNetworkPopupMenu)
        pane->i_wirelessNetworkPopupMenu->setPullsDown(true);
    return pane;
}

TWirelessNetworkTriggerEditor::~TWirelessNetworkTriggerEditor()
{
    StopListening();
}

void TWirelessNetworkTriggerEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(TWirelessNetworkTriggerEditor::staticMetaObject,
                                       [] { return new TWirelessNetworkTriggerEditor; });
}

void TWirelessNetworkTriggerEditor::SetupWithController(TriggerEditorRow* row)
{
    i_controller = row;
    QObject::disconnect(mWillPopUp);
    if (i_wirelessNetworkPopupMenu)
        mWillPopUp = connect(i_wirelessNetworkPopupMenu, &QVPopUpButton::willPopUp, this,
                             [this] { wirelessNetworkPopupButtonWillPopUp(); });
}

void TWirelessNetworkTriggerEditor::entryWasRemoved()
{
    TriggerEditorBase::entryWasRemoved();
    QObject::disconnect(mWillPopUp);
    StopListening();
}

void TWirelessNetworkTriggerEditor::StopListening()
{
    if (i_wirelessNetworkToken)
        WirelessNetwork::StopReportingChanges(i_wirelessNetworkToken);
    i_wirelessNetworkToken = 0;
}

void TWirelessNetworkTriggerEditor::ApplyHidingRules(WirelessNetworkMatchType match)
{
    if (i_wirelessNetworkNameTextField)
        i_wirelessNetworkNameTextField->setHidden(match == kWirelessNetworkMatchAny);
    if (i_wirelessNetworkPopupMenu)
        i_wirelessNetworkPopupMenu->setHidden(match == kWirelessNetworkMatchAny ||
                                              match == kWirelessNetworkMatchBSSID);
}

QObject* TWirelessNetworkTriggerEditor::setFieldsForWirelessNetwork()
{
    if (!i_trigger)
    {
        QVAssertFailed("thisTrigger");
        return nullptr;
    }
    const TWirelessNetworkTrigger& trigger = *i_trigger;
    if (i_wirelessNetworkMatchType)
        i_wirelessNetworkMatchType->selectItemAtIndex(trigger.mMatchType);
    if (i_wirelessNetworkNameTextField)
        i_wirelessNetworkNameTextField->setStringValue(trigger.mName);
    if (i_wirelessNetworkConnected)
        i_wirelessNetworkConnected->selectItemAtIndex(trigger.mConnected ? 0 : 1);
    ApplyHidingRules(trigger.mMatchType);
    if (i_wirelessNetworkToken == 0)
        i_wirelessNetworkToken = WirelessNetwork::ListenForChanges(
            [pane = QPointer<TWirelessNetworkTriggerEditor>(this)](const WirelessNetwork::Networks& before,
                                                                   const WirelessNetwork::Networks& after)
            {
                if (pane)
                    pane->setFieldsForWirelessNetworkChange(before, after);
            });
    return i_wirelessNetworkNameTextField;
}

void TWirelessNetworkTriggerEditor::doWirelessNetworkChanged(QObject*)
{
    EditTrigger(
        [this](TWirelessNetworkTrigger& trigger)
        {
            if (i_wirelessNetworkMatchType)
            {
                const int index = i_wirelessNetworkMatchType->indexOfSelectedItem();
                if (index >= kWirelessNetworkMatchAny && index <= kWirelessNetworkMatchBSSID)
                    trigger.mMatchType = WirelessNetworkMatchType(index);
            }
            if (i_wirelessNetworkNameTextField)
                trigger.mName = i_wirelessNetworkNameTextField->stringValue();
            if (i_wirelessNetworkConnected && i_wirelessNetworkConnected->indexOfSelectedItem() >= 0)
                trigger.mConnected = i_wirelessNetworkConnected->indexOfSelectedItem() == 0;
            const bool wasHidden =
                i_wirelessNetworkNameTextField && i_wirelessNetworkNameTextField->isHidden();
            ApplyHidingRules(trigger.mMatchType);
            if (wasHidden && !i_wirelessNetworkNameTextField->isHidden())
                qvr::qvr_makeFirstResponder(i_wirelessNetworkNameTextField);
        });
}

void TWirelessNetworkTriggerEditor::wirelessNetworkPopupButtonWillPopUp()
{
    if (i_wirelessNetworkPopupMenu)
        LearnedDeviceName::FillRememberedNetworksMenu(i_wirelessNetworkPopupMenu->menu(), this,
                                                      "doSelectWirelessNetworkMenuItem:");
}

void TWirelessNetworkTriggerEditor::doSelectWirelessNetworkMenuItem(QObject* sender)
{
    const auto* item = qobject_cast<const QVMenuItem*>(sender);
    if (!item)
        return;
    const QString name = LearnedDeviceName::Clean(item->representedObject().toString());
    EditTrigger(
        [&](TWirelessNetworkTrigger& trigger)
        {
            if (!i_wirelessNetworkNameTextField)
                return;
            qvr::insertTextFromMenu(i_wirelessNetworkNameTextField, name, true, false);
            trigger.mName = i_wirelessNetworkNameTextField->stringValue();
        });
}

void TWirelessNetworkTriggerEditor::setFieldsForWirelessNetworkChange(const WirelessNetwork::Networks& before,
                                                                      const WirelessNetwork::Networks& after)
{
    if (!LearnedDeviceName::IsWaitingForName(i_view, i_trigger != nullptr, i_wirelessNetworkNameTextField))
        return;
    bool joined = false;
    const std::optional<WirelessNetworkEntry> network = WirelessNetwork::Change(before, after, joined);
    if (!network)
        return;
    const bool byBSSID = i_trigger->mMatchType == kWirelessNetworkMatchBSSID;
    const QString name = LearnedDeviceName::Clean(byBSSID ? network->bssid : network->ssid);
    if (name.isEmpty())
        return;
    EditTrigger(
        [&](TWirelessNetworkTrigger& trigger)
        {
            trigger.mName = name;
            if (!byBSSID)
            {
                trigger.mMatchType = kWirelessNetworkMatchNameIs;
                if (i_wirelessNetworkMatchType)
                    i_wirelessNetworkMatchType->selectItemAtIndex(kWirelessNetworkMatchNameIs);
                ApplyHidingRules(trigger.mMatchType);
            }
            LearnedDeviceName::ShowSelected(i_wirelessNetworkNameTextField, name);
            trigger.mConnected = joined;
            if (i_wirelessNetworkConnected)
                i_wirelessNetworkConnected->selectItemAtIndex(joined ? 0 : 1);
        });
}
