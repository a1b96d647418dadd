find_package(Threads REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Network DBus Gui Widgets)
find_package(PkgConfig REQUIRED)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
find_package(ICU REQUIRED COMPONENTS uc i18n data)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(QVOpenCV REQUIRED)
# Multi-image TIFF writing (Qt writes one image a file) and GIF writing (neither Qt nor OpenCV
# writes GIF); only the image codec file sees their headers.
pkg_check_modules(TIFF REQUIRED IMPORTED_TARGET libtiff-4)
# Installed fonts by PostScript name, for the names the editor shows.
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
find_path(QVGIF_INCLUDE_DIR gif_lib.h REQUIRED)
find_library(QVGIF_LIBRARY NAMES gif REQUIRED)
# The remote-trigger relay connection.
find_package(Qt6 REQUIRED COMPONENTS WebSockets)
# Qt Test, for the tests and benchmarks. Its usage requirements put the build and source folders
# of every target that links it into its compile commands (for QFINDTESTDATA, which nothing here
# uses); without them those commands are the same in every checkout, and ccache serves one
# checkout's objects to another.
find_package(Qt6 REQUIRED COMPONENTS Test)
get_target_property(_qv_qt_test_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
list(FILTER _qv_qt_test_definitions EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${_qv_qt_test_definitions}")

# libcrypto is opened when a digest is first taken (Utility/Files/LibCrypto): the layers see its
# headers and do not link it.
add_library(QVOpenSSLHeaders INTERFACE)
target_include_directories(QVOpenSSLHeaders INTERFACE ${OPENSSL_INCLUDE_DIR})
set(QV_FOUNDATION_LIBS PkgConfig::PLIST ICU::i18n ICU::uc ICU::data SQLite::SQLite3 nlohmann_json::nlohmann_json ZLIB::ZLIB
                       QVOpenSSLHeaders ${CMAKE_DL_LIBS})
# The programs open libopencv_imgproc when an image is first processed (Utility/Images/
# ImageProcessing): the layers see its headers, which sit with core's, and do not link it.
set(QV_OPENCV_LIBS QVOpenCV::core)
# The X11 desktop talks to the server through xcb (never Xlib); keymaps come from xkbcommon, also
# compiled from layout names without a server.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb xcb-randr xcb-shm xcb-composite xcb-xfixes xcb-xkb xcb-xtest xcb-xinput
                  xcb-screensaver xcb-dpms xcb-res xkbcommon xkbcommon-x11)
# Stored passwords go to the Secret Service through libsecret; only the platform layer's
# Secret Service store sees its (GLib) headers.
pkg_check_modules(SECRET REQUIRED IMPORTED_TARGET libsecret-1)
# MIDI goes through the ALSA sequencer; only the platform layer's sequencer code sees its headers.
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
# Interface sounds go to the pulse server; only the platform layer's player sees its headers.
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
# Sound files are decoded by libsndfile and speech is made by libespeak-ng, each opened when first
# used (Platform/SoundFile, Platform/Speech): the platform layer sees their headers only.
pkg_check_modules(SNDFILE REQUIRED sndfile)
pkg_check_modules(ESPEAK REQUIRED espeak-ng)
# USB devices: enumeration and the udev monitor.
pkg_check_modules(UDEV REQUIRED IMPORTED_TARGET libudev)
# Device keys: input devices read through libevdev.
pkg_check_modules(EVDEV REQUIRED IMPORTED_TARGET libevdev)
# Other applications' elements through AT-SPI2; only the platform layer's accessibility thread
# sees its (GLib) headers.
pkg_check_modules(ATSPI REQUIRED IMPORTED_TARGET atspi-2)
# Its objects are GObjects, released through GObject itself.
pkg_check_modules(GOBJECT REQUIRED IMPORTED_TARGET gobject-2.0)
