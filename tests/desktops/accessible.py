#!/usr/bin/python3
"""What a screen reader sees of the session's windows (AT-SPI), for tests in a desktop session.

    accessible.py lines APP            the names of the list items of APP's windows, one a line
    accessible.py checked APP NAME     "1" when APP's check box NAME is ticked, else "0"
    accessible.py has APP ROLE NAME    "1" when APP shows a ROLE (such as "frame") named NAME

APP is the application's accessible name (Quillbox; xdg-desktop-portal-gnome for GNOME's portal
dialogs). Prints nothing for an application that is not there.
"""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def walk(node, found):
    try:
        found(node)
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None:
                walk(child, found)
    except gi.repository.GLib.Error:
        pass  # a window that went while it was read


def main():
    if len(sys.argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    command, app_name = sys.argv[1], sys.argv[2]
    desktop = Atspi.get_desktop(0)
    apps = [desktop.get_child_at_index(i) for i in range(desktop.get_child_count())]
    apps = [a for a in apps if a is not None and a.get_name() == app_name]
    result = []
    for app in apps:
        if command == "lines":
            walk(app, lambda n: n.get_role_name() == "list item" and result.append(n.get_name()))
        elif command == "checked" and len(sys.argv) == 4:
            walk(app, lambda n: n.get_role_name() == "check box" and n.get_name() == sys.argv[3] and result.append(
                "1" if n.get_state_set().contains(Atspi.StateType.CHECKED) else "0"))
        elif command == "has" and len(sys.argv) == 5:
            walk(app, lambda n: n.get_role_name() == sys.argv[3] and n.get_name() == sys.argv[4] and result.append("1"))
        else:
            sys.stderr.write(__doc__)
            return 2
    if command == "has":
        result = result[:1] or ["0"]
    for line in result:
        print(line)
    return 0


sys.exit(main())
