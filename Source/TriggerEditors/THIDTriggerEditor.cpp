#include "TriggerEditors/THIDTriggerEditor.h"

#include <algorithm>

#include "HIFramework/QVLayoutLoader.h"
#include "TriggerEditors/THotKeyTriggerEditor.h"
#include "TriggerEditors/TapCountMenus.h"
#include "XCAF/XErrorHandler.h"

std::unique_ptr<THIDTriggerEditor> THIDTriggerEditor::New()
{
    auto pane = std::make_unique<THIDTriggerEditor>();
    if (!LoadLayout(QStringLiteral("THIDTrigger"), pane.get()))
        return nullptr;
    THIDTriggerEditor* p = pane.get();
    p->i_HIDModifiersController = std::make_unique<ModifiersController>();
    p->i_HIDModifiersController->setView(p->i_HIDModifiers);
    p->i_HIDModifiersController->awakeFromNib();
    p->i_HIDModifiersController->setDelegate(p);
    return pane;
}

void THIDTriggerEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(THIDTriggerEditor::staticMetaObject, [] { return new THIDTriggerEditor; });
}

QVButton* THIDTriggerEditor::useModifiersCell(qint64 tag) const
{
    if (!i_HIDUseModifiers)
        return nullptr;
    for (QVButton* cell : i_HIDUseModifiers->findChildren<QVButton*>())
        if (cell->tag() == tag)
            return cell;
    return nullptr;
}

qint64 THIDTriggerEditor::selectedUseModifiersTag() const
{
    for (const qint64 tag : {kAnyModifiersTag, kTheseModifiersTag})
        if (QVButton* cell = useModifiersCell(tag); cell && cell->state() != 0)
            return tag;
    return 0;
}

void THIDTriggerEditor::SelectUseModifiersTag(qint64 tag)
{
    // The two cells act as one radio group.
    for (const qint64 cellTag : {kAnyModifiersTag, kTheseModifiersTag})
        if (QVButton* cell = useModifiersCell(cellTag))
            cell->setState(cellTag == tag ? 1 : 0);
}

QObject* THIDTriggerEditor::setFieldsForHID()
{
    if (!i_trigger)
    {
        QVAssertFailed("thisTrigger");
        return nullptr;
    }
    const THIDTrigger& trigger = *i_trigger;
    if (i_HIDView)
        i_HIDView->setElementName(trigger.GetElementName());
    if (i_HIDModifiersController)
        i_HIDModifiersController->setModifierBits(trigger.GetModifiers());
    SelectUseModifiersTag(trigger.GetUseModifiers() ? kTheseModifiersTag : kAnyModifiersTag);
    if (i_HIDFireType)
    {
        TapCountMenus::setupTappedMenu(i_HIDFireType->menu());
        const HIDTriggerFireType fireType = trigger.GetFireType();
        if (fireType == HIDTriggerFireType::kTapped || fireType == HIDTriggerFireType::kTappedOnly)
            TapCountMenus::selectTappedPopUpButton(
                i_HIDFireType, fireType == HIDTriggerFireType::kTappedOnly,
                int(std::min<uint32_t>(trigger.GetTapCount(), TapCountMenus::kMostTapsInATag)));
        else
            i_HIDFireType->selectItemWithTag(qint64(fireType));
    }
    return i_HIDView;
}

void THIDTriggerEditor::doHIDChanged(QObject*)
{
    EditTrigger(
        [this](THIDTrigger& trigger)
        {
            if (i_HIDView)
            {
                if (const std::optional<QVariantMap>& element = i_HIDView->element())
                    trigger.SetElementAndNameFromDictionary(*element);
                else if (i_HIDView->elementName().isEmpty())
                    trigger.ClearElement();
            }
            if (i_HIDFireType && i_HIDFireType->selectedTag() >= 0)
            {
                // The hot-key pane's tags: 100 + n taps, 200 + n exactly n taps, else the type.
                HotKeyTriggerFireType fireType;
                uint32_t tapCount;
                THotKeyTriggerEditor::FireTypeForTag(i_HIDFireType->selectedTag(), trigger.GetTapCount(), fireType,
                                                     tapCount);
                trigger.SetFireType(HIDTriggerFireType(int32_t(fireType)), tapCount);
            }
        });
}

void THIDTriggerEditor::doHIDUseModifiersChanged(QObject* sender)
{
    const auto* cell = qobject_cast<QVButton*>(sender);
    const qint64 tag = cell ? cell->tag() : selectedUseModifiersTag();
    EditTrigger(
        [&](THIDTrigger& trigger)
        {
            SelectUseModifiersTag(tag);
            trigger.SetModifiers(tag == kTheseModifiersTag, trigger.GetModifiers());
        });
}

void THIDTriggerEditor::doHIDModifierBitsChanged(uint32_t bits)
{
    EditTrigger(
        [&](THIDTrigger& trigger)
        {
            trigger.SetModifiers(true, bits & 0x1B00);
            SelectUseModifiersTag(kTheseModifiersTag);
        });
}

void THIDTriggerEditor::modifiersControllerModifiersChanged(ModifiersController*, uint32_t modifiers)
{
    doHIDModifierBitsChanged(modifiers);
}
