"""What the page shows of itself outside its window: the tags and the picture of a link preview,
and, to a browser that installs it, its manifest, its icons and its screenshots, as Chromium reads
them."""
import html.parser
import json
import math
import os
import unittest
import urllib.request

from PIL import Image

from browser import Browser, PageServer
from support import wait_for

PAGE_FOLDER = os.environ["PAGE_FOLDER"]
# The page's public address the build was given; empty where it was given none.
PAGE_URL = os.environ.get("PAGE_URL", "")
DESCRIPTION = ("Malá hra na klikání: 68 tlačítek, která zmizí, a jedno, které hru zavře. "
               "Kolikrát klikneš?")
# The label's red, as drawn.
RED = (255, 0, 0)
# The share of a maskable icon's size, about its centre, that every mask leaves whole.
SAFE_RADIUS = 0.4


def picture(name):
    with Image.open(os.path.join(PAGE_FOLDER, name)) as image:
        image.load()
        return image.copy()


def caption_blue(pixel):
    return pixel[2] - pixel[0] > 100


class _Tags(html.parser.HTMLParser):
    """The document's meta tags, by name or property, and its links, by rel."""

    def __init__(self):
        super().__init__()
        self.meta, self.links = {}, {}

    def handle_starttag(self, tag, attributes):
        attributes = dict(attributes)
        if tag == "meta" and "content" in attributes:
            self.meta[attributes.get("property") or attributes.get("name")] = attributes["content"]
        elif tag == "link":
            self.links[attributes["rel"]] = attributes["href"]


class LinkPreview(unittest.TestCase):
    """A link to the page, as a chat or a social site shows it: from the tags of the HTML as
    served, with no script run, and the picture they name."""

    @classmethod
    def setUpClass(cls):
        server = PageServer(PAGE_FOLDER)
        try:
            with urllib.request.urlopen(server.url + "Project1.html") as answer:
                cls.tags = _Tags()
                cls.tags.feed(answer.read().decode("utf-8"))
        finally:
            server.close()

    def test_the_tags_describe_the_game_in_czech(self):
        meta = self.tags.meta
        expected = {"description": DESCRIPTION, "og:description": DESCRIPTION,
                    "og:title": "Project1", "og:locale": "cs_CZ", "og:type": "website"}
        if PAGE_URL:
            expected.update({"twitter:card": "summary_large_image",
                             "og:image": PAGE_URL.rstrip("/") + "/Project1-preview.png",
                             "og:image:width": "1200", "og:image:height": "630"})
        else:
            # A picture is named by an absolute address: without one the preview has none.
            expected["twitter:card"] = "summary"
            self.assertNotIn("og:image", meta)
        self.assertEqual({key: meta.get(key) for key in expected}, expected)

    def test_the_preview_picture_shows_the_main_window(self):
        shot = picture("Project1-preview.png").convert("RGB")
        self.assertEqual(shot.size, (1200, 630))
        # The maximized window's caption runs across the top, its label's red lies below.
        self.assertTrue(all(caption_blue(shot.getpixel((x, 4))) for x in range(0, 1100, 10)),
                        "no caption across the top")
        reds = sum(shot.getpixel((x, y)) == RED for x in range(0, 1200, 2)
                   for y in range(0, 630, 2))
        self.assertGreater(reds, 100, "no label in red")


class Installed(unittest.TestCase):
    """The page as a browser installs it: what Chromium finds in its manifest, and the icons and
    screenshots the manifest and the page name."""

    @classmethod
    def setUpClass(cls):
        cls.server = PageServer(PAGE_FOLDER)
        cls.browser = Browser(1280, 720)
        try:
            cls.browser.open(cls.server.url + "Project1.html")
            cls.app = wait_for(lambda: (app := cls.browser.call("Page.getAppManifest"))
                               .get("data") and app, timeout=60, what="the page's manifest")
            cls.manifest = json.loads(cls.app["data"])
            cls.page_meta = cls.browser.evaluate(
                "Object.fromEntries([...document.querySelectorAll('meta[name]')]"
                ".map(m => [m.name, m.content]))")
            cls.touch_icon = cls.browser.evaluate(
                "document.querySelector('link[rel=apple-touch-icon]').getAttribute('href')")
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.close()

    def test_chromium_would_install_it_as_described(self):
        self.assertEqual(self.app["errors"], [])
        self.assertEqual(self.browser.call("Page.getInstallabilityErrors")["installabilityErrors"],
                         [])
        # The start address is the id an install made before the manifest named one has.
        self.assertEqual(self.manifest["id"], self.manifest["start_url"])
        self.assertEqual(self.manifest["theme_color"], self.page_meta["theme-color"])
        self.assertEqual(self.manifest["description"], self.page_meta["description"])

    def test_every_picture_named_has_the_size_it_declares(self):
        pictures = self.manifest["icons"] + self.manifest["screenshots"]
        for entry in pictures:
            with self.subTest(entry["src"]):
                self.assertEqual("%dx%d" % picture(entry["src"]).size, entry["sizes"])
        for entry in self.manifest["screenshots"]:
            with self.subTest(entry["src"]):
                width, height = picture(entry["src"]).size
                self.assertEqual(entry["form_factor"], "wide" if width > height else "narrow")
                self.assertTrue(entry["label"])

    def assert_opaque(self, icon):
        self.assertEqual(icon.convert("RGBA").getextrema()[3], (255, 255),
                         "a pixel of the icon is not opaque")

    def test_the_touch_icon_is_opaque(self):
        icon = picture(self.touch_icon)
        self.assertEqual(icon.size, (180, 180))
        self.assert_opaque(icon)

    def test_the_maskable_icon_is_opaque_and_whole_in_the_safe_circle(self):
        maskable = [entry for entry in self.manifest["icons"]
                    if "maskable" in entry.get("purpose", "").split()]
        self.assertEqual(len(maskable), 1)
        icon = picture(maskable[0]["src"])
        self.assert_opaque(icon)
        icon = icon.convert("RGB")
        size = icon.width
        background = icon.getpixel((0, 0))
        drawn = [(x, y) for x in range(size) for y in range(size)
                 if icon.getpixel((x, y)) != background]
        self.assertTrue(drawn, "the icon is bare")
        # Every corner of every pixel drawn, measured from the icon's centre.
        farthest = max(math.hypot(max(abs(x - size / 2), abs(x + 1 - size / 2)),
                                  max(abs(y - size / 2), abs(y + 1 - size / 2)))
                       for x, y in drawn)
        self.assertLessEqual(farthest, SAFE_RADIUS * size)


if __name__ == "__main__":
    unittest.main(verbosity=2)
