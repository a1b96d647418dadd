#include "ConditionEditors/CWirelessNetworkConditionEditor.h"

#include <cmath>

#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/RyViewAnimation.h"
#include "TriggerEditors/LearnedDeviceName.h"

std::unique_ptr<CWirelessNetworkConditionEditor> CWirelessNetworkConditionEditor::New()
{
    auto pane = std::make_unique<CWirelessNetworkConditionEditor>();
    if (!LoadLayout(QStringLiteral("CWirelessNetworkCondition"), pane.get()))
        return nullptr;
    // The pull-down's title item keeps a tag of its own, so refilling leaves it standing.
    if (pane->i_wirelessNetworkPopupMenu)
        pane->i_wirelessNetworkPopupMenu->setPullsDown(true);
    return pane;
}

void CWirelessNetworkConditionEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(CWirelessNetworkConditionEditor::staticMetaObject,
                                       [] { return new CWirelessNetworkConditionEditor; });
}

void CWirelessNetworkConditionEditor::SetupWithController(QObject* row)
{
    ConditionEditorBase::SetupWithController(row);
    QObject::disconnect(mWillPopUp);
    if (i_wirelessNetworkPopupMenu)
        mWillPopUp = connect(i_wirelessNetworkPopupMenu, &QVPopUpButton::willPopUp, this,
                             [this] { wirelessNetworkPopupButtonWillPopUp(); });
}

void CWirelessNetworkConditionEditor::entryWasRemoved()
{
    ConditionEditorBase::entryWasRemoved();
    QObject::disconnect(mWillPopUp);
}

QObject* CWirelessNetworkConditionEditor::setFieldsForWirelessNetwork()
{
    if (!CheckCondition())
        return nullptr;
    const CWirelessNetworkCondition& condition = *i_condition;
    QObject* focus = nullptr;
    if (i_wirelessNetworkConditionSelectionType)
    {
        if (condition.mMatchType == kWirelessNetworkMatchAny)
        {
            if (condition.mKind == CWirelessNetworkCondition::kIsConnected)
                i_wirelessNetworkConditionSelectionType->selectItemWithTag(kAnyConnectedTag);
            else if (condition.mKind == CWirelessNetworkCondition::kIsNotConnected)
                i_wirelessNetworkConditionSelectionType->selectItemWithTag(kAnyNotConnectedTag);
            else
                i_wirelessNetworkConditionSelectionType->selectItemAtIndex(-1);
        }
        else if (condition.mMatchType <= kWirelessNetworkMatchBSSID)
            i_wirelessNetworkConditionSelectionType->selectItemWithTag(kNamedTagBase +
                                                                       int(condition.mMatchType));
        else
            i_wirelessNetworkConditionSelectionType->selectItemAtIndex(-1);
    }
    if (condition.mMatchType != kWirelessNetworkMatchAny)
        focus = i_wirelessNetworkNameTextField;
    if (i_wirelessNetworkConditionType)
        i_wirelessNetworkConditionType->selectItemAtIndex(int(condition.mKind));
    if (i_wirelessNetworkNameTextField)
        i_wirelessNetworkNameTextField->setStringValue(condition.mNetworkName);
    resizeWirelessNetworkForSelection(condition.mMatchType);
    return focus;
}

void CWirelessNetworkConditionEditor::doWirelessNetworkChanged(QObject*)
{
    EditCondition(
        [this](CWirelessNetworkCondition& condition)
        {
            qint64 tag = i_wirelessNetworkConditionSelectionType
                             ? i_wirelessNetworkConditionSelectionType->selectedTag()
                             : -1;
            if (tag != kAnyConnectedTag && tag != kAnyNotConnectedTag &&
                (tag < kNamedTagBase + kWirelessNetworkMatchNameIs ||
                 tag > kNamedTagBase + kWirelessNetworkMatchBSSID))
            {
                QVAssertFailed("false");
                tag = kAnyConnectedTag;
            }
            if (tag == kAnyConnectedTag || tag == kAnyNotConnectedTag)
            {
                condition.mMatchType = kWirelessNetworkMatchAny;
                if (i_wirelessNetworkConditionType)
                    i_wirelessNetworkConditionType->selectItemAtIndex(tag == kAnyConnectedTag ? 0 : 1);
            }
            else
                condition.mMatchType = WirelessNetworkMatchType(tag - kNamedTagBase);
            const int connection =
                i_wirelessNetworkConditionType ? i_wirelessNetworkConditionType->indexOfSelectedItem() : -1;
            if (connection == 0 || connection == 1)
                condition.mKind = CWirelessNetworkCondition::Kind(connection);
            if (i_wirelessNetworkNameTextField)
                condition.mNetworkName = i_wirelessNetworkNameTextField->stringValue();
            resizeWirelessNetworkForSelection(condition.mMatchType);
        });
}

void CWirelessNetworkConditionEditor::resizeWirelessNetworkForSelection(WirelessNetworkMatchType match)
{
    if (!i_view || !i_wirelessNetworkConditionSelectionType)
        return;
    if (sFullHeight < 0)
    {
        sFullHeight = int(std::lround(i_view->frame().height()));
        const QRectF popup = i_wirelessNetworkConditionSelectionType->frame();
        sCompactHeight = int(std::lround(popup.y() + popup.height() + 4));
    }
    const bool full = match != kWirelessNetworkMatchAny;
    const int target = full ? sFullHeight : sCompactHeight;
    const bool heightChanges = int(std::lround(i_view->frame().height())) != target;
    RyViewAnimation::Animations animations;
    if (full)
    {
        RyViewAnimation::addAnimationsForSettingHidden(false, i_wirelessNetworkConditionType, animations);
        RyViewAnimation::addAnimationsForSettingHidden(
            false, i_wirelessNetworkNameTextField,
            heightChanges ? i_wirelessNetworkNameTextField.data() : nullptr, animations);
    }
    else
    {
        RyViewAnimation::addAnimationsForSettingHidden(true, i_wirelessNetworkConditionType, animations);
        RyViewAnimation::addAnimationsForSettingHidden(true, i_wirelessNetworkNameTextField, animations);
    }
    if (heightChanges)
        RyViewAnimation::addAnimationsForSlidingToHeight(target, i_view, animations);
    RyViewAnimation::processQVAnimations(animations, heightChanges);
}

void CWirelessNetworkConditionEditor::wirelessNetworkPopupButtonWillPopUp()
{
    // No guards: the menu lists what the machine remembers, whatever the pane holds.
    if (i_wirelessNetworkPopupMenu)
        LearnedDeviceName::FillRememberedNetworksMenu(i_wirelessNetworkPopupMenu->menu(), this,
                                                      "doSelectWirelessNetworkMenuItem:");
}

void CWirelessNetworkConditionEditor::doSelectWirelessNetworkMenuItem(QObject* sender)
{
    const auto* item = qobject_cast<const QVMenuItem*>(sender);
    if (!item)
        return;
    const QString name = LearnedDeviceName::Clean(item->representedObject().toString());
    EditCondition(
        [&](CWirelessNetworkCondition& condition)
        {
            if (!i_wirelessNetworkNameTextField)
                return;
            qvr::insertTextFromMenu(i_wirelessNetworkNameTextField, name, true, false);
            condition.mNetworkName = i_wirelessNetworkNameTextField->stringValue();
        });
}
