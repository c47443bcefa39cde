"""Types keys and clicks into a headless mutter or GNOME Shell through its remote-desktop D-Bus
API, for end-to-end tests.

mutter ends a remote-desktop session as soon as its creator leaves the bus, so this one process
holds the session for the whole run. It reads commands from standard input, one a line:
"press KEYSYM", "release KEYSYM" or "key KEYSYM" (both), the keysym as a number (0xff1b);
"move X Y", the pointer to a point of the desktop; "click", the left button.
It prints "ready" once keys can be typed and "done COMMAND" after each command.
"""

import os
import sys

import dbus

SERVICE = "org.gnome.Mutter.RemoteDesktop"
SHIFT_L = 0xFFE1
BUTTON_LEFT = 0x110
# The size of the desktop the pointer moves on, as the compositor was started with.
SCREEN = tuple(int(n) for n in os.environ.get("MUTTER_KEYS_SCREEN", "1280x800").split("x"))


def main():
    bus = dbus.SessionBus()
    desktop = dbus.Interface(bus.get_object(SERVICE, "/org/gnome/Mutter/RemoteDesktop"), SERVICE)
    path = desktop.CreateSession()
    session = dbus.Interface(bus.get_object(SERVICE, path), SERVICE + ".Session")
    session.Start()

    def notify(keysym, pressed):
        session.NotifyKeyboardKeysym(dbus.UInt32(keysym), dbus.Boolean(pressed))

    # The virtual keyboard appears with its first key, and that key is not typed: spend it on
    # a key that types nothing.
    notify(SHIFT_L, True)
    notify(SHIFT_L, False)
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        if words == ["click"]:
            session.NotifyPointerButton(dbus.Int32(BUTTON_LEFT), dbus.Boolean(True))
            session.NotifyPointerButton(dbus.Int32(BUTTON_LEFT), dbus.Boolean(False))
            print("done", line.strip(), flush=True)
            continue
        if len(words) == 3 and words[0] == "move":
            # Absolute motion needs a screen-cast stream; a relative one from the bottom-right
            # corner, where the pointer stops, does not. (The top-left corner would open GNOME
            # Shell's overview.)
            session.NotifyPointerMotionRelative(dbus.Double(100000), dbus.Double(100000))
            session.NotifyPointerMotionRelative(dbus.Double(float(words[1]) - SCREEN[0] + 1),
                                                dbus.Double(float(words[2]) - SCREEN[1] + 1))
            print("done", line.strip(), flush=True)
            continue
        if len(words) != 2 or words[0] not in ("press", "release", "key"):
            print("bad command:", line.strip(), file=sys.stderr, flush=True)
            continue
        keysym = int(words[1], 0)
        if words[0] != "release":
            notify(keysym, True)
        if words[0] != "press":
            notify(keysym, False)
        print("done", line.strip(), flush=True)
    session.Stop()


if __name__ == "__main__":
    main()
