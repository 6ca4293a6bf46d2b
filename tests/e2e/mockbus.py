"""What the mock bus programs of the end-to-end tests share: D-Bus values as
plain JSON values, one JSON line a reply on standard output, and the loop
that takes one JSON command a line from standard input."""
import json
import sys

import dbus


def plain(value):
    if isinstance(value, (dbus.Array, list, tuple, dbus.Struct)):
        return [plain(v) for v in value]
    if isinstance(value, dbus.Dictionary):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.String, dbus.ObjectPath, str)):
        return str(value)
    if isinstance(value, (int, float)):
        return int(value) if isinstance(value, int) else float(value)
    return str(value)


def answer(reply):
    sys.stdout.write(json.dumps(reply) + '\n')
    sys.stdout.flush()


def serve(handle):
    """Hands each JSON line of standard input to `handle` on a GLib main loop,
    after saying it is ready; returns once standard input ends."""
    from gi.repository import GLib
    loop = GLib.MainLoop()

    def command(channel, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        handle(json.loads(line))
        return True

    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, command)
    answer({'ready': True})
    loop.run()
