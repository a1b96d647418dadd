#include "TriggerEditors/THotKeyTriggerEditor.h"

#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVViewExtensions.h"
#include "TriggerEditors/TapCountMenus.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

std::unique_ptr<THotKeyTriggerEditor> THotKeyTriggerEditor::New()
{
    auto pane = std::make_unique<THotKeyTriggerEditor>();
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("THotKeyTrigger"), pane.get()) || !pane->i_view)
        return nullptr;
    qvr::flipAutoresizingMask(pane->i_view);
    return pane;
}

THotKeyTriggerEditor::~THotKeyTriggerEditor()
{
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    if (i_view)
    {
        i_view->removeFromSuperview();
        delete i_view.data();
    }
}

void THotKeyTriggerEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(THotKeyTriggerEditor::staticMetaObject,
                                       [] { return new THotKeyTriggerEditor; });
}

void THotKeyTriggerEditor::SetupWithController(TriggerEditorRow* row)
{
    i_controller = row;
    if (i_hotKeyView)
        i_hotKeyView->setTag(kHotKeyViewTag);
}

void THotKeyTriggerEditor::entryWasRemoved()
{
    XNotificationCenter::RemoveEveryCocoaObserver(this);
}

QObject* THotKeyTriggerEditor::setTrigger(const TBaseTrigger& trigger)
{
    std::unique_ptr<TBaseTrigger> clone = trigger.Clone();
    THotKeyTrigger* hotKey = clone ? clone->GetAsHotKeyTrigger() : nullptr;
    if (!hotKey)
    {
        // The row hands a pane only triggers of the type it serves.
        QVAssertFailed("inTrigger->GetAsHotKeyTrigger()");
        return nullptr;
    }
    clone.release();
    i_trigger.reset(hotKey);
    return setFieldsForHotKey();
}

QObject* THotKeyTriggerEditor::setFieldsForHotKey()
{
    if (!i_trigger)
    {
        QVAssertFailed("thisTrigger");
        return nullptr;
    }
    if (i_hotKeyView)
    {
        i_hotKeyView->setIncludeModifiers(HotKeyViewModifiers::kInclude);
        i_hotKeyView->setModifiers(i_trigger->GetModifiers(), uint16_t(i_trigger->GetKeyCode()));
    }
    if (i_hotKeyFireType)
    {
        TapCountMenus::setupTappedMenu(i_hotKeyFireType->menu());
        const HotKeyTriggerFireType fireType = i_trigger->GetFireType();
        if (fireType == kHotKeyTriggerFireTapped || fireType == kHotKeyTriggerFireTappedOnly)
            TapCountMenus::selectTappedPopUpButton(
                i_hotKeyFireType, fireType == kHotKeyTriggerFireTappedOnly, int(i_trigger->GetTapCount()));
        else
            i_hotKeyFireType->selectItemWithTag(fireType);
    }
    return i_hotKeyView;
}

void THotKeyTriggerEditor::FireTypeForTag(qint64 tag, uint32_t keptTapCount, HotKeyTriggerFireType& fireType,
                                          uint32_t& tapCount)
{
    if (tag >= 200)
    {
        fireType = kHotKeyTriggerFireTappedOnly;
        tapCount = uint32_t(tag - 200);
    }
    else if (tag >= 100)
    {
        fireType = kHotKeyTriggerFireTapped;
        tapCount = uint32_t(tag - 100);
    }
    else
    {
        fireType = HotKeyTriggerFireType(tag);
        tapCount = keptTapCount;
    }
}

void THotKeyTriggerEditor::doHotKeyChanged(QObject*)
{
    // Controls being filled, animated or taken down write nothing.
    if (qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(i_view))
        return;
    if (!i_trigger)
    {
        QVAssertFailed("thisTrigger");
        return;
    }
    if (i_hotKeyView)
        i_trigger->SetKeystroke(i_hotKeyView->modifiers(), i_hotKeyView->keyCode() & 0xFFFF);
    if (i_hotKeyFireType && i_hotKeyFireType->selectedTag() >= 0)
    {
        HotKeyTriggerFireType fireType;
        uint32_t tapCount;
        FireTypeForTag(i_hotKeyFireType->selectedTag(), i_trigger->GetTapCount(), fireType, tapCount);
        i_trigger->SetFireType(fireType);
        i_trigger->SetTapCount(tapCount);
    }
    save();
}

void THotKeyTriggerEditor::save()
{
    if (i_controller)
        i_controller->triggerEditorSave(this);
}
