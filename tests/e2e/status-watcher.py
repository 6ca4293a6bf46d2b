#!/usr/bin/env python3
"""A mock status notifier watcher and a client of status items, for the
end-to-end tests of the helper's status item on a desktop.

On the bus named by DBUS_SESSION_BUS_ADDRESS. argv[1], the mode:
  "watcher"       owns the watcher's name at once, with a host;
  "later"         waits for the command "appear";
  "name-first"    owns the name at once but has no object until the command
                  "export", as real watchers start: calls to it answer
                  UnknownObject (each reported as {"refused": method});
  "refuse-first"  as "watcher", but the first call answers UnknownObject;
  "hostless"      as "watcher", without a host until the command "host".
Writes JSON lines on standard output: {"ready": true} once started, then
{"called": method, "args": [...]} for every method called on the watcher,
{"signal": name, "path": path, "args": [...]} for every signal of a status
item or its menu, and one reply for each command line read from standard
input:
  {"do": "appear"}                                     the watcher takes its name
  {"do": "export"}                                     the watcher exports its object
  {"do": "host"}                                       a host registers with the watcher
  {"do": "get", "name", "path", "interface", "property"}   -> {"ok", "value"}
  {"do": "call", "name", "path", "interface", "method", "signature", "args"}
                                                       -> {"ok", "value"} or {"ok", "error"}: the
                                                       bus's error name, ": " and its message
  {"do": "hasOwner", "name"}                           -> {"ok", "value"}
Exits when standard input closes.
"""
import os
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
import dbusmock.mockobject

from mockbus import answer, plain, serve

NAME = 'org.kde.StatusNotifierWatcher'
PATH = '/StatusNotifierWatcher'
WATCHED = ('org.kde.StatusNotifierItem', 'com.canonical.dbusmenu')



def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()

    mode = sys.argv[1] if len(sys.argv) > 1 else 'watcher'
    # Calls to the watcher's path still to answer with UnknownObject (None: all).
    refusing = {'name-first': None, 'refuse-first': 1}.get(mode, 0)
    state = {'name': None, 'watcher': None, 'refusing': refusing}

    def refuse(connection, message):
        if (state['refusing'] == 0 or not isinstance(message, dbus.lowlevel.MethodCallMessage)
                or message.get_path() != PATH):
            return dbus.lowlevel.HANDLER_RESULT_NOT_YET_HANDLED
        if state['refusing'] is not None:
            state['refusing'] -= 1
        answer({'refused': message.get_member()})
        connection.send_message(dbus.lowlevel.ErrorMessage(
            message, 'org.freedesktop.DBus.Error.UnknownObject', 'No such object path ' + PATH))
        return dbus.lowlevel.HANDLER_RESULT_HANDLED

    bus.add_message_filter(refuse)

    def take_name():
        state['name'] = dbus.service.BusName(NAME, bus, allow_replacement=True, replace_existing=True,
                                             do_not_queue=True)

    def export():
        watcher = dbusmock.mockobject.DBusMockObject(
            state['name'], PATH, NAME,
            {'IsStatusNotifierHostRegistered': mode != 'hostless', 'ProtocolVersion': 0,
             'RegisteredStatusNotifierItems': dbus.Array([], signature='s')}, os.devnull, False)
        watcher.AddMethod(NAME, 'RegisterStatusNotifierItem', 's', '', '')
        watcher.AddMethod(NAME, 'RegisterStatusNotifierHost', 's', '', '')
        dbusmock.mockobject.objects[PATH] = watcher
        watcher.MethodCalled = lambda method, args: answer({'called': str(method), 'args': plain(args)})
        state['watcher'] = watcher
        if state['refusing'] is None:  # the object is there: calls reach it
            state['refusing'] = 0

    def appear():
        take_name()
        export()

    def host():
        state['watcher'].UpdateProperties(NAME, {'IsStatusNotifierHostRegistered': dbus.Boolean(True)})
        state['watcher'].EmitSignal(NAME, 'StatusNotifierHostRegistered', '', [])

    def signal(*args, **keywords):
        if keywords['interface'] in WATCHED:
            answer({'signal': keywords['member'], 'path': keywords['path'], 'args': plain(args)})

    bus.add_signal_receiver(signal, interface_keyword='interface', member_keyword='member', path_keyword='path')
    if mode == 'name-first':
        take_name()
    elif mode != 'later':
        appear()
    def command(request):
        what = request['do']
        try:
            if what in ('appear', 'export', 'host'):
                {'appear': appear, 'export': export, 'host': host}[what]()
                answer({'ok': True})
            elif what == 'hasOwner':
                answer({'ok': True, 'value': bool(bus.name_has_owner(request['name']))})
            elif what == 'get':
                target = bus.get_object(request['name'], request['path'], introspect=False)
                value = target.Get(request['interface'], request['property'],
                                   dbus_interface='org.freedesktop.DBus.Properties')
                answer({'ok': True, 'value': plain(value)})
            elif what == 'call':
                target = bus.get_object(request['name'], request['path'], introspect=False)
                method = target.get_dbus_method(request['method'], request['interface'])
                value = method(*request['args'], signature=request['signature'])
                answer({'ok': True, 'value': plain(value)})
        except dbus.exceptions.DBusException as error:
            text = error.get_dbus_message()
            answer({'ok': True, 'error': error.get_dbus_name() + (': ' + text if text else '')})

    serve(command)


if __name__ == '__main__':
    main()
