// The toolkit's key-binding table: which text-editing command a key press stands for in a text
// field or text view, named as the standard key bindings name them ("moveUp:",
// "insertNewline:", "cancelOperation:"), so that a field's delegate can take over the commands
// it cares about and leave typing to the field. Modifiers follow the one mapping of the
// platform layer: Ctrl is Command, Alt is Option, Meta is Control.
#pragma once

#include <QByteArray>
#include <QtCore/qnamespace.h>

namespace qvr
{
// Empty for a key that has no command (it types, or nothing is bound to it).
QByteArray TextCommandForKey(int key, Qt::KeyboardModifiers modifiers);
} // namespace qvr
