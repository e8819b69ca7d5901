"""The fonts the page carries, cut down to the letters Czech needs, have every letter of the
game's texts: a face that lacks one draws an empty box in its place."""
import glob
import os
import unittest

from fontTools.ttLib import TTFont

from texts import texts

FONT_FOLDER = os.environ["FONT_FOLDER"]


class CarriedFonts(unittest.TestCase):
    def test_every_face_has_every_letter_of_the_games_texts(self):
        faces = sorted(glob.glob(os.path.join(FONT_FOLDER, "*.woff2")))
        self.assertEqual(len(faces), 3, f"the faces carried in {FONT_FOLDER}")
        letters = set("".join(texts()))
        self.assertTrue({"ř", "š", "ě", "á", "í"} <= letters, "the texts were not read")
        for face in faces:
            with self.subTest(face=os.path.basename(face)):
                mapped = TTFont(face).getBestCmap()
                missing = sorted(c for c in letters if ord(c) not in mapped)
                self.assertEqual(missing, [], "letters the face draws as empty boxes")


if __name__ == "__main__":
    unittest.main(verbosity=2)
