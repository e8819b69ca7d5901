"""The game's page in Debian's Chromium, headless: on a desktop at device pixel ratios 1 and 2 with
real mouse and key events, and on a phone by touch in both orientations; installed and offline,
without WebGL, and as a screen reader hears it; by keys and clicks in Firefox and WebKit too.
What the game draws is read back from screenshots (pixels, and OCR in Czech), and the page
itself says when the game has ended."""
import base64
import hashlib
import json
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time
import unittest

from PIL import Image, ImageChops

import ocr
from browser import Browser, PageServer, StaticHost
from engines import Firefox, WebKit
from form import (BOUNDS, BUTTON1_CENTRE, DECOYS_OVER_BUTTON1_CENTRE,
                  DECOYS_OVER_STEADY_PEEL_POINT, STEADY_PEEL_POINT)
from support import apart_from_a_double_click, wait_for

PAGE_FOLDER = os.environ["PAGE_FOLDER"]
# The same page around a form whose handlers fail.
FAULTY_FOLDER = os.environ["FAULTY_FOLDER"]
VIEWPORT = (1280, 1024)
# Places of the designed layout in the maximized window, in CSS pixels of its client area.
ON_BARE_WINDOW = (1000, 600)
# Bare too, and in view on a phone, where the page is laid out no wider than the form.
ON_BARE_WINDOW_OF_PHONE = (700, 20)
ON_LABEL_ONLY = (350, 60)
ON_GROUP_CAPTION = (770, 58)
ON_GROUP_BELOW_ITEMS = (800, 422)
LABEL = BOUNDS["Label1"]
# The right edge of the radio group, the form's rightmost control, and its lowest point.
GROUP_RIGHT = BOUNDS["RadioGroup1"][0] + BOUNDS["RadioGroup1"][2] - 1
FORM_BOTTOM = max(y + height for _, y, _, height in BOUNDS.values())
# The designed bounds of the main window, frame included.
DESIGNED_BOUNDS = (215, 83, 928, 480)
# Less than the box's bare face either side of its OK, more than any gap inside the OK, in CSS
# pixels.
BARE_BESIDE_OK = 40
# Half the width and height, in CSS pixels, of the middle of the screen that holds a box's text.
MIDDLE_BAND = (360, 70)
GREETING = ("Ahoj, zahrajem si takovou bezva hru, co tomu říkáš? Já si zatím něco zjistím")
# What the page says of a game that failed midway.
FAILED_MIDWAY = "Hra narazila na chybu, se kterou nemohla pokračovat."
FAREWELL_AFTER_ONE = ("Právě jste se proklikal na konec. Přitom jste kliknul 1x :D. "
                      "NAVIDĚNOU!!!")
# The label's red, as drawn.
RED = (255, 0, 0)
# A phone of the size most sold, upright, in device-independent pixels.
PHONE = (390, 844)
# What the page is made of, all kept for playing offline.
PAGE_FILES = ["Project1.html", "Project1.css", "Project1.start.js", "Project1.js",
              "Project1.wasm", "Project1.webmanifest", "MAINICON.png", "MAINICON-192.png", "MAINICON-512.png",
              "DejaVuSansCondensed.woff2", "DejaVuSansCondensed-Bold.woff2",
              "ComicNeue-Italic.woff2"]
# The desktop's text height at the designed density, which lays out a radio group's items.
TEXT_HEIGHT = 13
# The main form's designed size, frame included: the page scales its screen down to no less.
FORM_SIZE = DESIGNED_BOUNDS[2:]
# The policy a strict host sends: nothing but the page's own files, no code made at run time but
# the module's, no inline script, and no inline style but the page's own by its hash (which the
# greeting's face, carried in it as data, needs).
STRICT_POLICY = ("default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; "
                 "style-src 'self' '{style}'; font-src 'self' data:; object-src 'none'; "
                 "base-uri 'none'; frame-ancestors 'none'")
# Keeps what the page's security policy stopped, for the test to read.
RECORD_VIOLATIONS = ("window.violations = []; document.addEventListener("
                     "'securitypolicyviolation', event => violations.push("
                     "`${event.violatedDirective} ${event.blockedURI}`));")
# The smallest text a phone's reader should have to read, in CSS pixels as shown.
READABLE_ON_A_PHONE = 14
# The page's own sources, and the tool that makes its scripts from them after a build.
WEB_SOURCES = os.environ["WEB_SOURCES"]
CMAKE = os.environ["CMAKE"]
# How long before a test a copy of the page was put on its host, in seconds.
PUT_THERE_BEFORE = 3600


def own_style_hash():
    """What a policy names the page's own style by: the hash of its text as served."""
    with open(os.path.join(PAGE_FOLDER, "Project1.html"), encoding="utf-8") as file:
        style = re.search(r"<style>(.*?)</style>", file.read(), re.S)[1]
    return "sha256-" + base64.b64encode(hashlib.sha256(style.encode()).digest()).decode()


def near(pixel, colour, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def caption_blue(pixel):
    return pixel[2] - pixel[0] > 100


def copy_page(folder):
    """A new folder with the page's files in folder, as a host has them: put there a while
    ago. A host tells a file's time to the second, and a browser that revalidates a file keeps
    its own copy of one whose time is not later than that of its own: a file changed within
    the second it was put there would not be seen to have changed."""
    copy = tempfile.mkdtemp(prefix="page-")
    for entry in os.scandir(folder):
        if entry.is_file():
            shutil.copy(entry.path, copy)
    shutil.copytree(os.path.join(folder, "fonts"), os.path.join(copy, "fonts"))
    put_there = time.time() - PUT_THERE_BEFORE
    for place, _, names in os.walk(copy):
        for name in names:
            os.utime(os.path.join(place, name), (put_there, put_there))
    return copy


class PageTest(unittest.TestCase):
    """The page in a browser of its own for each test, and what the tests read of it."""
    engine = Browser
    dpr = 1
    flags = ()

    @classmethod
    def setUpClass(cls):
        cls.server = PageServer(PAGE_FOLDER)

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def setUp(self):
        self.browser = self.engine(*VIEWPORT, scale=self.dpr, flags=self.flags)
        self.addCleanup(self.browser.close)
        self.before_opening()
        self.browser.open(self.server.url + "Project1.html")

    def before_opening(self):
        pass

    def wait_running(self):
        # Loading and compiling the module takes seconds on a busy machine.
        wait_for(lambda: self.state() == "running", timeout=90, what="the game to start")

    def state(self):
        # None while a page just navigated to has no body yet.
        return self.browser.evaluate("document.body?.dataset.game ?? null")

    def status(self):
        """What the page says of the game, and the button it offers, if any."""
        return self.browser.evaluate(
            "[document.getElementById('status-text').textContent, "
            "document.getElementById('again').hidden ? null : "
            "document.getElementById('again').textContent]")

    def click_on(self, selector):
        """A real click in the middle of the element selector finds."""
        self.browser.settle()
        self.browser.click(*self.browser.evaluate(
            f"(box => [box.x + box.width / 2, box.y + box.height / 2])("
            f"document.querySelector({json.dumps(selector)}).getBoundingClientRect())"))

    def focused(self):
        """The name of the control with the focus: the form's for the form itself."""
        return self.browser.evaluate(
            "(document.activeElement.closest('[data-name]') || {dataset: {}}).dataset.name")

    def cache_names(self):
        return self.browser.evaluate("caches.keys()", await_promise=True)

    def go_offline(self):
        """The network gone for the page, and the host gone for its worker, whose own fetches
        the browser's emulated network does not cover."""
        self.browser.call("Network.emulateNetworkConditions", offline=True, latency=0,
                          downloadThroughput=-1, uploadThroughput=-1)
        self.server.close()

    def kept_for_offline(self):
        """Returns the names of the page's caches once its worker has taken over."""
        self.assertTrue(self.browser.evaluate("navigator.serviceWorker.ready.then(() => true)",
                                              await_promise=True))
        return self.cache_names()

    @property
    def game_scale(self):
        """CSS pixels per pixel of the game's: below 1 where the page scales its screen down to
        show the whole form."""
        return float(self.browser.evaluate("document.body.dataset.scale || 1"))

    @property
    def scale(self):
        """Screenshot pixels per pixel of the game's: the device pixel ratio, times the zoom a
        phone's browser shows the page at, times the page's own scale."""
        return (self.browser.scale * self.browser.evaluate("visualViewport.scale")
                * self.game_scale)

    @property
    def box_pixels(self):
        """Screenshot pixels per pixel of the top box's: a box is scaled on its own, to fit what
        is in view; as the game's where no box is up."""
        drawn = self.browser.evaluate(
            "(box => box && box.getBoundingClientRect().width / box.offsetWidth)"
            "([...document.querySelectorAll('dialog.box')].pop())")
        if not drawn:
            return self.scale
        # To the hundredth: a box's size on the screen is fractional, its offsetWidth whole.
        return (self.browser.scale * self.browser.evaluate("visualViewport.scale")
                * round(drawn, 2))

    # What is drawn.

    def band_pixels(self):
        """Pixels of the middle band (below) per pixel of the box's: one where the screenshot
        has no more, else two, so that no small accent is lost in shrinking the band."""
        return 1 if self.box_pixels <= 1 else 2

    def middle_band(self, shot, folder):
        """The middle of the screenshot shot, where the boxes are centred and their text lies, at
        band_pixels() per box pixel, saved in folder; and its top in shot. Reading no more than
        that keeps OCR quick on a phone's large screenshots."""
        scale = self.box_pixels
        left = int(shot.width // 2 - MIDDLE_BAND[0] * scale)
        top = int(shot.height // 2 - MIDDLE_BAND[1] * scale)
        band = shot.crop((left, top, shot.width - left, shot.height - top))
        resized = scale / self.band_pixels()
        if resized != 1:
            band = band.resize((round(band.width / resized), round(band.height / resized)))
        path = os.path.join(folder, "band.png")
        band.save(path)
        return path, top

    def box_text(self):
        """What OCR reads in the middle of the viewport, where the boxes are centred."""
        with tempfile.TemporaryDirectory() as scratch:
            path, _ = self.middle_band(self.browser.screenshot(), scratch)
            return " ".join(ocr.readings(path))

    def caption_title(self):
        """What OCR reads in the caption bar of the box in the middle of the viewport: its white
        title, taken out of the dark left end of the bar's blue, black on white."""
        shot = self.browser.screenshot()
        width, height = shot.size
        scale = self.box_pixels
        blue = [(x, y) for y in range(int(height // 2 - 80 * scale), height // 2)
                for x in range(width // 4, width * 3 // 4, 2)
                if caption_blue(shot.getpixel((x, y)))]
        if not blue:
            return ""
        left, top = min(x for x, _ in blue), min(y for _, y in blue)
        bottom = max(y for _, y in blue)
        title = shot.crop((left, top, int(left + 150 * scale), bottom + 1)).convert("L")
        title = title.point(lambda v: 0 if v > 170 else 255)
        # OCR reads a word best with a margin around it.
        framed = Image.new("L", (title.width + 40, title.height + 40), 255)
        framed.paste(title, (20, 20))
        with tempfile.TemporaryDirectory() as scratch:
            path = os.path.join(scratch, "title.png")
            framed.save(path)
            return " ".join(ocr.readings(path))

    def wait_box(self, words):
        return wait_for(lambda: words in (text := self.box_text()) and text, timeout=30,
                        what=f"a box reading '{words}'")

    def farewell_counts(self):
        text = self.wait_box("proklikal")
        self.assertIn("NAVIDĚNOU", text, "the farewell's Czech letters are not all drawn")
        return {int(n) for n in re.findall(r"kliknul\s*(\d+)\s*x", text)}

    def main_window_client_top(self):
        """The main window fills the viewport under the caption bar the page draws for it: the
        caption colour runs across the top, the window's own colour reaches the far corner.
        Returns the client area's top in the game's pixels."""
        def drawn():
            scale = self.scale
            shot = self.browser.screenshot()
            width, height = shot.size
            near_top = int(2 * scale)
            caption = shot.getpixel((width // 2, near_top))
            # Clear of the last rows, which a phone's scaling may blend with what is below.
            client = shot.getpixel((width - 1 - 2 * self.browser.scale,
                                    height - 1 - 2 * self.browser.scale))
            if (caption == client or shot.getpixel((2, near_top)) != caption
                    or shot.getpixel((int(width - 60 * scale), near_top)) != caption):
                return None
            # Where the client area begins the page knows best: what is drawn below the caption
            # depends on which of the pile's buttons are left.
            top = self.browser.evaluate(
                "document.querySelector('.form.maximized .client').getBoundingClientRect().top")
            return round(top / self.game_scale)
        return wait_for(drawn, timeout=30, what="the maximized main window")

    def red_in_label(self, top):
        shot = self.browser.screenshot()
        scale = self.scale
        x, y, w, h = (int(v * scale) for v in LABEL)
        y += int(top * scale)
        return sum(near(shot.getpixel((i, j)), RED) for i in range(x, x + w, 2)
                   for j in range(y, y + h, 2))

    def click_in_client(self, top, at, count=1):
        # The page takes its time for a click: a double-click's two presses must reach the game
        # within its interval, and separate clicks apart by more, whenever it handles them.
        self.browser.settle()
        game = self.game_scale
        self.browser.click(at[0] * game, (top + at[1]) * game, count)
        self.browser.settle()
        apart_from_a_double_click()

    # The game from end to end.

    def greeting(self):
        """The greeting comes first, alone on the page, titled with the game's name. Returns the
        colour of the empty screen around it."""
        text = self.wait_box("zahrajem")
        # A letter the carried fonts lack is drawn as an empty box, which reads as no letter.
        self.assertIn("říkáš", text, "the greeting's Czech letters are not all drawn")
        # The 1 of a small white title is one stroke that OCR reads as any of them.
        self.assertRegex(self.caption_title(), r"Project[1lI|\]]")
        shot = self.browser.screenshot()
        above = {shot.getpixel((x, y)) for x in range(0, shot.width, 40)
                 for y in range(0, int(20 * self.scale))}
        self.assertEqual(len(above), 1, "something is drawn above the greeting")
        return above.pop()

    def main_window(self):
        self.browser.key("Enter")
        top = self.main_window_client_top()
        wait_for(lambda: self.red_in_label(top) > 50, what="the red label")
        return top

    def end(self, clicks):
        self.assertIn(clicks, self.farewell_counts())
        self.browser.key("Enter")
        self.ended()

    def ended(self):
        wait_for(lambda: self.state() == "ended", timeout=30, what="the page to say the game ended")
        self.assertEqual(self.browser.evaluate("document.body.dataset.exitCode"), "0")
        self.assertIn("Hra skončila", self.browser.evaluate("document.body.innerText"))
        self.assertEqual(self.browser.console_errors(), [])
        # Nothing fetched from anywhere but the page's own folder (or the page itself, which
        # carries the greeting's face as data).
        self.assertEqual([url for url in self.browser.requested()
                          if not url.startswith((self.server.url, "data:font/woff2;"))], [])



class PlayedInEveryEngine:
    """The game by keys, and by a peel of clicks, in every engine."""

    def setUp(self):
        super().setUp()
        self.wait_running()

    def test_greeting_then_window_then_enter_ends_with_one(self):
        self.greeting()
        self.main_window()
        self.browser.key("Enter")
        # Tab either way keeps the focus on the farewell's one button.
        self.wait_box("proklikal")
        ok_focused = "document.activeElement === document.querySelector('dialog.box .ok')"
        wait_for(lambda: self.browser.evaluate(ok_focused), what="the farewell's OK focused")
        for held in ((), ("Shift",)):
            self.browser.key("Tab", held)
            self.browser.settle()
            self.assertTrue(self.browser.evaluate(ok_focused),
                            f"{'+'.join((*held, 'Tab'))} took the focus from the OK")
        self.end(1)

    def test_a_real_peel_at_button1_counts_every_click(self):
        self.greeting()
        top = self.main_window()
        for _ in range(DECOYS_OVER_BUTTON1_CENTRE + 1):
            self.click_in_client(top, BUTTON1_CENTRE)
        self.end(DECOYS_OVER_BUTTON1_CENTRE + 1)

    def test_a_new_game_after_the_farewell_counts_from_one(self):
        self.greeting()
        top = self.main_window()
        self.click_in_client(top, ON_BARE_WINDOW)
        self.browser.key("Enter")
        self.end(2)
        self.assertEqual(self.status(), ["Hra skončila.", "Nová hra"])
        # Gone with a reload.
        self.browser.evaluate("window.firstGame = true")
        fetched = self.module_fetches()
        self.click_on("#again")
        wait_for(lambda: self.state() == "running", timeout=30, what="the next game")
        self.greeting()
        # Nothing to share while a box is up.
        self.assertIsNone(self.browser.evaluate("document.getElementById('share').offsetParent"))
        self.main_window()
        self.browser.key("Enter")
        self.end(1)
        # The same page all along, which fetched the game's module for the first game alone.
        self.assertTrue(self.browser.evaluate("window.firstGame === true"))
        self.assertEqual(self.module_fetches(), fetched)

    def module_fetches(self):
        return self.browser.evaluate("performance.getEntriesByType('resource').filter("
                                     "entry => entry.name.endsWith('/Project1.wasm')).length")


class GameInBrowser(PlayedInEveryEngine):
    """The game by mouse and keys in Chromium on a desktop, for each device pixel ratio below."""

    def heard_box(self, words):
        """The box a screen reader finds: a dialog named by the game's title, described by its
        text, its OK focused, once screen readers have been given it. Returns that text."""
        def given():
            tree = self.browser.accessible()
            return any(role in ("dialog", "alertdialog") and words in description
                       for role, _, description, _, _ in tree) and tree
        tree = wait_for(given, timeout=30, what=f"a box saying '{words}' for screen readers")
        boxes = [(name, description) for role, name, description, _, _ in tree
                 if role in ("dialog", "alertdialog") and words in description]
        self.assertEqual(len(boxes), 1, [node for node in tree if node[0].endswith("dialog")])
        self.assertEqual(boxes[0][0], "Project1")
        self.assertEqual([(role, name) for role, name, _, focused, _ in tree
                          if focused and role != "RootWebArea"], [("button", "OK")])
        return boxes[0][1]

    def test_screen_readers_get_the_boxes_and_the_controls_as_they_are(self):
        self.greeting()
        self.assertEqual(self.heard_box("zahrajem"), GREETING)
        self.main_window()
        tree = self.browser.accessible()
        self.assertFalse([node for node in tree if node[0].endswith("dialog")])
        buttons = [name for role, name, _, _, _ in tree if role == "button"]
        for caption in ("Zde zavřete formulář", "Nebo že by tady?", "Ne, to bude totiž tady!!!"):
            self.assertIn(caption, buttons)
        self.assertEqual(buttons.count("Zavřít") - 1, 66, "the pile's captions, and the close "
                                                          "button's name, as heard")
        self.assertEqual([name for role, name, _, _, _ in tree if role == "radiogroup"],
                         ["Momentální stav"])
        self.assertEqual([name for role, name, _, _, _ in tree if role == "radio"][::11],
                         ["jsem pako", "mám to!"])
        self.assertEqual(len([role for role, *_ in tree if role == "radio"]), 12)
        self.assertIn(("StaticText", "Vítej..."), [node[:2] for node in tree])
        self.browser.key("Enter")
        self.assertIn("kliknul 1x :D. NAVIDĚNOU!!!", self.heard_box("proklikal"))
        self.browser.key("Enter")
        self.ended()

    def test_keys_follow_the_tab_order_and_a_hidden_decoy_hands_the_focus_to_the_form(self):
        self.greeting()
        self.main_window()
        self.assertEqual(self.focused(), "Button1")
        # Keys that click nothing: a modifier with Enter or Space, Escape, Tab round the form.
        for key, held in (("Enter", ("Shift",)), ("Enter", ("Ctrl",)), ("Enter", ("Alt",)),
                          ("Space", ("Alt",)), ("Escape", ())):
            self.browser.key(key, held)
        # Round the form both ways; a decoy that hides with the focus hands it to the form.
        for key, held, focused in (("Tab", ("Shift",), "RadioGroup1"), ("Tab", (), "Button1"),
                                   ("Tab", (), "Button2"), ("Space", (), "Form1"),
                                   ("Tab", (), "Button1"), ("Tab", (), "Button3"),
                                   ("Enter", (), "Form1"), ("Tab", ("Shift",), "RadioGroup1"),
                                   ("Tab", ("Shift",), "Button69")):
            self.browser.key(key, held)
            self.browser.settle()
            self.assertEqual(self.focused(), focused, f"after {'+'.join((*held, key))}")
        for _ in range(66):
            self.browser.key("Tab", ("Shift",))
        self.assertEqual(self.focused(), "Button1")
        self.browser.key("Space")
        self.end(3)

    def test_bare_clicks_count_once_each_the_label_and_the_group_not_at_all(self):
        self.greeting()
        top = self.main_window()
        self.click_in_client(top, ON_BARE_WINDOW)
        self.click_in_client(top, ON_BARE_WINDOW, count=2)
        for place in (ON_LABEL_ONLY, ON_GROUP_CAPTION, ON_GROUP_BELOW_ITEMS):
            self.click_in_client(top, place)
        # Button1 has kept the focus.
        self.browser.key("Enter")
        self.end(3)

    def test_restore_gives_the_designed_outer_bounds(self):
        screen = self.greeting()
        top = self.main_window()
        # The restore button, beside the close button at the caption's right end.
        self.browser.click(VIEWPORT[0] - 28, top // 2)

        def outer_bounds():
            shot = self.browser.screenshot()
            box = ImageChops.difference(shot, Image.new("RGB", shot.size, screen)).getbbox()
            return box and tuple(round(v / self.dpr) for v in
                                 (box[0], box[1], box[2] - box[0], box[3] - box[1]))
        try:
            wait_for(lambda: outer_bounds() == DESIGNED_BOUNDS, timeout=20)
        except AssertionError:
            pass
        self.assertEqual(outer_bounds(), DESIGNED_BOUNDS)


def desktop_items(bounds, count, text_height=TEXT_HEIGHT):
    """Where the desktop lays out a radio group's count items inside the group, as left, top,
    width and height: one column below the caption, sharing out the height left under the text
    line evenly, with half of what does not divide above the first."""
    _, _, width, height = bounds
    room = height - text_height - 5
    item_height = max(0, room // count)
    top = text_height + 1 + max(0, room % count) // 2
    return [(8, top + index * item_height, width - 10, item_height) for index in range(count)]


class GreetingBeforeTheGame(PageTest):
    """The greeting is the page's own markup: drawn in its face while nothing else of the page
    has come, no script either; dismissable once the start script has, while the game's script
    and module have yet to; and the very box the game shows once it has come."""

    # What the game's script and module are, and what else the page fetches beside its markup.
    GAME = ("Project1.js", "Project1.wasm")
    REST = ("Project1.start.js", "Project1.css", "fonts/*.woff2")

    # Each way to dismiss a box, as the player does it.
    DISMISSALS = (("Enter", lambda test: test.browser.key("Enter")),
                  ("Space on OK", lambda test: test.browser.key("Space")),
                  ("Escape", lambda test: test.browser.key("Escape")),
                  ("a click on OK", lambda test: test.click_on("dialog.box .ok")),
                  ("the caption's close", lambda test: test.click_on("dialog.box .close")))

    def setUp(self):
        self.browser = self.engine(*VIEWPORT)
        self.addCleanup(self.browser.close)
        # From the network each time, which the page's worker would otherwise answer for.
        self.browser.call("Network.setBypassServiceWorker", bypass=True)

    def open_holding(self, held):
        """Opens the page with what is named in held kept from it; its document is not loaded
        until the start script has come."""
        self.browser.hold(*held)
        self.browser.events.clear()
        self.browser.call("Page.navigate", url=self.server.url + "Project1.html")
        self.browser.wait_event("Page.frameNavigated")
        wait_for(lambda: self.browser.evaluate("!!document.getElementById('greeting')"),
                 what="the page's markup")

    def game_has_asked(self):
        return self.browser.evaluate(
            "performance.getEntriesByName('project1: box asked').length") > 0

    # Where the greeting is seen: a desktop, and phones upright, from the smallest sold on, and
    # turned; on each, its text's line at least as high on the screen as this, in CSS pixels:
    # on a desktop, the design's; on a phone upright, no less than LEGIBLE of it where the phone
    # is as wide as most (360 pixels) or wider.
    LEGIBLE = 0.8
    VIEWS = (("a desktop", None, TEXT_HEIGHT), ("a phone", PHONE, LEGIBLE * TEXT_HEIGHT),
             ("a phone of 360 pixels", (360, 640), LEGIBLE * TEXT_HEIGHT),
             ("the smallest phone", (320, 568), 0), ("a phone turned", (844, 390), TEXT_HEIGHT))

    def greeting_in_view(self):
        """The greeting lies wholly in the viewport, clear of its edges by the box's margin;
        returns its text's line height on the screen, in CSS pixels."""
        at, line, view = self.browser.evaluate(
            "[JSON.parse(JSON.stringify(document.getElementById('greeting')"
            ".getBoundingClientRect())), document.querySelector('#greeting p')"
            ".getClientRects()[0].height, [innerWidth, innerHeight]]")
        margin = 8 - 1
        self.assertTrue(at["left"] >= margin and at["top"] >= margin
                        and at["right"] <= view[0] - margin
                        and at["bottom"] <= view[1] - margin, f"{at} is not in view {view}")
        return line

    def test_the_game_takes_the_greeting_drawn_before_it_as_it_is(self):
        for view, phone, legible in self.VIEWS:
            with self.subTest(view):
                if phone:
                    self.browser.phone(*phone)
                self.open_holding(self.GAME + self.REST)
                text = self.wait_box("zahrajem")
                self.assertIn("říkáš", text, "the greeting's Czech letters are not all drawn")
                self.assertIsNone(self.state(), "a script ran all the same")
                self.assertGreaterEqual(self.greeting_in_view(), legible)
                self.browser.settle()
                drawn = self.browser.screenshot()
                self.browser.let_in()
                wait_for(self.game_has_asked, what="the game to ask for its greeting")
                self.browser.settle()
                self.assertEqual(self.state(), "running")
                self.assertIsNone(ImageChops.difference(drawn, self.browser.screenshot())
                                  .getbbox(), "the game's greeting is drawn otherwise")
                self.assertEqual(self.browser.evaluate(
                    "document.querySelectorAll('dialog.box').length"), 1)
                self.main_window()
                self.browser.key("Enter")
                self.end(1)

    def test_a_greeting_dismissed_before_the_game_has_come_lets_the_window_follow(self):
        for what, dismiss in self.DISMISSALS:
            with self.subTest(what):
                self.open_holding(self.GAME)
                self.wait_box("zahrajem")
                wait_for(lambda: self.state() == "loading", what="the start script")
                dismiss(self)
                self.browser.settle()
                # The page says that the game is coming.
                self.assertEqual(self.browser.evaluate(
                    "[document.querySelectorAll('dialog.box').length, "
                    "document.getElementById('status').hidden, "
                    "document.getElementById('status-text').textContent]"),
                    [0, False, "Hra se načítá…"])
                self.browser.let_in()
                self.main_window_client_top()
                self.assertTrue(self.game_has_asked())
                self.assertFalse(self.browser.evaluate("!!document.querySelector('dialog.box')"),
                                 "the greeting came again")
                self.assertEqual(self.focused(), "Button1")
                self.browser.key("Enter")
                self.end(1)


class ClicksAndKeys(PageTest):
    """What makes a click and what does not, by mouse and keys, rule by rule, read from the page
    itself between the steps: in Chromium at one device pixel a pixel."""

    def setUp(self):
        super().setUp()
        self.wait_running()

    def shown_box(self):
        """The text of the box on the page, if one is up."""
        return self.browser.evaluate(
            "(box => box && box.querySelector('p').textContent)(document.querySelector('dialog.box'))")

    def wait_shown_box(self, words):
        return wait_for(lambda: (text := self.shown_box()) and words in text and text,
                        timeout=30, what=f"a box saying '{words}'")

    def to_window(self):
        """Past the greeting to the main window. Returns the client area's corner in the page."""
        self.wait_shown_box("zahrajem")
        self.browser.key("Enter")
        return wait_for(lambda: self.browser.evaluate(
            "(client => client && client.offsetParent && [client.getBoundingClientRect().x, "
            "client.getBoundingClientRect().y])(document.querySelector("
            "'.form.maximized:not([hidden]) .client'))"), timeout=30, what="the main window")

    def name_at(self, point):
        return self.browser.evaluate(
            f"(document.elementFromPoint({point[0]}, {point[1]}).closest('[data-name]') || "
            "{dataset: {}}).dataset.name")

    def shown(self, *names):
        return [self.browser.evaluate(f"!document.querySelector('[data-name={name}]').hidden")
                for name in names]

    def end_with_button1(self):
        """Tab to Button1 and Enter on it; returns the farewell's count once the game has
        ended."""
        for _ in range(len(BOUNDS)):
            if self.focused() == "Button1":
                break
            self.browser.key("Tab")
        self.assertEqual(self.focused(), "Button1")
        self.browser.key("Enter")
        count = int(re.search(r"kliknul (\d+)x", self.wait_shown_box("proklikal"))[1])
        self.browser.key("Enter")
        self.ended()
        return count

    def test_a_press_clicks_where_it_began_and_the_form_only_where_both_ends_lie_on_it(self):
        # Where the press begins and where it is released, in the client area; and what it
        # counts. The form takes a press begun on it, released anywhere on it; a control takes
        # none it did not begin and end.
        cases = (("begun on a decoy, released on the bare form", STEADY_PEEL_POINT,
                  ON_BARE_WINDOW, 0),
                 ("begun on the bare form, released on a decoy", ON_BARE_WINDOW,
                  STEADY_PEEL_POINT, 1),
                 ("begun on the label, released on the bare form", ON_LABEL_ONLY, ON_BARE_WINDOW,
                  0),
                 ("begun on the bare form, released on the label", ON_BARE_WINDOW, ON_LABEL_ONLY,
                  1))
        for number, (what, start, end, counted) in enumerate(cases):
            with self.subTest(what):
                if number:
                    self.click_on("#again")
                    self.wait_running()
                left, top = self.to_window()
                at = lambda point: (left + point[0], top + point[1])
                decoy = self.name_at(at(STEADY_PEEL_POINT))
                self.browser.settle()
                self.browser.drag(at(start), at(end))
                self.browser.settle()
                self.assertEqual(self.name_at(at(STEADY_PEEL_POINT)), decoy, "a decoy went")
                self.assertIsNone(self.shown_box())
                self.assertEqual(self.end_with_button1(), counted + 1)

    def test_space_clicks_as_it_comes_up_on_the_button_it_went_down_on(self):
        self.to_window()
        # Down on Button2, up on Button3, the focus moved meanwhile: neither clicks.
        self.browser.key("Tab")
        self.assertEqual(self.focused(), "Button2")
        self.browser.key_down("Space")
        self.browser.key("Tab")
        self.assertEqual(self.focused(), "Button3")
        self.browser.key_up("Space")
        self.browser.settle()
        self.assertEqual(self.shown("Button2", "Button3"), [True, True])
        # Down on Button1, nothing yet; up, its click, counted alone.
        for _ in range(2):
            self.browser.key("Tab", ("Shift",))
        self.assertEqual(self.focused(), "Button1")
        self.browser.key_down("Space")
        self.browser.settle()
        self.assertIsNone(self.shown_box(), "Space clicked as it went down")
        self.browser.key_up("Space")
        self.assertIn("kliknul 1x", self.wait_shown_box("proklikal"))
        self.browser.key("Enter")
        self.ended()

    def test_the_main_window_close_button_ends_the_game_with_code_0(self):
        self.to_window()
        self.click_on(".form.maximized .caption .close")
        self.ended()
        self.assertIsNone(self.shown_box())
        self.assertEqual(self.status(), ["Hra skončila.", "Nová hra"])
        # No farewell, nothing to share.
        self.assertTrue(self.browser.evaluate("document.getElementById('share').hidden"))

    def test_a_box_shuts_out_the_page_under_it_until_it_is_dismissed(self):
        self.to_window()
        self.browser.key("Enter")
        self.wait_shown_box("proklikal")
        ok_focused = ("document.hasFocus() && "
                      "document.activeElement === document.querySelector('dialog.box .ok')")
        wait_for(lambda: self.browser.evaluate(ok_focused), what="the farewell's OK focused")
        # What the player could change under the box: the window's state, the radio items.
        under = ("[!!document.querySelector('.form.maximized'), [...document.querySelectorAll("
                 "'[data-name=RadioGroup1] input')].findIndex(radio => radio.checked)]")
        before = self.browser.evaluate(under)
        beside = self.browser.evaluate(
            "(box => [box.left - 20, box.top + box.height / 2])("
            "document.querySelector('dialog.box').getBoundingClientRect())")
        for what, act in (
                ("a click on the window's restore button",
                 lambda: self.click_on(".form.maximized .caption .restore")),
                ("a click on a radio item", lambda: self.click_on("[data-name=RadioGroup1] .item")),
                ("a press beside the box", lambda: self.browser.click(*beside)),
                ("the focus moved out by a script", lambda: self.browser.evaluate(
                    "document.querySelector('[data-name=Button2]').focus()")),
                ("Tab", lambda: self.browser.key("Tab")),
                ("Shift+Tab", lambda: self.browser.key("Tab", ("Shift",)))):
            with self.subTest(what):
                act()
                self.browser.settle()
                self.assertTrue(self.browser.evaluate(ok_focused), "the OK lost the focus")
                self.assertEqual(self.browser.evaluate(under), before, "the page under changed")
                self.assertIn("proklikal", self.shown_box() or "", "the box went")
        self.browser.key("Enter")
        self.ended()

    def test_the_radio_items_lie_where_the_desktop_lays_them_out(self):
        left, top = self.to_window()
        items = self.browser.evaluate(
            "[...document.querySelectorAll('[data-name=RadioGroup1] .item')].map(item => "
            "[item.getBoundingClientRect(), item.closest('fieldset').getBoundingClientRect()])"
            ".map(([item, group]) => [item.x - group.x, item.y - group.y, item.width, "
            "item.height, group.x, group.y])")
        expected = desktop_items(BOUNDS["RadioGroup1"], 12)
        self.assertEqual(len(items), len(expected))
        group = BOUNDS["RadioGroup1"]
        for index, (item, place) in enumerate(zip(items, expected)):
            self.assertEqual(tuple(round(v) for v in item[:4]), place, f"item {index + 1}")
            # The group itself where the form's definition puts it.
            self.assertEqual((round(item[4] - left), round(item[5] - top)), group[:2])


class ZoomedPage(PageTest):
    """A zoom is the player's: a pinch, and the browser's own zoom while the page is open, make
    the game larger on the screen, as they make any page larger; what no longer fits is
    scrolled or panned to. A box that opens meanwhile lies wholly in what is in view."""

    # A radio item's caption, on the screen: CSS pixels times the pinch's zoom times the device
    # pixels of one.
    CAPTION_ON_SCREEN = ("document.querySelector('.item span').getBoundingClientRect().height"
                         " * visualViewport.scale * devicePixelRatio")
    # How much larger a zoom to 2 must draw the game, at the least.
    LARGER = 1.8

    def red_rows(self):
        """How many rows of the screenshot the red label reaches across."""
        shot = self.browser.screenshot()
        return sum(any(near(shot.getpixel((x, y)), RED) for x in range(0, shot.width, 2))
                   for y in range(shot.height))

    def box_in_view(self):
        """The box up lies wholly inside what is in view; returns the height of its text's line
        on the screen in CSS pixels, or None."""
        return self.browser.evaluate(
            "(box => { if (!box) return null; const view = visualViewport; "
            "const at = box.getBoundingClientRect(); "
            "const inside = at.left >= view.offsetLeft - 1 && at.top >= view.offsetTop - 1 && "
            "at.right <= view.offsetLeft + view.width + 1 && "
            "at.bottom <= view.offsetTop + view.height + 1; "
            "const line = box.querySelector('p').getClientRects()[0]; "
            "return inside ? line.height * view.scale : null; })"
            "(document.querySelector('dialog.box'))")

    def zoomed(self, zoom, before):
        """Waits for the game to be drawn zoom times as large as the caption and label were
        before (screen pixels), by the page's geometry and by the red pixels drawn."""
        caption, rows = before
        wait_for(lambda: self.browser.evaluate(self.CAPTION_ON_SCREEN) >= zoom * caption,
                 what=f"a radio caption {zoom} times as high",
                 seen=lambda: self.browser.evaluate(
                     f"[{self.CAPTION_ON_SCREEN}, document.body.dataset.scale, "
                     "visualViewport.scale, innerWidth, devicePixelRatio]"))
        self.assertGreaterEqual(self.red_rows(), zoom * rows, "the label is not drawn larger")

    def desktop(self, width, height, density=1):
        """A desktop's viewport of width × height CSS pixels at density device pixels each."""
        self.browser.scale = density
        self.browser.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                          deviceScaleFactor=density, mobile=False)

    def reopened_to_the_window(self):
        """The page opened again as it is now, and played on to its maximized window."""
        self.browser.reload()
        self.wait_running()
        self.wait_box("zahrajem")
        self.browser.key("Enter")
        self.main_window_client_top()

    def sizes(self):
        self.browser.settle()
        return self.browser.evaluate(self.CAPTION_ON_SCREEN), self.red_rows()

    def farewell_in_view(self):
        """The farewell, opened now, lies in view; returns its line's height on the screen."""
        self.assertEqual(self.focused(), "Button1")
        self.browser.key("Enter")
        return wait_for(self.box_in_view, what="the farewell wholly in view",
                        seen=lambda: self.browser.evaluate(
                            "[JSON.stringify(document.querySelector('dialog.box')"
                            "?.getBoundingClientRect()), visualViewport.offsetLeft, "
                            "visualViewport.offsetTop, visualViewport.width, "
                            "visualViewport.height]"))

    def test_a_pinch_on_a_phone_magnifies_the_game_and_a_box_opens_in_view(self):
        self.browser.phone(*PHONE)
        self.reopened_to_the_window()
        before = self.sizes()
        fitted = self.game_scale
        unpinched = self.browser.evaluate("visualViewport.scale")
        # Pinched about the label, which stays in view. (Headless Chromium zooms a phone's page
        # by a touchpad's pinch, not by a touch screen's.)
        label = self.browser.evaluate(
            "(at => [at.x + at.width / 2, at.y + at.height / 2])("
            "document.querySelector('[data-name=Label1]').getBoundingClientRect())")
        self.browser.call("Input.synthesizePinchGesture", x=label[0], y=label[1],
                          scaleFactor=2, gestureSourceType="mouse")
        self.zoomed(self.LARGER, before)
        self.assertAlmostEqual(self.game_scale, fitted, 4,
                               "the page refitted its screen to the pinch")
        line = self.farewell_in_view()
        # Drawn larger than unpinched: the farewell has room to be.
        self.assertGreater(line, TEXT_HEIGHT * fitted * unpinched * self.LARGER)
        self.browser.key("Enter")
        self.ended()

    def test_a_page_opened_at_a_zoom_is_fitted_to_it(self):
        # 200 % from the start: the viewport as it is then, as at any size.
        self.desktop(640, 400, 2)
        self.reopened_to_the_window()
        self.assertAlmostEqual(self.game_scale, min(640 / FORM_SIZE[0], 400 / FORM_SIZE[1]), 4)
        self.assertEqual(self.browser.evaluate(
            "[document.documentElement.scrollWidth, document.documentElement.scrollHeight]"),
            [640, 400], "the page scrolls")

    def test_the_browser_zoom_magnifies_the_game_and_every_control_is_reached(self):
        self.desktop(1280, 800)
        self.reopened_to_the_window()
        before = self.sizes()
        # 200 %, to the page: half the viewport at twice the density.
        self.desktop(640, 400, 2)
        self.zoomed(self.LARGER, before)
        # Every control lies within what the page scrolls to, and the farthest, the window's
        # own restore button in its caption's far corner, takes a real click there.
        self.assertEqual(self.browser.evaluate(
            "[...document.querySelectorAll('#screen [data-name], .form .bar-button')].filter("
            "e => { const at = e.getBoundingClientRect(); return at.right + scrollX > "
            "document.documentElement.scrollWidth || at.bottom + scrollY > "
            "document.documentElement.scrollHeight; }).length"), 0)
        self.browser.evaluate("scrollTo(document.documentElement.scrollWidth, 0)")
        self.click_on(".form .bar-button.restore")
        wait_for(lambda: self.browser.evaluate(
            "!document.querySelector('.form.maximized')"), what="the window restored")
        self.browser.evaluate("scrollTo(0, 0)")
        self.assertEqual(self.farewell_in_view(), TEXT_HEIGHT, "the farewell is scaled")
        self.browser.key("Enter")
        self.ended()


class TouchTargets(PageTest):
    """On a phone, where the page is drawn small, the caption bars' buttons and a box's OK take
    a finger's touches over a finger's breadth, as drawn as ever: a tap that lands by one, in
    the corner of that breadth farthest from what is drawn, is that button's."""

    # A finger's breadth, in CSS pixels, and how far inside its edge a tap lands.
    FINGER = 24
    INSIDE = 1
    # The smallest phone sold: the page is drawn at a third of its size there, its boxes at
    # three quarters.
    PHONE = (320, 568)

    def before_opening(self):
        self.browser.phone(*self.PHONE)

    def drawn(self, selector):
        """Where what selector finds is drawn, in CSS pixels of the viewport."""
        return self.browser.evaluate(
            "(at => [at.left, at.top, at.right, at.bottom])(document.querySelector("
            f"{json.dumps(selector)}).getBoundingClientRect())")

    def tap_by(self, selector, where):
        """A tap at the corner of the button's finger's breadth that where names, away from
        its drawing."""
        self.browser.settle()
        left, top, right, bottom = self.drawn(selector)
        reach = self.FINGER - self.INSIDE
        x, y = where(left, top, right, bottom, reach)
        self.assertFalse(left <= x <= right and top <= y <= bottom, "the tap is on the button")
        self.browser.tap(x, y)
        self.browser.settle()
        apart_from_a_double_click()

    # Where a box's buttons take a touch: across their middle; a window's, down from its bar's
    # top, to the left of the close's right edge, or of the gap right of another.
    @staticmethod
    def below_the_middle(left, top, right, bottom, reach):
        return (left + right) / 2, (top + bottom) / 2 + reach / 2

    @staticmethod
    def left_of_the_middle(left, top, right, bottom, reach):
        return (left + right) / 2 - reach / 2, (top + bottom) / 2 + reach / 2 - 1

    def window_corner(self, gap):
        bar_top = self.drawn(".form .caption")[1]
        return lambda left, top, right, bottom, reach: (right + gap - reach, bar_top + reach)

    def maximized(self):
        return self.browser.evaluate("!!document.querySelector('.form.maximized')")

    def test_the_caption_buttons_and_the_ok_take_a_finger_s_touch(self):
        self.wait_running()
        self.wait_box("zahrajem")
        self.tap_by("dialog.box .bar-button.close", self.left_of_the_middle)
        wait_for(lambda: self.maximized() and not self.browser.evaluate(
            "!!document.querySelector('dialog.box')"),
            what="the greeting dismissed by its caption's close")
        half_gap = self.game_scale
        self.tap_by(".form .bar-button.restore", self.window_corner(half_gap))
        wait_for(lambda: not self.maximized(), what="the window restored")
        self.browser.key("Enter")
        self.farewell_counts()
        self.tap_by("dialog.box .ok", self.below_the_middle)
        self.ended()
        self.click_on("#again")
        self.wait_box("zahrajem")
        self.browser.key("Enter")
        wait_for(self.maximized, what="the window")
        # The close, at the bar's end, reaches no further across than the gap's middle: the
        # touch lands below it.
        bar_top = self.drawn(".form .caption")[1]
        self.tap_by(".form .bar-button.close", lambda left, top, right, bottom, reach: (
            (left + right) / 2, bar_top + reach))
        wait_for(lambda: self.state() == "ended", what="the game ended by the window's close")
        self.assertEqual(self.browser.evaluate("document.body.dataset.exitCode"), "0")


class Sharing(PageTest):
    """A game that ended with its farewell is passed on by one button beside "Nová hra": the
    farewell, its count as the farewell says it, and the page's address, through the browser's
    share sheet, else the clipboard, else shown selected to copy."""

    # What the page has of a share sheet (a stand-in that records what it is handed and then
    # settles as named, or none) and of the clipboard; and what the player has then.
    CASES = (("a share sheet", "shared", True, "shared"),
             ("a share sheet cancelled", "AbortError", True, "nothing"),
             ("a share sheet that fails", "NotAllowedError", True, "copied"),
             ("no share sheet", None, True, "copied"),
             ("no share sheet, the clipboard refused", None, False, "selected"))
    STAND_IN = ("Object.defineProperty(Navigator.prototype, 'share', {{ configurable: true, "
                "value: function (data) {{ window.sharedWith = data; return {}; }} }});")
    SETTLED = {"shared": "Promise.resolve()"}
    # On the clipboard before: what a share that copies nothing leaves there.
    BEFORE = "nothing yet"

    def setUp(self):
        self.browser = self.engine(*VIEWPORT)
        self.addCleanup(self.browser.close)
        self.origin = self.server.url.rstrip("/")

    def end_a_game_of_two(self):
        wait_for(lambda: self.browser.evaluate("document.body?.dataset.boxes") == "1",
                 what="the greeting")
        self.browser.key("Enter")
        left, top = wait_for(lambda: self.browser.evaluate(
            "(client => client && client.offsetParent && [client.getBoundingClientRect().x, "
            "client.getBoundingClientRect().y])(document.querySelector("
            "'.form.maximized:not([hidden]) .client'))"), what="the main window")
        self.browser.settle()
        self.browser.click(left + ON_BARE_WINDOW[0], top + ON_BARE_WINDOW[1])
        self.browser.settle()
        apart_from_a_double_click()
        self.browser.key("Enter")
        wait_for(lambda: "kliknul 2x" in (self.browser.evaluate(
            "document.querySelector('dialog.box p')?.textContent") or ""), what="the farewell")
        self.browser.key("Enter")
        wait_for(lambda: self.state() == "ended", what="the end")

    def shown(self, selector):
        return self.browser.evaluate(
            f"(e => e.offsetParent !== null)(document.querySelector({json.dumps(selector)}))")

    def test_the_farewell_and_the_address_are_shared_copied_or_shown(self):
        for what, sheet, clipboard, outcome in self.CASES:
            with self.subTest(what):
                added = None
                if sheet:
                    added = self.browser.call(
                        "Page.addScriptToEvaluateOnNewDocument", source=self.STAND_IN.format(
                            self.SETTLED.get(sheet, f"Promise.reject(new DOMException('', "
                                                    f"'{sheet}'))")))["identifier"]
                try:
                    self.browser.call("Browser.resetPermissions")
                    self.browser.call("Browser.setPermission", origin=self.origin,
                                      permission={"name": "clipboard-write"},
                                      setting="granted" if clipboard else "denied")
                    if clipboard:
                        self.browser.call("Browser.grantPermissions", origin=self.origin,
                                          permissions=["clipboardReadWrite",
                                                       "clipboardSanitizedWrite"])
                    self.browser.open(self.server.url + "Project1.html")
                    if clipboard:
                        self.browser.call("Runtime.evaluate", userGesture=True, awaitPromise=True,
                                          expression=f"navigator.clipboard.writeText('{self.BEFORE}')")
                    self.end_a_game_of_two()
                    # Beside "Nová hra", which keeps the focus; Tab reaches it, Enter shares.
                    self.assertTrue(self.shown("#share"))
                    self.assertEqual(self.browser.evaluate("document.activeElement.id"), "again")
                    self.browser.key("Tab")
                    self.assertEqual(self.browser.evaluate("document.activeElement.id"), "share")
                    self.browser.key("Enter")
                    self.browser.settle()
                    address = self.browser.evaluate(
                        "document.querySelector('meta[property=\"og:url\"]')?.content || "
                        "location.href")
                    handed = self.browser.evaluate("window.sharedWith || null")
                    said = self.shown("#shared") and self.browser.evaluate(
                        "document.getElementById('shared').textContent")
                    on_clipboard = clipboard and self.browser.evaluate(
                        "navigator.clipboard.readText()", await_promise=True)
                    if sheet:
                        self.assertIn("kliknul 2x :D", handed["text"])
                        self.assertEqual(handed["url"], address)
                    else:
                        self.assertIsNone(handed)
                    if outcome in ("shared", "nothing"):
                        self.assertFalse(said, "the page says more of a share it handed on")
                        self.assertEqual(on_clipboard, self.BEFORE)
                    elif outcome == "copied":
                        self.assertEqual(said, "Zkopírováno.")
                        self.assertIn("kliknul 2x :D", on_clipboard)
                        self.assertTrue(on_clipboard.endswith(" " + address), on_clipboard)
                    else:
                        text, start, end, focused = self.browser.evaluate(
                            "(area => [area.value, area.selectionStart, area.selectionEnd, "
                            "document.activeElement === area])(document.getElementById("
                            "'share-text'))")
                        self.assertTrue(self.shown("#share-text"))
                        self.assertIn("kliknul 2x :D", text)
                        self.assertTrue(text.endswith(" " + address), text)
                        self.assertEqual((start, end, focused), (0, len(text), True))
                    self.assertEqual(self.browser.console_errors(), [])
                finally:
                    if added:
                        self.browser.call("Page.removeScriptToEvaluateOnNewDocument",
                                          identifier=added)
                    self.browser.events.clear()


class OnAPhone(PageTest):
    """By touch alone on a phone, upright and turned: the whole form in view, taps that play, and
    a turn mid-game that keeps the game, its count and the box on screen in view."""

    def before_opening(self):
        self.browser.phone(*PHONE)

    def turn(self, landscape):
        self.browser.phone(*(sorted(PHONE, reverse=landscape)))

    def tap_in_client(self, top, at, ending="touchEnd"):
        self.browser.settle()
        game = self.game_scale
        self.browser.tap(at[0] * game, (top + at[1]) * game, ending)
        self.browser.settle()
        apart_from_a_double_click()

    def ok_on_screen(self, word):
        """A point inside the OK of the box on screen that says word, in screenshot pixels, and
        the OK's left and right edges; or None. The OK is the first thing drawn below the box's
        text on the screen's middle line (the box is centred), its edges the last drawn either
        way along a row of it before the box's bare face: inside the OK, its caption's letters,
        its focus frame and its sides lie closer together than that."""
        shot, scale = self.browser.screenshot(), self.box_pixels
        with tempfile.TemporaryDirectory() as scratch:
            path, band_top = self.middle_band(shot, scratch)
            text = next((box for token, box in ocr.words(path) if token == word), None)
        if not text:
            return None
        middle = shot.width // 2
        below = int(band_top + (text[3] / self.band_pixels() + 3) * scale)
        face = shot.getpixel((middle, below))
        # The OK's light bevel is only a little lighter than the box.
        drawn = lambda x, y: max(abs(a - b) for a, b in zip(shot.getpixel((x, y)), face)) > 5
        top = next((y for y in range(below, shot.height) if drawn(middle, y)), None)
        if top is None:
            return None
        along = int(top + 2 * scale)

        def edge(step, end):
            last, bare = None, 0
            for x in range(middle, end, step):
                if drawn(x, along):
                    last, bare = x, 0
                elif (bare := bare + 1) > BARE_BESIDE_OK * scale:
                    return last
            return end
        left, right = edge(-1, 0), edge(1, shot.width)
        if left is None or right is None:
            return None
        return (middle, top + 8 * scale), (left, right), shot.width

    def tap_ok(self, word):
        """Taps the OK of the box on screen that says word."""
        (x, y), _, _ = wait_for(lambda: self.ok_on_screen(word), timeout=30, what="the box's OK")
        per_css_pixel = self.scale / self.game_scale
        self.browser.tap(x / per_css_pixel, y / per_css_pixel)

    def box_in_view(self, word):
        """The box on screen that says word lies in view, centred: its OK, in the middle of its
        bottom, is in the middle of the screen."""
        found = self.ok_on_screen(word)
        if not found:
            return False
        _, (left, right), width = found
        return 0 < left and right < width and abs(left + right - width) <= 4 * self.scale

    def wait_box_in_view(self, word, what):
        def seen():
            screen = self.browser.evaluate(
                "[innerWidth, innerHeight, ...['clientWidth', 'clientHeight'].map("
                "side => document.getElementById('screen')[side])]")
            read = " ".join(self.box_text().split())
            return (f"read '{read}', the OK at {self.ok_on_screen(word)}, "
                    f"viewport and screen {screen}")
        wait_for(lambda: self.box_in_view(word), timeout=30, what=what, seen=seen)

    def form_in_view(self):
        """Returns the main window's client top, once the whole designed form is in view: the
        page unscrolled, and the radio group's right edge drawn inside the screen."""
        top = self.main_window_client_top()
        width, height, left, scrolled = self.browser.evaluate(
            "[visualViewport.width, visualViewport.height, visualViewport.pageLeft, "
            "visualViewport.pageTop]")
        game = self.game_scale
        # The page has fitted its screen to the viewport as it is now: the main form's designed
        # size at the most, scaled down to fit.
        fitted = min(1, width / FORM_SIZE[0], height / FORM_SIZE[1])
        if (abs(game - fitted) > 1e-6 or left or scrolled or width / game <= GROUP_RIGHT
                or height / game < top + FORM_BOTTOM):
            return None
        scale = self.scale
        shot = self.browser.screenshot()
        blank = shot.getpixel((int((GROUP_RIGHT + 6) * scale), int((top + 10) * scale)))
        edge = {shot.getpixel((int(GROUP_RIGHT * scale), int((top + y) * scale)))
                for y in range(100, 400, 10)}
        return top if edge != {blank} else None

    def test_upright_taps_play_and_a_turn_keeps_the_count(self):
        self.wait_running()
        self.wait_box("zahrajem")
        self.assertTrue(self.box_in_view("zahrajem"), "the greeting is not wholly in view")
        self.tap_ok("zahrajem")
        top = wait_for(self.form_in_view, timeout=30, what="the whole form in view, upright")
        for _ in range(2):
            self.tap_in_client(top, STEADY_PEEL_POINT)
        self.turn(landscape=True)
        top = wait_for(self.form_in_view, timeout=30, what="the whole form in view, turned")
        for _ in range(DECOYS_OVER_STEADY_PEEL_POINT + 1 - 2):
            self.tap_in_client(top, STEADY_PEEL_POINT)
        self.assertIn(DECOYS_OVER_STEADY_PEEL_POINT + 1, self.farewell_counts())
        self.assertTrue(self.box_in_view("proklikal"), "the farewell is not wholly in view")
        self.tap_ok("proklikal")
        self.ended()
        self.assertEqual(self.browser.evaluate("scrollX + scrollY"), 0)

    def test_a_box_turned_with_the_phone_stays_in_view(self):
        self.wait_running()
        self.wait_box("zahrajem")
        self.turn(landscape=True)
        self.wait_box_in_view("zahrajem", "the greeting in view once turned")
        self.tap_ok("zahrajem")
        top = wait_for(self.form_in_view, timeout=30, what="the whole form in view, turned")
        for _ in range(DECOYS_OVER_STEADY_PEEL_POINT + 1):
            self.tap_in_client(top, STEADY_PEEL_POINT)
        self.assertIn(DECOYS_OVER_STEADY_PEEL_POINT + 1, self.farewell_counts())
        self.turn(landscape=False)
        self.wait_box_in_view("proklikal", "the farewell in view once turned back")
        self.tap_ok("proklikal")
        self.ended()

    def test_the_form_fits_a_viewport_lower_than_the_screen_and_follows_it(self):
        # The browser's bars take part of the screen, and then give it back (as a phone's
        # browser hides its address bar): the form fits what is left each time.
        self.browser.phone(*PHONE, bars=300)
        self.wait_running()
        self.wait_box("zahrajem")
        self.assertTrue(self.box_in_view("zahrajem"), "the greeting is not wholly in view")
        self.tap_ok("zahrajem")
        self.turn(landscape=True)
        self.browser.phone(*sorted(PHONE, reverse=True), bars=150)
        top = wait_for(self.form_in_view, timeout=30, what="the whole form above the bars")
        self.assertLess(self.game_scale, 1)
        for _ in range(2):
            self.tap_in_client(top, STEADY_PEEL_POINT)
        self.browser.phone(*sorted(PHONE, reverse=True))
        top = wait_for(self.form_in_view, timeout=30, what="the whole form with the bars gone")
        for _ in range(DECOYS_OVER_STEADY_PEEL_POINT + 1 - 2):
            self.tap_in_client(top, STEADY_PEEL_POINT)
        self.assertIn(DECOYS_OVER_STEADY_PEEL_POINT + 1, self.farewell_counts())
        self.tap_ok("proklikal")
        self.ended()

    def test_a_cancelled_touch_clicks_nothing_and_the_next_tap_counts_once(self):
        self.wait_running()
        self.wait_box("zahrajem")
        self.tap_ok("zahrajem")
        top = wait_for(self.form_in_view, timeout=30, what="the whole form in view, upright")
        # Neither the decoy on top nor the bare window counts a touch taken back, and the decoy
        # stays; the tap after each counts once. A cancel that clicked would bring the farewell
        # early, a tap lost would leave the count short.
        for cancelled in (STEADY_PEEL_POINT, ON_BARE_WINDOW_OF_PHONE):
            self.tap_in_client(top, cancelled, ending="touchCancel")
            self.tap_in_client(top, ON_BARE_WINDOW_OF_PHONE)
        for _ in range(DECOYS_OVER_STEADY_PEEL_POINT):
            self.tap_in_client(top, STEADY_PEEL_POINT)
        self.assertNotIn("proklikal", self.box_text(), "the farewell came before Button1 did")
        self.tap_in_client(top, STEADY_PEEL_POINT)
        self.assertIn(2 + DECOYS_OVER_STEADY_PEEL_POINT + 1, self.farewell_counts())
        self.tap_ok("proklikal")
        self.ended()


class Installed(PageTest):
    """Installable, and after one visit it plays with the network gone."""

    def test_installable_then_a_reload_offline_plays(self):
        self.wait_running()
        self.kept_for_offline()
        self.assertEqual(self.browser.call("Page.getInstallabilityErrors")["installabilityErrors"],
                         [])
        kept = self.browser.evaluate(
            "caches.keys().then(names => Promise.all(names.map(name => caches.open(name)"
            ".then(cache => cache.keys())))).then(lists => lists.map(list => list.map("
            "request => request.url.split('/').pop()).sort()))", await_promise=True)
        self.assertEqual(kept, [sorted(PAGE_FILES)])

        self.go_offline()
        self.browser.events.clear()
        self.browser.reload()
        self.wait_running()
        self.wait_box("zahrajem")
        self.main_window()
        self.browser.key("Enter")
        self.end(1)
        served = [event["params"]["response"] for event in self.browser.events
                  if event.get("method") == "Network.responseReceived"]
        self.assertTrue(served)
        self.assertEqual([response["url"] for response in served
                          if not response.get("fromServiceWorker")
                          and not response["url"].startswith("data:")], [])


class OnAStrictHost(PageTest):
    """A host that allows the page nothing but its own files, and no code made at run time but
    the module's: the page needs no more."""

    @classmethod
    def setUpClass(cls):
        cls.policy = STRICT_POLICY.format(style=own_style_hash())
        cls.server = PageServer(PAGE_FOLDER, headers={"Content-Security-Policy": cls.policy,
                                                      "X-Content-Type-Options": "nosniff"})

    def test_the_build_gives_hosts_this_policy(self):
        with open(os.path.join(PAGE_FOLDER, "headers.txt")) as file:
            self.assertIn(f"Content-Security-Policy: {self.policy}\n", file.read())

    def before_opening(self):
        self.browser.call("Page.addScriptToEvaluateOnNewDocument", source=RECORD_VIOLATIONS)

    def test_the_game_plays_and_nothing_is_stopped(self):
        self.wait_running()
        self.greeting()
        self.main_window()
        self.browser.key("Enter")
        self.end(1)
        self.assertTrue(self.kept_for_offline())
        self.assertEqual(self.browser.evaluate("violations"), [])


class Updates(PageTest):
    """A new build of the page reaches a player who has been before, through a host that lets
    browsers keep its files for an hour, and the old build's cache goes; another page's cache
    on the same host stays."""

    @classmethod
    def setUpClass(cls):
        cls.folder = copy_page(PAGE_FOLDER)
        cls.server = PageServer(cls.folder, headers={"Cache-Control": "max-age=3600"})

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def rebuild(self):
        """The page changed, and its scripts made again as a build makes them."""
        page = os.path.join(self.folder, "Project1.html")
        with open(page) as file:
            text = file.read()
        with open(page, "w") as file:
            file.write(text.replace("<head>", '<head>\n    <meta name="build" content="2">'))
        with open(os.path.join(self.folder, "Project1.sw.js")) as file:
            files = json.loads(re.search(r"const FILES = (\[.*\]);", file.read())[1])
        subprocess.run([CMAKE, f"-DFOLDER={self.folder}", f"-DFILES={','.join(files)}",
                        f"-DWORKER_TEMPLATE={WEB_SOURCES}/Project1.sw.js.in",
                        "-P", f"{WEB_SOURCES}/PageScripts.cmake"], check=True)

    def visit(self):
        self.browser.open(self.server.url + "Project1.html")
        self.wait_running()
        return self.browser.evaluate("!!document.querySelector('meta[name=build]')")

    def test_a_new_build_comes_on_the_second_visit_and_the_old_cache_goes(self):
        self.wait_running()
        [old] = self.kept_for_offline()
        self.browser.evaluate("caches.open('another page').then(() => true)", await_promise=True)
        self.rebuild()
        self.assertFalse(self.visit(), "the first visit after a build has the page kept before")

        def renewed():
            names = self.cache_names()
            return old not in names and set(names) - {"another page"} and names
        self.assertIn("another page", wait_for(renewed, timeout=60, what="the new cache alone",
                                                seen=self.cache_names))
        self.assertTrue(self.visit(), "the second visit after a build has the old page")
        self.greeting()


class RedirectingHost(PageTest):
    """A host that answers the page's name with a redirect to its name without the ending, as
    some hosts do: the page plays offline all the same."""

    @classmethod
    def setUpClass(cls):
        cls.server = PageServer(PAGE_FOLDER, redirects={"/Project1.html": "/Project1"},
                                aliases={"/Project1": "/Project1.html"})

    def test_a_reload_offline_plays(self):
        self.wait_running()
        self.assertTrue(self.browser.evaluate("location.pathname") == "/Project1")
        self.kept_for_offline()
        self.go_offline()
        self.browser.reload()
        self.wait_running()
        self.greeting()
        self.main_window()
        self.browser.key("Enter")
        self.end(1)


class LoadingOnAPhone(PageTest):
    """On a phone and a slow network: the greeting is up at once, and once it is dismissed, the
    page says that the game loads in letters a phone's reader can read, and shows how far the
    load has got; the window follows as soon as the game has come."""

    # The game's module is held back until the greeting has been dismissed: however slow the
    # machine is to bring the greeting up, the game is still loading then, as on a slow network.
    @classmethod
    def setUpClass(cls):
        cls.module_let_through = threading.Event()
        host = type("HeldHost", (StaticHost,), {"do_GET": cls.held_get})
        cls.server = PageServer(PAGE_FOLDER, host=host)

    @classmethod
    def tearDownClass(cls):
        cls.module_let_through.set()
        super().tearDownClass()

    @staticmethod
    def held_get(handler):
        if handler.path.split("?")[0] == "/Project1.wasm":
            LoadingOnAPhone.module_let_through.wait(timeout=120)
        StaticHost.do_GET(handler)

    def before_opening(self):
        self.browser.phone(*PHONE)
        self.browser.call("Network.emulateNetworkConditions", offline=False, latency=100,
                          downloadThroughput=25_000, uploadThroughput=25_000)

    def test_the_status_is_readable_and_the_load_shows_its_progress(self):
        self.wait_box("zahrajem")
        self.assertEqual(self.state(), "loading")
        self.browser.key("Enter")
        self.module_let_through.set()
        seen, sizes = [], set()

        def loaded():
            state, shown, position, size = self.browser.evaluate(
                "[document.body.dataset.game, !document.getElementById('status').hidden, "
                "document.getElementById('progress').position, "
                "parseFloat(getComputedStyle(document.getElementById('status-text')).fontSize)"
                " * visualViewport.scale]")
            if state == "loading":
                self.assertTrue(shown, "the page says nothing of the load")
                seen.append(position)
                sizes.add(size)
            return state == "running"
        wait_for(loaded, timeout=90, what="the game to start")
        self.assertGreaterEqual(min(sizes), READABLE_ON_A_PHONE)
        parts = [position for position in seen if 0 < position < 1]
        self.assertGreater(len(set(parts)), 1, f"the progress seen: {seen}")
        self.assertEqual(parts, sorted(parts))
        wait_for(lambda: self.browser.evaluate("!!document.querySelector('.form.maximized')"),
                 what="the window, the greeting dismissed before the game came")
        self.assertFalse(self.browser.evaluate("!!document.querySelector('dialog.box')"))


class FailedLoad(PageTest):
    """A load that fails says why in Czech, and tries again when the player asks: the page's
    script or its module lost on the way."""

    def before_opening(self):
        # From the network each time, which the page's worker would otherwise answer for.
        self.browser.call("Network.setBypassServiceWorker", bypass=True)

    def test_a_failed_load_says_why_and_a_retry_plays(self):
        for lost in ("Project1.js", "Project1.wasm"):
            with self.subTest(lost=lost):
                self.browser.call("Network.setBlockedURLs", urls=[f"*/{lost}"])
                self.browser.open(self.server.url + "Project1.html")
                wait_for(lambda: self.state() == "failed", timeout=30, what="the load to fail")
                # The greeting the page drew stays up until the player has read it; then the
                # page says why the game did not come.
                self.assertEqual(self.browser.evaluate(
                    "[document.querySelectorAll('dialog.box').length, "
                    "document.getElementById('status').hidden]"), [1, True])
                self.browser.key("Enter")
                text, button = self.status()
                self.assertIn("Hru se nepodařilo spustit", text)
                self.assertIn("připojení k internetu", text)
                self.assertEqual(button, "Zkusit znovu")
                self.assertEqual(self.browser.evaluate("document.activeElement.id"), "again")
                self.browser.call("Network.setBlockedURLs", urls=[])
                self.click_on("#again")
                self.wait_running()
                # Greeted already: the window comes at once.
                self.main_window_client_top()
                self.assertFalse(self.browser.evaluate("!!document.querySelector('dialog.box')"))
        self.browser.key("Enter")
        self.end(1)


class WithoutWebGL(PageTest):
    """A browser that gives no WebGL plays the game all the same: the page draws nothing
    itself."""
    flags = ("--disable-3d-apis",)

    def test_the_game_plays(self):
        self.wait_running()
        self.assertFalse(self.browser.evaluate(
            "!!document.createElement('canvas').getContext('webgl')"))
        self.greeting()
        self.main_window()
        self.browser.key("Enter")
        self.end(1)


class OnTheFaultyPage:
    """Served for a test class of pages: the game's page around the form whose handlers fail,
    which greets nobody: the page as built before its greeting is put in."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="faulty-page-")
        shutil.copytree(PAGE_FOLDER, cls.folder, dirs_exist_ok=True,
                        ignore=shutil.ignore_patterns("Project1.js", "*.wasm", "CMake*", "tests"))
        for name in ("Project1.js", "Project1.wasm"):
            shutil.copy(os.path.join(FAULTY_FOLDER, name), cls.folder)
        shutil.copy(os.path.join(PAGE_FOLDER, "shell", "Project1.html"), cls.folder)
        cls.server = PageServer(cls.folder)

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.folder, ignore_errors=True)


class FailingHandlers(OnTheFaultyPage, PageTest):
    """A handler that fails shows the error box, and the game goes on: the form around the
    failing handlers, in the game's own page."""

    # A bare place of the form, which lies at its designed bounds, in CSS pixels of the page.
    ON_BARE_FORM = (300, 250)

    def setUp(self):
        super().setUp()
        self.wait_running()

    def error_box(self):
        tree = self.browser.accessible()
        return next((description for role, _, description, _, _ in tree
                     if role in ("dialog", "alertdialog")), None)

    def test_after_the_error_box_the_focus_is_where_it_was(self):
        wait_for(lambda: self.focused() == "Done", what="the focus on Done")
        # What fails, and where the focus is as it does: a bare click leaves it on Done; Enter on
        # Divné fails there. The keys act there again once the box is gone.
        for what, act, focused, said in (
                ("a bare click", lambda: self.browser.click(*self.ON_BARE_FORM), "Done",
                 "Selhal klik číslo 1"),
                ("Enter on Divné", lambda: self.browser.key("Enter"), "Strange",
                 "Nastala neznámá chyba.")):
            with self.subTest(what):
                if focused == "Strange":
                    self.browser.key("Tab")
                self.assertEqual(self.focused(), focused)
                self.browser.settle()
                act()
                self.assertEqual(wait_for(self.error_box, what="the error box"), said)
                self.browser.key("Escape")
                wait_for(lambda: self.error_box() is None, what="the error box to close")
                self.assertEqual(self.focused(), focused)
                apart_from_a_double_click()
        # Enter acts on Divné again.
        self.browser.key("Enter")
        self.assertEqual(wait_for(self.error_box, what="the error box"), "Nastala neznámá chyba.")
        self.browser.key("Enter")
        wait_for(lambda: self.error_box() is None, what="the error box to close")
        self.browser.key("Tab")
        self.browser.key("Enter")
        self.assertIn("kliknul 1x", wait_for(self.error_box, what="the farewell"))
        self.browser.key("Enter")
        self.ended()

    def test_a_game_that_fails_midway_says_so_with_the_next_step_at_hand(self):
        wait_for(lambda: self.focused() == "Done", what="the focus on Done")
        self.click_on('[data-name="Fatal"]')
        wait_for(lambda: self.state() == "failed", what="the page to say the game failed")
        self.assertEqual(self.status(), [FAILED_MIDWAY, "Nová hra"])
        self.assertTrue(self.browser.evaluate("document.getElementById('share').hidden"))
        # The next step has the focus, and says why to a screen reader.
        self.assertEqual([(name, description)
                          for role, name, description, focused, _ in self.browser.accessible()
                          if focused and role == "button"], [("Nová hra", FAILED_MIDWAY)])
        self.browser.key("Enter")
        wait_for(lambda: self.state() == "running", what="the next game")
        wait_for(lambda: self.focused() == "Done", what="the focus on Done in the next game")

    def test_an_exception_is_shown_and_the_next_clicks_count(self):
        wait_for(lambda: self.browser.evaluate("!!document.querySelector('.form:not([hidden])')"),
                 what="the form")
        # The first bare click throws, the second does not: both count.
        for number in (1, 2):
            self.browser.settle()
            self.browser.click(*self.ON_BARE_FORM)
            self.browser.settle()
            apart_from_a_double_click()
            if number == 1:
                self.assertEqual(wait_for(self.error_box, what="the error box"),
                                 "Selhal klik číslo 1")
                self.assertTrue(self.browser.evaluate(
                    "!!document.querySelector('dialog .error-mark')"))
                self.browser.key("Enter")
                wait_for(lambda: self.error_box() is None, what="the error box to close")
        # Something that is no standard exception is named as unknown.
        self.browser.key("Tab", ("Shift",))
        self.browser.key("Enter")
        self.assertEqual(wait_for(self.error_box, what="the error box"), "Nastala neznámá chyba.")
        self.browser.key("Escape")
        wait_for(lambda: self.error_box() is None, what="the error box to close")
        self.browser.key("Tab")
        self.browser.key("Enter")
        self.assertIn("kliknul 2x", wait_for(self.error_box, what="the farewell"))
        self.browser.key("Enter")
        self.ended()


# In a contrast theme, and by the accessibility rules: the page's looks in forced colours, and
# axe-core's WCAG 2.2 A and AA and best-practice rules, state by state.

# axe-core's script, installed at the version the tests pin (tests/package-lock.json).
AXE = os.environ["AXE"]
AXE_TAGS = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa", "best-practice"]
# Along a side, the share of places where it must be drawn to count as an edge: a corner, a
# caption's letter or a pixel the engine blends may take the rest.
EDGE_DRAWN = 0.95


def contrasts(pixel, colour):
    """pixel stands out from colour, as a contrast theme's colours stand out from each other."""
    return sum(abs(a - b) for a, b in zip(pixel, colour)) > 255


def drawn_sides(shot, rect, face, sides=("top", "right", "bottom", "left"), corner=3):
    """Which of the sides of rect (left, top, width, height in screenshot pixels) are drawn as
    edges: those along which, nearly everywhere, one of the two outermost lines inside the rect
    stands out from its face. Inside the rect, all is the control's own drawing."""
    left, top, width, height = rect
    right, bottom = left + width - 1, top + height - 1
    along = {"top": [((x, top), (x, top + 1)) for x in range(left + corner, right - corner)],
             "bottom": [((x, bottom), (x, bottom - 1))
                        for x in range(left + corner, right - corner)],
             "left": [((left, y), (left + 1, y)) for y in range(top + corner, bottom - corner)],
             "right": [((right, y), (right - 1, y)) for y in range(top + corner, bottom - corner)]}
    return [side for side in sides
            if sum(any(contrasts(shot.getpixel(p), face) for p in place)
                   for place in along[side]) >= EDGE_DRAWN * len(along[side])]


def rect_of(element):
    """The JavaScript for the bounds of element, an expression, as [x, y, w, h], on the pixels
    the engine snaps its sides to."""
    return (f"(box => [box.left, box.top, box.right, box.bottom].map(Math.round))("
            f"{element}.getBoundingClientRect()).map((v, i, [l, t]) => i < 2 ? v : v - "
            "(i === 2 ? l : t))")


def force_colours(browser, scheme):
    """From here on, the browser's pages in the contrast theme of colour scheme ("dark",
    "light"): forced colours, drawn as the engine draws them."""
    browser.call("Emulation.setEmulatedMedia", features=[
        {"name": "forced-colors", "value": "active"},
        {"name": "prefers-color-scheme", "value": scheme}])


def theme_colour(browser, name):
    """The theme's system colour name, as drawn over its Canvas where it lets that show."""
    *colour, alpha = browser.evaluate(
        "(probe => { document.body.append(probe); probe.style.color = "
        f"{json.dumps(name)}; const [r, g, b, a = 1] = getComputedStyle(probe).color"
        ".match(/[\\d.]+/g).map(Number); probe.remove(); return [r, g, b, a]; })("
        "document.createElement('i'))")
    canvas = (0, 0, 0) if name == "Canvas" else theme_colour(browser, "Canvas")
    return tuple(round(alpha * c + (1 - alpha) * b) for c, b in zip(colour, canvas))


class InAContrastTheme:
    """Under forced colours, a contrast theme's, every control keeps its shape in the theme's
    own colours, where the bevels, which are shadows, are not drawn: each box four edges and a
    caption bar with its title readable, each push button left uncovered four edges, the group
    three (its caption stands on the fourth), the window's frame and caption buttons, and a
    checked radio item's mark unlike an unchecked one's."""

    scheme = None

    def before_opening(self):
        force_colours(self.browser, self.scheme)

    def colour(self, name):
        return theme_colour(self.browser, name)

    def rects(self, selector):
        return self.browser.evaluate(
            f"[...document.querySelectorAll({json.dumps(selector)})].filter(element => "
            f"element.offsetParent).map(element => {rect_of('element')})")

    def assert_buttons_framed(self, selector, shot):
        face = self.colour("ButtonFace")
        rects = self.rects(selector)
        self.assertTrue(rects, f"no {selector} shown")
        for rect in rects:
            self.assertEqual(drawn_sides(shot, rect, face), ["top", "right", "bottom", "left"],
                             f"{selector} at {rect}")

    def assert_caption_bar(self, caption, shot):
        """The caption bar selector finds stands out from the face around it, and its title
        from the bar."""
        canvas, bar = self.colour("Canvas"), self.colour("Highlight")
        x, y, width, height = self.browser.evaluate(rect_of(f"document.querySelector("
                                                            f"{json.dumps(caption)})"))
        row = [shot.getpixel((i, y + height // 2)) for i in range(x, x + width)]
        self.assertGreater(sum(contrasts(p, canvas) for p in row), 0.6 * width,
                           f"{caption}: no bar drawn")
        # Where the title's letters are: bar, and letters in the bar's text colour.
        x, y, width, height = self.browser.evaluate(rect_of(
            "(range => (range.selectNodeContents(document.querySelector("
            f"{json.dumps(caption + ' .title')})), range))(document.createRange())"))
        title = [shot.getpixel((i, j)) for i in range(x, x + width) for j in range(y, y + height)]
        self.assertGreater(sum(not contrasts(p, bar) for p in title), 0.3 * len(title),
                           f"{caption}: the title not on the bar")
        self.assertGreater(sum(not contrasts(p, self.colour("HighlightText")) for p in title),
                           10, f"{caption}: no title to read")

    def assert_box_drawn(self, words):
        box = "dialog.box"
        wait_for(lambda: words in (self.browser.evaluate(
            f"document.querySelector('{box} p')?.textContent") or ""), timeout=30,
            what=f"a box saying '{words}'")
        self.browser.settle()
        shot = self.browser.screenshot()
        rect = self.browser.evaluate(rect_of(f"document.querySelector('{box}')"))
        self.assertEqual(drawn_sides(shot, rect, self.colour("Canvas")),
                         ["top", "right", "bottom", "left"], f"the box saying '{words}'")
        self.assert_caption_bar(f"{box} .caption", shot)
        self.assert_buttons_framed(f"{box} .ok", shot)
        self.assert_buttons_framed(f"{box} .bar-button", shot)

    def test_every_control_keeps_its_shape_in_the_themes_colours(self):
        self.wait_running()
        self.assert_box_drawn("zahrajem")
        self.browser.key("Enter")
        top = self.main_window_client_top()
        self.browser.settle()
        shot = self.browser.screenshot()
        canvas = self.colour("Canvas")
        # The pile: each button that no control made later lies over.
        names = list(BOUNDS)
        client = self.browser.evaluate(rect_of("document.querySelector('.form.maximized "
                                               ".client')"))

        def overlap(a, b):
            return (a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3]
                    and b[1] < a[1] + a[3])
        uncovered = [name for at, name in enumerate(names) if name.startswith("Button")
                     and not any(overlap(BOUNDS[name], BOUNDS[later]) for later in names[at + 1:])]
        self.assertGreater(len(uncovered), 10)
        face = self.colour("ButtonFace")
        for name in uncovered:
            x, y, width, height = BOUNDS[name]
            self.assertEqual(drawn_sides(shot, (client[0] + x, client[1] + y, width, height),
                                         face), ["top", "right", "bottom", "left"], name)
        # The group's frame, below its caption's line.
        x, y, width, height = BOUNDS["RadioGroup1"]
        self.assertEqual(drawn_sides(shot, (client[0] + x, client[1] + y + 6, width, height - 6),
                                     canvas, ("right", "bottom", "left")),
                         ["right", "bottom", "left"], "the radio group")
        self.assert_caption_bar(".form.maximized .caption", shot)
        self.assert_buttons_framed(".form.maximized .bar-button", shot)
        # A radio item checked, beside one that is not.
        marks = "[data-name=RadioGroup1] .item input"
        first, second = self.rects(marks)[:2]
        self.browser.click(second[0] + second[2] // 2, second[1] + second[3] // 2)
        wait_for(lambda: self.browser.evaluate(f"document.querySelectorAll('{marks}')[1]"
                                               ".checked"), what="the second item checked")
        self.browser.settle()
        shot = self.browser.screenshot()

        def mark(rect):
            return [shot.getpixel((rect[0] + i, rect[1] + j))
                    for j in range(rect[3]) for i in range(rect[2])]
        unchecked, checked = mark(first), mark(second)
        self.assertGreater(sum(contrasts(p, canvas) for p in unchecked), 12,
                           "no ring drawn around an unchecked item's mark")
        self.assertGreater(sum(contrasts(p, q) for p, q in zip(unchecked, checked)), 6,
                           "a checked item's mark drawn as an unchecked one's")
        # The window restored: its frame.
        self.browser.click(VIEWPORT[0] - 28, top // 2)
        wait_for(lambda: self.rects(".form:not(.maximized)"), what="the window restored")
        self.browser.settle()
        shot = self.browser.screenshot()
        self.assertEqual(drawn_sides(shot, self.rects(".form:not(.maximized)")[0], canvas),
                         ["top", "right", "bottom", "left"], "the window's frame")
        self.assert_buttons_framed(".form:not(.maximized) .bar-button", shot)
        # Button1, under the pile, by the keys.
        self.browser.evaluate("document.querySelector('[data-name=Button1]').focus()")
        self.browser.key("Enter")
        self.assert_box_drawn("proklikal")
class OnTheMainWindow(PageTest):
    """ClicksAndKeys' ways about the game's window, for the tests below, without its tests; and
    what could change under a box: the window's state, the radio items, a decoy, the game."""

    shown_box = ClicksAndKeys.shown_box
    wait_shown_box = ClicksAndKeys.wait_shown_box
    to_window = ClicksAndKeys.to_window
    shown = ClicksAndKeys.shown
    end_with_button1 = ClicksAndKeys.end_with_button1

    UNDER = ("[!!document.querySelector('.form.maximized'), [...document.querySelectorAll("
             "'[data-name=RadioGroup1] input')].findIndex(radio => radio.checked), "
             "!document.querySelector('[data-name=Button2]').hidden, document.body.dataset.game]")
    OK_FOCUSED = ("document.hasFocus() && "
                  "document.activeElement === document.querySelector('dialog.box .ok')")

    def setUp(self):
        super().setUp()
        self.wait_running()

    def to_farewell(self):
        """Past the greeting to the farewell, its OK focused; returns the client area's corner
        in the page."""
        corner = self.to_window()
        self.browser.key("Enter")
        self.wait_shown_box("proklikal")
        wait_for(lambda: self.browser.evaluate(self.OK_FOCUSED), what="the farewell's OK focused")
        return corner

    def assert_shut_out(self, before, what):
        """Nothing changed under the farewell, which is up with its OK focused."""
        self.assertEqual(self.browser.evaluate(self.UNDER), before, f"{what} changed the page")
        self.assertIn("kliknul 1x", self.shown_box() or "", f"the farewell went with {what}")
        self.assertTrue(self.browser.evaluate(self.OK_FOCUSED), f"the OK lost the focus to {what}")


class KeysThatClickNothing(OnTheMainWindow):
    """A key that clicks nothing is seen to do nothing as it is typed, on each kind of push
    button: no box, the same game, no decoy gone, the focus where it was. Read only at the end,
    a key that did click would go unseen, the keys after it dismissing its farewell and playing
    on in a new game."""

    # A modifier with Enter or Space makes either a shortcut of the browser's or the system's;
    # Escape is no button's.
    KEYS = (("Enter", ("Shift",)), ("Enter", ("Ctrl",)), ("Enter", ("Alt",)),
            ("Space", ("Ctrl",)), ("Space", ("Alt",)), ("Escape", ()))
    # Button1 says the farewell as it is clicked, Button2 (a decoy) hides.
    BUTTONS = ("Button1", "Button2")

    def test_each_key_does_nothing_at_once_and_counts_nothing(self):
        self.to_window()
        self.browser.evaluate("window.firstGame = document.querySelector('.form.maximized')")
        same = f"[...{self.UNDER}, document.body.dataset.boxes, window.firstGame.isConnected]"
        before = self.browser.evaluate(same)
        self.assertEqual(before[-2:], ["0", True])
        for button in self.BUTTONS:
            if button != "Button1":
                self.browser.key("Tab")
            for key, held in self.KEYS:
                typed = f"{'+'.join((*held, key))} on {button}"
                self.assertEqual(self.focused(), button, f"before {typed}")
                self.browser.key(key, held)
                self.browser.settle()
                self.assertEqual(self.browser.evaluate(same), before, f"{typed} did something")
                self.assertIsNone(self.shown_box(), f"{typed} brought a box")
        self.assertEqual(self.end_with_button1(), 1, "a key counted a click")


class PressesUnderABox(OnTheMainWindow):
    """A pointer's press under the farewell reaches nothing under it: nothing there is pressed,
    drawn pressed or clicked. A guard that drops clicks under a box would not stop the press, nor
    draw the control as it is."""

    # What the press is on, as the page finds it before the farewell (the pile's top over
    # Button1 at the peel's point, in the client area); the bare window at its point.
    PLACES = (("the window's restore button",
               "document.querySelector('.form.maximized .caption .restore')"),
              ("the pile's top", "document.elementFromPoint({}, {}).closest('.push')"),
              ("a radio item", "document.querySelector('[data-name=RadioGroup1] "
                               ".item:last-of-type')"),
              ("the bare window", "document.querySelector('.form.maximized .client')"))
    # What a press makes of the page: everything under it, out to the page, is active.
    ACTIVE = ("[...document.querySelectorAll(':active')].filter(element => "
              "element !== document.documentElement && element !== document.body && "
              "!element.closest('dialog.box')).map(element => element.dataset.name || "
              "element.className)")
    # Around the bare window's point, in CSS pixels.
    AROUND = 20

    def test_nothing_under_the_box_is_pressed_drawn_pressed_or_clicked(self):
        left, top = self.to_window()
        peel = (left + STEADY_PEEL_POINT[0], top + STEADY_PEEL_POINT[1])
        bare = (left + ON_BARE_WINDOW[0], top + ON_BARE_WINDOW[1])
        self.browser.evaluate("window.places = [" + ", ".join(
            element.format(*peel) for _, element in self.PLACES) + "]")
        self.browser.key("Enter")
        self.wait_shown_box("proklikal")
        wait_for(lambda: self.browser.evaluate(self.OK_FOCUSED), what="the farewell's OK focused")
        before = self.browser.evaluate(self.UNDER)
        box = self.browser.evaluate("(box => [box.left, box.top, box.right, box.bottom])("
                                    "document.querySelector('dialog.box').getBoundingClientRect())")
        for index, (what, _) in enumerate(self.PLACES):
            with self.subTest(what):
                x, y, width, height = self.browser.evaluate(
                    f"(box => [box.x, box.y, box.width, box.height])("
                    f"places[{index}].getBoundingClientRect())")
                if what == "the bare window":
                    x, y, width, height = (bare[0] - self.AROUND, bare[1] - self.AROUND,
                                           2 * self.AROUND, 2 * self.AROUND)
                at = (x + width / 2, y + height / 2)
                self.assertFalse(box[0] <= at[0] <= box[2] and box[1] <= at[1] <= box[3],
                                 f"{what} lies under the box's own face")
                clip = {"x": x, "y": y, "width": width, "height": height, "scale": 1}
                self.browser.call("Input.dispatchMouseEvent", type="mouseMoved", x=at[0],
                                  y=at[1])
                self.browser.settle()
                drawn = self.browser.screenshot(clip)
                self.browser.call("Input.dispatchMouseEvent", type="mousePressed", x=at[0],
                                  y=at[1], button="left", buttons=1, clickCount=1)
                self.browser.settle()
                pressed = self.browser.evaluate(self.ACTIVE)
                drawn_pressed = ImageChops.difference(drawn, self.browser.screenshot(clip))
                self.browser.call("Input.dispatchMouseEvent", type="mouseReleased", x=at[0],
                                  y=at[1], button="left", buttons=0, clickCount=1)
                self.browser.settle()
                apart_from_a_double_click()
                self.assertEqual(pressed, [], "pressed under the box")
                self.assertIsNone(drawn_pressed.getbbox(), "drawn pressed under the box")
                self.assert_shut_out(before, f"a press on {what}")
        self.browser.key("Enter")
        self.ended()


class InADarkContrastTheme(InAContrastTheme, PageTest):
    scheme = "dark"


class InALightContrastTheme(InAContrastTheme, PageTest):
    scheme = "light"


class ErrorBoxInContrastThemes(OnTheFaultyPage, PageTest):
    """The error box's mark keeps its shape in either contrast theme: a disc of the theme's
    text colour with the cross cut out of it."""

    def test_the_error_mark_is_a_disc_with_its_cross(self):
        self.wait_running()
        wait_for(lambda: self.focused() == "Done", what="the focus on Done")
        self.browser.click(*FailingHandlers.ON_BARE_FORM)
        wait_for(lambda: self.rects_of_mark(), what="the error box")
        for scheme in ("dark", "light"):
            with self.subTest(scheme):
                force_colours(self.browser, scheme)
                self.browser.settle()
                shot = self.browser.screenshot()
                canvas = theme_colour(self.browser, "Canvas")
                x, y, width, height = self.rects_of_mark()
                mark = [shot.getpixel((i, j)) for i in range(x, x + width)
                        for j in range(y, y + height)]
                # A disc fills π/4 of its square, less its cross.
                self.assertGreater(sum(contrasts(p, canvas) for p in mark), 0.5 * len(mark))
                # The cross, of the face's colour, in the middle of the disc.
                middle = [shot.getpixel((x + width // 2 + d, y + height // 2 + d))
                          for d in range(-2, 3)]
                self.assertTrue(any(not contrasts(p, canvas) for p in middle), "no cross")
        self.browser.key("Enter")

    def rects_of_mark(self):
        return self.browser.evaluate("(mark => mark && " + rect_of("mark") +
                                     ")(document.querySelector('dialog .error-mark'))")


class Audited(PageTest):
    """axe-core's WCAG 2.2 A and AA rules and its best practice find nothing in any state of
    the page: the greeting up, the window, the farewell up, the end."""

    def before_opening(self):
        # axe-core is put into the page as a script of the test's, which the page's own policy
        # would stop.
        self.browser.call("Page.setBypassCSP", enabled=True)

    def violations(self):
        if not self.browser.evaluate("typeof axe === 'object'"):
            with open(AXE, encoding="utf-8") as file:
                self.browser.evaluate(file.read())
        return json.loads(self.browser.evaluate(
            f"axe.run(document, {{runOnly: {{type: 'tag', values: {json.dumps(AXE_TAGS)}}}}})"
            ".then(found => JSON.stringify(found.violations.map(rule => [rule.id, "
            "rule.nodes.map(node => node.target.join(' '))])))", await_promise=True))

    def test_no_rule_is_broken_in_any_state(self):
        self.wait_running()
        readable_box = "!!document.querySelector('dialog.box[open]:not([aria-hidden])')"
        for state, reach in (
                ("the greeting up", lambda: wait_for(lambda: self.browser.evaluate(readable_box),
                                                     what="the greeting given to readers")),
                ("the window", lambda: (self.browser.key("Enter"), wait_for(
                    lambda: self.browser.evaluate("document.body.dataset.boxes") == "0"
                    and self.shown(".form"), what="the window"))),
                ("the farewell up", lambda: (self.browser.evaluate(
                    "document.querySelector('[data-name=Button1]').focus()"),
                    self.browser.key("Enter"), wait_for(lambda: self.browser.evaluate(
                        readable_box), timeout=30, what="the farewell given to readers"))),
                ("the end", lambda: (self.browser.key("Enter"), self.ended()))):
            reach()
            self.browser.settle()
            with self.subTest(state):
                self.assertEqual(self.violations(), [])

    def shown(self, selector):
        return self.browser.evaluate(f"!!document.querySelector('{selector}:not([hidden])')")


class AuditedOnAPhone(Audited):
    """The same on a phone upright."""

    def before_opening(self):
        super().before_opening()
        self.browser.phone(*PHONE)
class ClicksNoPointerMadeUnderABox(OnTheMainWindow):
    """A click that no pointer made, under the farewell, acts on nothing there: a script's, as a
    screen reader's press is (test_heard has that), which the rest's want of a pointer does not
    stop."""

    TARGETS = (("the window's restore button", ".form.maximized .caption .restore"),
               ("a radio item", "[data-name=RadioGroup1] .item:last-of-type"),
               ("a radio item's mark", "[data-name=RadioGroup1] .item:nth-of-type(3) input"),
               ("a decoy", "[data-name=Button2]"),
               ("the window's close button", ".form.maximized .caption .close"))

    def test_a_scripted_click_under_the_box_acts_on_nothing(self):
        self.to_farewell()
        for what, selector in self.TARGETS:
            with self.subTest(what):
                before = self.browser.evaluate(self.UNDER)
                self.browser.evaluate(f"document.querySelector({json.dumps(selector)}).click()")
                self.browser.settle()
                self.assert_shut_out(before, f"a scripted click on {what}")
        self.browser.key("Enter")
        self.ended()


class PressesAcrossTheErrorBox(OnTheFaultyPage, PageTest):
    """A press begun under the error box and released once Escape has dismissed it clicks
    nothing, wherever it was: it began on no control, nor on the form."""

    # Where: the bare form (whose click counts, and fails on every other), and the buttons.
    PLACES = (("the bare form", FailingHandlers.ON_BARE_FORM), ("Konec", "[data-name=Done]"),
              ("Divné", "[data-name=Strange]"))

    def box(self):
        return self.browser.evaluate("document.querySelector('dialog.box p')?.textContent ?? null")

    def test_a_press_that_outlives_the_box_clicks_nothing(self):
        self.wait_running()
        wait_for(lambda: self.focused() == "Done", what="the focus on Done")
        self.browser.key("Tab", ("Shift",))
        self.assertEqual(self.focused(), "Strange")
        for what, place in self.PLACES:
            with self.subTest(what):
                at = place if isinstance(place, tuple) else self.browser.evaluate(
                    f"(box => [box.x + box.width / 2, box.y + box.height / 2])("
                    f"document.querySelector({json.dumps(place)}).getBoundingClientRect())")
                # The error box from Divné, which leaves the count as it is.
                self.browser.key("Enter")
                wait_for(lambda: self.box() == "Nastala neznámá chyba.", what="the error box")
                self.browser.call("Input.dispatchMouseEvent", type="mouseMoved", x=at[0], y=at[1])
                self.browser.call("Input.dispatchMouseEvent", type="mousePressed", x=at[0],
                                  y=at[1], button="left", buttons=1, clickCount=1)
                self.browser.key("Escape")
                wait_for(lambda: self.box() is None, what="the error box to close")
                self.browser.settle()
                self.browser.call("Input.dispatchMouseEvent", type="mouseReleased", x=at[0],
                                  y=at[1], button="left", buttons=0, clickCount=1)
                self.browser.settle()
                self.assertIsNone(self.box(), f"the press on {what} clicked")
                self.assertEqual(self.focused(), "Strange")
                apart_from_a_double_click()
        self.browser.key("Tab")
        self.browser.key("Enter")
        self.assertIn("kliknul 0x", wait_for(self.box, what="the farewell"))
        self.browser.key("Enter")
        self.ended()


class InFirefox(PlayedInEveryEngine, PageTest):
    engine = Firefox


class InWebKit(PlayedInEveryEngine, PageTest):
    engine = WebKit


class AtOneDevicePixelPerPixel(GameInBrowser, PageTest):
    dpr = 1


class AtTwoDevicePixelsPerPixel(GameInBrowser, PageTest):
    dpr = 2


if __name__ == "__main__":
    unittest.main(verbosity=2)
