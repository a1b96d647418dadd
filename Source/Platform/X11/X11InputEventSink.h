// Simulated input on an X11 display through XTest, on a connection of its own.
//
// Keys are posted by X key code, found from the live keymap: a virtual key code through the
// fixed key table, a character through the keysym it types and the level it sits on. A
// character the keymap cannot type is bound to a spare key code (one with no symbols) and typed;
// the lent key codes are given back 50 ms (on the clock) after the last of them was used. Each
// character gets a key code of its own, the one used longest ago being taken back when none is
// free, and no sooner than 50 ms after its last use (the events from there on wait, in order, on
// the clock), so a client still reading an earlier key sees the symbol that key had. Lent key
// codes go back once the server has handled what came before and 50 ms have passed again.
//
// X11 has no modifier flags on key events: the server's keyboard state decides. So before a key
// goes down, held modifiers that the event's flags do not ask for are lifted and the ones they
// ask for are pressed, and both are put back afterwards. Which modifiers are held is known
// without asking the server while its XKB state events say that nobody else holds one: then
// only the keys this sink pressed itself count. Asking (QueryKeymap) is a round trip per
// character, which would bound typing to a few tens of thousands of characters per second. The
// same holds for which keys are down at all: the server's raw key events keep the answer, with
// our own keys the server has not reported yet taken from what we asked for, so a keystroke
// never waits for the server (an idle server takes milliseconds to answer). The modifiers follow the one mapping:
// Command is the Control key, Control the Super key, Option Alt. A character on the keymap's
// third level is typed with its own shift (AltGr), which no modifier flag stands for.
//
// There is no delivery to a single process: every event goes into the session's stream.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include <QPoint>

#include <xcb/xcb.h>

#include "Platform/InputEventSink.h"
#include "Platform/QVResult.h"
#include "Platform/X11/X11Screens.h"

struct xkb_keymap;

namespace Platform
{

class XcbConnection;

class X11InputEventSink final : public InputEventSink, public std::enable_shared_from_this<X11InputEventSink>
{
public:
    // `mapping` gives the desktop's mapping between global and root coordinates as it is now;
    // without one they are the same.
    static QVResult<std::shared_ptr<X11InputEventSink>> Open(const QString& displayName,
                                                             std::function<X11RootMapping()> mapping = {});
    ~X11InputEventSink() override;

    void Post(const InputEvent& event, qint64 process) override;
    // Sent together, with one flush.
    void PostAll(std::span<const InputEvent> events, qint64 process) override;
    bool IsKeyDown(uint16_t keyCode) override;
    std::bitset<256> KeysDown() override;
    uint64_t ModifierFlags() override;
    QPointF PointerLocation() override;
    uint32_t MouseButtonsDown() override;

    // Spare key codes currently lent to characters (tests).
    size_t BoundSpareKeyCount() const;
    // Seconds a lent key code keeps its character after its last use.
    static constexpr double kSpareRestoreDelay = 0.05;

private:
    X11InputEventSink() = default;

    enum Modifier
    {
        kShift,
        kControl,
        kOption,
        kCommand,
        // Not a modifier of events: the third-level shift that characters behind AltGr need.
        kLevel3,
        kModifierCount
    };
    struct Binding
    {
        uint8_t keyCode = 0;
        bool shift = false;
        bool level3 = false;
    };
    struct Spare
    {
        uint8_t keyCode = 0;
        uint32_t keysym = 0; // 0: free
        uint32_t lastKeysym = 0;
        uint64_t use = 0;    // bumped at each use; the restore checks it
        double lastUse = 0;
    };

    void HandleEvent(const xcb_generic_event_t& event);
    void ReloadIfStale();
    void FakeKey(uint8_t keyCode, bool press);
    void FakeButton(uint8_t button, bool press);
    void MoveTo(const QPointF& point);
    void PostOne(const InputEvent& event);
    // Sends `events` up to one that must wait before it takes back a lent key code; that one and
    // the rest wait in mWaiting.
    void SendInOrder(std::span<const InputEvent> events);
    void SendWaiting();
    double WaitBeforeLending(const InputEvent& event) const;
    std::array<uint8_t, 32> ServerKeysDown();
    // The keys down as the raw key events say, ours not yet reported as we asked; the server's
    // answer without XInput 2.2.
    std::array<uint8_t, 32> TrackedKeysDown();
    void HandleRawKey(const xcb_generic_event_t& event);
    void SelectRawKeys();
    // The keys down, as far as the modifier rows go: those we pressed ourselves while the server
    // says nobody holds a modifier, else the server's own answer.
    std::array<uint8_t, 32> ModifierKeysDown();
    bool RowHeld(const std::array<uint8_t, 32>& keys, Modifier modifier) const;
    // Lifts the held modifiers not in `wanted`, presses the wanted ones not held; returns what
    // to undo.
    std::vector<std::pair<uint8_t, bool>> ArrangeModifiers(uint32_t wanted);
    void Undo(const std::vector<std::pair<uint8_t, bool>>& changes);
    void PostKey(const InputEvent& event);
    void TypeCharacter(uint32_t codePoint, bool down);
    uint8_t KeyCodeForVirtual(uint16_t keyCode) const;
    Binding BindSpare(uint32_t keysym);
    void ScheduleRestore();
    void ScheduleRestoreCheck();
    void RestoreSpares();
    void PostSystemDefined(const InputEvent& event);

    std::shared_ptr<XcbConnection> mConnection;
    std::function<X11RootMapping()> mMapping;
    int mHandlerToken = 0;
    uint8_t mXkbEventBase = 0;
    int32_t mDeviceID = -1;
    bool mStale = true;
    uint8_t mMinKeyCode = 8;
    uint8_t mMaxKeyCode = 255;
    uint8_t mKeysymsPerKeyCode = 2;
    std::unordered_map<uint32_t, Binding> mKeysyms;
    std::array<uint8_t, kModifierCount> mModifierKey{};
    // Modifier-map rows (bit n: row n) whose keys count as each modifier.
    std::array<uint8_t, kModifierCount> mModifierRows{};
    std::array<std::vector<uint8_t>, 8> mRows;
    // The modifier-map rows (bit n: row n) that any of our modifiers uses.
    uint8_t mWatchedRows = 0;
    // The base modifiers the server's last XKB state event gave: held by someone, us included.
    uint8_t mServerMods = 0;
    // Of those, the ones our own keys did not hold when the server made the event: held by
    // someone else (or pressed by us too).
    uint8_t mForeignMods = 0;
    // Our presses and releases of modifier keys the server may not have handled yet: each
    // request's sequence number and the rows our keys hold after it. The state events carry the
    // sequence number of the last request handled, which tells which of them they saw.
    struct OwnRows
    {
        uint32_t sequence = 0;
        uint8_t rows = 0;
    };
    std::deque<OwnRows> mOwnRowChanges;
    // The rows our keys held at the last state event.
    uint8_t mOwnRowsSeen = 0;
    // The keys we pressed and have not released.
    std::array<uint8_t, 32> mOwnDown{};
    // XInput's opcode once its raw key events are selected, else 0 (the server is asked).
    uint8_t mInputOpcode = 0;
    // Presses less releases of each key code, as the raw key events report them.
    std::array<uint8_t, 256> mReportedPresses{};
    // For each key code, the request of ours that last pressed or released it while the server
    // has not reported that change yet (0: none): until it does, our own request says.
    std::array<uint32_t, 256> mOwnUnreported{};
    // Raw events made before the server answered which keys were down are in that answer.
    uint32_t mReportedFrom = 0;
    std::vector<Spare> mSpares;
    bool mSparesFound = false;
    uint64_t mRestoreID = 0;
    // The round trip that tells when the server has handled what was sent before the restore.
    unsigned int mRestoreSync = 0;
    uint64_t mUses = 0;
    char16_t mPendingHighSurrogate = 0;
    uint32_t mCharacterDown = 0;
    uint8_t mCharacterKeyDown = 0;
    std::vector<std::pair<uint8_t, bool>> mCharacterUndo;
    // Events that wait, in order, for a lent key code to be free to take back.
    std::vector<InputEvent> mWaiting;
};

} // namespace Platform
