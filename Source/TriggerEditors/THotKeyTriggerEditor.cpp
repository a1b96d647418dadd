#include "TriggerEditors/THotKeyTriggerEditor.h"

#include <algorithm>

#include "HIFramework/QVLayoutLoader.h"
#include "TriggerEditors/TapCountMenus.h"
#include "XCAF/XErrorHandler.h"

std::unique_ptr<THotKeyTriggerEditor> THotKeyTriggerEditor::New()
{
    auto pane = std::make_unique<THotKeyTriggerEditor>();
    return LoadLayout(QStringLiteral("THotKeyTrigger"), pane.get()) ? std::move(pane) : nullptr;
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
                i_hotKeyFireType, fireType == kHotKeyTriggerFireTappedOnly,
                int(std::min<uint32_t>(i_trigger->GetTapCount(), TapCountMenus::kMostTapsInATag)));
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
    EditTrigger(
        [this](THotKeyTrigger& trigger)
        {
            if (i_hotKeyView)
                trigger.SetKeystroke(i_hotKeyView->modifiers(), i_hotKeyView->keyCode() & 0xFFFF);
            if (i_hotKeyFireType && i_hotKeyFireType->selectedTag() >= 0)
            {
                HotKeyTriggerFireType fireType;
                uint32_t tapCount;
                FireTypeForTag(i_hotKeyFireType->selectedTag(), trigger.GetTapCount(), fireType, tapCount);
                trigger.SetFireType(fireType);
                trigger.SetTapCount(tapCount);
            }
        });
}
