"""Orca, Debian's screen reader, on a private X session: a session bus of its own (which starts
the accessibility bus for whoever asks), and Orca on it in a process namespace of its own, where
it sees no other Orca to refuse to start beside or to end. What Orca says is read from its debug
log, line by line as it writes it."""
import json
import os
import pty
import re
import signal
import subprocess
import threading
import time
import tty

from support import group_alive, wait_for

# Where the speech server Orca is given (paced_speech) lies.
HERE = os.path.dirname(os.path.abspath(__file__))
# Orca's line for what it says; its timestamp, on the same clock as time.strftime's.
SPOKEN = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d+) - SPEECH OUTPUT: '(.*?)'", re.M)
# Orca's line for where it moves its place, the object's role and name: Orca 43's (Debian 12's),
# then Orca 48's.
LOCUS = re.compile(r"ORCA: Changing locusOfFocus from .*? to \[(.*?) \| (.*?)\]\. Notify"
                   r"|FOCUS MANAGER: Changing locus of focus from .*? to \[(.*?): '(.*?)'\]\. Notify")
# The roles' words there that Debian 13's accessibility bus changed, in Debian 12's.
ROLE_WORDS = {"button": "push button"}
# A voice at Orca's default rate, in characters a second: the speech server's (paced_speech),
# and a listener's.
CHARACTERS_A_SECOND = 15


def _children(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as file:
            return [int(child) for child in file.read().split()]
    except FileNotFoundError:
        return []


class ScreenReader:
    """A session bus for the X session's programs, and Orca listening on it. env: what a
    program started on the session needs to be heard (the bus, and accessibility asked for)."""

    def __init__(self, session):
        self.session = session
        self.bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
            env=session.env, stdout=subprocess.PIPE, text=True, start_new_session=True)
        self.orca = None
        self.log_lines = []
        try:
            address = self.bus.stdout.readline().strip()
            if not address:
                raise RuntimeError("the session bus did not start")
            self.env = {"DBUS_SESSION_BUS_ADDRESS": address,
                        # Programs that load an accessibility bridge only when asked.
                        "GNOME_ACCESSIBILITY": "1", "GTK_A11Y": "atspi",
                        # Settings in memory: nothing written, even into the private home.
                        "GSETTINGS_BACKEND": "memory"}
            self._start_orca()
        except BaseException:
            self.close()
            raise

    def _start_orca(self):
        # A speech server that says nothing, at a voice's pace (paced_speech): Orca logs each
        # line it says, whole, and reads a page on as a listener hears it. No echo of the keys
        # typed: what it says is the page's.
        settings = os.path.join(self.session.env["XDG_DATA_HOME"], "orca")
        os.makedirs(settings, exist_ok=True)
        with open(os.path.join(settings, "user-settings.conf"), "w") as file:
            json.dump({"general": {}, "pronunciations": {}, "keybindings": {},
                       "profiles": {"default": {"profile": ["Default", "default"],
                                                "speechServerFactory": "paced_speech",
                                                "enableKeyEcho": False}}}, file)
        # The log goes to a terminal, which Orca's Python writes line by line (to a file, it
        # would write in blocks, and lose the last at an unclean end).
        self._terminal, log = pty.openpty()
        tty.setraw(log)
        self._reader = threading.Thread(target=self._read_log, daemon=True)
        self._reader.start()
        # In a process namespace of its own, Orca's check for other Orcas of the same user finds
        # none, and ending it ends everything it started.
        self.orca = subprocess.Popen(
            ["unshare", "--pid", "--fork", "--mount-proc", "--kill-child",
             "orca", "--debug", f"--debug-file=/proc/self/fd/{log}"],
            env=dict(self.session.env, **self.env, PYTHONPATH=HERE),
            stdin=subprocess.DEVNULL, pass_fds=[log],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(log)
        # Its line as it enters its event loop, started: Orca 43's (Debian 12's), then Orca 48's.
        started = ("ORCA: Startup complete", "ORCA: Starting Atspi main event loop")
        wait_for(lambda: any(mark in line for line in self.log_lines for mark in started),
                 timeout=60, what="Orca to start", seen=lambda: self.log_lines[-5:])

    def _read_log(self):
        pending = b""
        while True:
            try:
                data = os.read(self._terminal, 65536)
            except OSError:
                break
            if not data:
                break
            pending += data
            *lines, pending = pending.split(b"\n")
            self.log_lines.extend(line.decode(errors="replace").rstrip("\r") for line in lines)

    def log(self):
        return "\n".join(self.log_lines)

    def spoken(self, since=0.0):
        """What Orca has said so far, each line as (the time it said it, the line), from the
        time since (as time.time() gives it) on."""
        midnight = time.mktime(time.localtime()[:3] + (0, 0, 0, 0, 0, -1))
        said = []
        for match in SPOKEN.finditer(self.log()):
            hours, minutes, seconds, text = match.groups()
            at = midnight + int(hours) * 3600 + int(minutes) * 60 + float(seconds)
            if at >= since:
                said.append((at, text))
        return said

    def heard_out(self, since=0.0):
        """When a listener has heard out what Orca has said from the time since on, each line
        said after the one before at the voice's pace (as time.time() gives it)."""
        end = since
        for at, text in self.spoken(since):
            end = max(end, at) + len(text) / CHARACTERS_A_SECOND
        return end

    def locus(self):
        """Where Orca's place is, as (role, name), or None before it has one."""
        places = LOCUS.findall(self.log())
        if not places:
            return None
        role, name = places[-1][:2] if places[-1][0] else places[-1][2:]
        return ROLE_WORDS.get(role, role), name

    def wait_spoken(self, pattern, since, timeout=60, what=None):
        """Waits until Orca says a line that pattern matches (from the time since on), and
        returns what it has said since then."""
        return wait_for(lambda: any(re.search(pattern, text) for _, text in self.spoken(since))
                        and [text for _, text in self.spoken(since)], timeout=timeout,
                        what=what or f"Orca to say {pattern}",
                        seen=lambda: [text for _, text in self.spoken(since)])

    def _stop_orca(self):
        """Orca ends cleanly on SIGTERM, but its handler runs only once a key event wakes it:
        the key is pressed until Orca has gone."""
        inner = _children(self.orca.pid)
        if inner:
            os.kill(inner[0], signal.SIGTERM)
            deadline = time.monotonic() + 30
            while self.orca.poll() is None and time.monotonic() < deadline:
                self.session.x("xdotool", "key", "shift")
                try:
                    self.orca.wait(timeout=1)
                except subprocess.TimeoutExpired:
                    pass
        if self.orca.poll() is None:
            os.killpg(self.orca.pid, signal.SIGKILL)
        self.orca.wait()
        self._reader.join(timeout=10)
        os.close(self._terminal)

    def close(self):
        if self.orca:
            self._stop_orca()
            self.orca = None
            # Kept where ORCA_LOGS says, to read after a run.
            if os.environ.get("ORCA_LOGS"):
                os.makedirs(os.environ["ORCA_LOGS"], exist_ok=True)
                with open(os.path.join(os.environ["ORCA_LOGS"], f"orca-{time.time():.0f}.log"),
                          "w") as file:
                    file.write(self.log())
        if self.bus:
            # With what it started for the session: the accessibility bus and its registry.
            try:
                os.killpg(self.bus.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            self.bus.wait()
            self.bus.stdout.close()
            try:
                wait_for(lambda: not group_alive(self.bus.pid), timeout=10)
            except AssertionError:
                os.killpg(self.bus.pid, signal.SIGKILL)
            self.bus = None
