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

from test_game import FAREWELL, GREETING, accessible_tree
from test_game import setUpModule, tearDownModule  # noqa: F401
from test_wayland import find, read_log
from xsession import XSession, wait_for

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
        self.runtime = tempfile.mkdtemp(prefix="compositor-")
        os.chmod(self.runtime, 0o700)
        self.env = dict(x.env, XDG_RUNTIME_DIR=self.runtime)
        self.compositor = subprocess.Popen(command, env=self.env, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL)
        wait_for(lambda: os.path.exists(os.path.join(self.runtime, self.SOCKET)), timeout=30,
                 what=f"{command[0]} to listen")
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

    def screenshot(self, scratch):
        """What the output shows, once two looks in a row agree (the compositor may animate)."""
        looks = []

        def settled():
            path = os.path.join(scratch, f"output{len(looks)}.png")
            # Refused until the compositor has drawn its first frame.
            if subprocess.run(["import", "-window", self.output, path], env=self.x.env,
                              capture_output=True).returncode != 0:
                return False
            looks.append(Image.open(path).convert("RGB"))
            return len(looks) > 1 and not ImageChops.difference(*looks[-2:]).getbbox()
        wait_for(settled, what="the output to settle")
        return looks[-1]

    def close(self):
        self.log.close()
        self.compositor.terminate()
        try:
            self.compositor.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.compositor.kill()
        shutil.rmtree(self.runtime, ignore_errors=True)


def caption_buttons(before, after):
    """Buttons in the caption bar atop what appeared on the output between two screenshots,
    counted by the grey shadow edge each raised button has at its right, which spans nearly the
    bar's height: the bar's colours, the title and the close cross have no such column. The box's
    own border, at either side, is left out."""
    changed = ImageChops.difference(before, after).convert("L").point(lambda v: 255 * (v > 40))
    left, top, right, _ = changed.getbbox()
    band = after.crop((left + 6, top, right - 6, top + 30))
    shade = lambda pixel: max(pixel) - min(pixel) < 20 and sum(pixel) < 3 * 180
    width, height = band.size
    edges = [x for x in range(width)
             if max(map(len, "".join("#" if shade(band.getpixel((x, y))) else " "
                                     for y in range(height)).split()), default=0) >= 11]
    return sum(1 for i, x in enumerate(edges) if i == 0 or x - edges[i - 1] > 2)


def toplevels(protocol):
    """Title and last configure (width, height, number of states) of each xdg_toplevel."""
    found = {}
    for line in protocol.splitlines():
        titled = re.search(r"-> xdg_toplevel@(\d+)\.set_title\(\"([^\"]*)\"\)", line)
        if titled:
            found.setdefault(titled.group(1), {})["title"] = titled.group(2)
        configured = re.search(r"xdg_toplevel@(\d+)\.configure\((\d+), (\d+), array\[(\d+)\]\)",
                               line)
        if configured and not line.lstrip().startswith("->"):
            found.setdefault(configured.group(1), {})["configure"] = tuple(
                int(v) for v in configured.groups()[1:])
    return list(found.values())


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
        empty = desktop.screenshot(scratch)
        game = desktop.start(GAME)
        self.addCleanup(game.kill)
        pid = game.pid
        texts = lambda: accessible_tree(pid)

        wait_for(lambda: ("label", GREETING, True) in texts(), timeout=20, what="the greeting")
        self.assertNotIn("Form1", [t.get("title") for t in toplevels(desktop.protocol())])
        ok = wait_for(lambda: find(pid, "push button", "OK"), what="the greeting's OK")
        wait_for(lambda: ok.getState().contains(pyatspi.STATE_FOCUSED),
                 what="the greeting's OK to hold the keyboard focus")
        # A box only moves and closes: one caption bar, its own, with a close button alone.
        self.assertEqual(caption_buttons(empty, desktop.screenshot(scratch)), 1)
        desktop.key("Return")

        main = lambda: [t for t in toplevels(desktop.protocol()) if t.get("title") == "Form1"]
        wait_for(lambda: main() and main()[0].get("configure", (0, 0, 0))[2] > 0, timeout=20,
                 what="the main window to be configured maximized")
        button1 = wait_for(lambda: find(pid, "push button", "Zavřít"), what="Button1")
        wait_for(lambda: button1.getState().contains(pyatspi.STATE_FOCUSED),
                 what="Button1 to hold the keyboard focus")
        desktop.key("Return")

        wait_for(lambda: ("label", FAREWELL.format(1), True) in texts(), what="the farewell with 1")
        desktop.key("Return")
        self.assertEqual(game.wait(timeout=20), 0)
        self.assertEqual(set(re.findall(r'set_app_id\("([^"]*)"\)', desktop.protocol())), {APP_ID})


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
