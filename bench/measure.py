"""Start-up, peak memory and click cost, measured side by side, and the page's weight and time
to the greeting in the browser beside a static page's; see bench/run."""
import argparse
import gzip
import http.server
import os
import queue
import statistics
import subprocess
import tempfile
import threading
import time

import brotli

from browser import Browser, PageServer, StaticHost
from engines import Firefox, WebKit
from support import WINESERVER
from xsession import XSession

arguments = argparse.ArgumentParser(description=__doc__)
arguments.add_argument("--desktop", metavar="BUILD", help="the desktop build, measured on X11")
arguments.add_argument("--windows", metavar="BUILD", help="the Windows build, under Wine")
arguments.add_argument("--web", metavar="BUILD", help="the browser build, in three engines")
arguments.add_argument("--runs", type=int, default=15, help="runs per program on the desktop")
arguments.add_argument("--web-runs", type=int, default=5, help="first visits per page and setting")
options = arguments.parse_args()
build, runs, windows_build = options.desktop, options.runs, options.windows
programs = {
    "Project1": [f"{build}/app/Project1"],
    "minimal Qt message box": [f"{build}/bench/minimal-message"],
    "xmessage": ["xmessage", "Ahoj"],
}
# Where the browser's section of docs/benchmarks.md begins: a run of the browser alone replaces
# it from there and keeps the rest. A run of Windows alone replaces its own section, up to the
# browser's.
BROWSER_HEADING = "## In the browser"
WINDOWS_HEADING = "## On Windows, under Wine"


class MapWatch:
    """MapNotify events of top-level windows, as the X server reports them, with arrival times."""

    def __init__(self, session):
        self.events = queue.Queue()
        self.xev = subprocess.Popen(["stdbuf", "-oL", "xev", "-root", "-event", "substructure"],
                                    env=session.env, stdout=subprocess.PIPE, text=True)
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        for line in self.xev.stdout:
            if line.startswith("MapNotify"):
                self.events.put(time.monotonic())

    def drain(self):
        while not self.events.empty():
            self.events.get_nowait()

    def next_after(self, start, timeout=20):
        while True:
            arrived = self.events.get(timeout=timeout)
            if arrived >= start:
                return arrived

    def close(self):
        self.xev.terminate()


def child_of(pid):
    with open(f"/proc/{pid}/task/{pid}/children") as children:
        return int(children.read().split()[0])


def start_up(session, watch, command):
    watch.drain()
    start = time.monotonic()
    process = subprocess.Popen(command, env=session.env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    mapped = watch.next_after(start)
    process.terminate()
    process.wait()
    return (mapped - start) * 1000


def peak_memory(session, watch, command):
    watch.drain()
    start = time.monotonic()
    timed = subprocess.Popen(["/usr/bin/time", "-f", "%M", *command], env=session.env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    watch.next_after(start)
    os.kill(child_of(timed.pid), 15)
    _, err = timed.communicate()
    return int(err.strip().splitlines()[-1]) / 1024


WINDOWS_PROGRAMS = {"Project1.exe": "Project1.exe", "minimal MessageBoxW": "bench/minimal-message.exe"}


def wine_start_up():
    """Median start-up (ms) of the Windows game and of the minimal box built the same way, under
    one Wine server kept running, as a Windows desktop keeps its services."""
    wine = os.path.abspath("scripts/wine")
    commands = {name: [wine, f"{windows_build}/{path}"] for name, path in WINDOWS_PROGRAMS.items()}
    with XSession(window_manager=None) as session:
        session.env["WINEPREFIX"] = os.path.abspath(f"{windows_build}/wine")
        subprocess.run([WINESERVER, "-k"], env=session.env, stderr=subprocess.DEVNULL)
        watch = MapWatch(session)
        try:
            for command in commands.values():  # warm-up: the prefix, the server, caches
                start_up(session, watch, command)
                start_up(session, watch, command)
            times = {name: [] for name in commands}
            for _ in range(runs):
                for name, command in commands.items():
                    times[name].append(start_up(session, watch, command))
        finally:
            watch.close()
            subprocess.run([WINESERVER, "-k"], env=session.env, stderr=subprocess.DEVNULL)
    return {name: statistics.median(values) for name, values in times.items()}


# The files a first visit to the page fetches, as Chromium fetches them: the page, its style
# sheet, its start script, the game's script and program, the fonts it preloads, its icon, and
# its manifest with the icon that names. Served, not counted: the service worker and the large
# icon, which only the worker fetches once the page has registered it, and the touch icon, which
# only some engines fetch, for a home screen.
PAGE_FILES = ["Project1.html", "Project1.css", "Project1.start.js", "Project1.js", "Project1.wasm",
              "fonts/DejaVuSansCondensed.woff2", "fonts/DejaVuSansCondensed-Bold.woff2",
              "fonts/ComicNeue-Italic.woff2", "MAINICON.png", "Project1.webmanifest",
              "MAINICON-192.png"]
UNCOUNTED_FILES = ["Project1.sw.js", "MAINICON-512.png", "MAINICON-180.png"]
PAGES = {"Project1": "Project1.html", "static page": "static-greeting.html"}
# When each page's greeting is up, by the page's own clock: milliseconds since its navigation
# began. The game opens its box once its program runs, after the document is parsed, so it is
# timed when first seen; the static page's box is there as soon as its document is parsed.
GREETING_UP = {
    "Project1": "document.querySelector('dialog[open]') ? performance.now() : null",
    "static page": "document.querySelector('dialog[open]') && "
                   "performance.getEntriesByType('navigation')[0].domContentLoadedEventStart",
}
# Often enough that the greeting is timed within a few milliseconds, seldom enough that asking
# takes nothing worth counting from the page, even on a slowed CPU.
POLL_SECONDS = 0.01
# Mobile networks as Chromium's developer tools throttle them: bits a second down and up, and
# the latency added to every request in milliseconds.
NETWORKS = {"fast 4G": (9e6, 1.5e6, 170), "slow 4G": (1.6e6, 0.75e6, 560)}


class PrecompressedFiles(StaticHost):
    """A static host's way with files compressed beforehand: file.gz in place of file, marked as
    gzip, to a browser that accepts gzip; any other file as it is."""

    def send_head(self):
        path = self.translate_path(self.path)
        packed = path + ".gz"
        if "gzip" not in self.headers.get("Accept-Encoding", "") or not os.path.isfile(packed):
            if not os.path.exists(path):
                self.server.missing.add(self.path)
            return super().send_head()
        data = open(packed, "rb")
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(os.fstat(data.fileno()).st_size))
        self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        return data


class _ThreadingServer(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        pass  # a browser closed while it still fetched (its worker caching the page): no matter


class PrecompressedServer(PageServer):
    """The folder on a free port of the loopback, served as PrecompressedFiles serves it; what was
    asked for and not there is kept in missing, since a page measured without a file it needs
    would be measured wrong."""

    def __init__(self, folder):
        super().__init__(folder, host=PrecompressedFiles, server=_ThreadingServer)
        self.httpd.missing = self.missing = set()


# Each engine's navigation handed back at once: the page's own clock times the greeting, so the
# driver need only return soon enough for the polling to see the box open first.
class Chromium(Browser):
    def navigate(self, url):
        self.call("Page.navigate", url=url)


class Gecko(Firefox):
    def navigate(self, url):
        self.call("browsingContext.navigate", context=self.context, url=url, wait="none")


class WebKitGTK(WebKit):
    def _request(self, method, path, body=None):
        # Its driver would otherwise answer a navigation only once the page has loaded, by
        # when the game's box has long been up.
        if path == "/session":
            body["capabilities"]["alwaysMatch"]["pageLoadStrategy"] = "none"
        return super()._request(method, path, body)

    def navigate(self, url):
        self._session("POST", "/url", {"url": url})


SETTINGS = {"Chromium": (Chromium, None), "Firefox ESR": (Gecko, None),
            "WebKitGTK": (WebKitGTK, None),
            "Chromium as a phone, fast 4G": (Chromium, "fast 4G"),
            "Chromium as a phone, slow 4G": (Chromium, "slow 4G")}


def page_site(web_build, folder):
    """The page's files and the static page copied into folder, each beside its copy made with
    gzip -9 where that is smaller, as a static host keeps them; returns each file's bytes as
    served raw, with gzip -9 and with brotli at quality 11. A file that compression makes no
    smaller (the fonts, the icons: compressed already) is served as it is."""
    sizes = {}
    for path in PAGE_FILES + UNCOUNTED_FILES + [PAGES["static page"]]:
        source = f"bench/{path}" if path == PAGES["static page"] else f"{web_build}/{path}"
        target = os.path.join(folder, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(source, "rb") as file:
            content = file.read()
        with open(target, "wb") as file:
            file.write(content)
        packed = gzip.compress(content, compresslevel=9, mtime=0)
        if len(packed) < len(content):
            with open(target + ".gz", "wb") as file:
                file.write(packed)
        sizes[path] = (len(content), min(len(packed), len(content)),
                       min(len(brotli.compress(content, quality=11)), len(content)))
    return sizes


def as_phone(browser, network):
    """From here on a mid-range phone on a mobile network, as Chromium's developer tools make one:
    a 390x844 screen taking touches, the CPU four times slower, the network named in NETWORKS."""
    down, up, latency = NETWORKS[network]
    browser.phone(390, 844)
    browser.call("Emulation.setCPUThrottlingRate", rate=4)
    browser.call("Network.emulateNetworkConditions", offline=False, latency=latency,
                 downloadThroughput=down / 8, uploadThroughput=up / 8)


def greeting_up(browser, url, expression):
    """Milliseconds from the start of the navigation to url to its greeting up, as the page's own
    clock tells it through expression."""
    browser.navigate(url)
    deadline = time.monotonic() + 180
    while time.monotonic() < deadline:
        try:
            up = browser.evaluate(expression)
        except (RuntimeError, OSError):
            up = None  # the old document gone and the new one not there yet
        if up:
            return up
        time.sleep(POLL_SECONDS)
    raise AssertionError(f"no greeting from {url}")


def web_greetings(url, web_runs):
    """Median milliseconds to the greeting up of each page in each setting, each time a first
    visit in a fresh browser with nothing cached; the pages alternate, so that drift hits both
    alike."""
    times = {(setting, page): [] for setting in SETTINGS for page in PAGES}
    for _ in range(web_runs):
        for setting, (engine, network) in SETTINGS.items():
            for page, file in PAGES.items():
                browser = engine(1280, 1024)
                try:
                    if network:
                        as_phone(browser, network)
                    times[setting, page].append(greeting_up(browser, url + file,
                                                            GREETING_UP[page]))
                finally:
                    browser.close()
    return {key: statistics.median(values) for key, values in times.items()}


def web_lines(web_build, web_runs):
    """The browser's section: the pages' bytes as served and their time to the greeting."""
    with tempfile.TemporaryDirectory() as folder:
        sizes = page_site(web_build, folder)
        server = PrecompressedServer(folder)
        try:
            times = web_greetings(server.url, web_runs)
        finally:
            server.close()
        if server.missing:
            raise AssertionError(f"the pages asked for files not served: {server.missing}")
    kb = lambda path: " | ".join(f"{size / 1000:.1f}" for size in sizes[path])
    total = [sum(sizes[path][i] for path in PAGE_FILES) / 1000 for i in range(3)]
    static = PAGES["static page"]
    lines = [
        BROWSER_HEADING,
        "",
        "The page built with Debian's Emscripten on the browser's own elements, beside "
        "`bench/static-greeting.html`: the greeting box as plain HTML, one file with no script "
        "and the system's fonts, the least a page can be that shows the greeting.",
        "",
        "The bytes as served, in kB of 1000 bytes: raw, compressed with `gzip -9` and with "
        "brotli at quality 11, each file that compression makes no smaller (the fonts, the "
        "icons) as it is. Counted: the files a first visit fetches, as Chromium fetches them. "
        "Not counted: the service worker and the large icon, which only the worker fetches once "
        "the page has registered it.",
        "",
        "| page | files | raw (kB) | gzip -9 (kB) | brotli 11 (kB) |",
        "|---|---|---|---|---|",
        f"| Project1 | {len(PAGE_FILES)} | {total[0]:.1f} | {total[1]:.1f} | {total[2]:.1f} |",
        f"| static page | 1 | {kb(static)} |",
        "",
        "| file | raw (kB) | gzip -9 (kB) | brotli 11 (kB) |",
        "|---|---|---|---|",
    ]
    lines += [f"| {path} | {kb(path)} |" for path in PAGE_FILES]
    lines += [f"| {path} (not counted) | {kb(path)} |" for path in UNCOUNTED_FILES]
    lines += [
        "",
        "From the start of the navigation to the greeting up, by the page's own clock: "
        "`performance.now()` when the box is first seen open, asked every "
        f"{POLL_SECONDS * 1000:.0f} ms; for the static page its `DOMContentLoaded`. Median of "
        f"{web_runs} first visits, each in a fresh browser with an empty profile, the two pages "
        "alternating, served on the loopback with the files compressed beforehand with gzip, as "
        "a static host serves them. Chromium headless; Firefox ESR and WebKitGTK's browser on "
        "Xvfb. As a phone: Chromium with a 390x844 screen taking touches, its CPU four times "
        "slower, its network fast 4G (9 Mbit/s down, 1.5 up, 170 ms latency) or slow 4G "
        "(1.6 Mbit/s down, 0.75 up, 560 ms). Each engine starts the page's clock at its own "
        "point of a navigation (WebKitGTK only once the page's process is up), so the two pages "
        "of a row compare, the engines less so.",
        "",
        "| setting | Project1 greeting up (ms) | static page (ms) | difference (ms) |",
        "|---|---|---|---|",
    ]
    for setting in SETTINGS:
        game, floor = times[setting, "Project1"], times[setting, "static page"]
        lines.append(f"| {setting} | {game:.0f} | {floor:.0f} | {game - floor:.0f} |")
    return lines


def measure(xft_dpi, window_manager=None, measured=programs):
    """Median start-up (ms) and peak memory (MB) of each program at one screen density."""
    with XSession(window_manager=window_manager, xft_dpi=xft_dpi) as session:
        watch = MapWatch(session)
        try:
            for command in measured.values():  # warm-up: caches, fonts
                start_up(session, watch, command)
                start_up(session, watch, command)
            times = {name: [] for name in measured}
            memory = {name: [] for name in measured}
            for _ in range(runs):  # alternating, so drift hits every program alike
                for name, command in measured.items():
                    times[name].append(start_up(session, watch, command))
            for _ in range(max(3, runs // 3)):
                for name, command in measured.items():
                    memory[name].append(peak_memory(session, watch, command))
        finally:
            watch.close()
    return ({name: statistics.median(values) for name, values in times.items()},
            {name: statistics.median(values) for name, values in memory.items()})


def desktop_lines():
    """Start-up and memory on X11 at two densities and under three window managers, beside the
    minimal box and xmessage, and the cost of a decoy click."""
    clicks = dict(line.split() for line in subprocess.run(
        [f"{build}/bench/click-cost", "100000"], capture_output=True, text=True, check=True,
        env=dict(os.environ, QT_QPA_PLATFORM="offscreen")).stdout.splitlines())
    lines = [
        f"Xvfb 1280x1024, no window manager, the density set through `Xft.dpi` as desktop sessions "
        f"do; median of {runs} alternating runs after a warm-up; start-up is process start to the "
        "first MapNotify.",
        "",
        "| density | program | start-up (ms) | × minimal Qt | peak RSS (MB) | × minimal Qt |",
        "|---|---|---|---|---|---|",
    ]
    for dpi in (96, 144):
        times, memory = measure(dpi)
        floor_time, floor_memory = times["minimal Qt message box"], memory["minimal Qt message box"]
        for name in programs:
            t, m = times[name], memory[name]
            lines.append(f"| {dpi} dpi | {name} | {t:.1f} | {t / floor_time:.2f} | {m:.1f} | "
                         f"{m / floor_memory:.2f} |")
    lines += [
        "",
        "Under window managers that answer the request for a window's frame before it is mapped "
        "(openbox), list it but never answer it (fluxbox), or do not list it (IceWM), at 96 dpi.",
        "",
        "| window manager | Project1 start-up (ms) | minimal Qt (ms) | × minimal Qt |",
        "|---|---|---|---|",
    ]
    qt_programs = {name: programs[name] for name in ("Project1", "minimal Qt message box")}
    for manager in ("openbox", "fluxbox", "icewm"):
        times, _ = measure(96, manager, qt_programs)
        game, floor_time = times["Project1"], times["minimal Qt message box"]
        lines.append(f"| {manager} | {game:.1f} | {floor_time:.1f} | {game / floor_time:.2f} |")
    growth = int(clicks["rss_after_kb"]) - int(clicks["rss_before_kb"])
    lines += [
        "",
        "| decoy clicks with repaint, offscreen | clicks/s | RSS before (MB) | RSS after (MB) | growth (kB) |",
        "|---|---|---|---|---|",
        f"| {clicks['clicks']} clicks | {clicks['clicks_per_second']} | "
        f"{int(clicks['rss_before_kb']) / 1024:.1f} | {int(clicks['rss_after_kb']) / 1024:.1f} | {growth} |",
    ]
    return lines


def wine_lines():
    """The Windows build's size, and its start-up under Wine beside a program built the same way
    that shows one box of Windows' own."""
    times = wine_start_up()
    floor_time = times["minimal MessageBoxW"]
    lines = [
        WINDOWS_HEADING,
        "",
        f"Built with Debian's MinGW-w64 (MinSizeRel, static, stripped); started under Wine 8 on "
        f"Xvfb 1280x1024 at 96 dpi with no window manager, from process start to the first "
        f"MapNotify (the greeting); median of {runs} alternating runs after a warm-up, with the "
        f"Wine server kept running.",
        "",
        "| program | size (KiB) | start-up (ms) | × minimal MessageBoxW |",
        "|---|---|---|---|",
    ]
    return lines + [
        f"| {name} | {os.path.getsize(f'{windows_build}/{WINDOWS_PROGRAMS[name]}') / 1024:.0f} "
        f"| {t:.1f} | {t / floor_time:.2f} |" for name, t in times.items()]


sections = []
if build:
    sections.append(desktop_lines())
if windows_build:
    sections.append(wine_lines())
if options.web:
    sections.append(web_lines(options.web, options.web_runs))
table = "\n\n".join("\n".join(lines) for lines in sections)
print(table)
with open("docs/benchmarks.md") as doc:
    kept = doc.read()
if build:
    kept = ("# Benchmarks\n\nReproduce with `bench/run` (`RUNS=N bench/run` for more runs on the "
            "desktop, `WEB_RUNS=N` in the browser); `bench/run --web` measures the browser "
            "alone.\n\n")
elif options.web:
    # Measured alone, the browser's section takes the place of the last one; the rest stays.
    if BROWSER_HEADING not in kept:
        raise SystemExit(f"docs/benchmarks.md has no line {BROWSER_HEADING!r} to replace from")
    kept = kept[:kept.index(BROWSER_HEADING)]
elif windows_build:
    # Measured alone, Windows' section takes its own place, before the browser's.
    for heading in (WINDOWS_HEADING, BROWSER_HEADING):
        if heading not in kept:
            raise SystemExit(f"docs/benchmarks.md has no line {heading!r}")
    start, end = kept.index(WINDOWS_HEADING), kept.index(BROWSER_HEADING)
    with open("docs/benchmarks.md", "w") as out:
        out.write(kept[:start] + table + "\n\n" + kept[end:])
    raise SystemExit(0)
with open("docs/benchmarks.md", "w") as out:
    out.write(kept + table + "\n")
