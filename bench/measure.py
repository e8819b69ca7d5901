"""Start-up, peak memory and click cost, measured side by side, and the page's weight and time
to the greeting in the browser beside a static page's; see bench/run."""
import argparse
import gzip
import json
import os
import queue
import re
import shutil
import socket
import statistics
import subprocess
import tempfile
import threading
import time

import brotli

from browser import Browser
from engines import Firefox, WebKit
from support import WINESERVER, wait_for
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
PAGES = {"Project1": "Project1.html", "static page": "static-greeting.html",
         "Project1 in the system's face": "Project1-system-face.html"}
# What the face the page carries for its greeting costs: the same page without it, which draws
# the greeting in the system's fonts as the static page does.
OWN_FACE = re.compile(r"@font-face \{[^}]*\}")
# When each page's greeting is painted, by the page's own clock (milliseconds since its navigation
# began): its largest contentful paint, the box's text, where the engine tells it; elsewhere its
# first contentful paint, the box being all there is to paint.
PAINTED = """new Promise(done => {
  const largest = PerformanceObserver.supportedEntryTypes.includes("largest-contentful-paint");
  new PerformanceObserver((list, observer) => {
    const entries = list.getEntries().filter(entry => largest ||
                                             entry.name === "first-contentful-paint");
    if (entries.length) {
      observer.disconnect();
      done(entries[0].startTime);
    }
  }).observe({ type: largest ? "largest-contentful-paint" : "paint", buffered: true });
})"""
# The game's own marks: its module loaded and started far enough to ask for its greeting, and its
# main window shown.
MARK = "(performance.getEntriesByName({name!r})[0] || {{}}).startTime || null"
ASKED = MARK.format(name="project1: box asked")
DISMISSED = MARK.format(name="project1: box dismissed")
WINDOW = MARK.format(name="project1: window shown")
# A box is up, the greeting (the start script has come, which counts the boxes).
BOX_UP = "document.body && document.body.dataset.boxes"
# Often enough that the moments are seen within a few milliseconds, seldom enough that asking
# takes nothing worth counting from the page, even on a slowed CPU.
POLL_SECONDS = 0.01
# Mobile networks as Chromium's developer tools throttle them: bits a second down and up, and
# the latency added to every request in milliseconds.
NETWORKS = {"fast 4G": (9e6, 1.5e6, 170), "slow 4G": (1.6e6, 0.75e6, 560)}


class Nginx:
    """Debian's nginx on two free ports of the loopback, in a folder of its own, serving folder
    as a static host does, with the files compressed beforehand (file.gz, file.br) where the
    browser takes them: over HTTP/1.1 on one port, over HTTP/2 with TLS (a certificate of its
    own, made for the loopback) on the other."""

    def __init__(self, folder):
        self.scratch = tempfile.mkdtemp(prefix="nginx-")
        ports = [_free_port(), _free_port()]
        key, certificate = (os.path.join(self.scratch, name) for name in ("key.pem", "cert.pem"))
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                        "ec_paramgen_curve:P-256", "-nodes", "-days", "2", "-subj",
                        "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                        "-keyout", key, "-out", certificate], check=True, capture_output=True)
        brotli_module = "/usr/lib/nginx/modules/ngx_http_brotli_static_module.so"
        temp = os.path.join(self.scratch, "temp")
        os.makedirs(temp)
        conf = os.path.join(self.scratch, "nginx.conf")
        with open(conf, "w") as file:
            file.write(f"""load_module {brotli_module};
daemon off;
worker_processes 1;
pid {self.scratch}/nginx.pid;
error_log {self.scratch}/error.log;
events {{}}
http {{
    include /etc/nginx/mime.types;
    types {{ application/wasm wasm; application/manifest+json webmanifest; }}
    charset utf-8;
    access_log off;
    client_body_temp_path {temp}/body; proxy_temp_path {temp}/proxy;
    fastcgi_temp_path {temp}/fastcgi; uwsgi_temp_path {temp}/uwsgi; scgi_temp_path {temp}/scgi;
    gzip_static on;
    brotli_static on;
    add_header Cache-Control no-cache;
    server {{ listen 127.0.0.1:{ports[0]}; root {folder}; }}
    server {{
        listen 127.0.0.1:{ports[1]} ssl http2; root {folder};
        ssl_certificate {certificate}; ssl_certificate_key {key};
    }}
}}
""")
        self.log = open(os.path.join(self.scratch, "nginx.out"), "w")
        self.process = subprocess.Popen(["nginx", "-p", self.scratch, "-c", conf],
                                        stdout=self.log, stderr=self.log)
        self.urls = {"HTTP/1.1": f"http://127.0.0.1:{ports[0]}/",
                     "HTTP/2": f"https://127.0.0.1:{ports[1]}/"}
        for port in ports:
            wait_for(lambda: _answers(port), timeout=20, what=f"nginx on port {port}")

    def close(self):
        self.process.terminate()
        self.process.wait()
        self.log.close()
        shutil.rmtree(self.scratch, ignore_errors=True)


def _free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def _answers(port):
    try:
        socket.create_connection(("127.0.0.1", port), timeout=1).close()
        return True
    except OSError:
        return False


# Each engine's navigation handed back at once: the page's own clock times the greeting, so the
# driver need only return soon enough.
class Chromium(Browser):
    def __init__(self, width, height):
        # The loopback's certificate is the benchmark's own.
        super().__init__(width, height, flags=("--ignore-certificate-errors",))

    def navigate(self, url):
        self.call("Page.navigate", url=url)


class Gecko(Firefox):
    def navigate(self, url):
        self.call("browsingContext.navigate", context=self.context, url=url, wait="none")


class WebKitGTK(WebKit):
    def _request(self, method, path, body=None):
        # Its driver would otherwise answer a navigation only once the page has loaded.
        if path == "/session":
            body["capabilities"]["alwaysMatch"]["pageLoadStrategy"] = "none"
        return super()._request(method, path, body)

    def navigate(self, url):
        self._session("POST", "/url", {"url": url})


# Each setting: its engine, the network a phone has where it is one, and the protocols it is
# served over.
SETTINGS = {"Chromium": (Chromium, None, ("HTTP/1.1", "HTTP/2")),
            "Chromium as a phone, fast 4G": (Chromium, "fast 4G", ("HTTP/1.1", "HTTP/2")),
            "Chromium as a phone, slow 4G": (Chromium, "slow 4G", ("HTTP/1.1", "HTTP/2")),
            "Firefox ESR": (Gecko, None, ("HTTP/1.1",)),
            "WebKitGTK": (WebKitGTK, None, ("HTTP/1.1",))}


def page_site(web_build, folder):
    """The page's files and the static page copied into folder, each beside its copies made with
    gzip -9 and with brotli at quality 11 where that is smaller, as a static host keeps them;
    returns each file's bytes as served raw, with gzip -9 and with brotli. A file that
    compression makes no smaller (the fonts, the icons: compressed already) is served as it
    is."""
    sizes = {}
    for path in PAGE_FILES + UNCOUNTED_FILES + [PAGES["static page"]]:
        source = f"bench/{path}" if path == PAGES["static page"] else f"{web_build}/{path}"
        target = os.path.join(folder, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(source, "rb") as file:
            content = file.read()
        with open(target, "wb") as file:
            file.write(content)
        served = [len(content)]
        for ending, packed in ((".gz", gzip.compress(content, compresslevel=9, mtime=0)),
                               (".br", brotli.compress(content, quality=11))):
            if len(packed) < len(content):
                with open(target + ending, "wb") as file:
                    file.write(packed)
            served.append(min(len(packed), len(content)))
        sizes[path] = tuple(served)
    with open(os.path.join(folder, PAGES["Project1"]), encoding="utf-8") as file:
        page = file.read()
    with open(os.path.join(folder, PAGES["Project1 in the system's face"]), "w",
              encoding="utf-8") as file:
        file.write(OWN_FACE.sub("", page))
    return sizes


def as_phone(browser, network):
    """From here on a mid-range phone on a mobile network, as Chromium's developer tools make one:
    a 390x844 screen taking touches, the CPU four times slower, the network named in NETWORKS."""
    down, up, latency = NETWORKS[network]
    browser.phone(390, 844)
    browser.call("Emulation.setCPUThrottlingRate", rate=4)
    browser.call("Network.emulateNetworkConditions", offline=False, latency=latency,
                 downloadThroughput=down / 8, uploadThroughput=up / 8)


def seen(browser, expression, what):
    """The value of expression once it has one, asked every POLL_SECONDS."""
    deadline = time.monotonic() + 180
    while time.monotonic() < deadline:
        try:
            value = browser.evaluate(expression)
        except (RuntimeError, OSError):
            value = None  # the old document gone and the new one not there yet
        if value:
            return value
        time.sleep(POLL_SECONDS)
    raise AssertionError(f"no {what}")


def visit(browser, url, game):
    """One first visit to url: the greeting painted, and for the game, its module started and, the
    greeting dismissed once painted, as soon as it takes a key, its window shown; milliseconds since the
    navigation began, by the page's clock. Also the protocol the page came over."""
    browser.navigate(url)
    # The document of url, not the blank one the browser starts on: that one answers too until
    # the navigation commits, which WebKit's driver, answering at once as asked, leaves to come
    # after its reply, and a promise awaited there ends with it.
    seen(browser, f"location.href === {json.dumps(url)} && !!document.body", "document")
    times = {"painted": browser.evaluate(PAINTED, await_promise=True)}
    if game:
        # Enter once the greeting is painted and as soon as it takes it, and no more once it
        # has gone.
        while seen(browser, BOX_UP, "greeting") == "1":
            browser.key("Enter")
            time.sleep(POLL_SECONDS)
        times["dismissed"] = seen(browser, DISMISSED, "greeting dismissed")
        times["window"] = seen(browser, WINDOW, "main window")
        times["asked"] = seen(browser, ASKED, "greeting asked for")
    protocol = browser.evaluate("performance.getEntriesByType('navigation')[0].nextHopProtocol")
    return times, protocol


def web_visits(urls, web_runs):
    """Median milliseconds of each moment of each page in each setting and protocol, each time a
    first visit in a fresh browser with nothing cached; the pages alternate, so that drift hits
    both alike."""
    times = {}
    for _ in range(web_runs):
        for setting, (engine, network, protocols) in SETTINGS.items():
            for protocol in protocols:
                for page, file in PAGES.items():
                    browser = engine(1280, 1024)
                    try:
                        if network:
                            as_phone(browser, network)
                        got, came_over = visit(browser, urls[protocol] + file,
                                               page == "Project1")
                    finally:
                        browser.close()
                    if protocol == "HTTP/2" and came_over != "h2":
                        raise AssertionError(f"{file} came over {came_over}, not HTTP/2")
                    for moment, value in got.items():
                        times.setdefault((setting, protocol, page, moment), []).append(value)
    return {key: statistics.median(values) for key, values in times.items()}


def web_lines(web_build, web_runs):
    """The browser's section: the pages' bytes as served, their time to the greeting painted,
    and the game's to its window."""
    with tempfile.TemporaryDirectory() as folder:
        sizes = page_site(web_build, folder)
        os.chmod(folder, 0o755)  # nginx's worker reads it as another user
        server = Nginx(folder)
        try:
            times = web_visits(server.urls, web_runs)
        finally:
            server.close()
    kb = lambda path: " | ".join(f"{size / 1000:.1f}" for size in sizes[path])
    kb_of = lambda path, way: f"{sizes[path][way] / 1000:.1f}"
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
        "Before the greeting's first paint a first visit fetches the page alone, "
        f"{kb_of('Project1.html', 1)} kB with gzip ({kb_of('Project1.html', 2)} with brotli), "
        "the greeting's box, its style and its face (cut to its letters) in it; the static page "
        f"is {kb_of(static, 1)} kB with gzip and draws in the system's font.",
        "",
        "From the start of the navigation, by the page's own clock: the greeting's text painted "
        "(its largest contentful paint where the engine reports one, Chromium; else its first "
        "contentful paint, the box being all a page paints first); for the game, its module "
        "loaded and started (its first box asked for, `project1: box asked`) and its main "
        "window shown (`project1: window shown`), the greeting dismissed with Enter once painted, "
        "as soon as it takes one (`project1: box dismissed`), the window compared with the "
        f"later of the module's start and the dismissal; asked every {POLL_SECONDS * 1000:.0f} ms. Median of {web_runs} first "
        "visits, each in a fresh browser with an empty profile, the two pages alternating, "
        "served on the loopback by Debian's nginx with the files compressed beforehand "
        "(`gzip_static`, `brotli_static`), over HTTP/1.1 and over HTTP/2 with TLS. Chromium "
        "headless; Firefox ESR and WebKitGTK's browser on Xvfb, over HTTP/1.1. As a phone: "
        "Chromium with a 390x844 screen taking touches, its CPU four times slower, its network "
        "fast 4G (9 Mbit/s down, 1.5 up, 170 ms latency) or slow 4G (1.6 Mbit/s down, 0.75 "
        "up, 560 ms), as its developer tools throttle each request. Each engine starts the "
        "page's clock at its own point of a navigation (WebKitGTK only once the page's process "
        "is up), so the two pages of a row compare, the engines less so.",
        "",
        "| setting | protocol | greeting painted (ms) | static page (ms) | × static | in the "
        "system's face (ms) | × static | module started (ms) | greeting dismissed (ms) | window "
        "shown (ms) | × later |",
        "|---|---|---|---|---|---|---|---|---|---|---|",
    ]
    for setting, (_, _, protocols) in SETTINGS.items():
        for protocol in protocols:
            at = lambda page, moment: times[setting, protocol, page, moment]
            painted, floor = at("Project1", "painted"), at("static page", "painted")
            plain = at("Project1 in the system's face", "painted")
            started, window = at("Project1", "asked"), at("Project1", "window")
            gone = at("Project1", "dismissed")
            lines.append(f"| {setting} | {protocol} | {painted:.0f} | {floor:.0f} | "
                         f"{painted / floor:.2f} | {plain:.0f} | {plain / floor:.2f} | "
                         f"{started:.0f} | {gone:.0f} | {window:.0f} | "
                         f"{window / max(started, gone):.2f} |")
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


def wine_version():
    """The installed Wine's major version, which the table names: 8 on Debian 12, 10 on 13."""
    answer = subprocess.run(["wine-stable", "--version"], capture_output=True, text=True,
                            check=True).stdout
    return re.match(r"wine-(\d+)", answer).group(1)


def wine_lines():
    """The Windows build's size, and its start-up under Wine beside a program built the same way
    that shows one box of Windows' own."""
    times = wine_start_up()
    floor_time = times["minimal MessageBoxW"]
    lines = [
        WINDOWS_HEADING,
        "",
        f"Built with Debian's MinGW-w64 (MinSizeRel, static, stripped); started under Wine {wine_version()} on "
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
