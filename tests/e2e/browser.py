"""Debian's Chromium, headless, with a profile and a home of its own, driven over its DevTools
protocol: the page's folder served on the loopback, real mouse and key events into the page, and
what it draws read back as screenshots."""
import base64
import functools
import http.server
import io
import json
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import urllib.request

import websocket
from PIL import Image

from support import group_alive, own_home, wait_for


class StaticHost(http.server.SimpleHTTPRequestHandler):
    """Files of a folder, as a static host serves them, quietly."""

    # What a host adds to every answer, and the addresses it answers with a redirect instead
    # (to where) or serves another file of the folder at (which).
    headers_to_add = {}
    redirects = {}
    aliases = {}

    def log_message(self, *args):
        pass

    def end_headers(self):
        for name, value in self.headers_to_add.items():
            self.send_header(name, value)
        super().end_headers()

    def do_GET(self):
        path = self.path.split("?")[0]
        if path in self.redirects:
            self.send_response(301)
            self.send_header("Location", self.redirects[path])
            self.end_headers()
            return
        if path in self.aliases:
            self.path = self.aliases[path]
        super().do_GET()


class PageServer:
    """The folder served on a free port of the loopback, as any static host would serve it: with
    headers added to every answer, redirects from some paths to others, and aliases that serve
    a file of the folder at another path."""

    def __init__(self, folder, headers=None, redirects=None, aliases=None, host=StaticHost,
                 server=http.server.ThreadingHTTPServer):
        """host: the handler of each request, a StaticHost; server: the server class."""
        host = type("Host", (host,), {"headers_to_add": headers or {},
                                      "redirects": redirects or {}, "aliases": aliases or {}})
        self.httpd = server(("127.0.0.1", 0), functools.partial(host, directory=folder))
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/"
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        """Stops serving, for good; once is enough, twice does no harm."""
        if self.httpd:
            self.httpd.shutdown()
            self.httpd.server_close()
            self.httpd = None


# Keys as the DevTools protocol types them: key, code, Windows key code and the text typed.
KEYS = {"Enter": ("Enter", "Enter", 13, "\r"), "Space": (" ", "Space", 32, " "),
        "Tab": ("Tab", "Tab", 9, ""), "Escape": ("Escape", "Escape", 27, "")}
# The DevTools protocol's bits for the modifiers held.
MODIFIERS = {"Alt": 1, "Ctrl": 2, "Shift": 8}


def _first_line(path):
    try:
        with open(path) as file:
            return file.readline().strip()
    except FileNotFoundError:
        return None


class CommandSocket:
    """Commands to a browser over its WebSocket, each answered by a message with its id; the
    messages in between are events, kept in events."""
    next_id = 0

    def call(self, method, **params):
        """Sends one command and returns its result; events that come meanwhile are kept."""
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.next_id:
                error = self.error_in(message)
                if error:
                    raise RuntimeError(f"{method}: {error}")
                return message["result"]
            self.events.append(message)


class Browser(CommandSocket):
    """One headless Chromium with one page, its viewport width × height CSS pixels at the device
    pixel ratio scale."""

    def __init__(self, width=1280, height=1024, scale=1, flags=()):
        """flags: further command-line switches, such as ones that take a feature away."""
        self.scale = scale
        self.scratch = tempfile.mkdtemp(prefix="browser-")
        profile = os.path.join(self.scratch, "profile")
        self.log = open(os.path.join(self.scratch, "chromium.log"), "w")
        self.process = subprocess.Popen(
            ["chromium", "--headless=new", "--no-sandbox",
             "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--disable-quic",
             "--disable-features=MediaRouter,OptimizationHints,Translate",
             f"--user-data-dir={profile}", "--remote-debugging-port=0",
             f"--window-size={width},{height}", *flags, "about:blank"],
            env=dict(os.environ, **own_home(self.scratch)), stdout=self.log, stderr=self.log,
            # With its helpers in a group of their own, all end together.
            start_new_session=True)
        try:
            port = wait_for(lambda: _first_line(os.path.join(profile, "DevToolsActivePort")),
                            timeout=60, what="Chromium's DevTools port")
            with urllib.request.urlopen(f"http://127.0.0.1:{port}/json") as answer:
                targets = json.load(answer)
            page = next(t for t in targets if t["type"] == "page")
            self.socket = websocket.create_connection(page["webSocketDebuggerUrl"],
                                                      suppress_origin=True, timeout=60)
            self.next_id = 0
            self.events = []
            self.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                      deviceScaleFactor=scale, mobile=False)
            # The page has the focus, as in a browser's window on a desktop.
            self.call("Emulation.setFocusEmulationEnabled", enabled=True)
            self.call("Page.enable")
            self.call("Runtime.enable")
            self.call("Network.enable")
        except BaseException:
            self.close()
            raise

    def phone(self, width, height, scale=3, bars=0):
        """From here on a phone's screen of width × height device-independent pixels, turned
        as they say, at the device pixel ratio scale, taking touches, with the browser's own
        bars taking bars pixels of its height: the page gets the rest as its viewport."""
        self.scale = scale
        landscape = width > height
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height - bars,
                  deviceScaleFactor=scale, mobile=True, screenWidth=width, screenHeight=height,
                  screenOrientation={"type": "landscapePrimary" if landscape else
                                     "portraitPrimary", "angle": 90 if landscape else 0})
        self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def tap(self, x, y, ending="touchEnd"):
        """A finger's tap at CSS pixel x, y of the page's viewport; or, ending with
        "touchCancel", a touch the browser takes back (for a gesture of its own, say). Every
        touch is the first finger's, numbered alike, as a phone's browser may number it."""
        self.call("Input.dispatchTouchEvent", type="touchStart",
                  touchPoints=[{"x": x, "y": y, "id": 0}])
        self.call("Input.dispatchTouchEvent", type=ending, touchPoints=[])

    def close(self):
        if getattr(self, "socket", None):
            self.socket.close()
        # Every process of the browser ends before its folder goes: a helper left running would
        # write into it on.
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.process.wait()
        try:
            wait_for(lambda: not group_alive(self.process.pid), timeout=5)
        except AssertionError:
            pass  # only the dead are left, whose parent has not collected them yet
        self.log.close()
        shutil.rmtree(self.scratch, ignore_errors=True)

    @staticmethod
    def error_in(message):
        return message.get("error")

    def evaluate(self, expression, await_promise=False):
        return self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                         awaitPromise=await_promise)["result"].get("value")

    def open(self, url):
        """Navigates to url and returns once its document is there to read and draw."""
        self.call("Page.navigate", url=url)
        self.wait_event("Page.domContentEventFired")

    def reload(self):
        """Loads the page again and returns once its document is there."""
        self.call("Page.reload")
        self.wait_event("Page.domContentEventFired")

    def wait_event(self, method):
        """Waits for the next event named method (within the socket's timeout)."""
        while True:
            for index, event in enumerate(self.events):
                if event.get("method") == method:
                    del self.events[index]
                    return event
            self.events.append(json.loads(self.socket.recv()))

    def hold(self, *names):
        """From here on, what the page asks for of the files named waits, unanswered, until
        let_in."""
        self.call("Fetch.enable", patterns=[{"urlPattern": f"*/{name}"} for name in names])

    def let_in(self):
        """What waits since hold is answered, and nothing waits any more."""
        for last in (False, True):
            if last:
                self.call("Fetch.disable")
            self.call("Runtime.evaluate", expression="0")
            for event in [e for e in self.events if e.get("method") == "Fetch.requestPaused"]:
                self.events.remove(event)
                try:
                    self.call("Fetch.continueRequest", requestId=event["params"]["requestId"])
                except RuntimeError:
                    pass  # the page has given up on it

    def requested(self):
        """Every address the page has asked for so far."""
        return [e["params"]["request"]["url"] for e in self.events
                if e.get("method") == "Network.requestWillBeSent"]

    def console_errors(self):
        """What the page threw and did not catch, and what it logged as errors. Left out: the
        "unwind" Emscripten throws to hand the browser its loop back where a program's main loop
        starts, which nothing catches when that start follows a modal box's."""
        found = []
        for event in self.events:
            if event.get("method") == "Runtime.exceptionThrown":
                details = event["params"]["exceptionDetails"]
                if details.get("exception", {}).get("value") != "unwind":
                    found.append(f"{details.get('text', '')} {details.get('exception')}")
            elif (event.get("method") == "Runtime.consoleAPICalled"
                  and event["params"]["type"] == "error"):
                found.append(" ".join(str(a.get("value", a.get("description")))
                                      for a in event["params"]["args"]))
        return found

    def accessible(self):
        """The page's accessibility tree as a screen reader gets it: each node that is not
        ignored, as (role, name, description, focused, the roles of its children)."""
        nodes = self.call("Accessibility.getFullAXTree")["nodes"]
        by_id = {node["nodeId"]: node for node in nodes}

        def value(node, key):
            return node.get(key, {}).get("value", "")

        def focused(node):
            return any(p["name"] == "focused" and p["value"]["value"]
                       for p in node.get("properties", []))
        return [(value(node, "role"), value(node, "name"), value(node, "description"),
                 focused(node), [value(by_id[child], "role") for child in node.get("childIds", [])
                                 if child in by_id and not by_id[child].get("ignored")])
                for node in nodes if not node.get("ignored")]

    def screenshot(self, clip=None):
        """The viewport as drawn, or the clip of it given in CSS pixels, in device pixels."""
        data = self.call("Page.captureScreenshot", format="png",
                         **({"clip": clip} if clip else {}))["data"]
        return Image.open(io.BytesIO(base64.b64decode(data))).convert("RGB")

    def _mouse(self, kind, x, y, clicks=0):
        self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left",
                  buttons=1 if kind == "mousePressed" else 0, clickCount=clicks)

    def drag(self, start, end):
        """The primary button pressed at CSS pixel start of the viewport, moved with it held, and
        released at end."""
        self.call("Input.dispatchMouseEvent", type="mouseMoved", x=start[0], y=start[1])
        self._mouse("mousePressed", *start, 1)
        self.call("Input.dispatchMouseEvent", type="mouseMoved", x=end[0], y=end[1],
                  button="left", buttons=1)
        self._mouse("mouseReleased", *end, 1)

    def click(self, x, y, count=1):
        """A real click, or a double-click with count 2, at CSS pixel x, y of the viewport."""
        self.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        for clicks in range(1, count + 1):
            self._mouse("mousePressed", x, y, clicks)
            self._mouse("mouseReleased", x, y, clicks)

    def settle(self):
        """Returns once the page has drawn two more frames: by then it has handled every input
        event sent before, as a browser hands input to the page ahead of drawing."""
        self.call("Runtime.evaluate", awaitPromise=True, expression=(
            "new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done)))"))

    def key(self, name, held=()):
        """The key name typed, with the modifiers held ("Shift", "Ctrl", "Alt")."""
        self.key_down(name, held)
        self.key_up(name, held)

    def key_down(self, name, held=()):
        """The key name pressed, and held until key_up."""
        key, code, virtual, text = KEYS[name]
        self.call("Input.dispatchKeyEvent", type="keyDown", key=key, code=code,
                  windowsVirtualKeyCode=virtual,
                  modifiers=sum(MODIFIERS[modifier] for modifier in held),
                  **({"text": text} if text and not held else {}))

    def key_up(self, name, held=()):
        key, code, virtual, _ = KEYS[name]
        self.call("Input.dispatchKeyEvent", type="keyUp", key=key, code=code,
                  windowsVirtualKeyCode=virtual,
                  modifiers=sum(MODIFIERS[modifier] for modifier in held))
