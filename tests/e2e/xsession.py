"""A private X server with a window manager, and what it takes to drive a program on it from outside."""
import os
import re
import shutil
import subprocess
import tempfile
import time


def wait_for(condition, timeout=10.0, what="condition"):
    """Polls condition until it returns something truthy; fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(0.01)


class XSession:
    def __init__(self, width=1280, height=1024, dpi=96, window_manager=True):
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
        self.runtime = tempfile.mkdtemp(prefix="xsession-")
        os.chmod(self.runtime, 0o700)
        self.env = dict(os.environ, DISPLAY=self.display, XDG_RUNTIME_DIR=self.runtime)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.wm = None
        if window_manager:
            self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_for(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.x("xprop", "-root"),
                     what="the window manager")

    def close(self):
        for process in (self.wm, self.xvfb):
            if process:
                process.terminate()
                process.wait(timeout=10)
        shutil.rmtree(self.runtime, ignore_errors=True)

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
