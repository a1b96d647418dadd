#include "HIFramework/QVKeyBindings.h"

#include <array>

namespace
{
struct Binding
{
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* command;
};

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCommand = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kOption = Qt::AltModifier;
constexpr Qt::KeyboardModifiers kControl = Qt::MetaModifier;

const std::array kBindings{
    Binding{Qt::Key_Up, kNone, "moveUp:"},
    Binding{Qt::Key_Down, kNone, "moveDown:"},
    Binding{Qt::Key_Up, kShift, "moveUpAndModifySelection:"},
    Binding{Qt::Key_Down, kShift, "moveDownAndModifySelection:"},
    Binding{Qt::Key_Up, kCommand, "moveToBeginningOfDocument:"},
    Binding{Qt::Key_Down, kCommand, "moveToEndOfDocument:"},
    Binding{Qt::Key_Up, kCommand | kShift, "moveToBeginningOfDocumentAndModifySelection:"},
    Binding{Qt::Key_Down, kCommand | kShift, "moveToEndOfDocumentAndModifySelection:"},
    Binding{Qt::Key_PageUp, kNone, "scrollPageUp:"},
    Binding{Qt::Key_PageDown, kNone, "scrollPageDown:"},
    Binding{Qt::Key_Home, kNone, "scrollToBeginningOfDocument:"},
    Binding{Qt::Key_End, kNone, "scrollToEndOfDocument:"},
    Binding{Qt::Key_Tab, kNone, "insertTab:"},
    Binding{Qt::Key_Backtab, kNone, "insertBacktab:"},
    Binding{Qt::Key_Backtab, kShift, "insertBacktab:"},
    Binding{Qt::Key_Tab, kOption, "insertTabIgnoringFieldEditor:"},
    Binding{Qt::Key_Return, kNone, "insertNewline:"},
    Binding{Qt::Key_Enter, kNone, "insertNewline:"},
    Binding{Qt::Key_Return, kShift, "insertNewline:"},
    Binding{Qt::Key_Return, kOption, "insertNewlineIgnoringFieldEditor:"},
    Binding{Qt::Key_Enter, kOption, "insertNewlineIgnoringFieldEditor:"},
    Binding{Qt::Key_Return, kControl, "insertLineBreak:"},
    Binding{Qt::Key_Escape, kNone, "cancelOperation:"},
    Binding{Qt::Key_Period, kCommand, "cancelOperation:"},
    Binding{Qt::Key_Escape, kOption, "complete:"},
};
} // namespace

QByteArray qvr::TextCommandForKey(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad's Enter is Return; which part of the keyboard a key is on changes nothing else.
    modifiers &= ~Qt::KeypadModifier;
    for (const Binding& binding : kBindings)
        if (binding.key == key && binding.modifiers == modifiers)
            return QByteArray(binding.command);
    return {};
}
