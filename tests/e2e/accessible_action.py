"""A control pressed through its accessible action, as a screen reader presses it, on the
accessibility bus of a session of the tests' own: run as a program of that session (the bus is
named by its environment), as accessible_action.press does, since a process keeps the first bus
it has reached.

    accessible_action.py ROLE NAME   presses the first control of that role and name of any
                                     program on the bus, shown or not (one under a box may
                                     be out of view to it, and pressed all the same); exits 0
                                     once done, 3 if none is there
"""
import subprocess
import sys

from support import role_of

# How long a press may take on a busy machine, the search of the browser's whole tree included.
TIMEOUT = 60
NOT_THERE = 3


def press(env, role, name):
    """Presses the control with env, the session's environment; returns whether it was there."""
    done = subprocess.run(["/usr/bin/python3", __file__, role, name], env=env, timeout=TIMEOUT,
                          capture_output=True, text=True)
    if done.returncode not in (0, NOT_THERE):
        raise RuntimeError(f"the accessible press of {role} '{name}' failed: {done.stderr}")
    return done.returncode == 0


def _main(role, name):
    import pyatspi

    def wanted(node):
        try:
            return role_of(node) == role and node.name == name
        except Exception:
            return False

    for app in pyatspi.Registry.getDesktop(0):
        if app is None:
            continue
        try:
            control = pyatspi.findDescendant(app, wanted)
        except Exception:
            continue
        if control is None:
            continue
        action = control.queryAction()
        names = [action.getName(index) for index in range(action.nActions)]
        if not names:
            raise SystemExit(f"{role} '{name}' has no action")
        # A button's press, a radio item's click or select: whichever it has first.
        action.doAction(0)
        print(f"did {names[0]} of {names}")
        return 0
    return NOT_THERE


if __name__ == "__main__":
    sys.exit(_main(*sys.argv[1:]))
