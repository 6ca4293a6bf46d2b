#!/usr/bin/env python3
"""A mock desktop notification service for the end-to-end tests.

Runs python-dbusmock's notification-daemon template on the bus named by
DBUS_SESSION_BUS_ADDRESS (argv[1]: its capabilities, space-separated).
Writes JSON lines on standard output: {"ready": true} once the service owns
its name and answers, then {"called": method, "args": [...]} for every method
called on it, and {"ok": true} for each command line read from standard
input:
  {"do": "emit", "signal": S, "args": [...]}    the service emits signal S
  {"do": "spoof", "signal": S, "args": [...]}   another program sends S
Exits when standard input closes.
"""
import os
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
import dbusmock.mockobject

from mockbus import answer, plain, serve

NAME = 'org.freedesktop.Notifications'
PATH = '/org/freedesktop/Notifications'
SIGNATURES = {'ActionInvoked': 'us', 'NotificationClosed': 'uu'}



def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    capabilities = sys.argv[1] if len(sys.argv) > 1 else 'actions body'
    bus = dbus.SessionBus()
    other = dbus.SessionBus(private=True)
    service = dbusmock.mockobject.DBusMockObject(
        dbus.service.BusName(NAME, bus, allow_replacement=True, replace_existing=True, do_not_queue=True),
        PATH, NAME, {}, os.devnull, False)
    service.AddTemplate('notification_daemon', {'capabilities': capabilities})
    dbusmock.mockobject.objects[PATH] = service
    service.MethodCalled = lambda method, args: answer({'called': str(method), 'args': plain(args)})
    def command(request):
        what = request['do']
        if what in ('emit', 'spoof'):
            signal, args = request['signal'], request['args']
            if what == 'emit':
                service.EmitSignal(NAME, signal, SIGNATURES[signal], args)
            else:
                message = dbus.lowlevel.SignalMessage(PATH, NAME, signal)
                message.append(*args, signature=SIGNATURES[signal])
                other.send_message(message)
                other.flush()
            answer({'ok': True})

    serve(command)


if __name__ == '__main__':
    main()
