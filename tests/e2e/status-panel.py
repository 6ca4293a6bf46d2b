#!/usr/bin/env python3
"""A desktop panel for the end-to-end tests of the helper's status item: a
status notifier host on the session's watcher (a real one, started by the
test) that reads the items' menus with the dbusmenu client library, as GTK
panels do, and clicks their items.

On the bus named by DBUS_SESSION_BUS_ADDRESS. Writes JSON lines on standard
output: {"ready": true} once started, {"signal": name, "args": [...]} for
every signal of the watcher, and one reply for each command line read from
standard input:
  {"do": "host"}                                  registers as the watcher's host
  {"do": "watcher", "property"}                   -> {"ok", "value"}: a property of the watcher
  {"do": "item", "name", "property"}              -> {"ok", "value"}: a property of an item
  {"do": "menu", "name", "path"}                  -> {"ok", "value": [{"id", "label", ...}]}: the
                                                  items of the menu as the client library has them
  {"do": "click", "name", "path", "id"}           the client library sends "clicked" for the item
                                                  with that id, as the panel's widget for it does
Errors come back as {"ok": true, "error": text}. Exits when standard input
closes.
"""
import gi

gi.require_version('Dbusmenu', '0.4')
from gi.repository import Dbusmenu, Gio, GLib  # noqa: E402

from mockbus import answer, serve  # noqa: E402

WATCHER = 'org.kde.StatusNotifierWatcher'
WATCHER_PATH = '/StatusNotifierWatcher'
ITEM = 'org.kde.StatusNotifierItem'
ITEM_PATH = '/StatusNotifierItem'
SHOWN = ('label', 'type', 'enabled', 'toggle-type', 'toggle-state', 'visible')


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    clients = {}   # (name, path) -> the client library's view of that menu
    seen = {}      # (name, path, id) -> the menu item the panel drew for it

    def on_signal(connection, sender, path, interface, name, parameters):
        answer({'signal': name, 'args': parameters.unpack()})

    bus.signal_subscribe(None, WATCHER, None, WATCHER_PATH, None, Gio.DBusSignalFlags.NONE, on_signal)

    def get(name, path, interface, prop):
        reply = bus.call_sync(name, path, 'org.freedesktop.DBus.Properties', 'Get',
                              GLib.Variant('(ss)', (interface, prop)), GLib.VariantType('(v)'),
                              Gio.DBusCallFlags.NONE, 5000, None)
        return reply.unpack()[0]

    def menu_items(name, path):
        key = (name, path)
        if key not in clients:
            clients[key] = Dbusmenu.Client.new(name, path)
        root = clients[key].get_root()
        items = []
        for child in (root.get_children() if root else []):
            seen[(name, path, child.get_id())] = child
            entry = {'id': child.get_id()}
            for prop in SHOWN:
                if child.property_exist(prop):
                    value = child.property_get_variant(prop)
                    entry[prop] = value.unpack()
            items.append(entry)
        return items

    def command(request):
        what = request['do']
        try:
            if what == 'host':
                bus.call_sync(WATCHER, WATCHER_PATH, WATCHER, 'RegisterStatusNotifierHost',
                              GLib.Variant('(s)', (bus.get_unique_name(),)), None, Gio.DBusCallFlags.NONE, 5000, None)
                answer({'ok': True})
            elif what == 'watcher':
                answer({'ok': True, 'value': get(WATCHER, WATCHER_PATH, WATCHER, request['property'])})
            elif what == 'item':
                answer({'ok': True, 'value': get(request['name'], ITEM_PATH, ITEM, request['property'])})
            elif what == 'menu':
                answer({'ok': True, 'value': menu_items(request['name'], request['path'])})
            elif what == 'click':
                item = seen[(request['name'], request['path'], request['id'])]
                item.handle_event('clicked', GLib.Variant('i', 0), 0)
                answer({'ok': True})
        except (GLib.Error, KeyError) as error:
            answer({'ok': True, 'error': str(error)})

    serve(command)


if __name__ == '__main__':
    main()
