// The bare peer of the conflict palette benchmark: a minimal Qt Widgets program, started before
// the measurement, that on "show" grabs the 45 keys a palette of 30 entries takes (letters,
// digits, Escape, Return, Tab, Space, Backspace and the arrows) on the root window with
// xcb_grab_key and maps a frameless Qt::Tool QListView of the 30 titles, titled "F6", without
// taking the keyboard; on "close" it lets the keys go and closes the list. It prints "ready"
// once its input is watched. Never linked into anything of ours.
#include <linux/input-event-codes.h>

#include <memory>

#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QListView>
#include <QStringListModel>

#include "BarePipePeer.h"
#include "ConflictPaletteEntries.h"

namespace
{
constexpr uint8_t kKeys[] = {
    KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9, KEY_0,
    KEY_Q, KEY_W, KEY_E, KEY_R, KEY_T, KEY_Y, KEY_U, KEY_I, KEY_O, KEY_P,
    KEY_A, KEY_S, KEY_D, KEY_F, KEY_G, KEY_H, KEY_J, KEY_K, KEY_L,
    KEY_Z, KEY_X, KEY_C, KEY_V, KEY_B, KEY_N, KEY_M,
    KEY_ESC, KEY_ENTER, KEY_TAB, KEY_SPACE, KEY_BACKSPACE, KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT};
static_assert(sizeof kKeys == 45);

void GrabKeys(xcb_connection_t* connection, bool grab)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    for (const uint8_t key : kKeys)
    {
        // Evdev codes are X key codes less 8 on the X server's evdev keymap.
        if (grab)
            xcb_grab_key(connection, 1, root, 0, xcb_keycode_t(key + 8), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        else
            xcb_ungrab_key(connection, xcb_keycode_t(key + 8), root, 0);
    }
    xcb_flush(connection);
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return 1;
    QStringListModel model(ConflictPaletteEntries::Titles());
    std::unique_ptr<QListView> list;
    return BarePipePeer::ServeLines(app,
                                    [&](const QByteArray& line)
                                    {
                                        if (line == "show")
                                        {
                                            GrabKeys(x11->connection(), true);
                                            list = std::make_unique<QListView>();
                                            list->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint |
                                                                 Qt::WindowStaysOnTopHint |
                                                                 Qt::WindowDoesNotAcceptFocus);
                                            list->setAttribute(Qt::WA_ShowWithoutActivating);
                                            list->setWindowTitle(QStringLiteral("F6"));
                                            list->setModel(&model);
                                            list->resize(220, 30 * 18);
                                            list->show();
                                        }
                                        else if (line == "close")
                                        {
                                            GrabKeys(x11->connection(), false);
                                            list.reset();
                                        }
                                    });
}
