"""The Windows build of the game under Wine, on a real X server with openbox: Wine shows Windows
windows as X11 windows, so the pointer and keys go through xdotool and the X server, what is on
screen is read back by OCR, what Windows itself knows of a window (maximized, outer bounds,
work area) comes from a small Win32 probe run beside the game, and what a screen reader reads of
it through MSAA from another."""
import os
import re
import struct
import subprocess
import tempfile
import unittest
from xml.etree import ElementTree

import ocr
from support import IMPORT, apart_from_a_double_click, wait_for
from winesession import WINE, WineSession, probed

GAME = os.environ["GAME"]
PROBE = os.environ["PROBE"]
ACCESSIBILITY_PROBE = os.environ["ACCESSIBILITY_PROBE"]
# How long the game may outlive its last window, in seconds: it ends as the window goes.
EXIT_LIMIT = 5
# The titles of the game's windows: its boxes' and its main window's.
GAME_TITLES = ("Project1", "Form1")
# The designed restored bounds of the main window, frame included, at 96 dpi.
DESIGNED_BOUNDS = (215, 83, 928, 480)
# Window styles, as Windows reports them.
WS_THICKFRAME = 0x00040000
WS_MINIMIZEBOX = 0x00020000
WS_MAXIMIZEBOX = 0x00010000
WS_SYSMENU = 0x00080000
WS_EX_DLGMODALFRAME = 0x00000001


# Button styles, as Windows reports them: what a screen reader would announce each as.
BS_TYPEMASK = 0xF
PUSH_BUTTONS = (0x0, 0x1)  # BS_PUSHBUTTON, BS_DEFPUSHBUTTON
BS_DEFPUSHBUTTON = 0x1
BS_GROUPBOX = 0x7
BS_AUTORADIOBUTTON = 0x9
# MSAA states.
STATE_SYSTEM_INVISIBLE = 0x8000
GREETING = "Ahoj, zahrajem si takovou bezva hru, co tomu říkáš? Já si zatím něco zjistím"
ITEMS = ["jsem pako", "blbec", "osel", "co se děje?", "nevím si rady", "asi se zblázním", "kokot",
         "balim to tu !!!!", "Alt+F4", "nazdar!!!", "hurá, už vím", "mám to!"]


def resource(path, kind, number):
    """The data of the resource of that type and number in the Windows program at path, in its
    first language, read from the PE file as Windows reads it; None if there is none."""
    with open(path, "rb") as program:
        image = program.read()

    def word(at):
        return struct.unpack_from("<H", image, at)[0]

    def dword(at):
        return struct.unpack_from("<I", image, at)[0]

    header = dword(0x3C)
    if image[:2] != b"MZ" or image[header:header + 4] != b"PE\0\0":
        raise AssertionError(f"{path} is no PE file")
    sections, optional_size = word(header + 6), word(header + 20)
    optional = header + 24
    # The data directories follow the optional header's fixed part, longer in PE32+; the
    # resources' is the third.
    directories = optional + (112 if word(optional) == 0x20B else 96)
    resources_rva = dword(directories + 2 * 8)
    table = optional + optional_size

    def offset(rva):
        for section in range(table, table + 40 * sections, 40):
            start, size, raw = dword(section + 12), dword(section + 16), dword(section + 20)
            if start <= rva < start + size:
                return raw + rva - start
        raise AssertionError(f"RVA {rva:#x} in no section of {path}")

    root = offset(resources_rva)

    def entries(directory):
        named, numbered = word(directory + 12), word(directory + 14)
        for entry in range(directory + 16, directory + 16 + 8 * (named + numbered), 8):
            yield dword(entry), dword(entry + 4)

    def below(directory, wanted):
        """Where the entry numbered wanted leads (wanted None: the first entry), or None."""
        for name, target in entries(directory):
            if wanted is None or name == wanted:
                return root + (target & 0x7FFFFFFF), bool(target & 0x80000000)
        return None

    level = root
    for wanted in (kind, number, None):
        found = below(level, wanted)
        if found is None:
            return None
        level, is_directory = found
        if is_directory != (wanted is not None):
            raise AssertionError(f"the resource tree of {path} is malformed")
    data, size = dword(level), dword(level + 4)
    return image[offset(data):offset(data) + size]


class Accessible:
    """One object of what MSAA gives of a window, with the window behind it."""

    def __init__(self, line):
        depth, self.window_class, style, state, self.name = line.split("\t", 4)
        self.depth, self.style, self.state = int(depth), int(style, 16), int(state, 16)

    def is_button(self, kinds):
        return self.window_class.lower() == "button" and self.style & BS_TYPEMASK in kinds

    def __repr__(self):
        return f"{self.depth} {self.window_class} {self.style:08x} {self.state:x} {self.name}"


class GameSession(WineSession):
    # The game's process, once started.
    game = None

    def wait_window(self, name, timeout=10.0):
        """The id of the game's window titled name, once it is shown; fails at once when the game
        has ended, or shows a window under a title none of its windows has: a window that is not
        there yet would then never come."""
        def shown():
            if self.game.poll() is not None:
                raise AssertionError(f"the game ended (exit code {self.game.returncode}) before "
                                     f"its window '{name}' came")
            windows = self.shown_by(self.game)
            strays = sorted(title for title in windows.values() if title not in GAME_TITLES)
            if strays:
                raise AssertionError(f"the game shows {strays} where its window '{name}' was "
                                     f"awaited; its windows are titled {list(GAME_TITLES)}")
            return [window for window, title in windows.items() if title == name]
        return wait_for(shown, timeout, f"window '{name}'")[0]

    def windows_view(self, title, command=()):
        return super().windows_view(PROBE, title, command)

    def accessible(self, title):
        """What MSAA gives of the visible window titled title, depth first, and the index of the
        object with the keyboard focus (-1: none); None while there is no such window."""
        result = probed([WINE, ACCESSIBILITY_PROBE, title], self.env,
                        f"the window '{title}' through MSAA")
        if result.returncode != 0:
            return None
        lines = result.stdout.decode("utf-8").splitlines()
        focus = int(lines[-1].split("\t")[1])
        return [Accessible(line) for line in lines[:-1]], focus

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
            self.x(IMPORT, "-window", str(window_id), shot, check=True)
            return ocr.readings(shot)

    def pixels(self, x, y, width, height):
        """The screen's pixels in that rectangle, as bytes."""
        return subprocess.run([IMPORT, "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
                               "rgb:-"], env=self.env, capture_output=True, check=True).stdout


class Game:
    def __init__(self, session):
        self.session = session
        self.process = session.game = session.start(WINE, GAME)

    def wait_exit(self):
        """The game's exit code, once it has ended with its last window; fails, naming what is
        left of it, if it outlives that by EXIT_LIMIT seconds."""
        wait_for(lambda: not any(self.session.visible_windows(title)
                                 for title in GAME_TITLES), timeout=20,
                 what="the game's windows to go")
        try:
            return self.process.wait(timeout=EXIT_LIMIT)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"{os.path.basename(GAME)} (process {self.process.pid}) "
                                 f"outlived its windows by {EXIT_LIMIT} s") from None

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=EXIT_LIMIT)


# What the manifest's elements are named.
ASSEMBLY = "{urn:schemas-microsoft-com:asm.v1}"
SETTINGS = ("{urn:schemas-microsoft-com:asm.v3}application/"
            "{urn:schemas-microsoft-com:asm.v3}windowsSettings/")
RT_MANIFEST = 24
CREATEPROCESS_MANIFEST_RESOURCE_ID = 1


class TheManifest(unittest.TestCase):
    """What the built .exe asks of Windows in the manifest it carries, the one Windows reads as
    it starts the process. Wine 8 makes every process aware of each monitor's density whatever
    its manifest says, so the game's windows under it cannot show that the manifest asks."""

    @classmethod
    def setUpClass(cls):
        data = resource(GAME, RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID)
        if data is None:
            raise AssertionError(f"{GAME} carries no manifest for its process")
        cls.manifest = ElementTree.fromstring(data)

    def test_awareness_of_each_monitors_density(self):
        for setting, meanings in (
                # Per monitor, v2: Windows 10 1607 and later take the first of the list they know.
                ("{http://schemas.microsoft.com/SMI/2016/WindowsSettings}dpiAwareness",
                 {"permonitorv2"}),
                # Per monitor, where dpiAwareness is unknown.
                ("{http://schemas.microsoft.com/SMI/2005/WindowsSettings}dpiAware",
                 {"true/pm", "per monitor"})):
            with self.subTest(setting=setting):
                found = self.manifest.findall(SETTINGS + setting)
                self.assertEqual(len(found), 1, f"{setting}: {found}")
                first = (found[0].text or "").split(",")[0].strip().lower()
                self.assertIn(first, meanings, found[0].text)

    def test_the_common_controls_6(self):
        identities = [identity for identity in self.manifest.findall(
                          f"{ASSEMBLY}dependency/{ASSEMBLY}dependentAssembly/"
                          f"{ASSEMBLY}assemblyIdentity")
                      if identity.get("name") == "Microsoft.Windows.Common-Controls"]
        self.assertEqual(len(identities), 1, identities)
        identity = identities[0].attrib
        self.assertEqual((identity.get("type"), identity.get("version"),
                          identity.get("publicKeyToken", "").lower()),
                         ("win32", "6.0.0.0", "6595b64144ccf1df"), identity)
        self.assertIn(identity.get("processorArchitecture"), ("amd64", "*"), identity)


class UnderWine(unittest.TestCase):
    dpi = 96
    prefix = None
    screen = (1280, 1024)

    def setUp(self):
        self.session = GameSession(dpi=self.dpi, prefix=self.prefix, width=self.screen[0],
                                   height=self.screen[1])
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

    def accessible(self, title, what):
        return wait_for(lambda: self.session.accessible(title), timeout=20, what=what)

    def assertBoxReads(self, text):
        """The box's text and its OK, the default button with the focus, as MSAA gives them."""
        objects, focus = self.accessible("Project1", "the box through MSAA")
        self.assertEqual(objects[0].name, "Project1", objects)
        self.assertEqual([o.name for o in objects if o.window_class.lower() == "static"
                          and o.name], [text], objects)
        oks = [o for o in objects if o.is_button((BS_DEFPUSHBUTTON,))]
        self.assertEqual([o.name for o in oks], ["OK"], objects)
        self.assertGreaterEqual(focus, 0, "no focus")
        self.assertIs(objects[focus], oks[0])

    def test_a_screen_reader_reads_the_boxes_and_the_window(self):
        self.greeting()
        self.assertBoxReads(GREETING)
        self.session.press("Project1", "Return")
        self.main_window()
        objects, focus = self.accessible("Form1", "the main window through MSAA")
        self.assertEqual(objects[0].name, "Form1")
        children = [o for o in objects if o.depth == 1]
        self.assertEqual(len(children), 71, children)
        self.assertFalse([o for o in objects if o.state & STATE_SYSTEM_INVISIBLE])
        # Top of the pile first: the group, the three large decoys made last, the 65 others and
        # Button1, each a push button; the label lowest, as a text.
        self.assertEqual((children[0].name, children[0].style & BS_TYPEMASK),
                         ("Momentální stav", BS_GROUPBOX))
        self.assertTrue(all(o.is_button(PUSH_BUTTONS) for o in children[1:70]), children)
        self.assertEqual([o.name for o in children[1:4]],
                         ["Ne, to bude totiž tady!!!", "Nebo že by tady?", "Zde zavřete formulář"])
        self.assertEqual([o.name for o in children[4:70]], ["Zavřít"] * 66)
        self.assertEqual((children[70].window_class.lower(), children[70].name),
                         ("static", "Vítej..."))
        # The group's twelve items, radio buttons, in their order.
        group = objects.index(children[0])
        items = objects[group + 1:group + 13]
        self.assertEqual([o.name for o in items], ITEMS)
        self.assertTrue(all(o.depth == 2 and o.is_button((BS_AUTORADIOBUTTON,)) for o in items))
        # Button1, the lowest button, holds the focus.
        self.assertGreaterEqual(focus, 0, "no focus")
        self.assertIs(objects[focus], children[69])

        self.session.press("Form1", "Return")
        self.session.wait_window("Project1")
        self.assertBoxReads("Právě jste se proklikal na konec. Přitom jste kliknul 1x :D. "
                            "NAVIDĚNOU!!!")
        self.session.press("Project1", "Return")
        self.assertEqual(self.game.wait_exit(), 0)

    def designed_bounds(self):
        """The designed restored bounds at the session's density, as Windows rounds them."""
        return tuple(int(value * self.dpi / 96 + 0.5) for value in DESIGNED_BOUNDS)

    def test_restore_gives_the_designed_outer_bounds(self):
        self.greeting()
        self.session.press("Project1", "Return")
        self.main_window()
        for attempt in range(1, 4):
            # As the Restore and Maximize of the window's system menu do.
            view = self.session.windows_view("Form1", ["restore"])
            self.assertFalse(view["maximized"])
            self.assertEqual(view["bounds"], self.designed_bounds(), f"restore {attempt}")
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


class UnderWineAt144Dpi(UnderWine):
    """The same at 144 dots per inch, as Windows is told it, on a screen that has room for the
    restored window at that density."""
    dpi = 144
    prefix = os.environ["WINEPREFIX"] + "-144"
    screen = (1920, 1200)

    # The pile scales by how much higher a line of the window's font is than designed, which
    # only Windows knows: the clicks are played at 96 dpi, and through the controls by tst_win32.
    test_real_clicks_peel_the_pile_to_the_farewell = None


if __name__ == "__main__":
    unittest.main(verbosity=2)
