// The single keys that act as commands while a switcher is open, one configurable set of
// characters per command, read from the engine's preferences once per process.
//
// A set is held as UTF-8 and compared byte by byte with the C locale's case mapping, so only
// ASCII characters of a setting take effect; the rest are kept but never match. The sets may
// overlap: each switcher asks only about the commands it offers, in its own order.
#pragma once

#include <cstdint>
#include <set>

#include <QByteArray>
#include <QString>

enum SwitcherKeyTypes : int
{
    kSwitcherAppQuit = 0,
    kSwitcherAppShowHide,
    kSwitcherAppLaunch,
    kSwitcherAppDisplay,
    kSwitcherWinClose,
    kSwitcherWinMinimize,
    kSwitcherSelectCurrent,
    kSwitcherSelectFinder,
    kSwitcherToggleLaunchable,
    kSwitcherToggleExcluded,
    kSwitcherToggleRecent,
    kSwitcherNext,
    kSwitcherPrevious,
    kSwitcherForceQuit,
    kSwitcherGetInfo,
    kSwitcherReveal,
    kSwitcherKeyTypeCount
};

class QVSwitcherWindowKeys
{
public:
    QVSwitcherWindowKeys() = delete;

    // The longest set a preference may hold, in UTF-16 units.
    static constexpr int kMaxChars = 6;
    // The version of the defaults last written to the preferences.
    static constexpr qint64 kDefaultsVersion = 5;

    static bool IsAppQuitUniChar(char16_t c) { return Is(kSwitcherAppQuit, c); }
    static bool IsAppShowHideUniChar(char16_t c) { return Is(kSwitcherAppShowHide, c); }
    static bool IsAppLaunchUniChar(char16_t c) { return Is(kSwitcherAppLaunch, c); }
    static bool IsAppDisplayUniChar(char16_t c) { return Is(kSwitcherAppDisplay, c); }
    static bool IsWinCloseUniChar(char16_t c) { return Is(kSwitcherWinClose, c); }
    static bool IsWinMinimizeUniChar(char16_t c) { return Is(kSwitcherWinMinimize, c); }
    static bool IsSelectCurrentUniChar(char16_t c) { return Is(kSwitcherSelectCurrent, c); }
    static bool IsSelectFinderUniChar(char16_t c) { return Is(kSwitcherSelectFinder, c); }
    static bool IsToggleLaunchableUniChar(char16_t c) { return Is(kSwitcherToggleLaunchable, c); }
    static bool IsToggleExcludedUniChar(char16_t c) { return Is(kSwitcherToggleExcluded, c); }
    static bool IsToggleRecentUniChar(char16_t c) { return Is(kSwitcherToggleRecent, c); }
    static bool IsNextUniChar(char16_t c) { return Is(kSwitcherNext, c); }
    static bool IsPreviousUniChar(char16_t c) { return Is(kSwitcherPrevious, c); }
    static bool IsForceQuitUniChar(char16_t c) { return Is(kSwitcherForceQuit, c); }
    static bool IsGetInfoUniChar(char16_t c) { return Is(kSwitcherGetInfo, c); }
    static bool IsRevealUniChar(char16_t c) { return Is(kSwitcherReveal, c); }

    // Whether the unit is one of the command's characters, ignoring ASCII case. Does not load.
    static bool IsChar(SwitcherKeyTypes type, char16_t c);
    // Every character of all sets, lower-cased, loading first.
    static std::set<uint16_t> AllKeys();

    // The preference key and default characters of a command (its row of the table).
    static QString PreferenceKey(SwitcherKeyTypes type);
    static QString DefaultChars(SwitcherKeyTypes type);
    // The characters in force, as UTF-8; empty before loading.
    static QByteArray CharsInForce(SwitcherKeyTypes type);

    // Loads once per process; later calls do nothing.
    static void LoadCharsFromPrefs();
    // Forgets the loaded characters so that the next test loads again (tests).
    static void ResetForTesting();

private:
    static bool Is(SwitcherKeyTypes type, char16_t c);
};
