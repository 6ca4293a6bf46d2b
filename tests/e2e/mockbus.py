"""What the mock bus programs of the end-to-end tests share: D-Bus values as
plain JSON values, and one JSON line a reply on standard output."""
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
