"""The real program on a real X server with a window manager, driven and read from outside only:
pointer and keys through xdotool, windows through the X server and the window manager, texts
through the accessibility bus as a screen reader reads them."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

import pyatspi

from xsession import XSession, wait_for

GAME = os.environ.get("GAME", "build/app/Project1")
GREETING = "Ahoj, zahrajem si takovou bezva hru, co tomu říkáš? Já si zatím něco zjistím"
FAREWELL = "Právě jste se proklikal na konec. Přitom jste kliknul {}x :D. NAVIDĚNOU!!!"
BUTTON1_CENTRE = (384, 200)
DECOYS_OVER_BUTTON1_CENTRE = 4


def accessible_tree(pid):
    """(role, name, showing) of every accessible object of the process, depth first."""
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is None or app.get_process_id() != pid:
                continue
        except Exception:
            continue
        found = []

        def walk(node):
            try:
                showing = node.getState().contains(pyatspi.STATE_SHOWING)
                found.append((node.getRoleName(), node.name, showing))
                for child in node:
                    walk(child)
            except Exception:
                pass

        walk(app)
        return found
    return []


class Game:
    def __init__(self, session, wrapper=()):
        self.session = session
        self.process = session.start(*wrapper, GAME,
                                     env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})

    def texts(self):
        return accessible_tree(self.process.pid)

    def wait_text(self, role, text):
        wait_for(lambda: any(r == role and n == text and s for r, n, s in self.texts()),
                 what=f"{role} '{text}' on the accessibility bus")

    def showing_buttons(self):
        return sum(1 for r, n, s in self.texts() if r == "push button" and s)

    def wait_exit(self, timeout=10):
        self.process.wait(timeout=timeout)
        out, err = self.process.communicate()
        return self.process.returncode, out, err

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class EndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = XSession()
        # The accessibility bus, as a desktop session starts it.
        cls.bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                   env=cls.session.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        cls.bus.terminate()
        cls.bus.wait()
        cls.session.close()

    def start(self):
        game = Game(self.session)
        self.addCleanup(game.kill)
        return game

    def greet(self, game, read=True):
        """Waits for the greeting, checks that it comes alone, and returns its window."""
        box = self.session.wait_window("Project1")
        self.assertEqual(self.session.visible_windows("Form1"), [])
        if read:
            game.wait_text("label", GREETING)
            game.wait_text("push button", "OK")
        return box

    def main_window(self):
        form = self.session.wait_window("Form1")
        wait_for(lambda: "_NET_WM_STATE_MAXIMIZED_HORZ" in self.session.prop(form, "_NET_WM_STATE"),
                 what="the main window to be maximized")
        wait_for(lambda: self.session.x("xdotool", "getactivewindow").strip() == str(form),
                 what="the main window to be active")
        return form

    def press_ok(self, box):
        x, y, width, height = self.session.client_geometry(box)
        self.session.click(x + width // 2, y + height - 12 - 11)

    def test_greeting_first_then_maximized_window(self):
        dismissals = {
            "OK clicked": self.press_ok,
            "Enter": lambda box: self.session.key(box, "Return"),
            "Escape": lambda box: self.session.key(box, "Escape"),
            "close button": self.session.wm_close,
        }
        for how, dismiss in dismissals.items():
            with self.subTest(how):
                game = self.start()
                box = self.greet(game)
                dismiss(box)
                form = self.main_window()
                self.assertIn('"Form1"', self.session.prop(form, "WM_NAME"))
                self.assertIn("Icon (32 x 32)", self.session.x("xprop", "-id", str(form), "_NET_WM_ICON"))
                game.wait_text("frame", "Form1")
                game.wait_text("label", "Vítej...")
                self.assertEqual(game.showing_buttons(), 69)
                self.session.key(form, "alt+F4")
                self.assertEqual(game.wait_exit()[0], 0)

    def test_restoring_gives_the_designed_outer_bounds(self):
        game = self.start()
        self.session.key(self.greet(game), "Return")
        form = self.main_window()
        self.session.x("wmctrl", "-i", "-r", hex(form), "-b",
                       "remove,maximized_vert,maximized_horz", check=True)
        wait_for(lambda: "MAXIMIZED" not in self.session.prop(form, "_NET_WM_STATE"),
                 what="the window to be restored")

        def outer_bounds():
            extents = re.findall(r"\d+", self.session.prop(form, "_NET_FRAME_EXTENTS"))
            left, right, top, bottom = (int(e) for e in extents)
            x, y, width, height = self.session.client_geometry(form)
            return (x - left, y - top, width + left + right, height + top + bottom)

        wait_for(lambda: outer_bounds() == (215, 83, 928, 480),
                 what="the designed bounds 215, 83, 928 x 480")

    def test_real_clicks_peel_the_pile_to_the_farewell(self):
        game = self.start()
        self.session.key(self.greet(game), "Return")
        form = self.main_window()
        x, y, _, _ = self.session.client_geometry(form)
        for clicks in range(1, DECOYS_OVER_BUTTON1_CENTRE + 1):
            self.session.click(x + BUTTON1_CENTRE[0], y + BUTTON1_CENTRE[1])
            wait_for(lambda: game.showing_buttons() == 69 - clicks, what=f"decoy {clicks} to vanish")
        self.session.click(x + BUTTON1_CENTRE[0], y + BUTTON1_CENTRE[1])
        box = self.session.wait_window("Project1")
        game.wait_text("label", FAREWELL.format(DECOYS_OVER_BUTTON1_CENTRE + 1))
        self.press_ok(box)
        self.assertEqual(game.wait_exit(), (0, "", ""))

    def test_enter_at_start_ends_the_game_at_once(self):
        game = self.start()
        self.session.key(self.greet(game), "Return")
        form = self.main_window()
        self.session.key(form, "Return")
        box = self.session.wait_window("Project1")
        game.wait_text("label", FAREWELL.format(1))
        self.press_ok(box)
        self.assertEqual(game.wait_exit()[0], 0)

    def test_closing_the_main_window_shows_no_farewell(self):
        closers = {
            "Alt+F4": lambda form: self.session.key(form, "alt+F4"),
            "close button": self.session.wm_close,
        }
        for how, close in closers.items():
            with self.subTest(how):
                game = self.start()
                self.session.key(self.greet(game), "Escape")
                close(self.main_window())
                # A farewell would hold the process in its modal loop.
                self.assertEqual(game.wait_exit()[0], 0)

    def test_a_whole_game_writes_no_file_and_talks_only_to_the_display(self):
        with tempfile.TemporaryDirectory() as scratch:
            log = os.path.join(scratch, "trace")
            game = Game(self.session, wrapper=["strace", "-f", "-qq", "-o", log,
                                               "-e", "trace=%file,%network"])
            self.addCleanup(game.kill)
            self.session.key(self.greet(game, read=False), "Return")
            self.session.key(self.main_window(), "Return")
            box = self.session.wait_window("Project1")
            self.session.key(box, "Return")
            self.assertEqual(game.wait_exit()[0], 0)
            with open(log) as trace:
                calls = trace.read().splitlines()
        display = "/tmp/.X11-unix/X" + self.session.display.lstrip(":")
        bus = os.environ.get("DBUS_SESSION_BUS_ADDRESS", "")
        writes = [c for c in calls if re.search(r"\bopen(at)?\(.*O_(WRONLY|RDWR|CREAT)", c)
                  and "= -1" not in c and "/dev/" not in c]
        writes += [c for c in calls if re.search(r"\b(creat|rename|renameat2?|unlink|unlinkat|mkdir|mkdirat)\(", c)
                   and "= -1" not in c]
        self.assertEqual(writes, [])
        self.assertTrue(any(display in call for call in calls), "the trace saw no display")
        for call in calls:
            if re.search(r"\bconnect\(", call) and "= -1" not in call:
                path = re.search(r'sun_path=(?:@)?"([^"]*)"', call)
                self.assertTrue(path and (path.group(1) == display or path.group(1) in bus
                                          or "at-spi" in path.group(1)), call)
            self.assertNotRegex(call, r"\b(bind|listen)\(")
            self.assertNotIn("AF_INET", call)


if __name__ == "__main__":
    unittest.main(verbosity=2, argv=sys.argv[:1])
