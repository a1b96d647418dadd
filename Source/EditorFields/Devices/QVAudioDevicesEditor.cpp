#include "EditorFields/Devices/QVAudioDevicesEditor.h"

#include "HIFramework/QVEvent.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Tokens/TokenText.h"

namespace QVAudioDevicesEditor
{
void FillDeviceMenu(AudioDeviceDirectionType direction, const QString& current, QVMenu* menu, QObject* target,
                    const QByteArray& action)
{
    if (!menu)
        return;
    const bool byUID = QVEvent::CurrentModifierFlags() & kCocoaShift;
    const std::optional<std::vector<QVAudioDeviceData>> devices = QVAudioDevices::Devices(direction);
    if (!devices || devices->empty())
    {
        QVMenuItem* none = menu->addItemWithTitle(QStringLiteral("No Devices Found"), QByteArray());
        none->setEnabled(false);
        return;
    }
    for (const QVAudioDeviceData& device : *devices)
    {
        QVMenuItem* item = menu->addItemWithTitle(device.name(), action);
        item->setTarget(target);
        item->setEnabled(true);
        item->setRepresentedObject(TokenText::Quote(byUID ? device.uid() : device.name(), false));
        const bool chosen =
            current == device.uid() || current.compare(device.name(), Qt::CaseInsensitive) == 0;
        item->setState(chosen ? QVMenuItem::OnState : QVMenuItem::OffState);
    }
}
} // namespace QVAudioDevicesEditor
