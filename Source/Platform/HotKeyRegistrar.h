// System-wide hot keys: a keystroke (Carbon modifier mask, virtual key code) is registered under
// an identifier, and every press and release of it is reported with that identifier on the main
// thread. Auto-repeat is not reported. Other input that the registrar sees (keys and clicks that
// are not hot keys) is reported too, since it ends a sequence of taps.
//
// Installed together with the desktop: X11 grabs the key on the root window (Platform/X11),
// the simulated desktop has a registrar that tests press, and without a desktop every
// registration fails with "Hot keys are not available on this system".
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include <QString>

#include "Platform/QVResult.h"

namespace Platform
{

class XDesktop;

// A key seen while the keyboard is grabbed: a press or release with its characters (function
// keys as the private-use characters Return 13, Tab 9, back tab 25, Escape 27, Enter 3 and the
// arrows U+F700 up, U+F701 down, U+F702 left, U+F703 right), or a change of the modifiers held.
// Modifiers are Carbon masks by the one mapping.
struct GrabbedKey
{
    enum Kind
    {
        Press,
        Release,
        ModifiersChanged,
    };
    Kind kind = Press;
    QString characters;
    QString charactersIgnoringModifiers;
    uint32_t modifiers = 0;
    // A press of a key already down.
    bool repeat = false;
};

// Holds the keyboard while it lives.
class KeyboardGrab
{
public:
    virtual ~KeyboardGrab() = default;
};

class HotKeyRegistrar
{
public:
    virtual ~HotKeyRegistrar() = default;

    using HotKeyHandler = std::function<void(uint32_t identifier, bool pressed)>;
    using OtherInputHandler = std::function<void()>;
    void SetHandlers(HotKeyHandler hotKey, OtherInputHandler otherInput);
    // Identifiers from here up belong to the engine's temporary keys (the conflict palette's),
    // which the reserved handler hears instead of the hot-key triggers.
    static constexpr uint32_t kReservedIdentifiers = 0x80000000u;
    void SetReservedHandler(HotKeyHandler handler);

    // A failure means the keystroke is not a hot key: the system refused it (another program
    // holds it) or has no such key.
    virtual QVResult<void> Register(uint32_t identifier, uint32_t modifiers, uint32_t keyCode) = 0;
    virtual void Unregister(uint32_t identifier) = 0;
    // False where there are no hot keys at all (no desktop): a failed registration is then no
    // surprise worth an assertion.
    virtual bool IsAvailable() const { return true; }

    // Takes the whole keyboard: every key and modifier change goes to `handler` until the grab
    // is destroyed, except presses of our own hot keys, which still go to the hot-key handler.
    // Fails while another program holds the keyboard (retrying may succeed) or where there is
    // no grab at all (CanGrabKeyboard false).
    using GrabbedKeyHandler = std::function<void(const GrabbedKey& key)>;
    virtual QVResult<std::unique_ptr<KeyboardGrab>> GrabKeyboard(GrabbedKeyHandler handler);
    virtual bool CanGrabKeyboard() const { return false; }

    static HotKeyRegistrar& Current();
    static std::shared_ptr<HotKeyRegistrar> CurrentShared();
    // nullptr installs the registrar without hot keys.
    static void Install(std::shared_ptr<HotKeyRegistrar> registrar);
    static std::shared_ptr<HotKeyRegistrar> CreateFor(XDesktop& desktop);

protected:
    void ReportHotKey(uint32_t identifier, bool pressed);
    void ReportOtherInput();

private:
    HotKeyHandler mHotKeyHandler;
    HotKeyHandler mReservedHandler;
    OtherInputHandler mOtherInputHandler;
};

// The registrar of the simulated desktop: it remembers registrations and reports what a test
// presses.
class SimulatedHotKeyRegistrar final : public HotKeyRegistrar
{
public:
    QVResult<void> Register(uint32_t identifier, uint32_t modifiers, uint32_t keyCode) override;
    void Unregister(uint32_t identifier) override;

    // Another program holds this keystroke: registering it fails.
    void Refuse(uint32_t modifiers, uint32_t keyCode);
    bool IsRegistered(uint32_t modifiers, uint32_t keyCode) const;
    size_t RegisteredCount() const { return mRegistered.size(); }
    // False (nothing reported) when the keystroke is not registered.
    bool Press(uint32_t modifiers, uint32_t keyCode);
    bool Release(uint32_t modifiers, uint32_t keyCode);
    void OtherInput() { ReportOtherInput(); }

    // A grab that tests drive: while one lives, SendGrabbedKey hands it keys.
    QVResult<std::unique_ptr<KeyboardGrab>> GrabKeyboard(GrabbedKeyHandler handler) override;
    bool CanGrabKeyboard() const override { return true; }
    // Another program holds the keyboard: grabs fail.
    void RefuseKeyboardGrabs(bool refuse) { mRefuseGrabs = refuse; }
    bool KeyboardGrabbed() const { return mGrabHandler != nullptr; }
    // False when no grab lives.
    bool SendGrabbedKey(const GrabbedKey& key);

private:
    class Grab;
    std::shared_ptr<GrabbedKeyHandler> mGrabHandler;
    bool mRefuseGrabs = false;

    bool Report(uint32_t modifiers, uint32_t keyCode, bool pressed);
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> mRegistered;
    std::map<std::pair<uint32_t, uint32_t>, bool> mRefused;
};

} // namespace Platform
