// Keyboard and mouse events of our own windows in the system's vocabulary: modifier flags in the
// Cocoa layout (Utility/Keyboard/Modifiers.h) through the one modifier mapping (Ctrl is command,
// Alt is option, Meta/Super is control), special keys as the function-key characters 0xF700…,
// and a modifier pressed alone reported only as a change of flags. Main thread only.
#pragma once

#include <cstdint>
#include <optional>

#include <QPointF>
#include <QString>

class QKeyEvent;
class QMouseEvent;
class QVWindow;

enum class QVEventType
{
    KeyDown,
    KeyUp,
    FlagsChanged,
    LeftMouseDown,
    LeftMouseUp,
    LeftMouseDragged,
    RightMouseDown,
    RightMouseUp,
    RightMouseDragged,
    OtherMouseDown,
    OtherMouseUp,
    OtherMouseDragged,
};

class QVEvent
{
public:
    QVEventType type() const { return mType; }
    // Cocoa modifier flags (shift 0x20000, control 0x40000, option 0x80000, command 0x100000).
    uint64_t modifierFlags() const { return mModifierFlags; }
    // Event time of Platform::Clock, in seconds.
    double timestamp() const { return mTimestamp; }
    QVWindow* window() const { return mWindow; }

    // The flags of Qt modifiers through the one mapping.
    static uint64_t ModifierFlagsFromQt(int qtModifiers);
    // Qt modifiers of Cocoa flags (the inverse mapping).
    static int QtModifiersFromFlags(uint64_t flags);
    // The modifiers held now, as the platform reports them.
    static uint64_t CurrentModifierFlags();

protected:
    QVEvent(QVEventType type, uint64_t flags, QVWindow* window);

    QVEventType mType;
    uint64_t mModifierFlags;
    double mTimestamp;
    QVWindow* mWindow;
};

class QVKeyEvent : public QVEvent
{
public:
    QVKeyEvent(QVEventType type, QString characters, QString charactersIgnoringModifiers, uint16_t keyCode,
               uint64_t flags, bool repeat, QVWindow* window = nullptr);

    // The event for a Qt key event, or none when it means nothing here (the key-up of an
    // auto-repeat, a key Qt could not name).
    static std::optional<QVKeyEvent> FromQt(const QKeyEvent& event, QVWindow* window);

    const QString& characters() const { return mCharacters; }
    const QString& charactersIgnoringModifiers() const { return mCharactersIgnoringModifiers; }
    // The virtual key code (0 = A, 36 = Return, 122 = F1, …); 0x7FFF when unknown.
    uint16_t keyCode() const { return mKeyCode; }
    bool isARepeat() const { return mRepeat; }

private:
    QString mCharacters;
    QString mCharactersIgnoringModifiers;
    uint16_t mKeyCode;
    bool mRepeat;
};

class QVMouseEvent : public QVEvent
{
public:
    QVMouseEvent(QVEventType type, QPointF locationInWindow, int clickCount, int buttonNumber, uint64_t flags,
                 QVWindow* window = nullptr);

    // Points in the window's content, origin at its bottom-left corner.
    QPointF locationInWindow() const { return mLocation; }
    int clickCount() const { return mClickCount; }
    // 0 left, 1 right, 2 and up the others.
    int buttonNumber() const { return mButtonNumber; }

private:
    QPointF mLocation;
    int mClickCount;
    int mButtonNumber;
};
