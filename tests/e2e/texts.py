"""The game's own texts, read from its sources: what the boxes say, and every caption of the form."""
import os
import re

from form import DEFINITION

TALLY = os.path.join(os.path.dirname(DEFINITION), "Tally.cpp")


def texts():
    with open(TALLY, encoding="utf-8") as source:
        said = re.findall(r'"((?:[^"\\]|\\.)*)"', source.read())
    with open(DEFINITION, encoding="utf-8") as definition:
        shown = re.findall(r"<string>([^<]*)</string>", definition.read())
    # The count, and the boxes' own button.
    return said + shown + ["0123456789", "OK"]
