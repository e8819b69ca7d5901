"""Text read back from a screenshot by OCR, in Czech."""
import os
import subprocess
import tempfile

from support import CONVERT


def readings(shot):
    """The text in the picture file shot as scattered words (a message and its button apart),
    once for each way of enlarging small text, as each misreads some glyphs (a 5 for a 3) that
    another reads right."""
    with tempfile.TemporaryDirectory() as scratch:
        gray = os.path.join(scratch, "gray.png")
        subprocess.run([CONVERT, shot, "-colorspace", "Gray", gray], check=True)
        texts = []
        for enlarge in (["-resize", "300%", "-sharpen", "0x1"], ["-resize", "400%"],
                        ["-resize", "600%", "-threshold", "60%"]):
            big = os.path.join(scratch, "big.png")
            subprocess.run([CONVERT, gray, *enlarge, big], check=True)
            texts.append(subprocess.run(["tesseract", big, "stdout", "-l", "ces", "--psm", "11"],
                                        capture_output=True, text=True, check=True).stdout)
        return texts


def words(shot):
    """Each word OCR reads in the picture file shot, with its left, top, right and bottom in
    the picture's pixels."""
    with tempfile.TemporaryDirectory() as scratch:
        big = os.path.join(scratch, "big.png")
        subprocess.run([CONVERT, shot, "-colorspace", "Gray", "-resize", "300%", big],
                       check=True)
        table = subprocess.run(["tesseract", big, "stdout", "-l", "ces", "--psm", "11", "tsv"],
                               capture_output=True, text=True, check=True).stdout
    found = []
    for row in table.splitlines()[1:]:
        fields = row.split("\t")
        if len(fields) == 12 and fields[11].strip():
            left, top, width, height = (int(v) / 3 for v in fields[6:10])
            found.append((fields[11].strip(), (left, top, left + width, top + height)))
    return found
