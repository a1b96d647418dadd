'''The session's screen-saver service (org.freedesktop.ScreenSaver) for dbusmock: SetActive and
GetActive, with the state kept, as desktops serve it.'''

import dbus

BUS_NAME = 'org.freedesktop.ScreenSaver'
MAIN_OBJ = '/org/freedesktop/ScreenSaver'
MAIN_IFACE = 'org.freedesktop.ScreenSaver'
SYSTEM_BUS = False


def load(mock, parameters):
    mock.active = False
    mock.AddMethods(MAIN_IFACE, [
        ('SetActive', 'b', 'b', 'self.active = args[0]; ret = True'),
        ('GetActive', '', 'b', 'ret = self.active'),
    ])
