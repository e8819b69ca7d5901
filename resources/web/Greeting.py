"""Puts the game's greeting into its page, in the folder given, as the game itself shows it: the
page without it (shell/Project1.html) is opened in one headless Chromium, and the box the game opens
there is written into Project1.html, with its size, the least size the page fits its screen to, and
a face cut down to the box's letters, carried in the page itself. The page's markup then draws the
greeting from its first paint, before any script has run; a change of the greeting in the game
changes the page. Also writes headers.txt: the headers a strict host sends, its policy allowing
the page's own style by its hash.

    Greeting.py FOLDER REGULAR_FACE BOLD_FACE
"""
import base64
import hashlib
import html
import os
import re
import subprocess
import sys
import tempfile

from browser import Browser, PageServer
from support import wait_for

# The module is compiled on a build machine that may be busy building other things beside.
START_TIMEOUT = 300
SHELL = "shell/Project1.html"
# Whatever the build machine's screen, the box as a desktop's browser shows it, at one CSS pixel a
# pixel: its size is the same at any size of the screen that the box's text does not wrap in.
VIEWPORT = (1280, 1024)
FACE = "Project1 greeting"
# Cut as the page's other faces are (resources/CMakeLists.txt), so that its letters are drawn
# alike; pyftsubset by its own name.
SUBSET_OPTIONS = ["--flavor=woff2", "--layout-features=kern,liga", "--no-hinting",
                  "--desubroutinize", "--name-IDs=0,1,2,3,4,5,6,13,14", "--drop-tables+=FFTM"]
POLICY = ("default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' '{style}'; "
          "font-src 'self' data:; object-src 'none'; base-uri 'none'; frame-ancestors 'none'")
HEADERS = ["Content-Security-Policy: {policy}", "X-Content-Type-Options: nosniff",
           "Cache-Control: no-cache"]

# The game's first box, as the page made it, and what it is laid out by.
CAPTURE = """(() => {
  const box = document.querySelector("dialog.box");
  const root = getComputedStyle(document.documentElement);
  return { html: box.outerHTML, width: box.offsetWidth, height: box.offsetHeight,
           margin: parseFloat(root.getPropertyValue("--box-margin")),
           title: box.querySelector(".title").textContent,
           text: box.querySelector("p").textContent,
           least: [root.getPropertyValue("--least-width").trim(),
                   root.getPropertyValue("--least-height").trim()] };
})()"""


def greeting_box(folder):
    """The box the game opens first, as the page without a greeting shows it."""
    server = PageServer(folder, aliases={"/Project1.html": "/" + SHELL})
    browser = Browser(*VIEWPORT)
    try:
        browser.open(server.url + "Project1.html")
        wait_for(lambda: browser.evaluate("document.body.dataset.boxes") == "1",
                 timeout=START_TIMEOUT, what="the game's greeting",
                 seen=lambda: browser.evaluate("document.getElementById('status-text')"
                                               ".textContent"))
        return browser.evaluate(CAPTURE)
    finally:
        browser.close()
        server.close()


def as_drawn(markup):
    """The box's markup as the page carries it: known as the greeting, its ids its own, out of
    what screen readers read until the page gives it to them, its OK showing the focus the keys
    act on (Boxes.js); placed by the page's style, not by an attribute of its own."""
    own = re.search(r'aria-labelledby="([^"]+)"', markup)[1]
    markup = markup.replace(f'"{own}-text"', '"greeting-text"').replace(f'"{own}"',
                                                                       '"greeting-title"')
    markup = re.sub(r' style="[^"]*"', "", markup)
    markup = re.sub(r'^(<dialog[^>]*?) aria-hidden="[^"]*"', r"\1", markup)
    markup = markup.replace('<dialog class="box"',
                            '<dialog id="greeting" class="box" aria-hidden="true"', 1)
    markup = re.sub(r'class="ok( focus)?"', 'class="ok focus"', markup)
    if 'id="greeting"' not in markup or "open" not in markup.split(">", 1)[0]:
        raise AssertionError(f"the game's first box is not as expected: {markup}")
    return markup


def face(path, letters):
    """The face at path cut down to letters, as a data address of a WOFF2 file."""
    with tempfile.TemporaryDirectory() as scratch:
        cut = os.path.join(scratch, "face.woff2")
        subprocess.run(["pyftsubset", path, f"--text={letters}", f"--output-file={cut}",
                        *SUBSET_OPTIONS], check=True)
        with open(cut, "rb") as file:
            return "data:font/woff2;base64," + base64.b64encode(file.read()).decode()


def style(box, regular, bold):
    """What the page's style needs for the greeting: its face, the least size the page fits its
    screen to, and, where the view has no room for the box with a margin, the box's place on
    whole pixels and its scale as the page gives them once it runs (Screen.centre)."""
    least_width, least_height = box["least"]
    if not (least_width.endswith("px") and least_height.endswith("px")):
        raise AssertionError(f"the page laid its screen out for no least size: {box['least']}")
    width, height, margin = box["width"], box["height"], 2 * box["margin"]
    # The title in bold, as the caption's close; the text and the OK plainly.
    plain = "".join(sorted(set(box["text"] + "OK")))
    strong = "".join(sorted(set(box["title"] + "\u00d7")))
    return f"""@font-face {{
  font-family: "{FACE}";
  src: url({face(regular, plain)}) format("woff2");
}}
@font-face {{
  font-family: "{FACE}";
  font-weight: bold;
  src: url({face(bold, strong)}) format("woff2");
}}
:root {{ --least-width: {least_width}; --least-height: {least_height}; }}
#greeting, #greeting .caption, #greeting .bar-button.close::before {{ font-family: "{FACE}"; }}
@media (width < {width + margin}px), (height < {height + margin}px) {{
  #greeting {{
    left: round(calc((100dvw - {width}px) / 2), 1px);
    top: round(calc((100dvh - {height}px) / 2), 1px);
    right: auto; bottom: auto; margin: 0; width: max-content;
    --box-scale: min(1, tan(atan2(100dvw - {margin}px, {width}px)),
                     tan(atan2(100dvh - {margin}px, {height}px)));
    transform: scale(var(--box-scale));
  }}
}}
"""


def main(folder, regular, bold):
    box = greeting_box(folder)
    with open(f"{folder}/{SHELL}", encoding="utf-8") as file:
        page = file.read()
    for marker in ("/* greeting */", "<!-- greeting -->"):
        if page.count(marker) != 1:
            raise AssertionError(f"{SHELL} has no one place for the greeting ({marker})")
    page = page.replace("/* greeting */", style(box, regular, bold))
    page = page.replace("<!-- greeting -->", as_drawn(box["html"]))
    own_style = re.search(r"<style>(.*?)</style>", page, re.S)[1]
    digest = base64.b64encode(hashlib.sha256(own_style.encode()).digest()).decode()
    with open(f"{folder}/Project1.html", "w", encoding="utf-8") as file:
        file.write(page)
    policy = POLICY.format(style=f"sha256-{digest}")
    with open(f"{folder}/headers.txt", "w", encoding="utf-8") as file:
        file.write("\n".join(header.format(policy=policy) for header in HEADERS) + "\n")
    print(f"The greeting in the page: {html.unescape(re.sub('<[^>]+>', ' ', box['html']))}")


if __name__ == "__main__":
    try:
        main(*sys.argv[1:4])
    except (AssertionError, OSError, RuntimeError) as error:
        sys.exit(f"error: the greeting could not be put into the page: {error}")
