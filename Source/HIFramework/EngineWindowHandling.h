// The engine's windows that take the keyboard while they show (prompts, pick-by-name windows,
// heads-up panels): which of them is in front, and giving the keyboard back to the program the
// user was in once the last of them closes.
//
// Two process-wide lists, in order of insertion: the windows showing (the newest last) and the
// windows already closed and reset, so that a window whose close is reported twice (its close
// button and its will-close handler) resets the front program once. Both hold their windows
// weakly; every operation but Clear first drops the entries whose window has gone.
//
// The window the user was in is the desktop's front window as the first engine window opens: the
// program's own choice of its main window would be the one a window switcher picked last, not
// necessarily the one the user clicked since.
//
// On X11, making one of our windows key is a _NET_ACTIVE_WINDOW request with source
// indication 2 (as a pager asks, so that the window manager's focus-stealing prevention lets a
// background program come forward) followed by keyboard focus. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include <QPointer>
#include <QString>

class QObject;
class QVWindow;

// One window as the lists hold it: a window of ours, or a window that a helper process of ours
// shows, known by its X11 id while the object standing for it in this process lives. Either
// way the entry does not keep the window alive.
class EngineWindowEntry
{
public:
    EngineWindowEntry() = default;
    // Implicit: every caller with a window of ours passes the window.
    EngineWindowEntry(QVWindow* window);
    static EngineWindowEntry Foreign(uint32_t windowId, QObject* owner, const QString& title);

    // Null: made without a window.
    bool IsNull() const { return mKey == 0; }
    // The window it was made with has gone.
    bool IsGone() const;
    QVWindow* Window() const { return mWindow; }
    // The X11 id: the foreign window's, or ours once it has a native window (0 before).
    uint32_t WindowId() const;
    QString Title() const;
    // "(null)", "QVWindow 0x… id 0x…" or "foreign id 0x…", for the log.
    QString Description() const;
    // The same window, gone or not.
    bool operator==(const EngineWindowEntry& other) const { return mKey == other.mKey && mForeign == other.mForeign; }

private:
    QPointer<QVWindow> mWindow;
    QPointer<QObject> mOwner;
    uintptr_t mKey = 0;
    bool mForeign = false;
    QString mForeignTitle;
};

namespace EngineWindowHandling
{
// Puts the window last in the window list (taking it out of both lists first).
void AddWindow(const EngineWindowEntry& window);
// Brings the engine forward ignoring other programs, makes the window key and orders it front,
// then adds it and takes it off the removed list.
void ActivateAndMakeKey(const EngineWindowEntry& window);
// Marks the window closed without bringing anything forward.
void JustRemove(const EngineWindowEntry& window);
// The close path of every engine window: the newest window still showing becomes key, or with
// none left the window the user was in when the first of them opened gets the keyboard back
// (the program used before the engine when that window has gone). A window already reported
// closed does nothing.
void RemoveAndResetFrontWindow(const EngineWindowEntry& window);
// Empties both lists.
void Clear();

// Brings the window forward with the keyboard as ActivateAndMakeKey does, but leaves the lists
// alone: for the alert, which never counts as an engine window, so that when it closes the
// window manager's own focus order applies.
void OrderFrontAndTakeFocus(QVWindow* window);

// Whether the X server's keyboard focus is in the window now; false off X11. Qt reports a window
// inactive some time after its focus went, and a focus that went only to a keyboard grab (a
// hot key's, held for a moment) comes back later than that on a busy machine: a window that
// still holds the focus has not lost the keyboard.
bool HoldsKeyboardFocus(QVWindow* window);
// Whether another program has the keyboard: the window manager names an active window that is
// not ours and the X server's keyboard focus is on it or on a window inside it. Hiding our window
// makes Qt report no active window at once, while the window manager may not yet have given the
// keyboard to anyone; a keystroke sent then reaches no one. True off X11, where nothing more can
// be known.
bool KeyboardWithAnotherProgram();

// Clears the lists whenever the engine stops being the active application, and on X11 lets a
// window of ours count as active only once the server has given it the keyboard. Called once by
// programs that show windows, after their GUI application exists; nothing without one.
void Install();

// How the program used before the engine gets the front back when the window the user was in is
// not known or has gone; empty: the running-applications list's own way.
void SetResetFrontHook(std::function<void()> hook);

// What the lists hold now, after the clean step (tests and diagnostics).
size_t WindowCount();
size_t RemovedCount();
// The newest window showing; null when none.
EngineWindowEntry FrontWindow();
} // namespace EngineWindowHandling
