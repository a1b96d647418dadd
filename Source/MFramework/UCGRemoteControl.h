// The engine's one producer of keyboard, mouse and scroll-wheel input. Actions hand it small
// steps with a waiting token and poll the token; the steps run one at a time, one per
// millisecond tick on the main run loop, strictly in arrival order whatever macro sent them.
// It remembers every key, hardware key and mouse button that a macro leaves pressed, repeats
// the keys held in repeat mode, and lets go of everything an execution group left pressed when
// that group ends.
//
// Events go to the installed Platform::InputEventSink. Posting to one process is asked for when
// the target is a specific running application; X11 has nothing of the kind, so there those
// events join the session's stream like all others.
//
// The executor's delay preferences and the hot-key and typed-string trigger managers live in
// higher layers; they are reached through hooks that the programs install
// (Engine/QVInstallHooks). Unbound, every delay is 0 and nothing is disabled or zapped.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QPointF>
#include <QString>
#include <QUuid>

class ApplicationTarget;

enum RemoteControlPress : int32_t
{
    PressAndRelease = 0,
    PressAndHold = 1,
    PressAndRepeat = 2,
    Release = 3,
};
// The stored and logged names, in the order of the values.
extern const char* const kRemoteControlPressNames[4];
QString RemoteControlPressName(RemoteControlPress press);

enum PressedKeyKind : int32_t
{
    kPressedKeyHardwareKey = 0,
    kPressedKeyKeyCode = 1,
    kPressedKeyMouseButton = 2,
};

enum HardwareKeyType : int32_t
{
    kHardwareKeyMute = 0,
    kHardwareKeyVolumeUp = 1,
    kHardwareKeyVolumeDown = 2,
    kHardwareKeyBrightnessUp = 3,
    kHardwareKeyBrightnessDown = 4,
};

// One keystroke of a run typed as a single step: a key code with its Carbon modifiers, or, when
// `character` is set, one UTF-16 unit typed whatever the layout.
struct SimulatedKeystroke
{
    uint32_t modifiers = 0;
    uint16_t keyCode = 0;
    char16_t character = 0;
};

class UCGRemoteControl
{
public:
    using Token = unsigned long long;

    // The delay kinds the steps wait for, numbered as the executor's delay preferences.
    enum DelayKind : int32_t
    {
        kDelayClipboard = 0,
        kDelayNormalKey = 1,
        kDelayCommandKey = 2,
        kDelayModifiersKey = 3,
        kDelayDeadKey = 4,
        kDelayDrag = 6,
    };

    // `concealed`: the keystrokes type part of a text, which may be a password, so their keys and
    // characters stay out of the log.
    static void SimulateKeystroke(const ApplicationTarget& target, const QUuid& group, bool deadKeyLead,
                                  uint32_t modifiers, uint16_t keyCode, RemoteControlPress press,
                                  bool releaseAll, Token token, bool concealed = false);
    static void SimulateModifiers(const ApplicationTarget& target, const QUuid& group, uint32_t modifiers,
                                  RemoteControlPress press, Token token);
    static void SimulateUnicodeCharacter(const ApplicationTarget& target, const QUuid& group,
                                         char16_t character, Token token, bool concealed = false);
    // Types `keystrokes` in order in one step, each pressed and released as SimulateKeystroke
    // (no release-all) or SimulateUnicodeCharacter would, and sends them together. For runs whose
    // keystroke delays are all 0: one step per keystroke would wait a tick for each. With
    // `continuing`, the run goes on from the group's run just before it, when nothing else was
    // posted in between: the held keys that one let go of and the modifiers it found are not
    // asked for again.
    static void SimulateKeystrokes(const ApplicationTarget& target, const QUuid& group,
                                   std::vector<SimulatedKeystroke> keystrokes, Token token,
                                   bool continuing = false, bool concealed = false);
    // Command with the key whose displayed character is `character` ('c', 'x', 'v').
    static void SimulateCommandKey(const ApplicationTarget& target, const QUuid& group, char16_t character,
                                   Token token);
    // `clickCount` -1 only releases the button, 0 only moves; `button` 0 left, 1 right, 2 and up
    // the others.
    static void PostMouse(const ApplicationTarget& target, const QUuid& group, uint32_t modifiers,
                          QPointF point, QPointF dragTo, bool move, int clickCount, int button, bool hold,
                          Token token);
    static void PostScrollWheel(const ApplicationTarget& target, bool vertical, int amount, Token token);
    static void PostHardwareKeystroke(const ApplicationTarget& target, const QUuid& group, uint32_t modifiers,
                                      int32_t type);
    static void PostHardwareNXKeystroke(const ApplicationTarget& target, const QUuid& group,
                                        uint32_t modifiers, int32_t nxKeyCode, RemoteControlPress press);

    // Called by the executor when a group's outermost entry ends, and when it is torn down.
    static void ExecutionGroupFinished(const QUuid& group);
    static void ExecutionGroupAllFinished();

    static void AddKeyCodeIsRepeating(uint16_t keyCode);
    static void RemoveKeyCodeIsRepeating(uint16_t keyCode);
    static bool IsKeyPressed(uint16_t keyCode);
    // Once, when the engine terminates: drops every step and finishes every waiting token.
    static void AbandonAll();

    // The delay of `kind` for `group` (through the delay hook).
    static double Delay(int32_t kind, const QUuid& group);
    // The delay of one simulated keystroke: dead-key lead, Command (not on an arrow key), or
    // normal.
    static double KeystrokeDelay(const QUuid& group, bool deadKeyLead, uint32_t modifiers, uint16_t keyCode);

    static void SetDelayHook(std::function<double(int32_t kind, const QUuid& group)> hook);
    // Disabling returns a key that the re-enabling takes, after the given nanoseconds.
    static void SetHotKeyHooks(std::function<int64_t(uint32_t modifiers, uint32_t keyCode)> disable,
                               std::function<void(int64_t key, int64_t delayNanoseconds)> reenableAfter);
    // Tells the typed-string trigger manager to forget what it has seen and the next key, with
    // the reason.
    static void SetTypedStringZapHook(std::function<void(const QString& reason)> hook);

    // Tests: the recorded presses (of `group` when given), whether steps or waits are pending,
    // and a fresh start (drops steps, waits, records and the abandoned state).
    static size_t PressedKeyCount(const QUuid& group = QUuid());
    static bool IsBusy();
    static void ResetForTesting();
};
