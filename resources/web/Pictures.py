"""Takes the page's pictures of the game from the page as built, in the folder given, in one
headless Chromium: the game's main window, after the greeting, as a link preview shows it
(Project1-preview.png) and as an install prompt shows it on a desktop (Project1-wide.png) and on a
phone (Project1-narrow.png)."""
import sys

from browser import Browser, PageServer
from support import wait_for

# Each picture's name and how it is seen: a viewport of width × height CSS pixels at a device
# pixel ratio, on a phone or not.
PICTURES = [("Project1-preview.png", 1200, 630, 1, False),
            ("Project1-wide.png", 1280, 720, 1, False),
            ("Project1-narrow.png", 390, 844, 2, True)]
# Loading and compiling the module takes long on a busy build machine, which may be building
# other things beside.
START_TIMEOUT = 300
STEP_TIMEOUT = 120


def main_window(browser, url):
    """Opens the page and returns once its main window is drawn, maximized, in its own fonts."""
    browser.open(url)
    wait_for(lambda: browser.evaluate("document.body.dataset.boxes") == "1",
             timeout=START_TIMEOUT, what="the game's greeting",
             seen=lambda: browser.evaluate("document.getElementById('status-text').textContent"))
    browser.key("Enter")
    wait_for(lambda: browser.evaluate("!!document.querySelector('.form.maximized')"),
             timeout=STEP_TIMEOUT, what="the main window after the greeting")
    wait_for(lambda: browser.evaluate("document.fonts.ready.then(() => document.fonts.status)",
                                      await_promise=True) == "loaded",
             timeout=STEP_TIMEOUT, what="the page's fonts")
    browser.settle()


def main(folder):
    server = PageServer(folder)
    browser = Browser(*PICTURES[0][1:4])
    try:
        for name, width, height, scale, phone in PICTURES:
            if phone:
                browser.phone(width, height, scale=scale)
            else:
                browser.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                             deviceScaleFactor=scale, mobile=False)
            main_window(browser, server.url + "Project1.html")
            shot = browser.screenshot()
            if shot.size != (width * scale, height * scale):
                raise AssertionError(f"{name} came out {shot.size}, not {width * scale} × "
                                     f"{height * scale}")
            shot.save(f"{folder}/{name}")
    finally:
        browser.close()
        server.close()


if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except (AssertionError, OSError, RuntimeError) as error:
        sys.exit(f"error: the page's pictures could not be taken: {error}")
