"""The game by keys as a screen reader's user hears it, in Firefox and WebKit, and a game that fails
midway: Orca, Debian's screen reader, listening on a bus of its own, and what it says read from
its log."""
import re
import time
import unittest

import accessible_action
from engines import Firefox, WebKit
from support import wait_for
from test_browser import FAILED_MIDWAY, FAREWELL_AFTER_ONE, GREETING, OnTheFaultyPage, PageTest


# A button's role as Orca says it: "push button" in Orca 43 (Debian 12's), "button" in Orca 48.
BUTTON = r"(?:push )?button"
# A box's title as Orca says it as the box opens, with the role, which engines put either side:
# Firefox's dialog, WebKit's alert. Orca 48 says Firefox's without its role.
TITLE = r"(?:Project1 dialog |alert Project1\. \| |(?:^|(?<=\| ))Project1 )"


class Heard:
    """The game by keys as a screen reader's user hears it: Orca listening before the browser
    starts, the page opened as a player opens it, keys pressed on the X server's keyboard, and
    what Orca says read from its log, each step from the key that began it."""

    def setUp(self):
        # The page's own, in place of PageTest's.
        self.browser = self.engine(heard=True)
        self.addCleanup(self.browser.close)
        self.reader = self.browser.reader
        self.since = time.time()
        self.browser.visit(self.server.url + "Project1.html")

    def press(self, name):
        self.since = time.time()
        self.browser.press(name)

    def heard(self, pattern, what):
        """Waits until what Orca has said since the last step, its lines joined by " | ",
        matches pattern; returns it."""
        def said():
            lines = " | ".join(text for _, text in self.reader.spoken(self.since))
            return re.search(pattern, lines) and lines
        return wait_for(said, timeout=60, what=f"Orca to say {what}",
                        seen=lambda: [text for _, text in self.reader.spoken(self.since)])

    def listen(self):
        """Waits until a listener has heard out what Orca has said since the last step: until
        it has said nothing more for as long as its voice takes to say what it has said."""
        wait_for(lambda: time.time() >= self.reader.heard_out(self.since), timeout=60,
                 what="Orca to have been heard out",
                 seen=lambda: [text for _, text in self.reader.spoken(self.since)])

    @staticmethod
    def box(text):
        """A box as it opens: its title, its whole text, then its OK."""
        return rf"{TITLE}{re.escape(text)} \| OK {BUTTON}\."


class GameHeard(Heard):
    # Whether the engine has no share sheet and lets the page write the clipboard.
    copies = False

    def test_each_box_is_heard_as_it_opens_and_the_end_with_the_next_step(self):
        # The greeting on a page that has just loaded, announced as a box, and not read out
        # before as part of the page.
        loaded = self.since
        self.heard(self.box(GREETING), "the greeting")
        self.press("Enter")
        # Once: its title with its role, and its text, none of it read out with the page. Where
        # the browser moves its focus from the address bar into the page only after Orca has
        # said the box (a slow machine, WebKit with Orca 48), Orca says the page and then the box
        # again as where the focus now is: the listener hears the box from there as it opens.
        lines = [text for at, text in self.reader.spoken(loaded) if at < self.since]
        entered = [i for i, text in enumerate(lines) if re.search(r" document web\.?$", text)]
        greeted = " | ".join(lines[entered[-1]:] if entered else lines)
        self.assertEqual(greeted.count(GREETING), 1, greeted)
        titles = rf"Project1 dialog|alert Project1\.|(?:^|(?<=\| ))Project1 (?={re.escape(GREETING)})"
        self.assertEqual(len(re.findall(titles, greeted)), 1, greeted)
        said = self.heard(rf"Zavřít {BUTTON}\.", "Button1, focused, with its role")
        self.assertNotIn("NAVIDĚNOU", said)
        self.press("Enter")
        self.heard(self.box(FAREWELL_AFTER_ONE), "the farewell")
        # Orca's own move to the next button keeps to the box, whose one button is its OK, and
        # the page's focus stays there: Enter then closes the box, and what follows is heard.
        # Its key pressed as a listener presses it, once the box has been heard out (some
        # releases say it twice in some engines), not while the engine is still telling Orca
        # of it: Orca then moves to a button already gone from what it is told of.
        self.listen()
        self.press("b")
        self.heard(rf"OK {BUTTON}\.", "the button Orca moved to, the OK")
        self.assertEqual(self.reader.locus(), ("push button", "OK"))
        self.assertEqual(self.browser.evaluate("document.activeElement.className"), "ok")
        self.press("Enter")
        self.heard(rf"Nová hra {BUTTON}", "the next step")
        self.heard(r"Hra skončila\.", "that the game has ended")
        self.assertEqual(self.state(), "ended")
        self.assertEqual(self.browser.evaluate("document.activeElement.textContent"), "Nová hra")
        if not self.copies:
            return
        # The count passed on: with no share sheet, onto the clipboard, as the page says.
        self.press("Tab")
        self.heard(rf"Sdílet {BUTTON}", "the button that shares")
        self.press("Enter")
        self.heard(r"Zkopírováno\.", "that the count and the link are copied")


class FailureHeard(OnTheFaultyPage, Heard):
    """The page around a form with a button that ends the game midway, as no game goes on from."""

    def test_a_game_that_fails_midway_is_heard_with_the_next_step(self):
        self.wait_running()
        # As a listener acts: once Orca is on the page's focused button. Orca that hears of the
        # page's load after a new focus moves there silently, as to the page's first.
        wait_for(lambda: self.reader.locus() == ("push button", "Konec"),
                 timeout=30, what="Orca on the focused button", seen=self.reader.locus)
        # A key stops a reading of the page as it loads, if one is still going on.
        self.press("Shift")
        self.click_on("[data-name=Fatal]")
        self.heard(rf"Nová hra {BUTTON}", "the next step")
        self.heard(re.escape(FAILED_MIDWAY), "that the game has failed")
        self.assertEqual(self.state(), "failed")


class PressedUnderABox(Heard):
    """A screen reader's press of a control under the farewell, through its accessible action,
    acts on nothing there: a click that no pointer made, which the rest's want of a pointer does
    not stop. (WebKit gives screen readers nothing under a box to press.)"""

    # What a screen reader finds under the farewell, by role and name: the window's restore
    # button, a radio item, and the first button named "Zavřít", the window's close.
    CONTROLS = (("push button", "Obnovit"), ("radio button", "mám to!"),
                ("push button", "Zavřít"))
    UNDER = ("[!!document.querySelector('.form.maximized'), [...document.querySelectorAll("
             "'[data-name=RadioGroup1] input')].findIndex(radio => radio.checked), "
             "document.body.dataset.game]")
    OK_FOCUSED = "document.activeElement === document.querySelector('dialog.box .ok')"

    def test_a_press_under_the_box_acts_on_nothing(self):
        self.wait_running()
        # Once the greeting is the screen reader's, its OK focused.
        wait_for(lambda: self.browser.evaluate(self.OK_FOCUSED), timeout=30,
                 what="the greeting's OK focused")
        self.press("Enter")
        wait_for(lambda: self.browser.evaluate(
            "!!document.querySelector('.form.maximized:not([hidden])') && "
            "!document.querySelector('dialog.box')"), timeout=30, what="the window")
        self.press("Enter")
        wait_for(lambda: "kliknul 1x" in (self.browser.evaluate(
            "document.querySelector('dialog.box p')?.textContent") or "")
            and self.browser.evaluate(self.OK_FOCUSED), timeout=30, what="the farewell")
        env = dict(self.browser.session.env, **self.reader.env)
        for role, name in self.CONTROLS:
            with self.subTest(f"{role} {name}"):
                before = self.browser.evaluate(self.UNDER)
                self.assertTrue(accessible_action.press(env, role, name),
                                f"no {role} '{name}' found")
                self.browser.settle()
                self.assertEqual(self.browser.evaluate(self.UNDER), before,
                                 f"the press of {role} '{name}' changed the page")
                self.assertTrue(self.browser.evaluate(self.OK_FOCUSED), "the OK lost the focus")
                self.assertEqual(self.browser.evaluate("document.body.dataset.boxes"), "1")
        self.press("Enter")
        wait_for(lambda: self.state() == "ended", timeout=30, what="the end")


class HeardInFirefox(GameHeard, PageTest):
    engine = Firefox
    copies = True


class HeardInWebKit(GameHeard, PageTest):
    engine = WebKit


class FailureHeardInFirefox(FailureHeard, PageTest):
    engine = Firefox


class FailureHeardInWebKit(FailureHeard, PageTest):
    engine = WebKit


class PressedUnderABoxInFirefox(PressedUnderABox, PageTest):
    engine = Firefox


if __name__ == "__main__":
    unittest.main(verbosity=2)
