find_package(Threads REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Network DBus)
find_package(PkgConfig REQUIRED)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
find_package(ICU REQUIRED COMPONENTS uc i18n data)
find_package(SQLite3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(QVOpenCV REQUIRED)

set(QV_FOUNDATION_LIBS PkgConfig::PLIST ICU::i18n ICU::uc ICU::data SQLite::SQLite3 ZLIB::ZLIB OpenSSL::Crypto)
set(QV_OPENCV_LIBS QVOpenCV::imgcodecs QVOpenCV::imgproc QVOpenCV::core)
# The X11 desktop talks to the server through xcb (never Xlib).
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb xcb-randr xcb-shm xcb-composite xcb-xfixes xcb-screensaver)
