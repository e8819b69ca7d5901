"""Start-up, peak memory and click cost, measured side by side; see bench/run."""
import gzip
import os
import queue
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from support import wait_for
from xsession import XSession

build, runs = sys.argv[1], int(sys.argv[2])
# The Windows build, measured under Wine, and the browser build, in Chromium, where given.
windows_build = sys.argv[3] if len(sys.argv) > 3 else None
web_build = sys.argv[4] if len(sys.argv) > 4 else None
programs = {
    "Project1": [f"{build}/app/Project1"],
    "minimal Qt message box": [f"{build}/bench/minimal-message"],
    "xmessage": ["xmessage", "Ahoj"],
}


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


def wine_start_up():
    """Median start-up (ms) of the Windows game and of the minimal box built the same way, under
    one Wine server kept running, as a Windows desktop keeps its services."""
    wine = os.path.abspath("scripts/wine")
    commands = {"Project1.exe": [wine, f"{windows_build}/Project1.exe"],
                "minimal Qt message box": [wine, f"{windows_build}/minimal-message.exe"]}
    with XSession(window_manager=None) as session:
        session.env["WINEPREFIX"] = os.path.abspath(f"{windows_build}/wine")
        subprocess.run(["wineserver", "-k"], env=session.env, stderr=subprocess.DEVNULL)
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
            subprocess.run(["wineserver", "-k"], env=session.env, stderr=subprocess.DEVNULL)
    return {name: statistics.median(values) for name, values in times.items()}


def web_page_loaded(url):
    """Milliseconds from navigation to the first box drawn in the middle of a fresh headless
    Chromium's page, as on a player's first visit: nothing cached."""
    from browser import Browser
    browser = Browser()
    try:
        start = time.monotonic()
        browser.open(url)
        width, height = 1280, 1024
        clip = {"x": width / 2 - 100, "y": height / 2 - 30, "width": 200, "height": 60, "scale": 1}

        def box_drawn():
            # The window colour of a box: neither the page's white nor the empty screen's grey.
            shot = browser.screenshot(clip)
            return sum(all(abs(c - 240) <= 6 for c in shot.getpixel((x, y)))
                       for x in range(0, shot.width, 4) for y in range(0, shot.height, 4)) > 100
        wait_for(box_drawn, timeout=120, what=f"a box drawn by {url}")
        return (time.monotonic() - start) * 1000
    finally:
        browser.close()


def greeting_heard(engine, url):
    """Milliseconds from navigation to the greeting up in a fresh browser of the engine given:
    its text in the page's live region, put there as the box opens."""
    browser = engine(1280, 1024)
    try:
        start = time.monotonic()
        browser.open(url)
        wait_for(lambda: browser.evaluate("document.getElementById('spoken').textContent"),
                 timeout=120, what=f"the greeting of {url}")
        return (time.monotonic() - start) * 1000
    finally:
        browser.close()


def web_start_up():
    """Median milliseconds from navigation to the greeting drawn, for the game's page and for the
    minimal box in the same page; the game's greeting up in each engine; and the bytes of each
    page as served, plain and with gzip."""
    from browser import Browser, PageServer
    from engines import Firefox, WebKit
    with tempfile.TemporaryDirectory() as folder:
        files = {"Project1": ["Project1.html", "Project1.js", "Project1.wasm", "MAINICON.png"],
                 "minimal Qt message box": ["minimal-message.html", "bench/minimal-message.js",
                                            "bench/minimal-message.wasm", "MAINICON.png"]}
        with open(f"{web_build}/Project1.html") as page:
            minimal_page = page.read().replace("Project1.js", "minimal-message.js")
        with open(f"{folder}/minimal-message.html", "w") as page:
            page.write(minimal_page)
        sizes = {}
        for name, paths in files.items():
            plain = packed = 0
            for path in paths:
                source = path if path == "minimal-message.html" else f"{web_build}/{path}"
                target = f"{folder}/{os.path.basename(path)}"
                if not os.path.exists(target):
                    os.symlink(os.path.abspath(source), target)
                with open(target, "rb") as data:
                    content = data.read()
                plain += len(content)
                packed += len(gzip.compress(content, compresslevel=9))
            sizes[name] = (plain / 1e6, packed / 1e6)
        server = PageServer(folder)
        try:
            urls = {name: server.url + os.path.basename(paths[0]) for name, paths in files.items()}
            times = {name: [] for name in urls}
            engines = {"Chromium": Browser, "Firefox ESR": Firefox, "WebKitGTK": WebKit}
            heard = {name: [] for name in engines}
            for _ in range(max(3, runs // 3)):
                for name, url in urls.items():
                    times[name].append(web_page_loaded(url))
                for name, engine in engines.items():
                    heard[name].append(greeting_heard(engine, urls["Project1"]))
        finally:
            server.close()
    median = lambda measured: {name: statistics.median(values) for name, values in measured.items()}
    return median(times), median(heard), sizes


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
if windows_build:
    times = wine_start_up()
    floor_time = times["minimal Qt message box"]
    lines += [
        "",
        f"The Windows build under Wine 8, on the same Xvfb at 96 dpi; median of {runs} alternating "
        "runs after a warm-up, with the Wine server kept running.",
        "",
        "| Windows build under Wine | start-up (ms) | × minimal Qt |",
        "|---|---|---|",
    ]
    lines += [f"| {name} | {t:.1f} | {t / floor_time:.2f} |" for name, t in times.items()]
if web_build:
    times, heard, sizes = web_start_up()
    floor_time = times["minimal Qt message box"]
    lines += [
        "",
        f"The browser build in Debian's headless Chromium, served from the loopback; median of "
        f"{max(3, runs // 3)} alternating first visits (a fresh profile each), from navigation "
        "to the first box drawn. The sizes are the page's files as served, plain and with gzip.",
        "",
        "| in the browser | start-up (ms) | × minimal Qt | size (MB) | with gzip (MB) |",
        "|---|---|---|---|---|",
    ]
    lines += [f"| {name} | {t:.0f} | {t / floor_time:.2f} | {sizes[name][0]:.2f} | "
              f"{sizes[name][1]:.2f} |" for name, t in times.items()]
    lines += [
        "",
        "The game's page in each engine from Debian's packages: Chromium headless, Firefox ESR "
        "and WebKitGTK's browser on Xvfb, each a first visit in a fresh profile; median of "
        f"{max(3, runs // 3)}, from navigation to the greeting up (its text in the page's live "
        "region, put there as the box opens).",
        "",
        "| engine | greeting up (ms) |",
        "|---|---|",
    ]
    lines += [f"| {name} | {t:.0f} |" for name, t in heard.items()]
table = "\n".join(lines)
print(table)
with open("docs/benchmarks.md", "w") as out:
    out.write("# Benchmarks\n\nReproduce with `bench/run` (`RUNS=N bench/run` for more runs).\n\n"
              + table + "\n")
