"""Prints the outer size of the focused window, "WIDTHxHEIGHT", as GNOME Shell or KWin pictures
it: the window with whatever frame is drawn around it, the compositor's own included.

Usage: WindowSize.py gnome-shell|kwin FOLDER (FOLDER takes GNOME Shell's picture). KWin must
run with KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1. Exits with 3 where the compositor takes no
pictures of windows.
"""

import os
import struct
import sys

import dbus


def gnome_shell(folder):
    bus = dbus.SessionBus()
    # The shell pictures windows only for the callers it knows.
    bus.request_name("org.gnome.Screenshot")
    shell = dbus.Interface(
        bus.get_object("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot"),
        "org.gnome.Shell.Screenshot")
    path = os.path.join(folder, "window.png")
    ok, name = shell.ScreenshotWindow(True, False, False, path)
    if not ok:
        raise SystemExit("the shell took no picture")
    with open(name, "rb") as picture:
        width, height = struct.unpack(">II", picture.read(24)[16:24])
    return width, height


def kwin():
    bus = dbus.SessionBus()
    shot = dbus.Interface(bus.get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2",
                                         introspect=False), "org.kde.KWin.ScreenShot2")
    read, write = os.pipe()
    try:
        results = shot.CaptureActiveWindow({"include-decoration": dbus.Boolean(True)},
                                           dbus.types.UnixFd(write), signature="a{sv}h")
    except dbus.exceptions.DBusException as error:
        # KWin pictures windows through an effect, which not every compositing mode loads.
        if error.get_dbus_name() == "org.freedesktop.DBus.Error.UnknownObject":
            raise SystemExit(3)
        raise
    os.close(write)
    while os.read(read, 1 << 20):
        pass
    os.close(read)
    return int(results["width"]), int(results["height"])


def main():
    width, height = gnome_shell(sys.argv[2]) if sys.argv[1] == "gnome-shell" else kwin()
    print(f"{width}x{height}")


if __name__ == "__main__":
    main()
