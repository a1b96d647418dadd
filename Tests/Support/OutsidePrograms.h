// The programs from outside this tree that the tests start, and the Python modules they import,
// in one list. scripts/check-packages.sh reads it (one quoted name a line between an array's
// opening line and its "};") and fails unless each is found, as the tests find it, in a package
// that scripts/setup.sh installs: a test that passes, or skips, because this machine happens to
// have a program would otherwise hide a missing install step until a fresh machine fails.
//
// Tests name such a program through OutsideProgram("name"), which does not compile for a name
// missing here, so a new program reaches the list with the test that starts it. The tools that
// only the tests' shell scripts call (coreutils and the like, on every Debian system) are not
// listed.
#pragma once

#include <cstddef>
#include <string_view>

#include <QString>

namespace TestSupport
{

inline constexpr std::string_view kOutsidePrograms[] = {
    // the private buses, session and system, and the one scripts/test.sh runs the tests on
    "dbus-daemon",
    "dbus-run-session",
    // the private X server and its window manager
    "Xvfb",
    "openbox",
    // the session bus starts it when a test asks for the accessibility bus
    "/usr/libexec/at-spi-bus-launcher",
    // the private sound server, and the tool that reads and switches its devices
    "pulseaudio",
    "pactl",
    // recording a private sound server's output, and the sound file player benchmarks compare
    // with
    "parec",
    "paplay",
    // the speech synthesiser's own program, whose samples the speech tests compare with
    "espeak-ng",
    // the private keyring, and the tool that reads and writes its items as a user would
    "gnome-keyring-daemon",
    "secret-tool",
    // reading the private X server as a user would: windows, properties, focus, input,
    // clipboards, display modes and keyboard layouts
    "xdotool",
    "xprop",
    "xwininfo",
    // small X clients that stand for applications with windows of their own
    "xmessage",
    "xev",
    "xclip",
    "xrandr",
    "setxkbmap",
    // an XEmbed system tray for the status item where no status-notifier host runs
    "trayer",
    // a Tk program whose windows name no process
    "wish",
    // screen pictures taken, compared and measured as a user would
    "import",
    "compare",
    "convert",
    "identify",
    // text recognition, run bare to compare with the engine's
    "tesseract",
    // the headless browser that browser actions drive
    "chromium",
    // opening files and file metadata; the desktop's settings
    "gio",
    "gsettings",
    // desktop entries checked as a packager checks them; processes found by name as a user does
    "desktop-file-validate",
    "pgrep",
    // the system's Python, which has the Debian-packaged modules below, and the one on PATH that
    // writes macro files with plistlib
    "/usr/bin/python3",
    "python3",
    // shells, stand-in applications and namespaces
    "sh",
    "/bin/sh",
    "/bin/bash",
    "sleep",
    "tail",
    "cat",
    "stdbuf",
    "iconv",
    "unshare",
    "nsenter",
    "mount",
    "umount",
    // another user's run of a test's engine side
    "setpriv",
    // the web server asked as a user would: pages over HTTP and HTTPS, the TLS versions it
    // speaks, and its DNS-SD services on a private avahi-daemon in a network namespace (lo up
    // with multicast through ip)
    "openssl",
    "avahi-daemon",
    "avahi-browse",
    "avahi-publish",
    "ip",
    // the benchmarks' peers and monitors (they start them by name)
    "curl",
    "dbus-monitor",
    "gdbus",
    // update archives packed and application folders signed as a release is
    "zip",
    "openssl",
    // the engine's unpacker, wrapped by a test that acts once the archive is unpacked
    "unzip",
};

inline constexpr std::string_view kOutsidePythonModules[] = {
    // system services (logind and others) played on the private system bus, and the session's
    // notification server on the private session bus
    "dbusmock",
    // the GTK 3 test program's toolkit, and the libatspi binding of the bare walks that the
    // accessibility benchmarks compare the engine with (module:version through GObject
    // introspection; neither is started with `python3 -m`)
    "gi.repository.Gtk:3.0",
    "gi.repository.Atspi:2.0",
    // the test media player (Tests/Fixtures/Media/mpris-player.py): the D-Bus binding and the
    // GLib main loop it serves on
    "dbus",
    "gi.repository.GLib:2.0",
};

namespace Detail
{
// Never defined and never constexpr: a constant evaluation that reaches it is the compile error
// that names a program or module missing from the lists above.
void ProgramOrModuleIsMissingFromOutsidePrograms_h();

template <std::size_t N>
consteval const char* Listed(const std::string_view (&list)[N], const char* name)
{
    for (std::string_view entry : list)
        if (entry == name)
            return name;
    ProgramOrModuleIsMissingFromOutsidePrograms_h();
    return name;
}
} // namespace Detail

// A program of kOutsidePrograms, given as the tests start it (a name found on PATH, or a path).
class OutsideProgram
{
public:
    consteval OutsideProgram(const char* name) : mName(Detail::Listed(kOutsidePrograms, name)) {}
    operator QString() const { return QString::fromLatin1(mName); }

private:
    const char* mName;
};

// A module of kOutsidePythonModules, as given to `python3 -m`.
class OutsidePythonModule
{
public:
    consteval OutsidePythonModule(const char* name) : mName(Detail::Listed(kOutsidePythonModules, name)) {}
    operator QString() const { return QString::fromLatin1(mName); }

private:
    const char* mName;
};

} // namespace TestSupport
