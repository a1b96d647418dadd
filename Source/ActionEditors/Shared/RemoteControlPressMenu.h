// The press-mode items of the gear menus of the panes whose actions press a key (keystroke,
// modifiers, hardware key): press and release, press and hold, press and repeat (only where the
// action can repeat) and release, each tagged with its mode, the current one checked.
#pragma once

#include <QByteArray>
#include <QList>

class QObject;
class QVMenuItem;

namespace RemoteControlPressMenu
{
// The caller owns the items.
QList<QVMenuItem*> ActionMenuExtraItems(QObject* target, const QByteArray& action, int currentPressMode,
                                        bool offerRepeat);
} // namespace RemoteControlPressMenu
