#!/usr/bin/python3
"""A keyboard for tests in a GNOME session: types what its standard input says, one command a line,
through mutter's own remote-desktop interface (org.gnome.Mutter.RemoteDesktop on the session
bus), into whatever window has the focus, native or XWayland.

    tap KEYSYM     press and release the key of the keysym (e.g. 4, Escape, Insert)
    down KEYSYM    press it;  up KEYSYM   release it

Prints "ready" once the session is started, then "ok" or "error ..." for each command. The
session ends with standard input.
"""
import sys

import gi

gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gio, GLib  # noqa: E402

SERVICE = "org.gnome.Mutter.RemoteDesktop"


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    try:
        (path,) = bus.call_sync(SERVICE, "/org/gnome/Mutter/RemoteDesktop", SERVICE, "CreateSession",
                                None, GLib.VariantType("(o)"), Gio.DBusCallFlags.NONE, 5000, None).unpack()
        session = Gio.DBusProxy.new_sync(bus, Gio.DBusProxyFlags.NONE, None, SERVICE, path,
                                         SERVICE + ".Session", None)
        session.call_sync("Start", None, Gio.DBusCallFlags.NONE, 5000, None)
    except GLib.Error as error:
        print("error " + error.message, flush=True)
        return 1
    print("ready", flush=True)

    def key(name, down):
        keysym = Gdk.keyval_from_name(name)
        if keysym in (0, 0xFFFFFF):
            raise ValueError("unknown keysym " + name)
        session.call_sync("NotifyKeyboardKeysym", GLib.Variant("(ub)", (keysym, down)),
                          Gio.DBusCallFlags.NONE, 5000, None)

    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        try:
            if words[0] == "tap" and len(words) == 2:
                key(words[1], True)
                key(words[1], False)
            elif words[0] in ("down", "up") and len(words) == 2:
                key(words[1], words[0] == "down")
            else:
                raise ValueError("unknown command " + line.strip())
            print("ok", flush=True)
        except (ValueError, GLib.Error) as error:
            print("error %s" % error, flush=True)
    try:
        session.call_sync("Stop", None, Gio.DBusCallFlags.NONE, 5000, None)
    except GLib.Error:
        pass
    return 0


sys.exit(main())
