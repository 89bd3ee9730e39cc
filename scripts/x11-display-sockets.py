#!/usr/bin/env python3
"""Reserves a free X display for a compositor that starts XWayland on sockets handed to it, then
runs the compositor with them.

    x11-display-sockets.py FIRST NUMBER_FILE COMMAND [ARGS...]

Looks from display FIRST upwards for a number with no lock file, takes the lock the way X servers
do (a file created exclusively, holding this process's id, which stays the compositor's), and
listens on the display's two local sockets: the file /tmp/.X11-unix/XN and the abstract one of
the same name. In ARGS, "{fd}" is replaced by the file descriptors of both sockets, each as its own
argument preceded by the argument before it (so "--xwayland-fd {fd}" becomes
"--xwayland-fd 3 --xwayland-fd 4"), and "{display}" by ":N". N is written to NUMBER_FILE first:
the socket file and the lock are removed by the caller (the lock names the compositor's process,
so a later X server treats it as stale once that has ended). Exit 1 when no display is free.
"""
import os
import socket
import sys


def reserve(first):
    os.makedirs("/tmp/.X11-unix", exist_ok=True)
    for number in range(first, first + 200):
        lock = "/tmp/.X%d-lock" % number
        path = "/tmp/.X11-unix/X%d" % number
        try:
            fd = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
        except FileExistsError:
            continue
        os.write(fd, ("%10d\n" % os.getpid()).encode())
        os.close(fd)
        sockets = []
        try:
            if os.path.exists(path):
                os.unlink(path)  # a server that ended without its lock left it behind
            named = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            named.bind(path)
            os.chmod(path, 0o777)
            named.listen(64)
            sockets.append(named)
            abstract = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            abstract.bind("\0" + path)
            abstract.listen(64)
            sockets.append(abstract)
        except OSError:
            for s in sockets:
                s.close()
            os.unlink(lock)
            continue
        return number, sockets
    return None, []


def main():
    if len(sys.argv) < 4:
        sys.stderr.write("usage: x11-display-sockets.py FIRST NUMBER_FILE COMMAND [ARGS...]\n")
        return 2
    number, sockets = reserve(int(sys.argv[1]))
    if number is None:
        sys.stderr.write("x11-display-sockets: no free X display\n")
        return 1
    with open(sys.argv[2], "w") as number_file:
        number_file.write("%d\n" % number)
    arguments = []
    for argument in sys.argv[3:]:
        if argument == "{fd}":
            option = arguments.pop()
            for s in sockets:
                s.set_inheritable(True)
                arguments += [option, str(s.fileno())]
        else:
            arguments.append(argument.replace("{display}", ":%d" % number))
    os.execvp(arguments[0], arguments)
    return 1


sys.exit(main())
