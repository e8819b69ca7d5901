"""The real program on a real X server with a window manager, driven and read from outside only:
pointer and keys through xdotool, windows through the X server and the window manager, texts
through the accessibility bus as a screen reader reads them."""
import os
import re
import signal
import subprocess
import tempfile
import unittest

import pyatspi
from PIL import Image
from gi.repository import GLib

from form import BUTTON1_CENTRE, DECOYS_OVER_BUTTON1_CENTRE
from support import IMPORT, role_of, wait_for
from xsession import XSession

GAME = os.environ.get("GAME", "build/app/Project1")
GREETING = "Ahoj, zahrajem si takovou bezva hru, co tomu říkáš? Já si zatím něco zjistím"
FAREWELL = "Právě jste se proklikal na konec. Přitom jste kliknul {}x :D. NAVIDĚNOU!!!"
# Button1, the bottom of the pile: the first button of that name on the accessibility bus.
BUTTON1 = "Zavřít"
# The titles of the game's windows: its boxes' and its main window's.
GAME_TITLES = ("Project1", "Form1")
# How long the game may outlive its windows: it ends as its main window goes.
EXIT_LIMIT = 5


def accessible_application(pid):
    """The process's root on the accessibility bus, or None while it has not registered."""
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def accessible_tree(pid):
    """(role, name, showing) of every accessible object of the process, depth first."""
    found = []

    def walk(node):
        try:
            showing = node.getState().contains(pyatspi.STATE_SHOWING)
            found.append((role_of(node), node.name, showing))
            for child in node:
                walk(child)
        except Exception:
            pass

    app = accessible_application(pid)
    if app is not None:
        walk(app)
    return found


def find(pid, role, name):
    """The showing accessible object of the process with this role and name, if any."""
    app = accessible_application(pid)
    try:
        return app and pyatspi.findDescendant(
            app, lambda node: role_of(node) == role and node.name == name
            and node.getState().contains(pyatspi.STATE_SHOWING))
    except Exception:
        return None


def wait_focus(pid, role, name, timeout=10.0):
    """Waits for the showing control of this role and name to hold the keyboard focus: a key
    sent before then may reach nothing, where a player would first see the control."""
    def focused():
        node = find(pid, role, name)
        try:
            return node and node.getState().contains(pyatspi.STATE_FOCUSED)
        except Exception:
            return False
    wait_for(focused, timeout, f"{role} '{name}' to hold the keyboard focus")


class Game:
    def __init__(self, session, wrapper=()):
        self.session = session
        self.process = session.start(*wrapper, GAME,
                                     env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        self.pid = self.process.pid
        if wrapper:
            # The game is the wrapper's child, once it runs the game's own binary.
            self.pid = wait_for(lambda: self.wrapped_game(), what="the wrapped game to start")

    def wrapped_game(self):
        """The process id of the wrapper's child that runs the game, or None."""
        pid = self.process.pid
        with open(f"/proc/{pid}/task/{pid}/children") as children:
            for child in children.read().split():
                try:
                    if os.path.samefile(f"/proc/{child}/exe", GAME):
                        return int(child)
                except OSError:
                    continue
        return None

    def texts(self):
        return accessible_tree(self.pid)

    def wait_text(self, role, text):
        wait_for(lambda: any(r == role and n == text and s for r, n, s in self.texts()),
                 what=f"{role} '{text}' on the accessibility bus")

    def wait_focus(self, role, name):
        wait_focus(self.pid, role, name)

    def showing_buttons(self):
        return sum(1 for r, n, s in self.texts() if r == "push button" and s)

    def wait_exit(self, timeout=10):
        """The game's exit code and output, once it has ended with its last window; fails if it
        outlives that by EXIT_LIMIT seconds, sooner than a wait for the process alone would."""
        wait_for(lambda: not any(self.session.visible_windows(title) for title in GAME_TITLES),
                 timeout, "the game's windows to go")
        try:
            self.process.wait(timeout=EXIT_LIMIT)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"{os.path.basename(GAME)} (process {self.pid}) outlived its "
                                 f"windows by {EXIT_LIMIT} s") from None
        out, err = self.process.communicate()
        return self.process.returncode, out, err

    def kill(self):
        if self.pid != self.process.pid:
            # The wrapper may leave its child running when it is killed.
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


ACCESSIBILITY_BUS = None


def setUpModule():
    """One accessibility bus, as a desktop session starts it, found through the session bus by the
    tests and by the game on every private X server alike."""
    global ACCESSIBILITY_BUS
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    ACCESSIBILITY_BUS = subprocess.Popen(
        ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=env,
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def tearDownModule():
    ACCESSIBILITY_BUS.terminate()
    ACCESSIBILITY_BUS.wait()


class Alerts:
    """What a screen reader hears: the texts of every alert as it comes up."""

    def __init__(self):
        self.heard = []
        pyatspi.Registry.registerEventListener(self.on_activate, "window:activate")

    def on_activate(self, event):
        try:
            if role_of(event.source) == "alert":
                self.heard.append([child.name for child in event.source
                                   if role_of(child) == "label"])
        except Exception:
            pass

    def wait(self, text):
        context = GLib.MainContext.default()
        wait_for(lambda: context.iteration(False) or [text] in self.heard,
                 what=f"an alert reading '{text}', heard {self.heard}")

    def close(self):
        pyatspi.Registry.deregisterEventListener(self.on_activate, "window:activate")


class GameTestCase(unittest.TestCase):
    WINDOW_MANAGER = "openbox"
    # Where the main window is maximized to, where not the whole work area.
    MONITOR = None

    @classmethod
    def setUpClass(cls):
        cls.session = XSession(window_manager=cls.WINDOW_MANAGER)

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def start(self):
        game = Game(self.session)
        self.addCleanup(game.kill)
        return game

    def greet(self, game, read=True):
        """Waits for the greeting, checks that it comes alone, and returns its window once it has
        the keyboard focus and its OK holds it: keys typed then reach it."""
        box = self.session.wait_window("Project1")
        self.assertEqual(self.session.visible_windows("Form1"), [])
        if read:
            game.wait_text("label", GREETING)
        game.wait_focus("push button", "OK")
        # Without a manager to activate it, the box takes the input focus itself.
        holder = "getactivewindow" if self.WINDOW_MANAGER else "getwindowfocus"
        wait_for(lambda: self.session.x("xdotool", holder).strip() == str(box),
                 what="the greeting to take the focus by itself")
        return box

    def farewell(self, game, clicks):
        """Waits for the farewell with that many clicks, and returns its window once its OK holds
        the keyboard focus."""
        box = self.session.wait_window("Project1")
        game.wait_text("label", FAREWELL.format(clicks))
        game.wait_focus("push button", "OK")
        return box

    def main_window(self, game):
        """Waits for the main window to be maximized and active, and returns it once Button1
        holds the keyboard focus."""
        form = self.session.wait_window("Form1")
        wait_for(lambda: self.session.maximized(form, self.MONITOR),
                 what=f"the main window to be maximized, not {self.session.outer_geometry(form)} "
                      f"in the work area {self.MONITOR or self.session.work_area()}, "
                      f"{self.session.prop(form, '_NET_WM_STATE').strip()}")
        wait_for(lambda: self.session.x("xdotool", "getactivewindow").strip() == str(form),
                 what="the main window to be active")
        game.wait_focus("push button", BUTTON1)
        return form

    def press_ok(self, box):
        x, y, width, height = self.session.client_geometry(box)
        self.session.click(x + width // 2, y + height - 12 - 11)


class UnderEachWindowManager:
    """What depends on the window manager, run once under each of them (the classes below)."""

    def test_greeting_centred_and_focused_then_window_maximized(self):
        game = self.start()
        box = self.greet(game, read=False)
        area = self.session.work_area()

        def off_centre():
            x, y, width, height = self.session.outer_geometry(box)
            return max(abs(2 * x + width - 2 * area[0] - area[2]),
                       abs(2 * y + height - 2 * area[1] - area[3]))
        # The manager may publish the frame only once the box is mapped; the box then re-centres.
        wait_for(lambda: off_centre() <= 2, timeout=5,
                 what=f"the greeting frame {self.session.outer_geometry(box)} to be centred on "
                      f"the work area {area}")
        # Into whatever has the focus, as a player would type: the greeting, not activated first.
        self.session.x("xdotool", "key", "Return", check=True)
        self.main_window(game)
        wait_for(lambda: game.showing_buttons() == 69, what="the 69 buttons on screen")

    def test_restore_gives_the_designed_outer_bounds_every_time(self):
        game = self.start()
        self.greet(game, read=False)
        self.session.x("xdotool", "key", "Return", check=True)
        form = self.main_window(game)
        state = lambda: self.session.prop(form, "_NET_WM_STATE")
        for attempt in range(1, 6):
            self.session.x("wmctrl", "-i", "-r", hex(form), "-b",
                           "remove,maximized_vert,maximized_horz", check=True)
            wait_for(lambda: "MAXIMIZED" not in state(), what="the window to be restored")
            # The manager's answers settle; then the bounds must be the designed ones, and stay so.
            wait_for(lambda: self.session.outer_geometry(form) == (215, 83, 928, 480),
                     timeout=5, what=f"the designed bounds on restore {attempt}, "
                                     f"not {self.session.outer_geometry(form)} (client "
                                     f"{self.session.client_geometry(form)}, frame "
                                     f"{self.session.frame_extents(form)})")
            self.session.x("wmctrl", "-i", "-r", hex(form), "-b",
                           "add,maximized_vert,maximized_horz", check=True)
            wait_for(lambda: self.session.maximized(form), what="the window to be maximized again")

    def test_the_managers_close_ends_the_game_quietly(self):
        game = self.start()
        self.greet(game, read=False)
        self.session.x("xdotool", "key", "Escape", check=True)
        self.session.wm_close(self.main_window(game))
        # A farewell would hold the process in its modal loop.
        self.assertEqual(game.wait_exit()[0], 0)


class Openbox(UnderEachWindowManager, GameTestCase):
    WINDOW_MANAGER = "openbox"


class Metacity(UnderEachWindowManager, GameTestCase):
    WINDOW_MANAGER = "metacity"


class Xfwm4(UnderEachWindowManager, GameTestCase):
    WINDOW_MANAGER = "xfwm4"


class KWin(UnderEachWindowManager, GameTestCase):
    WINDOW_MANAGER = "kwin"


class Marco(UnderEachWindowManager, GameTestCase):
    WINDOW_MANAGER = "marco"


class Muffin(UnderEachWindowManager, GameTestCase):
    WINDOW_MANAGER = "muffin"


class Fluxbox(UnderEachWindowManager, GameTestCase):
    WINDOW_MANAGER = "fluxbox"


class IceWM(UnderEachWindowManager, GameTestCase):
    WINDOW_MANAGER = "icewm"


class Pekwm(UnderEachWindowManager, GameTestCase):
    WINDOW_MANAGER = "pekwm"


class Fvwm(UnderEachWindowManager, GameTestCase):
    WINDOW_MANAGER = "fvwm"


class Fvwm3(UnderEachWindowManager, GameTestCase):
    WINDOW_MANAGER = "fvwm3"


class WindowMaker(UnderEachWindowManager, GameTestCase):
    WINDOW_MANAGER = "wmaker"


class Blackbox(UnderEachWindowManager, GameTestCase):
    WINDOW_MANAGER = "blackbox"


class TwoMonitors(GameTestCase):
    """One X screen split into two monitors side by side: the game keeps to the first."""
    MONITOR = (0, 0, 1280, 1024)

    @classmethod
    def setUpClass(cls):
        cls.session = XSession(width=2560, height=1024, window_manager="openbox",
                               monitors=[("L", 0, 0, 1280, 1024), ("R", 1280, 0, 1280, 1024)])

    def test_greeting_centred_window_maximized_and_restored_on_the_first_monitor(self):
        game = self.start()
        box = self.greet(game, read=False)
        x, y, width, height = self.session.outer_geometry(box)
        self.assertLessEqual(abs(2 * x + width - 1280), 2, (x, y, width, height))
        self.assertLessEqual(abs(2 * y + height - 1024), 2, (x, y, width, height))
        self.session.x("xdotool", "key", "Return", check=True)
        form = self.main_window(game)
        self.assertEqual(self.session.outer_geometry(form), (0, 0, 1280, 1024))
        self.session.x("wmctrl", "-i", "-r", hex(form), "-b",
                       "remove,maximized_vert,maximized_horz", check=True)
        wait_for(lambda: self.session.outer_geometry(form) == (215, 83, 928, 480),
                 what=f"the designed bounds, not {self.session.outer_geometry(form)}")
        self.session.wm_close(form)
        self.assertEqual(game.wait_exit()[0], 0)


class NoWindowManager(GameTestCase):
    """With nothing to maximize or activate windows, the game does both itself."""
    WINDOW_MANAGER = None

    def test_a_whole_game_without_a_window_manager(self):
        game = self.start()
        box = self.greet(game)
        x, y, width, height = self.session.client_geometry(box)
        self.assertLessEqual(abs(2 * x + width - 1280), 2)
        self.assertLessEqual(abs(2 * y + height - 1024), 2)
        self.session.x("xdotool", "key", "Return", check=True)
        form = self.session.wait_window("Form1")
        wait_for(lambda: self.session.client_geometry(form) == (0, 0, 1280, 1024),
                 what="the window to cover the screen")
        wait_for(lambda: self.session.x("xdotool", "getwindowfocus").strip() == str(form),
                 what="the window to take the focus")
        game.wait_focus("push button", BUTTON1)
        self.session.x("xdotool", "key", "Return", check=True)
        self.farewell(game, 1)
        self.session.x("xdotool", "key", "Return", check=True)
        self.assertEqual(game.wait_exit()[0], 0)


def ink(image, box):
    """Width and height of the dark pixels of image within box."""
    region = image.crop(box).convert("L")
    dark = region.point(lambda value: 255 if value < 96 else 0).getbbox()
    return (dark[2] - dark[0], dark[3] - dark[1]) if dark else (0, 0)


class HighDensity(unittest.TestCase):
    """The same game at Xft.dpi 144 and at 96, compared from screenshots: everything grows by 1.5."""

    def look_at(self, dpi, scratch):
        with XSession(window_manager="openbox", xft_dpi=dpi) as session:
            game = Game(session)
            try:
                box = session.wait_window("Project1")
                game.wait_focus("push button", "OK")
                session.x(IMPORT, "-window", str(box), f"{scratch}/box.png", check=True)
                session.key(box, "Return")
                form = session.wait_window("Form1")
                wait_for(lambda: "MAXIMIZED_HORZ" in session.prop(form, "_NET_WM_STATE"),
                         what="the main window to be maximized")
                wait_for(lambda: game.showing_buttons() == 69, what="the buttons on screen")
                session.x(IMPORT, "-window", str(form), f"{scratch}/form.png", check=True)
            finally:
                game.kill()
            scale = dpi / 96
            greeting = Image.open(f"{scratch}/box.png")
            form = Image.open(f"{scratch}/form.png")
            # Button67 at its designed place, inside its bevel.
            button67 = tuple(round(v * scale) for v in (44, 44, 157, 93))
            return {"greeting box": greeting.size,
                    "greeting text": ink(greeting, (0, 0, greeting.size[0], greeting.size[1] // 2)),
                    "Button67 caption": ink(form, button67)}

    def test_144_dpi_is_the_96_dpi_look_scaled(self):
        with tempfile.TemporaryDirectory() as scratch:
            low = self.look_at(96, scratch)
            high = self.look_at(144, scratch)
        for what, size in low.items():
            for low_side, high_side in zip(size, high[what]):
                self.assertGreater(low_side, 0, what)
                # Within 5 %, or two pixels of rounding on small sizes.
                self.assertAlmostEqual(high_side, low_side * 1.5,
                                       delta=max(2, low_side * 1.5 * 0.05),
                                       msg=f"{what}: {size} at 96 dpi, {high[what]} at 144")


class EndToEnd(GameTestCase):
    """The game played through on openbox."""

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
                form = self.main_window(game)
                self.assertIn('"Form1"', self.session.prop(form, "WM_NAME"))
                self.assertIn("Icon (32 x 32)", self.session.x("xprop", "-id", str(form), "_NET_WM_ICON"))
                game.wait_text("frame", "Form1")
                game.wait_text("label", "Vítej...")
                self.assertEqual(game.showing_buttons(), 69)
                self.session.key(form, "alt+F4")
                self.assertEqual(game.wait_exit()[0], 0)

    def test_real_clicks_peel_the_pile_to_the_farewell(self):
        game = self.start()
        self.session.key(self.greet(game), "Return")
        form = self.main_window(game)
        x, y, _, _ = self.session.client_geometry(form)
        for clicks in range(1, DECOYS_OVER_BUTTON1_CENTRE + 1):
            self.session.click(x + BUTTON1_CENTRE[0], y + BUTTON1_CENTRE[1])
            wait_for(lambda: game.showing_buttons() == 69 - clicks, what=f"decoy {clicks} to vanish")
        self.session.click(x + BUTTON1_CENTRE[0], y + BUTTON1_CENTRE[1])
        self.press_ok(self.farewell(game, DECOYS_OVER_BUTTON1_CENTRE + 1))
        self.assertEqual(game.wait_exit(), (0, "", ""))

    def test_screen_readers_hear_the_greeting_and_the_farewell(self):
        alerts = Alerts()
        self.addCleanup(alerts.close)
        game = self.start()
        alerts.wait(GREETING)
        self.session.key(self.greet(game), "Return")
        form = self.main_window(game)
        self.session.key(form, "Return")
        alerts.wait(FAREWELL.format(1))
        self.session.key(self.farewell(game, 1), "Return")
        self.assertEqual(game.wait_exit()[0], 0)

    def test_enter_at_start_ends_the_game_at_once(self):
        game = self.start()
        self.session.key(self.greet(game), "Return")
        form = self.main_window(game)
        self.session.key(form, "Return")
        self.press_ok(self.farewell(game, 1))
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
                close(self.main_window(game))
                # A farewell would hold the process in its modal loop.
                self.assertEqual(game.wait_exit()[0], 0)

    def test_a_whole_game_writes_no_file_and_talks_only_to_the_display(self):
        with tempfile.TemporaryDirectory() as scratch:
            log = os.path.join(scratch, "trace")
            # Stopped only at the calls traced, so that it runs at nearly its own speed.
            game = Game(self.session, wrapper=["strace", "-f", "--seccomp-bpf", "-qq", "-o", log,
                                               "-e", "trace=%file,%network"])
            self.addCleanup(game.kill)
            self.session.key(self.greet(game, read=False), "Return")
            form = self.main_window(game)
            self.session.key(form, "Return")
            self.session.key(self.farewell(game, 1), "Return")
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
    unittest.main(verbosity=2)
