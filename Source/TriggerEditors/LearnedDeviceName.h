// What the device panes share when they learn a name from a device event: whether the user is
// waiting for one (the pane shown with its trigger, the editor in front, the name field focused
// in the key window), and the name made fit for the field. Names come from devices, mounts and
// access points, so they are bounded and stripped of control characters. Main thread only.
#pragma once

#include <QString>

class QObject;
class QVMenu;
class QVTextField;
class QVView;
class QWidget;

namespace LearnedDeviceName
{
inline constexpr qsizetype kLongest = 255;

// Whether an event now teaches `field` a name.
bool IsWaitingForName(const QVView* paneView, bool hasTrigger, const QWidget* field);
// At most kLongest characters, control characters removed; empty when nothing is left.
QString Clean(const QString& name);
// The field shows `name` with all of it selected, ready to be typed over.
void ShowSelected(QVTextField* field, const QString& name);
// Refills a remembered-networks menu: its items of tag 0 go, then one item per remembered Wi-Fi
// network, sorted case-insensitively, shown literally and bounded, with `action` on `target`
// and the name as represented object; a disabled "None Known" when there are none. The menu's
// own items (other tags) stay.
void FillRememberedNetworksMenu(QVMenu* menu, QObject* target, const char* action);
} // namespace LearnedDeviceName
