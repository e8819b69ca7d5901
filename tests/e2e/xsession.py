"""A private X server with a window manager, and what it takes to drive a program on it from outside."""
import os
import re
import shutil
import subprocess
import tempfile

from support import own_home, wait_for


# How each window manager is started on a private server; every one is waited for through EWMH.
# Each by the name of its own program: a name that Debian makes an alternative (fvwm, once fvwm3
# is installed too) starts whichever program has the highest priority.
WINDOW_MANAGERS = {
    "openbox": (["openbox", "--sm-disable"], {}),
    "metacity": (["metacity", "--replace"], {}),
    "xfwm4": (["xfwm4", "--replace", "--compositor=off"], {}),
    "kwin": (["kwin_x11", "--replace"], {"KWIN_COMPOSE": "N"}),
    "marco": (["marco", "--replace", "--no-composite"], {}),
    # Muffin 6 (Debian 13) starts only where the session's type is told, as a login manager tells
    # it; Debian 12's ignores it.
    "muffin": (["muffin", "--replace"], {"XDG_SESSION_TYPE": "x11"}),
    # These two never answer a frame request before mapping; they publish the frame afterwards.
    "fluxbox": (["fluxbox", "-rc", "{scratch}/fluxbox-init"], {}),
    "icewm": (["icewm"], {}),
    "pekwm": (["pekwm"], {}),
    "fvwm": (["fvwm2"], {}),
    # Debian 13's fvwm3 (1.1) publishes no work area, while the panel its default configuration
    # starts keeps a strip of the screen free of maximized windows, which no program can then
    # tell: it starts here, on both releases, on a configuration of its own with no panel.
    "fvwm3": (["fvwm3", "-f", "{scratch}/fvwm3-config"], {}),
    "wmaker": (["wmaker"], {}),
    "blackbox": (["blackbox"], {}),
}
# These draw a taskbar, and publish the work area that leaves it free only once it is up.
TASKBAR_MANAGERS = {"icewm"}


class XSession:
    def __init__(self, width=1280, height=1024, dpi=96, window_manager="openbox", xft_dpi=None,
                 monitors=()):
        """monitors: (name, x, y, width, height) of each RandR monitor to split the screen into,
        the first one primary."""
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24",
             "-dpi", str(dpi), "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_fd], stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = f":{number}"
        self.width, self.height = width, height
        self.scratch = tempfile.mkdtemp(prefix="xsession-")
        self.env = dict(os.environ, DISPLAY=self.display, **own_home(self.scratch))
        self.env.pop("QT_QPA_PLATFORM", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        if xft_dpi:
            # As desktop sessions tell programs the density.
            subprocess.run(["xrdb", "-nocpp", "-merge"], input=f"Xft.dpi: {xft_dpi}\n", text=True,
                           env=self.env, check=True)
        for index, (name, mx, my, mwidth, mheight) in enumerate(monitors):
            # Sizes in millimetres at the server's density.
            mm = lambda pixels: round(pixels * 25.4 / dpi)
            subprocess.run(["xrandr", "--setmonitor", name,
                            f"{mwidth}/{mm(mwidth)}x{mheight}/{mm(mheight)}+{mx}+{my}",
                            "screen" if index == 0 else "none"], env=self.env, check=True,
                           capture_output=True)
        self.wm = None
        if window_manager:
            command, extra = WINDOW_MANAGERS[window_manager]
            if window_manager == "fluxbox":
                # Without a program to draw its style's wallpaper, fluxbox says so in a window of
                # its own, which takes the focus: it is told to draw none. Its first start in a
                # home (no ~/.fluxbox yet) sets a wallpaper whatever the style says, and settings
                # of an older version have its updater reconfigure it mid-test: the folder is
                # made beforehand and the settings are marked current.
                os.makedirs(os.path.join(self.env["HOME"], ".fluxbox"))
                with open(f"{self.scratch}/fluxbox-init", "w") as init:
                    init.write(f"session.styleOverlay: {self.scratch}/fluxbox-overlay\n"
                               "session.configVersion: 13\n")
                with open(f"{self.scratch}/fluxbox-overlay", "w") as overlay:
                    overlay.write("background: none\n")
            if window_manager == "fvwm3":
                open(f"{self.scratch}/fvwm3-config", "w").close()
            command = [part.format(scratch=self.scratch) for part in command]
            self.wm = subprocess.Popen(command, env=dict(self.env, **extra),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_for(self.manager_running, timeout=30, what=f"{window_manager} to take over")
            if window_manager in TASKBAR_MANAGERS:
                wait_for(lambda: self.work_area()[3] < height, timeout=30,
                         what=f"{window_manager}'s taskbar")

    def manager_running(self):
        """EWMH: the root names a window of the manager's, which names itself."""
        named = re.search(r"window id # (0x[0-9a-f]+)",
                          self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"))
        return bool(named) and named.group(1) in self.x("xprop", "-id", named.group(1),
                                                        "_NET_SUPPORTING_WM_CHECK")

    def close(self):
        for process in (self.wm, self.xvfb):
            if process:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:  # fluxbox, at times
                    process.kill()
                    process.wait()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def x(self, *command, check=False):
        result = subprocess.run(command, env=self.env, capture_output=True, text=True, check=check)
        return result.stdout

    def start(self, *command, env=None):
        return subprocess.Popen(command, env=dict(self.env, **(env or {})),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def visible_windows(self, name):
        """Ids of mapped windows whose title is exactly name."""
        found = self.x("xdotool", "search", "--onlyvisible", "--name", f"^{re.escape(name)}$")
        return [int(line) for line in found.split()]

    def wait_window(self, name, timeout=10.0):
        return wait_for(lambda: self.visible_windows(name), timeout, f"window '{name}'")[0]

    def wait_gone(self, window_id, timeout=10.0):
        wait_for(lambda: "IsViewable" not in self.x("xwininfo", "-id", str(window_id)),
                 timeout, f"window {window_id} to go")

    def work_area(self):
        """x, y, width and height of the work area, as the manager publishes it (the whole screen
        where it publishes none)."""
        published = re.findall(r"\d+", self.x("xprop", "-root", "_NET_WORKAREA").split("=")[-1])
        area = tuple(int(v) for v in published[:4])
        return area if len(area) == 4 and area[2] and area[3] else (0, 0, self.width, self.height)

    def frame_extents(self, window_id):
        """Left, right, top and bottom of the manager's frame around the window: as the manager
        publishes it, else as the window tree shows it, the window's ancestor just below the
        root being the frame of a manager that reparents (ICCCM)."""
        extents = re.findall(r"\d+", self.prop(window_id, "_NET_FRAME_EXTENTS").split("=")[-1])
        if len(extents) == 4:
            return tuple(int(e) for e in extents)
        frame = window_id
        while True:
            tree = self.x("xwininfo", "-id", str(frame), "-tree")
            root = int(re.search(r"Root window id: (0x[0-9a-f]+)", tree).group(1), 16)
            parent = int(re.search(r"Parent window id: (0x[0-9a-f]+)", tree).group(1), 16)
            if parent in (root, 0):
                break
            frame = parent
        if frame == window_id:
            return (0, 0, 0, 0)
        info = self.x("xwininfo", "-id", str(frame))
        value = lambda key: int(re.search(rf"{key}:\s+(-?\d+)", info).group(1))
        border = value("Border width")
        x, y = value("Absolute upper-left X") - border, value("Absolute upper-left Y") - border
        width, height = value("Width") + 2 * border, value("Height") + 2 * border
        cx, cy, cwidth, cheight = self.client_geometry(window_id)
        return (cx - x, x + width - cx - cwidth, cy - y, y + height - cy - cheight)

    def maximized(self, window_id, area=None):
        """Whether the window's frame fills the work area (or the part of it given), and the
        manager says the window is maximized both ways or, as some never do, says nothing of the
        kind."""
        x, y, width, height = self.outer_geometry(window_id)
        ax, ay, awidth, aheight = area or self.work_area()
        if x > ax or y > ay or x + width < ax + awidth or y + height < ay + aheight:
            return False
        state = self.prop(window_id, "_NET_WM_STATE")
        said = [f"_NET_WM_STATE_MAXIMIZED_{way}" in state for way in ("HORZ", "VERT")]
        return all(said) or not any(said)

    def outer_geometry(self, window_id):
        """Absolute x, y, width and height of the window with its frame."""
        left, right, top, bottom = self.frame_extents(window_id)
        x, y, width, height = self.client_geometry(window_id)
        return (x - left, y - top, width + left + right, height + top + bottom)

    def client_geometry(self, window_id):
        """Absolute x, y, width and height of the window's client area."""
        info = self.x("xwininfo", "-id", str(window_id))
        value = lambda key: int(re.search(rf"{key}:\s+(-?\d+)", info).group(1))
        return (value("Absolute upper-left X"), value("Absolute upper-left Y"),
                value("Width"), value("Height"))

    def prop(self, window_id, name):
        return self.x("xprop", "-id", str(window_id), name)

    def click(self, x, y, button=1):
        # No --sync: it waits for a move that never comes when the pointer is already there.
        self.x("xdotool", "mousemove", str(x), str(y), "click", str(button), check=True)

    def key(self, window_id, *keys):
        self.x("xdotool", "windowactivate", "--sync", str(window_id), check=False)
        self.x("xdotool", "key", "--clearmodifiers", *keys, check=True)

    def wm_close(self, window_id):
        """What the window manager's close button does: asks the window to close."""
        self.x("wmctrl", "-i", "-c", hex(window_id), check=True)

