'''GeoClue2 as the engine's location request sees it: the Manager, one Client per caller and a
Location object per update, on the system bus.

Mock methods on the Manager (interface org.freedesktop.DBus.Mock):
  Refuse(name, message)   later GetClient and Start calls fail with that D-Bus error
  DropProperty(name)      later clients lack that property, so setting it fails
  UpdateLocation(lat, lon, accuracy)
                          makes a Location object and has every started client emit
                          LocationUpdated(old, new) with it (through EmitSignal)
  ClientState()           'desktop-id|accuracy-level|active' of the last client made
  Vanish()                gives up the bus name, as a service that stops does

Parameters: StartFix [lat, lon, accuracy] has each client announce that fix as it starts.
'''

import dbus

from dbusmock import MOCK_IFACE, mockobject

BUS_NAME = 'org.freedesktop.GeoClue2'
MAIN_OBJ = '/org/freedesktop/GeoClue2/Manager'
MAIN_IFACE = 'org.freedesktop.GeoClue2.Manager'
SYSTEM_BUS = True

CLIENT_IFACE = 'org.freedesktop.GeoClue2.Client'
LOCATION_IFACE = 'org.freedesktop.GeoClue2.Location'

_state = {'refusal': None, 'dropped': set(), 'clients': [], 'locations': 0, 'last': '/', 'start_fix': None}


def _refuse():
    if _state['refusal']:
        name, message = _state['refusal']
        raise dbus.exceptions.DBusException(message, name=name)


def _start(client):
    _refuse()
    client.Set(CLIENT_IFACE, 'Active', True)
    if _state['start_fix']:
        _announce(client, *_state['start_fix'], clients=[client.path])


def _stop(client):
    client.Set(CLIENT_IFACE, 'Active', False)


def _get_client(manager):
    _refuse()
    path = '/org/freedesktop/GeoClue2/Client/%d' % (len(_state['clients']) + 1)
    properties = {
        'Location': dbus.ObjectPath('/'),
        'DistanceThreshold': dbus.UInt32(0),
        'TimeThreshold': dbus.UInt32(0),
        'DesktopId': '',
        'RequestedAccuracyLevel': dbus.UInt32(0),
        'Active': False,
    }
    for name in _state['dropped']:
        properties.pop(name, None)
    manager.AddObject(path, CLIENT_IFACE, properties, [
        ('Start', '', '', _start),
        ('Stop', '', '', _stop),
    ])
    _state['clients'].append(path)
    return dbus.ObjectPath(path)


def load(mock, parameters):
    if 'StartFix' in parameters:
        _state['start_fix'] = [float(v) for v in parameters['StartFix']]
    mock.AddMethods(MAIN_IFACE, [
        ('GetClient', '', 'o', _get_client),
        ('CreateClient', '', 'o', _get_client),
        ('DeleteClient', 'o', '', ''),
        ('AddAgent', 's', '', ''),
    ])
    mock.AddProperties(MAIN_IFACE, dbus.Dictionary({
        'InUse': False,
        'AvailableAccuracyLevel': dbus.UInt32(8),
    }, signature='sv'))


@dbus.service.method(MOCK_IFACE, in_signature='ss', out_signature='')
def Refuse(self, name, message):
    _state['refusal'] = (name, message)


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='')
def DropProperty(self, name):
    _state['dropped'].add(str(name))


@dbus.service.method(MOCK_IFACE, in_signature='ddd', out_signature='')
def UpdateLocation(self, latitude, longitude, accuracy):
    _announce(self, latitude, longitude, accuracy, clients=_state['clients'])


def _announce(mock, latitude, longitude, accuracy, clients):
    _state['locations'] += 1
    path = '/org/freedesktop/GeoClue2/Location/%d' % _state['locations']
    mock.AddObject(path, LOCATION_IFACE, {
        'Latitude': dbus.Double(latitude),
        'Longitude': dbus.Double(longitude),
        'Accuracy': dbus.Double(accuracy),
        'Altitude': dbus.Double(-1.7976931348623157e308),
        'Speed': dbus.Double(-1),
        'Heading': dbus.Double(-1),
        'Description': '',
    }, [])
    old = _state['last']
    _state['last'] = path
    for client_path in clients:
        client = mockobject.objects[client_path]
        if client.Get(CLIENT_IFACE, 'Active'):
            client.Set(CLIENT_IFACE, 'Location', dbus.ObjectPath(path))
            client.EmitSignal(CLIENT_IFACE, 'LocationUpdated', 'oo',
                              [dbus.ObjectPath(old), dbus.ObjectPath(path)])


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='s')
def ClientState(self):
    if not _state['clients']:
        return ''
    properties = mockobject.objects[_state['clients'][-1]].props[CLIENT_IFACE]
    # A dropped property reads as '-'.
    return '%s|%s|%s' % (properties.get('DesktopId', '-'),
                         properties.get('RequestedAccuracyLevel', '-'),
                         'active' if properties['Active'] else 'stopped')


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='')
def Vanish(self):
    self.connection.release_name(BUS_NAME)
