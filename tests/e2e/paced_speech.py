"""A speech server for Orca (its speechServerFactory, imported by this module's name) that makes
no sound but takes as long as a voice to say each line. Orca reads a page to the end by asking
for one line, and for the next only once the first has been said; a key or a new focus stops it
between lines. With no speech server at all, Orca asks for every line at once, and would be heard
reading to the end of a page that no listener would ever hear past its first lines.

Orca itself logs each line it says as "SPEECH OUTPUT"; this server logs, the same way, each line
it reads out to the end of a page, as it begins it."""
import time

from gi.repository import GLib
from orca import debug, speechserver

from screen_reader import CHARACTERS_A_SECOND


class SpeechServer(speechserver.SpeechServer):
    _active = None

    @staticmethod
    def getFactoryName():
        return "Paced"

    @staticmethod
    def getSpeechServers():
        return [SpeechServer.getSpeechServer()]

    @staticmethod
    def getSpeechServer(info=None):
        if SpeechServer._active is None:
            SpeechServer._active = SpeechServer()
        return SpeechServer._active

    @staticmethod
    def shutdownActiveServers():
        if SpeechServer._active:
            SpeechServer._active.stop()
        SpeechServer._active = None

    def __init__(self):
        super().__init__()
        # When what has been asked so far has been said, on time.monotonic()'s clock.
        self._quiet_at = 0.0
        # The reading to the end under way: Orca's lines, its callback, the line being said and
        # the timer that ends it.
        self._reading = None

    def getInfo(self):
        return ["Paced", "paced"]

    def getVoiceFamilies(self):
        return []

    def _said_after(self, text):
        """Queues text after what is being said; returns in how many seconds it has been said."""
        now = time.monotonic()
        self._quiet_at = max(now, self._quiet_at) + len(text or "") / CHARACTERS_A_SECOND
        return self._quiet_at - now

    def speak(self, text=None, acss=None, interrupt=True):
        self._said_after(text)

    def speakCharacter(self, character, acss=None):
        self._said_after(character)

    def speakKeyEvent(self, event, acss=None):
        self._said_after(event.getKeyName())

    def sayAll(self, utteranceIterator, progressCallback):
        self.stop()
        self._reading = [utteranceIterator, progressCallback, None, None]
        GLib.idle_add(self._next_line, self._reading)

    def _next_line(self, reading):
        """Begins the next line of a reading to the end, unless it has been stopped."""
        if reading is not self._reading:
            return False
        lines, callback, _, _ = reading
        try:
            context, _ = next(lines)
        except StopIteration:
            self._reading = None
            return False
        debug.println(debug.LEVEL_INFO, f"SPEECH OUTPUT: '{context.utterance}'", True)
        context.currentOffset, context.currentEndOffset = context.startOffset, None
        callback(context.copy(), speechserver.SayAllContext.PROGRESS)

        def said():
            reading[3] = None
            context.currentOffset = context.endOffset
            callback(context.copy(), speechserver.SayAllContext.COMPLETED)
            GLib.idle_add(self._next_line, reading)
            return False
        reading[2] = context
        reading[3] = GLib.timeout_add(int(self._said_after(context.utterance) * 1000), said)
        return False

    def stop(self):
        self._quiet_at = 0.0
        reading, self._reading = self._reading, None
        if reading and reading[3] is not None:
            GLib.source_remove(reading[3])
            reading[1](reading[2].copy(), speechserver.SayAllContext.INTERRUPTED)

    def shutdown(self):
        self.stop()

    def reset(self, text=None, acss=None):
        self.stop()
