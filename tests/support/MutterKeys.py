"""Types keys into a headless mutter through its remote-desktop D-Bus API, for end-to-end tests.

mutter ends a remote-desktop session as soon as its creator leaves the bus, so this one process
holds the session for the whole run. It reads commands from standard input, one a line:
"press KEYSYM", "release KEYSYM" or "key KEYSYM" (both), the keysym as a number (0xff1b).
It prints "ready" once keys can be typed and "done COMMAND" after each command.
"""

import sys

import dbus

SERVICE = "org.gnome.Mutter.RemoteDesktop"
SHIFT_L = 0xFFE1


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
