"""Places on the game's form, read from its definition, so that the tests follow the form."""
import os
import xml.etree.ElementTree as ElementTree

DEFINITION = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "game",
                          "Unit1.ui")


def _bounds():
    """Each control's bounds in the client area, by name, in the order the form creates them."""
    form = ElementTree.parse(DEFINITION).getroot().find("widget")
    bounds = {}
    for control in form.findall("widget"):
        rect = control.find("property[@name='geometry']/rect")
        bounds[control.get("name")] = tuple(int(rect.find(side).text)
                                            for side in ("x", "y", "width", "height"))
    return bounds


def _centre(x, y, width, height):
    return x + width // 2, y + height // 2


def _covers(bounds, point):
    x, y, width, height = bounds
    return x <= point[0] < x + width and y <= point[1] < y + height


BOUNDS = _bounds()
BUTTON1_CENTRE = _centre(*BOUNDS["Button1"])
# The decoys a peel at Button1's centre clicks away before Button1 itself takes the click.
DECOYS_OVER_BUTTON1_CENTRE = sum(
    1 for name, bounds in BOUNDS.items()
    if name.startswith("Button") and name != "Button1" and _covers(bounds, BUTTON1_CENTRE))
