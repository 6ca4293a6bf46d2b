#!/usr/bin/env python3
"""A desktop notification service for the end-to-end tests.

Owns org.freedesktop.Notifications on the bus named by
DBUS_SESSION_BUS_ADDRESS (argv[1]: its capabilities, space-separated) and
answers as the desktop's notification protocol says: "Notify" with a nonzero
replaces_id gets that same id back, else the next id; "CloseNotification"
of a notification it showed emits NotificationClosed with reason 3.
Writes JSON lines on standard output: {"ready": true} once the service owns
its name and answers, then {"called": method, "args": [...]} for every method
called on it, and {"ok": true} for each command line read from standard
input:
  {"do": "emit", "signal": S, "args": [...]}    the service emits signal S
  {"do": "spoof", "signal": S, "args": [...]}   another program sends S
  {"do": "hold"}      from now on the answers to "Notify" wait (and those
                      to "GetCapabilities" too with "capabilities": true)
  {"do": "release"}   answers the held ones, in order, and later ones at once
What it sends (signals and answers) leaves in the order of the commands.
It takes the name over from a service that has it, and lets the next one
take it over likewise. Exits when standard input closes.
"""
import sys

import dbus
import dbus.mainloop.glib
import dbus.service

from mockbus import answer, plain, serve

NAME = 'org.freedesktop.Notifications'
PATH = '/org/freedesktop/Notifications'
SIGNATURES = {'ActionInvoked': 'us', 'NotificationClosed': 'uu'}


class Service(dbus.service.Object):
    def __init__(self, name, capabilities):
        super().__init__(name, PATH)
        self.capabilities = capabilities
        self.next_id = 1
        self.holding = False
        self.holding_capabilities = False
        self.held = []

    @staticmethod
    def called(method, args):
        answer({'called': method, 'args': plain(args)})

    @dbus.service.method(NAME, in_signature='', out_signature='as',
                         async_callbacks=('reply', 'error'))
    def GetCapabilities(self, reply, error):
        self.called('GetCapabilities', [])
        capabilities = dbus.Array(self.capabilities, signature='s')
        if self.holding_capabilities:
            self.held.append(lambda: reply(capabilities))
        else:
            reply(capabilities)

    @dbus.service.method(NAME, in_signature='', out_signature='ssss')
    def GetServerInformation(self):
        self.called('GetServerInformation', [])
        return ('calvora-test-notifications', 'calvora tests', '1.0', '1.2')

    @dbus.service.method(NAME, in_signature='susssasa{sv}i', out_signature='u',
                         async_callbacks=('reply', 'error'))
    def Notify(self, app_name, replaces_id, icon, summary, body, actions, hints, timeout, reply, error):
        self.called('Notify', [app_name, replaces_id, icon, summary, body, actions, hints, timeout])
        if replaces_id:
            id = replaces_id
        else:
            id = self.next_id
            self.next_id += 1
        if self.holding:
            self.held.append(lambda: reply(dbus.UInt32(id)))
        else:
            reply(dbus.UInt32(id))

    @dbus.service.method(NAME, in_signature='u', out_signature='')
    def CloseNotification(self, id):
        self.called('CloseNotification', [id])
        if 0 < id < self.next_id:
            self.NotificationClosed(id, 3)

    @dbus.service.signal(NAME, signature='us')
    def ActionInvoked(self, id, action_key):
        pass

    @dbus.service.signal(NAME, signature='uu')
    def NotificationClosed(self, id, reason):
        pass


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    capabilities = (sys.argv[1] if len(sys.argv) > 1 else 'actions body').split()
    bus = dbus.SessionBus()
    other = dbus.SessionBus(private=True)
    service = Service(
        dbus.service.BusName(NAME, bus, allow_replacement=True, replace_existing=True, do_not_queue=True),
        capabilities)

    def command(request):
        what = request['do']
        if what == 'emit':
            getattr(service, request['signal'])(*request['args'])
        elif what == 'spoof':
            signal, args = request['signal'], request['args']
            message = dbus.lowlevel.SignalMessage(PATH, NAME, signal)
            message.append(*args, signature=SIGNATURES[signal])
            other.send_message(message)
            other.flush()
        elif what == 'hold':
            service.holding = True
            service.holding_capabilities = bool(request.get('capabilities'))
        elif what == 'release':
            service.holding = service.holding_capabilities = False
            held, service.held = service.held, []
            for reply in held:
                reply()
        bus.flush()
        answer({'ok': True})

    serve(command)


if __name__ == '__main__':
    main()
