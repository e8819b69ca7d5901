"""The Windows build of the game under Wine, on a real X server with openbox: Wine shows Windows
windows as X11 windows, so the pointer and keys go through xdotool and the X server, what is on
screen is read back by OCR, and what Windows itself knows of a window (maximized, outer bounds,
work area) comes from a small Win32 probe run beside the game."""
import os
import re
import subprocess
import tempfile
import unittest

import ocr
from support import apart_from_a_double_click, wait_for
from xsession import XSession

GAME = os.environ["GAME"]
PROBE = os.environ["PROBE"]
WINE = os.environ["WINE"]
# The designed restored bounds of the main window, frame included.
DESIGNED_BOUNDS = (215, 83, 928, 480)
# Window styles, as Windows reports them.
WS_THICKFRAME = 0x00040000
WS_MINIMIZEBOX = 0x00020000
WS_MAXIMIZEBOX = 0x00010000
WS_SYSMENU = 0x00080000
WS_EX_DLGMODALFRAME = 0x00000001


def numbers(text):
    return tuple(int(n) for n in text.split(","))


class WineSession(XSession):
    """An X server with openbox and a Wine server of its own, ended with it."""

    def __init__(self):
        super().__init__(window_manager="openbox")
        # A Wine server shows windows on the display it started with: one for this server only.
        self.end_wine()

    def end_wine(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL)

    def close(self):
        self.end_wine()
        super().close()

    def windows_view(self, title, command=()):
        """What Windows knows of the visible window titled title, or None while there is none;
        after the system menu's command ("restore", "maximize") where one is given."""
        result = subprocess.run([WINE, PROBE, title, *command], env=self.env, capture_output=True,
                                text=True)
        if result.returncode != 0:
            return None
        fields = dict(field.split("=", 1) for field in result.stdout.split())
        return {"maximized": fields["maximized"] == "1", "foreground": fields["foreground"] == "1",
                "bounds": numbers(fields["bounds"]), "client": numbers(fields["client"]),
                "work": numbers(fields["work"]), "style": int(fields["style"], 16),
                "exstyle": int(fields["exstyle"], 16)}

    def press(self, title, key):
        """Types key once Windows has made the window titled title the foreground one, which
        takes the keys: sent before then, it could reach nothing."""
        wait_for(lambda: (self.windows_view(title) or {}).get("foreground"), timeout=20,
                 what=f"'{title}' to take the keys")
        self.x("xdotool", "key", "--clearmodifiers", key, check=True)

    def readings(self, window_id):
        """The text of a window as OCR reads it from one screenshot."""
        with tempfile.TemporaryDirectory() as scratch:
            shot = os.path.join(scratch, "window.png")
            self.x("import", "-window", str(window_id), shot, check=True)
            return ocr.readings(shot)

    def pixels(self, x, y, width, height):
        """The screen's pixels in that rectangle, as bytes."""
        return subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
                               "rgb:-"], env=self.env, capture_output=True, check=True).stdout


class Game:
    def __init__(self, session):
        self.session = session
        self.process = session.start(WINE, GAME)

    def wait_exit(self, timeout=20):
        self.process.wait(timeout=timeout)
        return self.process.returncode

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class UnderWine(unittest.TestCase):
    def setUp(self):
        self.session = WineSession()
        self.addCleanup(self.session.close)
        self.game = Game(self.session)
        self.addCleanup(self.game.kill)

    def greeting(self):
        """The greeting comes first and alone; returns its window."""
        # A cold Wine takes a few seconds to start the game.
        box = self.session.wait_window("Project1", timeout=60)
        self.assertEqual(self.session.visible_windows("Form1"), [])
        return box

    def main_window(self):
        form = self.session.wait_window("Form1", timeout=20)
        wait_for(lambda: (self.session.windows_view("Form1") or {}).get("maximized"),
                 timeout=20, what="the main window to be maximized")
        return form

    def farewell_counts(self):
        """The counts OCR reads in the farewell."""
        box = self.session.wait_window("Project1")
        counts = wait_for(lambda: {int(n) for text in self.session.readings(box)
                                   for n in re.findall(r"kliknul\s*(\d+)\s*x", text)},
                          what="the farewell to be readable")
        return counts

    def test_greeting_then_maximized_window_then_enter_ends_with_one(self):
        box = self.greeting()
        texts = wait_for(lambda: [t for t in self.session.readings(box) if "zahrajem" in t],
                         what="the greeting to be readable")
        self.assertIn(["OK"], [re.findall(r"\bOK\b", text) for text in texts], texts)
        view = self.session.windows_view("Project1")
        x, y, width, height = view["bounds"]
        wx, wy, wwidth, wheight = view["work"]
        self.assertLessEqual(abs((2 * x + width) - (2 * wx + wwidth)), 2, view)
        self.assertLessEqual(abs((2 * y + height) - (2 * wy + wheight)), 2, view)

        self.assertBoxFrame(view)

        self.session.press("Project1", "Return")
        self.main_window()
        # Maximized over the work area: its client area spans it, below the caption.
        view = self.session.windows_view("Form1")
        client, work = view["client"], view["work"]
        self.assertEqual((client[0], client[2], client[1] + client[3]),
                         (work[0], work[2], work[1] + work[3]), view)
        # A main window sizes, minimizes and maximizes.
        for style in (WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX):
            self.assertTrue(view["style"] & style, f"{view['style']:08x} lacks {style:08x}")
        # Button1 holds the focus: Enter clicks it.
        self.session.press("Form1", "Return")
        counts = self.farewell_counts()
        self.assertIn(1, counts)
        self.assertBoxFrame(self.session.windows_view("Project1"))
        self.session.press("Project1", "Return")
        self.assertEqual(self.game.wait_exit(), 0)

    def assertBoxFrame(self, view):
        """A message box as Windows' own: a fixed dialog frame with no icon in its caption, and
        a close button alone."""
        style, exstyle = view["style"], view["exstyle"]
        for unwanted in (WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX):
            self.assertFalse(style & unwanted, f"style {style:08x} has {unwanted:08x}")
        self.assertTrue(style & WS_SYSMENU, f"style {style:08x}: no close button")
        self.assertTrue(exstyle & WS_EX_DLGMODALFRAME, f"exstyle {exstyle:08x}: no dialog frame")

    def test_restore_gives_the_designed_outer_bounds(self):
        self.greeting()
        self.session.press("Project1", "Return")
        self.main_window()
        for attempt in range(1, 4):
            # As the Restore and Maximize of the window's system menu do.
            view = self.session.windows_view("Form1", ["restore"])
            self.assertFalse(view["maximized"])
            self.assertEqual(view["bounds"], DESIGNED_BOUNDS, f"restore {attempt}")
            self.assertTrue(self.session.windows_view("Form1", ["maximize"])["maximized"])
        self.session.press("Form1", "alt+F4")
        self.assertEqual(self.game.wait_exit(), 0)

    def test_real_clicks_peel_the_pile_to_the_farewell(self):
        self.greeting()
        self.session.press("Project1", "Return")
        self.main_window()
        client = self.session.windows_view("Form1")["client"]
        # Button1's centre, where the designed layout puts it.
        target = (client[0] + 384, client[1] + 200)
        around = (target[0] - 40, target[1] - 16, 81, 33)
        clicks = 0
        while not self.session.visible_windows("Project1"):
            self.assertLess(clicks, 69, "the farewell never came")
            before = self.session.pixels(*around)
            self.session.click(*target)
            clicks += 1
            # What the click uncovered is drawn, or the farewell comes.
            wait_for(lambda: self.session.visible_windows("Project1")
                     or self.session.pixels(*around) != before,
                     what=f"click {clicks} to uncover something")
            # Single clicks, as a player peels the pile.
            apart_from_a_double_click()
        counts = self.farewell_counts()
        self.assertGreater(clicks, 1, "Button1 was not covered")
        self.assertIn(clicks, counts)
        self.session.press("Project1", "Return")
        self.assertEqual(self.game.wait_exit(), 0)

    def test_alt_f4_on_the_main_window_ends_quietly(self):
        self.greeting()
        self.session.press("Project1", "Escape")
        self.main_window()
        self.session.press("Form1", "alt+F4")
        # A farewell would hold the process in its modal loop.
        self.assertEqual(self.game.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
