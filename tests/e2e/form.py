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


def decoys_over(point):
    """The decoys a peel at point clicks away before Button1 itself takes the click."""
    return sorted(name for name, bounds in BOUNDS.items()
                  if name.startswith("Button") and name != "Button1" and _covers(bounds, point))


def _steady_peel_point(margin=3):
    """A point of Button1's under the most decoys, whose decoys are the same a few pixels
    around it: where a scaled page cannot hit the exact pixel, a peel still counts as planned."""
    x, y, width, height = BOUNDS["Button1"]
    steady = [(len(decoys_over((px, py))), (px, py))
              for px in range(x + margin, x + width - margin)
              for py in range(y + margin, y + height - margin)
              if all(decoys_over((px + dx, py + dy)) == decoys_over((px, py))
                     for dx in range(-margin, margin + 1) for dy in range(-margin, margin + 1))]
    return max(steady)[1]


BUTTON1_CENTRE = _centre(*BOUNDS["Button1"])
DECOYS_OVER_BUTTON1_CENTRE = len(decoys_over(BUTTON1_CENTRE))
# For pages shown scaled (a phone's): a peel point that a pixel or two either way keeps.
STEADY_PEEL_POINT = _steady_peel_point()
DECOYS_OVER_STEADY_PEEL_POINT = len(decoys_over(STEADY_PEEL_POINT))
