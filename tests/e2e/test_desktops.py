"""The game under the compositors of the big desktops on Wayland, GNOME's (mutter) and KDE's
(kwin_wayland), each nested in a private X server whose window shows its output and takes the keys
that xdotool types: played by keys from greeting to farewell, with the protocol log telling the app
id and the window states, and the accessibility bus the focus."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import pyatspi
from PIL import Image, ImageChops

from test_game import BUTTON1, FAREWELL, GREETING, accessible_tree, find, wait_focus
from test_game import setUpModule, tearDownModule  # noqa: F401
from test_wayland import read_log
from support import IMPORT, own_home, wait_for
from xsession import XSession

GAME = os.environ.get("GAME", "build/app/Project1")
APP_ID = "cz.vitej.Project1"
OUTPUT = (1024, 768)


def kwin_wayland(scratch):
    """KWin's compositor. Debian's binary carries file capabilities that a container may refuse to
    run; a plain copy, still named kwin_wayland (its platform plugin checks the name), runs."""
    copy = os.path.join(scratch, "kwin_wayland")
    shutil.copy("/usr/bin/kwin_wayland", copy)
    return copy


class NestedCompositor:
    """A Wayland compositor in a window of a private X server, and the game on it."""
    SOCKET = "desktop"

    def __init__(self, x, command):
        self.x = x
        self.scratch = tempfile.mkdtemp(prefix="compositor-")
        self.env = dict(x.env, **own_home(self.scratch))
        self.compositor = subprocess.Popen(command, env=self.env, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL)
        socket = os.path.join(self.env["XDG_RUNTIME_DIR"], self.SOCKET)
        wait_for(lambda: os.path.exists(socket), timeout=30, what=f"{command[0]} to listen")
        # Its output window, which takes the keys: the only top-level window on the server.
        self.output = wait_for(lambda: re.findall(r"^\s+(0x[0-9a-f]+) ",
                                                  x.x("xwininfo", "-root", "-children"), re.M),
                               timeout=30, what="the compositor's output window")[0]
        x.x("xdotool", "windowfocus", "--sync", self.output)
        self.log = tempfile.TemporaryFile("w+")

    def start(self, *command):
        env = {k: v for k, v in self.env.items() if k != "DISPLAY"}
        env.update(WAYLAND_DISPLAY=self.SOCKET, QT_QPA_PLATFORM="wayland", WAYLAND_DEBUG="1",
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        return subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=self.log)

    def protocol(self):
        return read_log(self.log)

    def key(self, *keys):
        self.x.x("xdotool", "key", "--window", self.output, *keys, check=True)

    def screenshot(self, unlike=None):
        """What the output shows, once two looks in a row agree (the compositor may animate) and,
        where unlike is given, differ from it: the compositor has drawn since."""
        looks = []

        def settled():
            path = os.path.join(self.scratch, f"output{len(looks)}.png")
            # Refused until the compositor has drawn its first frame.
            if subprocess.run([IMPORT, "-window", self.output, path], env=self.x.env,
                              capture_output=True).returncode != 0:
                return False
            looks.append(Image.open(path).convert("RGB"))
            return (len(looks) > 1 and not ImageChops.difference(*looks[-2:]).getbbox()
                    and (unlike is None or ImageChops.difference(looks[-1], unlike).getbbox()))
        wait_for(settled, timeout=20, what="the output to settle")
        return looks[-1]

    def close(self):
        self.log.close()
        self.compositor.terminate()
        try:
            self.compositor.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.compositor.kill()
        shutil.rmtree(self.scratch, ignore_errors=True)


def drawn_box(desktop, box):
    """The output's look with the box up, and the box's own size as the game tells it."""
    return desktop.screenshot(), tuple(box.queryComponent().getExtents(pyatspi.WINDOW_COORDS)[2:])


def caption(under, look):
    """The outer size of what look draws over the look under it, and the column ranges of the
    shapes in its caption bar: the pixels of each column that stand out from its most common
    colour (the bar's, even where it is a gradient), in runs apart by more than a letter's gap.
    A title and a close button are two shapes; any icon, minimize or maximize glyph, raised or
    flat, is one more; a caption bar the toolkit draws above the box's own makes it taller."""
    changed = ImageChops.difference(under, look).convert("L").point(lambda v: 255 * (v > 40))
    left, top, right, bottom = changed.getbbox()
    # Rows well inside the first caption bar, between the frame's sides.
    band = look.crop((left + 6, top + 5, right - 6, top + 19))
    width, height = band.size
    shapes = []
    for x in range(width):
        column = [band.getpixel((x, y)) for y in range(height)]
        common = max(set(column), key=column.count)
        if any(sum(abs(a - b) for a, b in zip(pixel, common)) > 120 for pixel in column):
            if shapes and x - shapes[-1][1] <= 4:
                shapes[-1][1] = x
            else:
                shapes.append([x, x])
    return (right - left, bottom - top), [tuple(shape) for shape in shapes]


def toplevels(protocol):
    """Title, last configure (width, height, bytes of states), and whether the program asked
    for it maximized, of each xdg_toplevel."""
    # The log names an object "interface@id" up to libwayland 1.22 (Debian 12) and "interface#id"
    # from 1.23 (Debian 13), which also puts the queue's name before each line; "->" marks the
    # program's requests, the rest are the compositor's events.
    found = {}
    for line in protocol.splitlines():
        titled = re.search(r"-> xdg_toplevel[@#](\d+)\.set_title\(\"([^\"]*)\"\)", line)
        if titled:
            found.setdefault(titled.group(1), {})["title"] = titled.group(2)
        if re.search(r"-> xdg_toplevel[@#](\d+)\.set_maximized\(\)", line):
            found.setdefault(re.search(r"xdg_toplevel[@#](\d+)", line).group(1), {})[
                "maximized"] = True
        configured = re.search(
            r"(?<!-> )xdg_toplevel[@#](\d+)\.configure\((\d+), (\d+), array\[(\d+)\]\)", line)
        if configured:
            found.setdefault(configured.group(1), {})["configure"] = tuple(
                int(v) for v in configured.groups()[1:])
    return list(found.values())


def output_size(protocol):
    """The size of the compositor's output in its current mode, as it tells the program."""
    modes = re.findall(r"wl_output[@#]\d+\.mode\(\d+, (\d+), (\d+), \d+\)", protocol)
    return tuple(int(v) for v in modes[-1]) if modes else None


class PlayedByKeys:
    """The checks made under each compositor: the classes below say which."""
    COMPOSITOR = None

    def compositor_command(self, scratch, x):
        raise NotImplementedError

    def test_a_whole_game_by_keys(self):
        scratch = tempfile.mkdtemp(prefix="desktop-")
        self.addCleanup(shutil.rmtree, scratch, ignore_errors=True)
        x = XSession(width=OUTPUT[0] + 100, height=OUTPUT[1] + 100, window_manager=None)
        self.addCleanup(x.close)
        desktop = NestedCompositor(x, self.compositor_command(scratch, x))
        self.addCleanup(desktop.close)
        game = desktop.start(GAME)
        self.addCleanup(game.kill)
        pid = game.pid
        texts = lambda: accessible_tree(pid)

        wait_for(lambda: ("label", GREETING, True) in texts(), timeout=20, what="the greeting")
        self.assertNotIn("Form1", [t.get("title") for t in toplevels(desktop.protocol())])
        wait_focus(pid, "push button", "OK")
        greeting = drawn_box(desktop, find(pid, "alert", "Project1"))
        desktop.key("Return")

        # Asked for maximized, and given the whole output: the states' array the log shows only
        # by its length, and a compositor may fill its output with a window too large for it.
        def main():
            protocol = desktop.protocol()
            windows = [t for t in toplevels(protocol) if t.get("title") == "Form1"]
            return windows and (windows[0].get("maximized", False),
                                windows[0].get("configure", (0, 0, 0))[:2], output_size(protocol))
        wait_for(lambda: (seen := main()) and seen[0] and seen[1] == seen[2], timeout=20,
                 what="the main window to be configured maximized", seen=main)
        wait_focus(pid, "push button", BUTTON1)
        desktop.key("Return")

        wait_for(lambda: ("label", FAREWELL.format(1), True) in texts(), what="the farewell with 1")
        wait_focus(pid, "push button", "OK")
        last_look = desktop.screenshot()
        desktop.key("Return")
        self.assertEqual(game.wait(timeout=20), 0)
        self.assertEqual(set(re.findall(r'set_app_id\("([^"]*)"\)', desktop.protocol())), {APP_ID})

        # The empty output, once the compositor has drawn it without the game: before the game
        # nothing tells its first frame from the black of an output not drawn yet.
        empty = desktop.screenshot(unlike=last_look)
        # A box only moves and closes: one caption bar, its own, with a close button alone at
        # its end.
        look, own_size = greeting
        drawn_size, shapes = caption(empty, look)
        self.assertEqual(drawn_size, own_size, "the box is drawn with a frame of the toolkit's")
        self.assertEqual(len(shapes), 2, f"shapes in the caption bar: {shapes}")
        self.assertGreater(shapes[1][0], drawn_size[0] * 3 // 4, shapes)


class Gnome(PlayedByKeys, unittest.TestCase):
    def compositor_command(self, scratch, x):
        return ["mutter", "--nested", "--wayland", "--no-x11",
                f"--wayland-display={NestedCompositor.SOCKET}"]


class Kde(PlayedByKeys, unittest.TestCase):
    def compositor_command(self, scratch, x):
        return [kwin_wayland(scratch), "--x11-display", x.display,
                "--socket", NestedCompositor.SOCKET, "--width", str(OUTPUT[0]),
                "--height", str(OUTPUT[1]), "--no-lockscreen", "--no-global-shortcuts",
                "--no-kactivities"]


if __name__ == "__main__":
    unittest.main(verbosity=2)
