"""The game's page in Debian's Chromium, headless, at device pixel ratios 1 and 2: real mouse and key
events go into the page, what the game draws is read back from screenshots (pixels, and OCR in
Czech), and the page itself says when the game has ended."""
import os
import re
import tempfile
import unittest

from PIL import Image, ImageChops

import ocr
from browser import Browser, PageServer
from form import BUTTON1_CENTRE, DECOYS_OVER_BUTTON1_CENTRE
from support import apart_from_a_double_click, wait_for

PAGE_FOLDER = os.environ["PAGE_FOLDER"]
VIEWPORT = (1280, 1024)
# Places of the designed layout in the maximized window, in CSS pixels of its client area.
ON_BARE_WINDOW = (1000, 600)
ON_LABEL_ONLY = (350, 60)
ON_GROUP_CAPTION = (770, 58)
ON_GROUP_BELOW_ITEMS = (800, 422)
LABEL = (264, 16, 320, 131)
# The designed bounds of the main window, frame included.
DESIGNED_BOUNDS = (215, 83, 928, 480)
# The label's red, as drawn.
RED = (255, 0, 0)


def near(pixel, colour, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def caption_blue(pixel):
    return pixel[2] - pixel[0] > 100


class GameInBrowser:
    """The tests, for each device pixel ratio below."""
    scale = 1

    @classmethod
    def setUpClass(cls):
        cls.server = PageServer(PAGE_FOLDER)

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def setUp(self):
        self.browser = Browser(*VIEWPORT, scale=self.scale)
        self.addCleanup(self.browser.close)
        self.browser.open(self.server.url + "Project1.html")
        # Loading and compiling the module takes seconds on a busy machine.
        wait_for(lambda: self.state() == "running", timeout=90, what="the game to start")

    def state(self):
        return self.browser.evaluate("document.body.dataset.game")

    # What is drawn.

    def box_text(self):
        """What OCR reads in the middle of the viewport, where the boxes are centred."""
        with tempfile.TemporaryDirectory() as scratch:
            shot = self.browser.screenshot()
            width, height = shot.size
            band = shot.crop((width // 2 - 360 * self.scale, height // 2 - 70 * self.scale,
                              width // 2 + 360 * self.scale, height // 2 + 70 * self.scale))
            if self.scale != 1:
                band = band.resize((band.width // self.scale, band.height // self.scale))
            path = os.path.join(scratch, "band.png")
            band.save(path)
            return " ".join(ocr.readings(path))

    def caption_title(self):
        """What OCR reads in the caption bar of the box in the middle of the viewport: its white
        title, taken out of the dark left end of the bar's blue, black on white."""
        shot = self.browser.screenshot()
        width, height = shot.size
        blue = [(x, y) for y in range(height // 2 - 80 * self.scale, height // 2)
                for x in range(width // 4, width * 3 // 4, 2)
                if caption_blue(shot.getpixel((x, y)))]
        if not blue:
            return ""
        left, top = min(x for x, _ in blue), min(y for _, y in blue)
        bottom = max(y for _, y in blue)
        title = shot.crop((left, top, left + 150 * self.scale, bottom + 1)).convert("L")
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
        self.assertIn("NAVIDĚNOU!!!", text, "the farewell's Czech letters are not all drawn")
        return {int(n) for n in re.findall(r"kliknul\s*(\d+)\s*x", text)}

    def main_window_client_top(self):
        """The main window fills the viewport under the caption bar the page draws for it: the
        caption colour runs across the top, the window's own colour reaches the far corner.
        Returns the client area's top in CSS pixels."""
        def drawn():
            shot = self.browser.screenshot()
            width, height = shot.size
            caption = shot.getpixel((width // 2, 2 * self.scale))
            client = shot.getpixel((width - 2, height - 2))
            if (caption == client or shot.getpixel((2, 2 * self.scale)) != caption
                    or shot.getpixel((width - 60 * self.scale, 2 * self.scale)) != caption):
                return None
            for y in range(height // 4):
                if shot.getpixel((width // 2, y)) == client:
                    return round(y / self.scale)
            return None
        return wait_for(drawn, timeout=30, what="the maximized main window")

    def red_in_label(self, top):
        shot = self.browser.screenshot()
        x, y, w, h = (v * self.scale for v in LABEL)
        y += top * self.scale
        return sum(near(shot.getpixel((i, j)), RED) for i in range(x, x + w, 2)
                   for j in range(y, y + h, 2))

    def click_in_client(self, top, at, count=1):
        # The page takes its time for a click: a double-click's two presses must reach the game
        # within its interval, and separate clicks apart by more, whenever it handles them.
        self.browser.settle()
        self.browser.click(at[0], top + at[1], count)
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
                 for y in range(0, 20 * self.scale)}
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
        wait_for(lambda: self.state() == "ended", timeout=30, what="the page to say the game ended")
        self.assertEqual(self.browser.evaluate("document.body.dataset.exitCode"), "0")
        self.assertIn("Hra skončila", self.browser.evaluate("document.body.innerText"))
        self.assertEqual(self.browser.console_errors(), [])
        # Nothing fetched from anywhere but the page's own folder.
        self.assertEqual([url for url in self.browser.requested()
                          if not url.startswith(self.server.url)], [])

    def test_greeting_then_window_then_enter_ends_with_one(self):
        self.greeting()
        self.main_window()
        self.browser.key("Enter")
        self.end(1)

    def test_a_real_peel_at_button1_counts_every_click(self):
        self.greeting()
        top = self.main_window()
        for _ in range(DECOYS_OVER_BUTTON1_CENTRE + 1):
            self.click_in_client(top, BUTTON1_CENTRE)
        self.end(DECOYS_OVER_BUTTON1_CENTRE + 1)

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
            return box and tuple(round(v / self.scale) for v in
                                 (box[0], box[1], box[2] - box[0], box[3] - box[1]))
        try:
            wait_for(lambda: outer_bounds() == DESIGNED_BOUNDS, timeout=20)
        except AssertionError:
            pass
        self.assertEqual(outer_bounds(), DESIGNED_BOUNDS)


class AtOneDevicePixelPerPixel(GameInBrowser, unittest.TestCase):
    scale = 1


class AtTwoDevicePixelsPerPixel(GameInBrowser, unittest.TestCase):
    scale = 2


if __name__ == "__main__":
    unittest.main(verbosity=2)
