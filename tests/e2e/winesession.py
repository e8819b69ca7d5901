"""A private X server with openbox and a Wine server of its own, on which Windows programs run as
X11 windows: the keys and pointer go through xdotool and the X server, and what Windows itself
knows of a window comes from a small Win32 probe run beside the program."""
import os
import subprocess

from support import WINESERVER, wait_for
from xsession import XSession

WINE = os.environ["WINE"]
# How long a probe may take to tell of a window, in seconds: it asks the program the window is
# of, and a program that no longer answers must fail the test, not hold it.
PROBE_LIMIT = 30


def probed(command, env, what):
    """The finished run of a probe, as subprocess.run gives it; fails if it takes longer than
    PROBE_LIMIT seconds, naming what it asked."""
    try:
        return subprocess.run(command, env=env, capture_output=True, timeout=PROBE_LIMIT)
    except subprocess.TimeoutExpired:
        raise AssertionError(f"no answer within {PROBE_LIMIT} s from {what}") from None


def numbers(text):
    return tuple(int(n) for n in text.split(","))


class WineSession(XSession):
    """An X server with openbox and a Wine server of its own, ended with it. At dpi other than 96,
    Windows is told that density (its prefix is the session's own then: prefix)."""

    def __init__(self, dpi=96, prefix=None, width=1280, height=1024):
        super().__init__(width=width, height=height, window_manager="openbox")
        if prefix:
            self.env["WINEPREFIX"] = prefix
        # A Wine server shows windows on the display it started with: one for this server only.
        self.end_wine()
        if dpi != 96:
            subprocess.run([WINE, "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels",
                            "/t", "REG_DWORD", "/d", str(dpi), "/f"], env=self.env,
                           capture_output=True, check=True)

    def shown_by(self, process):
        """The titles of the mapped windows of the process (a Popen of WINE: Wine runs a Windows
        program in that very process), by window id; untitled ones left out, as Windows' own
        popups are."""
        found = self.x("xdotool", "search", "--onlyvisible", "--pid", str(process.pid)).split()
        titles = {int(window): self.x("xdotool", "getwindowname", window).rstrip("\n")
                  for window in found}
        return {window: title for window, title in titles.items() if title}

    def end_wine(self):
        subprocess.run([WINESERVER, "-k"], env=self.env, stderr=subprocess.DEVNULL)

    def close(self):
        self.end_wine()
        super().close()

    def windows_view(self, probe, title, command=()):
        """What Windows knows of the visible window titled title, or None while there is none;
        after the system menu's command ("restore", "maximize") where one is given."""
        result = probed([WINE, probe, title, *command], self.env,
                        f"the window '{title}', asked by {os.path.basename(probe)}")
        if result.returncode != 0:
            return None
        fields = dict(field.split("=", 1) for field in result.stdout.decode().split())
        return {"maximized": fields["maximized"] == "1", "foreground": fields["foreground"] == "1",
                "bounds": numbers(fields["bounds"]), "client": numbers(fields["client"]),
                "work": numbers(fields["work"]), "style": int(fields["style"], 16),
                "exstyle": int(fields["exstyle"], 16)}
