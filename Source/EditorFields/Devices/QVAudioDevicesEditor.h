// The editor half of the sound devices: the items of the device popups of the audio-device
// actions.
#pragma once

#include <QByteArray>
#include <QString>

#include "MFramework/QVAudioDevices.h"

class QObject;
class QVMenu;

namespace QVAudioDevicesEditor
{
// Appends one item per device of the direction (the inputs for Input, else the outputs), titled
// with its name, its represented object the name quoted for a token field, or the uid when Shift
// is held while the menu is built; the item of the device whose uid is `current`, or whose name
// is `current` ignoring case, is checked. Without devices, one disabled "No Devices Found". The
// caller removes the old items first.
void FillDeviceMenu(AudioDeviceDirectionType direction, const QString& current, QVMenu* menu, QObject* target,
                    const QByteArray& action);
} // namespace QVAudioDevicesEditor
