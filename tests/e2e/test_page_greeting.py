"""The greeting the page's markup draws is the game's own: the game's greeting changed in a copy of
the sources, the page built again there draws the new one, with every letter of it in the face it
carries."""
import base64
import html
import io
import os
import re
import tempfile
import unittest

from fontTools.ttLib import TTFont

from sources import copy_sources, run

SOURCE = os.environ["SOURCE_DIR"]
CONFIGURE = os.environ["CONFIGURE"].split(";")
# Another greeting, with letters the game's own has not.
ANOTHER = "Čau! Tohle je úplně jiný pozdrav – ťukej, dokud to půjde"


class PageGreeting(unittest.TestCase):
    def test_a_new_greeting_in_the_game_is_the_one_the_built_page_draws(self):
        with tempfile.TemporaryDirectory(prefix="project1-greeting-") as scratch:
            source = os.path.join(scratch, "project1")
            copy_sources(SOURCE, source)
            tally = os.path.join(source, "game", "Tally.cpp")
            with open(tally, encoding="utf-8") as file:
                code = file.read()
            changed = re.sub(r'(const char Greeting\[\] =\s*)"[^"]*"', rf'\1"{ANOTHER}"', code)
            self.assertNotEqual(changed, code, "the game's greeting was not found")
            with open(tally, "w", encoding="utf-8") as file:
                file.write(changed)
            build = os.path.join(source, "out")
            run("cmake", "-S", source, "-B", build, "-G", "Ninja", "-DBUILD_TESTING=OFF",
                *CONFIGURE)
            run("cmake", "--build", build, "--target", "page-scripts")
            with open(os.path.join(build, "Project1.html"), encoding="utf-8") as file:
                page = file.read()
        drawn = re.search(r'<dialog id="greeting".*?</dialog>', page, re.S)[0]
        self.assertEqual(html.unescape(re.search(r"<p[^>]*>(.*?)</p>", drawn, re.S)[1]), ANOTHER)
        self.assertIn('<span class="title" id="greeting-title">Project1</span>', drawn)
        faces = re.findall(r"url\(data:font/woff2;base64,([A-Za-z0-9+/=]+)\)", page)
        self.assertEqual(len(faces), 2, "the greeting's plain and bold faces")
        mapped = TTFont(io.BytesIO(base64.b64decode(faces[0]))).getBestCmap()
        self.assertEqual(sorted(c for c in set(ANOTHER + "OK") if ord(c) not in mapped), [],
                         "letters the greeting's face draws as empty boxes")


if __name__ == "__main__":
    unittest.main(verbosity=2)
