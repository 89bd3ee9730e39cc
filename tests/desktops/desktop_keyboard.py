#!/usr/bin/python3
"""A keyboard for tests in a desktop session: types what its standard input says, one command a
line, into whatever window has the focus, native or XWayland.

    desktop_keyboard.py mutter    through mutter's own remote-desktop interface (GNOME)
    desktop_keyboard.py portal    through the desktop portal's remote-desktop permission, for a
                                  desktop that grants it without asking (KDE Plasma)

Commands:
    tap KEYSYM     press and release the key of the keysym (e.g. 4, Escape, Insert)
    down KEYSYM    press it;  up KEYSYM   release it

Prints "ready" once it can type, then "ok" or "error ..." for each command. Each key is sent once
the one before was answered, so keys reach the desktop in order. Its session ends with standard
input.
"""
import random
import sys

import gi

gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gio, GLib  # noqa: E402

MUTTER = "org.gnome.Mutter.RemoteDesktop"
PORTAL = "org.freedesktop.portal.Desktop"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
REMOTE = "org.freedesktop.portal.RemoteDesktop"


def call(bus, service, path, interface, method, arguments, reply="()"):
    return bus.call_sync(service, path, interface, method, arguments, GLib.VariantType(reply),
                         Gio.DBusCallFlags.NONE, 10000, None).unpack()


class MutterKeyboard:
    def __init__(self, bus):
        self.bus = bus
        (self.session,) = call(bus, MUTTER, "/org/gnome/Mutter/RemoteDesktop", MUTTER, "CreateSession", None,
                               "(o)")
        call(bus, MUTTER, self.session, MUTTER + ".Session", "Start", None)

    def key(self, keysym, down):
        call(self.bus, MUTTER, self.session, MUTTER + ".Session", "NotifyKeyboardKeysym",
             GLib.Variant("(ub)", (keysym, down)))

    def close(self):
        call(self.bus, MUTTER, self.session, MUTTER + ".Session", "Stop", None)


class PortalKeyboard:
    def __init__(self, bus):
        self.bus = bus
        sender = bus.get_unique_name()[1:].replace(".", "_")
        self.sender = sender
        token = "kb%d" % random.randrange(1 << 30)
        results = self.request("CreateSession", lambda options: GLib.Variant(
            "(a{sv})", (dict(options, session_handle_token=GLib.Variant("s", token)),)))
        self.session = results["session_handle"]
        self.request("SelectDevices", lambda options: GLib.Variant(
            "(oa{sv})", (self.session, dict(options, types=GLib.Variant("u", 1)))))
        results = self.request("Start", lambda options: GLib.Variant("(osa{sv})", (self.session, "", options)))
        if not results.get("devices", 0) & 1:
            raise RuntimeError("the desktop lent no keyboard")

    # Calls a portal method and waits for its Response.
    def request(self, method, arguments):
        token = "kbr%d" % random.randrange(1 << 30)
        path = "%s/request/%s/%s" % (PORTAL_PATH, self.sender, token)
        loop = GLib.MainLoop()
        answer = {}

        def response(_bus, _sender, _path, _interface, _signal, parameters):
            answer["code"], answer["results"] = parameters.unpack()
            loop.quit()

        subscription = self.bus.signal_subscribe(PORTAL, "org.freedesktop.portal.Request", "Response", path, None,
                                                 Gio.DBusSignalFlags.NO_MATCH_RULE, response)
        self.bus.call_sync(PORTAL, PORTAL_PATH, REMOTE, method,
                           arguments({"handle_token": GLib.Variant("s", token)}), None,
                           Gio.DBusCallFlags.NONE, 10000, None)
        GLib.timeout_add(60000, loop.quit)
        loop.run()
        self.bus.signal_unsubscribe(subscription)
        if answer.get("code") != 0:
            raise RuntimeError("%s answered %s" % (method, answer.get("code")))
        return answer["results"]

    def key(self, keysym, down):
        call(self.bus, PORTAL, PORTAL_PATH, REMOTE, "NotifyKeyboardKeysym",
             GLib.Variant("(oa{sv}iu)", (self.session, {}, keysym, 1 if down else 0)))

    def close(self):
        call(self.bus, PORTAL, self.session, "org.freedesktop.portal.Session", "Close", None)


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in ("mutter", "portal"):
        sys.stderr.write("usage: desktop_keyboard.py mutter|portal\n")
        return 2
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    try:
        keyboard = MutterKeyboard(bus) if sys.argv[1] == "mutter" else PortalKeyboard(bus)
    except (GLib.Error, RuntimeError, KeyError) as error:
        print("error %s" % error, flush=True)
        return 1
    print("ready", flush=True)

    def key(name, down):
        keysym = Gdk.keyval_from_name(name)
        if keysym in (0, 0xFFFFFF):
            raise ValueError("unknown keysym " + name)
        keyboard.key(keysym, down)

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
        keyboard.close()
    except GLib.Error:
        pass
    return 0


sys.exit(main())
