"""The real program on a Wayland compositor (Weston), played through the accessibility bus as a
screen reader's user would: at output scale 1, and at 2, where it must draw at the output's scale
rather than be blown up by the compositor. Headless Weston has no keyboard, so the keyboard is
tried on a Weston nested in a private X server, whose seat takes keys typed into its window."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import pyatspi

from test_game import BUTTON1, FAREWELL, GREETING, accessible_tree, find, wait_focus
# The module's accessibility bus, started as the X11 tests start theirs.
from test_game import setUpModule, tearDownModule  # noqa: F401
from support import own_home, wait_for
from xsession import XSession

GAME = os.environ.get("GAME", "build/app/Project1")


class Weston:
    def __init__(self, scale, x_session=None):
        """Headless, or in a window on x_session when given."""
        self.scratch = tempfile.mkdtemp(prefix="weston-")
        outside = x_session.env if x_session else os.environ
        self.env = {k: v for k, v in outside.items() if k != "WAYLAND_DISPLAY"}
        self.env.update(own_home(self.scratch))
        # The nested backend takes its size in output pixels, the headless one in logical ones.
        factor = scale if x_session else 1
        backend = ["--backend=x11-backend.so", "--use-pixman"] if x_session else [
            "--backend=headless-backend.so"]
        self.compositor = subprocess.Popen(
            ["weston", *backend, "--socket=game", f"--width={1280 // factor}",
             f"--height={1024 // factor}", f"--scale={scale}", "--idle-time=0"],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: os.path.exists(os.path.join(self.env["XDG_RUNTIME_DIR"], "game")), what="Weston")

    def start(self, *command):
        env = {k: v for k, v in self.env.items() if k != "DISPLAY"}
        env.update(WAYLAND_DISPLAY="game", QT_QPA_PLATFORM="wayland",
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", WAYLAND_DEBUG="1")
        # The protocol log goes to a file: a full pipe would stall the game mid-play.
        self.log = tempfile.TemporaryFile("w+")
        return subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=self.log)

    def protocol_call(self, request):
        """The string argument of the first such request in the protocol log, or None."""
        found = re.search(rf'{request}\("([^"]*)"\)', read_log(self.log))
        return found and found.group(1)

    def close(self):
        if hasattr(self, "log"):
            self.log.close()
        self.compositor.terminate()
        self.compositor.wait(timeout=10)
        shutil.rmtree(self.scratch, ignore_errors=True)


def read_log(log):
    """All a running program has written so far to log, a temporary file it writes through."""
    # Read through a file description of its own: the program still writes through the other.
    with open(f"/proc/self/fd/{log.fileno()}") as own:
        return own.read()


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    action.doAction(names.index("Press"))


class OnWayland(unittest.TestCase):
    def test_a_whole_game_at_each_output_scale(self):
        for scale in (1, 2):
            with self.subTest(scale=scale):
                weston = Weston(scale)
                self.addCleanup(weston.close)
                game = weston.start(GAME)
                self.addCleanup(game.kill)
                pid = game.pid
                texts = lambda: accessible_tree(pid)

                ok = wait_for(lambda: find(pid, "push button", "OK"), what="the greeting's OK")
                shown = [(role, name) for role, name, showing in texts() if showing]
                self.assertIn(("label", GREETING), shown)
                self.assertNotIn(("frame", "Form1"), shown, "the main window came before the greeting")
                press(ok)

                wait_for(lambda: ("frame", "Form1", True) in texts(), what="the main window")
                button1 = wait_for(lambda: find(pid, "push button", BUTTON1), what="Button1")
                self.assertTrue(button1.getState().contains(pyatspi.STATE_FOCUSABLE))
                press(button1)

                ok = wait_for(lambda: ("label", FAREWELL.format(1), True) in texts()
                              and find(pid, "push button", "OK"), what="the farewell with count 1")
                press(ok)
                self.assertEnded(game, weston, scale)

    def test_button1_holds_the_keyboard_focus(self):
        with XSession(window_manager=None) as x:
            weston = Weston(2, x_session=x)
            self.addCleanup(weston.close)
            # Without a window manager, keys go to the X window under the pointer: Weston's.
            x.x("xdotool", "mousemove", "640", "512", check=True)
            game = weston.start(GAME)
            self.addCleanup(game.kill)
            pid = game.pid
            wait_focus(pid, "push button", "OK")
            x.x("xdotool", "key", "Return", check=True)

            wait_focus(pid, "push button", BUTTON1)
            x.x("xdotool", "key", "Return", check=True)

            wait_for(lambda: ("label", FAREWELL.format(1), True) in accessible_tree(pid),
                     what="the farewell with count 1")
            wait_focus(pid, "push button", "OK")
            x.x("xdotool", "key", "Return", check=True)
            self.assertEnded(game, weston, 2)

    def assertEnded(self, game, weston, scale):
        self.assertEqual(game.wait(timeout=10), 0)
        weston.log.seek(0)
        scales = {line.split("set_buffer_scale(")[1].strip().rstrip(")")
                  for line in weston.log if "set_buffer_scale(" in line}
        self.assertEqual(scales, {str(scale)}, "surfaces not drawn at the output's scale")


if __name__ == "__main__":
    unittest.main(verbosity=2)
