#!/usr/bin/env bash
# Installs every Debian package that building and testing Quavrel needs.
# Safe to run again: packages already present are left alone.
#   setup.sh          installs what is missing
#   setup.sh --list   prints the packages, one a line, and installs nothing
set -euo pipefail

PACKAGES=(
  # build and test
  g++ cmake ninja-build pkg-config ccache libgtest-dev libgmock-dev libbenchmark-dev
  # the linker (LLVM's lld links the test and benchmark programs many times faster)
  lld
  # platform substrate
  qt6-base-dev
  # the remote-trigger relay connection (a WebSocket client)
  qt6-websockets-dev
  # property lists, text, storage, compression, crypto
  libplist-dev libicu-dev libsqlite3-dev zlib1g-dev libssl-dev
  # JSON access, filters and tokens
  nlohmann-json3-dev
  # images: pixel work in OpenCV (never libopencv-dev: it pulls Qt 5 and VTK), files through Qt
  # (the plugins add TIFF); not OpenCV's codecs, which pull GDAL, Poppler and HDF5
  libopencv-core-dev libopencv-imgproc-dev qt6-image-formats-plugins
  # multi-image TIFF (libtiff) and GIF (giflib) writing, which Qt lacks; scalable icons read as images
  libtiff-dev libgif-dev libqt6svg6
  # the names users know installed fonts by, looked up from a stored font's PostScript name
  libfontconfig-dev
  # session bus
  dbus
  # the custom HTML prompt's web view and its page channel, only in the quavrel-htmlprompt program
  # (pulls qt6-webchannel-dev)
  qt6-webengine-dev
  # tests only: a headless Chromium-family browser driven over its DevTools port
  chromium
  # text recognition (the program, run as a child process)
  tesseract-ocr tesseract-ocr-eng
  # the X11 desktop; Xvfb, openbox and xclip only for its tests
  libxcb1-dev libxcb-randr0-dev libxcb-shm0-dev libxcb-composite0-dev libxcb-xfixes0-dev libxcb-screensaver0-dev
  libxcb-xkb-dev libxcb-xtest0-dev libxcb-xinput-dev libxcb-res0-dev libxkbcommon-dev libxkbcommon-x11-dev libx11-data
  # display sleep and wake (DPMS)
  libxcb-dpms0-dev
  xvfb openbox xclip
  # tests: the standard X tools read window geometry, state and focus as a user would, and read
  # other clients' windows (xprop, xwininfo) and find them by process (xdotool)
  x11-utils xdotool
  # tests: an XEmbed system tray that the status item embeds in where no status-notifier host runs
  trayer
  # tests: screen pictures taken and compared as a user would (import, compare, identify)
  imagemagick
  # tests: display modes read as a user would (xrandr); the desktop's appearance setting that
  # Dark Mode switches (the org.gnome.desktop.interface schema)
  x11-xserver-utils gsettings-desktop-schemas
  # tests: wish runs windows of one interpreter with Tk, which names no process on them
  tk
  # opening files and folders with their applications (gio open, gio mime)
  libglib2.0-bin
  # tests: the desktop entries are checked as a packager checks them (desktop-file-validate)
  desktop-file-utils
  # benchmarks only: the peer that Get URL's fetching is measured against
  curl
  # benchmarks only: the bare text-expansion peer (RECORD and XTEST through Xlib)
  libxtst-dev
  # stored passwords (the Secret Service through libsecret); a keyring and its tool only for tests
  libsecret-1-dev gnome-keyring libsecret-tools
  # the interface tests draw in one pinned font
  fonts-dejavu-core
  # built-in icons: the fallback icon theme; the italic serif and chancery faces of drawn and
  # character icons (fonts-noto-color-emoji, for emoji character icons, is optional)
  adwaita-icon-theme fonts-urw-base35
  # MIDI input and the virtual MIDI source (the ALSA sequencer)
  libasound2-dev
  # interface sounds through the pulse server; a private pulseaudio only for tests
  libpulse-dev pulseaudio
  # sound files decoded by libsndfile, speech made by libespeak-ng (both opened on first use);
  # the system beep is the freedesktop sound theme's bell
  libsndfile1-dev libespeak-ng-dev sound-theme-freedesktop
  # tests: pactl switches a private pulse server's default output, parec records it, paplay is
  # the benchmarks' peer; espeak-ng's own program writes the speech the tests compare with
  pulseaudio-utils espeak-ng
  # USB devices through libudev
  libudev-dev
  # device keys: input devices through libevdev
  libevdev-dev
  # other applications' elements through AT-SPI2; the accessibility bus for its tests, and the
  # settings store the tests' bus starts for it (Tests/Support/Bus)
  libatspi2.0-dev at-spi2-core dconf-service
  # tests: a GTK 3 program of the tests' own (PyGObject) whose menus and buttons are read as another
  # application's; libatspi's introspection data for the bare walks the engine is measured against
  python3-gi gir1.2-gtk-3.0 gir1.2-atspi-2.0
  # tests: system services (logind) played by dbusmock on a private system bus
  python3-dbusmock
  # the mail composer is started through xdg-email, which tests run against a mailto handler
  xdg-utils
  # tests: keyboard layouts set up on the private X server as a user does (setxkbmap)
  x11-xkb-utils
  # update archives and the status item's default icon set are unpacked by unzip; tests pack them with zip and sign application folders
  # with openssl (as scripts/sign-update.py does for releases)
  unzip zip openssl
  # benchmarks only: the peer that calculation timings are compared with (never linked into a program)
  libmuparser-dev
  # the web server's services published for DNS-SD (libavahi-client, opened on first use); the
  # daemon and its browser only for tests, in a network namespace of their own (lo set up by ip)
  libavahi-client-dev avahi-daemon avahi-utils iproute2
  # tests: the web server asked as a user would (curl over HTTP and HTTPS, openssl s_client for the
  # TLS versions it speaks)
  curl openssl
  # benchmarks only: the load generator the web server and its bare peer are measured with
  wrk
)

case "${1:-}" in
  "") ;;
  --list) printf '%s\n' "${PACKAGES[@]}" | sort -u; exit 0 ;;
  *) echo "usage: setup.sh [--list]" >&2; exit 2 ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
