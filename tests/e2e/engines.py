"""The two other browser engines, from Debian's packages, each on a private X server: Gecko
(Firefox) driven over WebDriver BiDi, and WebKit (WebKitGTK's MiniBrowser) over WebDriver. Each
offers what the page's tests ask of Chromium: open a page, evaluate script in it, real keys and
clicks, and the viewport as drawn."""
import base64
import io
import json
import os
import signal
import socket
import subprocess
import urllib.error
import urllib.request

import websocket
from PIL import Image

from browser import CommandSocket
from screen_reader import ScreenReader
from support import wait_for
from xsession import XSession

# The W3C WebDriver codes of the keys the tests type.
KEYS = {"Enter": "\ue007", "Tab": "\ue004", "Shift": "\ue008"}
# Their X key names; "b" is a screen reader's key to the next button.
X_KEYS = {"Enter": "Return", "Shift": "shift", "Tab": "Tab", "b": "b"}
SCREEN = (1280, 1024)


def _free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def _pointer_actions(x, y, count):
    steps = [{"type": "pointerMove", "x": round(x), "y": round(y), "origin": "viewport"}]
    for _ in range(count):
        steps += [{"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]
    return [{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
             "actions": steps}]


def _key_actions(name, held=()):
    """The key name typed, with the modifiers held pressed around it."""
    keys = [KEYS[key] for key in (*held, name)]
    return [{"type": "key", "id": "keyboard",
             "actions": [{"type": "keyDown", "value": key} for key in keys]
             + [{"type": "keyUp", "value": key} for key in reversed(keys)]}]


class _Engine:
    """What both share: the X server, the browser's processes in a group of their own, and the
    tests' vocabulary on top of each protocol's few commands."""
    scale = 1

    def __init__(self, heard=False):
        """heard: with a screen reader listening (screen_reader), started before the browser."""
        self.session = XSession(*SCREEN)
        self.process = None
        self.reader = None
        try:
            if heard:
                self.reader = ScreenReader(self.session)
        except BaseException:
            self.session.close()
            raise

    def _start(self, command, env=None):
        self.log = open(os.path.join(self.session.scratch, "browser.log"), "w")
        env = dict(self.session.env, **(self.reader.env if self.reader else {}), **(env or {}))
        self.process = subprocess.Popen(command, env=env,
                                        stdout=self.log, stderr=self.log,
                                        start_new_session=True)

    def close(self):
        if self.process:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.wait()
            self.log.close()
        if self.reader:
            self.reader.close()
        self.session.close()

    def screenshot(self):
        return Image.open(io.BytesIO(base64.b64decode(self._screenshot()))).convert("RGB")

    def press(self, name):
        """The key name pressed on the X server's keyboard, as a player presses it: a screen
        reader hears of it, as of the player's keys."""
        self.session.x("xdotool", "key", "--clearmodifiers", X_KEYS[name], check=True)

    def visit(self, url):
        """Opens url as a player does."""
        self.open(url)

    def settle(self):
        self.evaluate("new Promise(done => requestAnimationFrame(() => "
                      "requestAnimationFrame(() => done(true))))", await_promise=True)

    def console_errors(self):
        return []

    def requested(self):
        return []


class Firefox(CommandSocket, _Engine):
    """Firefox ESR in kiosk mode, its viewport the whole screen, driven over WebDriver BiDi,
    which it speaks by itself."""

    def __init__(self, *_, heard=False, **__):
        super().__init__(heard)
        try:
            port = _free_port()
            profile = os.path.join(self.session.scratch, "profile")
            os.makedirs(profile)
            with open(os.path.join(profile, "user.js"), "w") as prefs:
                # Nothing of a first run: no default-browser question, no reporting, no updates.
                for name, value in {"browser.shell.checkDefaultBrowser": False,
                                    "datareporting.policy.dataSubmissionEnabled": False,
                                    "toolkit.telemetry.reportingpolicy.firstRun": False,
                                    "browser.startup.homepage_override.mstone": "ignore",
                                    "app.update.disabledForTesting": True,
                                    "browser.aboutwelcome.enabled": False}.items():
                    prefs.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
            self._start(["firefox-esr", "--kiosk", "--no-remote", "--profile", profile,
                         f"--remote-debugging-port={port}", "about:blank"])
            self.socket = wait_for(lambda: self._connect(port), timeout=60,
                                   what="Firefox's WebDriver BiDi")
            self.events = []
            self.call("session.new", capabilities={})
            self.context = self.call("browsingContext.getTree")["contexts"][0]["context"]
        except BaseException:
            self.close()
            raise

    @staticmethod
    def _connect(port):
        try:
            return websocket.create_connection(f"ws://127.0.0.1:{port}/session",
                                               suppress_origin=True, timeout=60)
        except (ConnectionError, OSError, websocket.WebSocketException):
            return None

    def close(self):
        if getattr(self, "socket", None):
            self.socket.close()
        super().close()

    @staticmethod
    def error_in(message):
        return message.get("type") == "error" and message.get("message", "error")

    def open(self, url):
        self.call("browsingContext.navigate", context=self.context, url=url, wait="interactive")

    def visit(self, url):
        """The address typed into the address bar, which takes the keyboard focus into the page
        as it loads (a page opened over WebDriver BiDi leaves it in the bar)."""
        for command in (["key", "--clearmodifiers", "ctrl+l"], ["type", "--delay", "20", url],
                        ["key", "Return"]):
            self.session.x("xdotool", *command, check=True)

    @staticmethod
    def _value(remote):
        """A script value as BiDi serializes it, as Python's."""
        kind, value = remote.get("type"), remote.get("value")
        if kind == "array":
            return [Firefox._value(item) for item in value]
        if kind in ("undefined", "null"):
            return None
        return value

    def evaluate(self, expression, await_promise=False):
        result = self.call("script.evaluate", expression=expression,
                           target={"context": self.context}, awaitPromise=await_promise)
        if result.get("type") == "exception":
            raise RuntimeError(result["exceptionDetails"].get("text"))
        return self._value(result["result"])

    def key(self, name, held=()):
        self.call("input.performActions", context=self.context,
                  actions=_key_actions(name, held))

    def click(self, x, y, count=1):
        self.call("input.performActions", context=self.context,
                  actions=_pointer_actions(x, y, count))

    def _screenshot(self):
        return self.call("browsingContext.captureScreenshot", context=self.context)["data"]


class WebKit(_Engine):
    """WebKitGTK's MiniBrowser full-screen, driven by WebKitWebDriver."""
    BROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"

    def __init__(self, *_, heard=False, **__):
        super().__init__(heard)
        try:
            port = _free_port()
            self._start(["WebKitWebDriver", f"--port={port}"])
            self.url = f"http://127.0.0.1:{port}"
            wait_for(lambda: self._ready(), timeout=60, what="WebKitWebDriver")
            options = {"binary": self.BROWSER, "args": ["--automation", "--full-screen"]}
            self.id = self._request("POST", "/session", {"capabilities": {"alwaysMatch": {
                "webkitgtk:browserOptions": options}}})["sessionId"]
            # Without a window manager's help the window takes the keys once it has been
            # clicked: here, on the blank page it starts with, and not on a page once opened,
            # whose script may by then have focused a control that the click would take the
            # focus from (on a busy machine, before a screen reader has heard of the focus).
            self.click(1, 1)
        except BaseException:
            self.close()
            raise

    def _ready(self):
        try:
            return self._request("GET", "/status").get("ready")
        except OSError:
            return False

    def _request(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.url + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=60) as answer:
                return json.load(answer)["value"]
        except urllib.error.HTTPError as error:
            # With the driver's own word on it: its status alone is one for many errors (404 for
            # an unknown command and for a window gone alike).
            error.msg = f"{error.msg}: {error.read().decode(errors='replace')}"
            raise

    def _session(self, method, path, body=None):
        return self._request(method, f"/session/{self.id}{path}", body)

    def close(self):
        if getattr(self, "id", None):
            try:
                self._session("DELETE", "")
            except OSError:
                pass
        super().close()

    def open(self, url):
        self._session("POST", "/url", {"url": url})

    def evaluate(self, expression, await_promise=False):
        if await_promise:
            return self._session("POST", "/execute/async", {
                "script": f"const done = arguments[0]; Promise.resolve({expression}).then(done);",
                "args": []})
        return self._session("POST", "/execute/sync", {"script": f"return ({expression});",
                                                       "args": []})

    def key(self, name, held=()):
        self._session("POST", "/actions", {"actions": _key_actions(name, held)})

    def click(self, x, y, count=1):
        self._session("POST", "/actions", {"actions": _pointer_actions(x, y, count)})

    def _screenshot(self):
        return self._session("GET", "/screenshot")
