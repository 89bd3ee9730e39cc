#!/usr/bin/python3
"""A native GTK editor for tests in a desktop session: one multi-line text field that pastes the
CLIPBOARD on Shift+Insert (as GTK's text views do), and writes its whole text to OUTPUT_FILE after
every change (written beside it and renamed over it, so a reader never sees half a text), and
whether its window is the active one to OUTPUT_FILE.active ("1" or "0") whenever that changes, so
a test knows where the desktop put the focus.

    gtk_editor.py TITLE OUTPUT_FILE

Runs on the session's Wayland display (GDK_BACKEND=wayland); the window's title and Wayland app id
are TITLE.
"""
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: gtk_editor.py TITLE OUTPUT_FILE\n")
        return 2
    title, output = sys.argv[1], sys.argv[2]
    GLib.set_prgname(title)
    window = Gtk.Window(title=title)
    window.set_default_size(500, 300)
    view = Gtk.TextView()
    window.add(view)
    buffer = view.get_buffer()

    def replace(path, text):
        partial = path + ".part"
        with open(partial, "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(partial, path)

    def write(*_):
        replace(output, buffer.get_text(buffer.get_start_iter(), buffer.get_end_iter(), True))

    buffer.connect("changed", write)
    write()
    window.connect("notify::is-active", lambda *_: replace(output + ".active", "1" if window.is_active() else "0"))
    replace(output + ".active", "0")
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    view.grab_focus()
    Gtk.main()
    return 0


sys.exit(main())
