"""Runs a Windows program under Wine on an X server of its own with openbox, passing on its output
and exit code: for test programs that drive Windows' own controls from inside.

    in_wine.py [--dpi N] PROGRAM [ARGUMENT...]

--dpi: the density Windows is told (the prefix is then the session's own), on a screen as many
inches across as at 96 dpi.

What the window manager has made of a window Windows cannot tell. A program that must know asks
on its output: a line "window manager? XID" (the window's X id in hex), and waits for a file named
XID in the folder WINDOW_MANAGER_ANSWERS names, which says "shown and active" once the manager
shows the window and names it the active one, else what it shows instead."""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import threading
import time

from winesession import WINE, WineSession

# How long the program may run, in seconds: a last resort, inside ctest's own limit. The programs
# bound their own waits, each game's end among them, and fail within seconds of a game that
# outlives its window.
RUN_LIMIT = 840
# How long the window manager may take to show a window and make it the active one, in seconds:
# on a busy machine it runs late. The program waits longer for the answer.
WM_ANSWER_LIMIT = 15


def active_window(session):
    named = re.search(r"window id # (0x[0-9a-f]+)",
                      session.x("xprop", "-root", "_NET_ACTIVE_WINDOW"))
    return int(named.group(1), 16) if named else None


def window_manager_answer(session, window):
    """"shown and active" once the window is viewable and the manager names it active (EWMH),
    which it does once it has framed, placed and focused it; else what it did instead."""
    deadline = time.monotonic() + WM_ANSWER_LIMIT
    while True:
        shown = "IsViewable" in session.x("xwininfo", "-id", str(window))
        active = active_window(session)
        if shown and active == window:
            return "shown and active"
        if time.monotonic() > deadline:
            return (f"after {WM_ANSWER_LIMIT} s {'shown' if shown else 'not shown'}, the active "
                    f"window {hex(active) if active else 'none'}")
        time.sleep(0.02)


def run(session, command, answers):
    """Runs command, passing on its output and answering its questions; its exit code."""
    program = subprocess.Popen(command, env=session.env, stdout=subprocess.PIPE)
    timed_out = threading.Event()

    def end():
        timed_out.set()
        program.kill()

    watch = threading.Timer(RUN_LIMIT, end)
    watch.start()
    try:
        for line in program.stdout:
            asked = re.fullmatch(rb"window manager\? ([0-9a-f]+)\r?\n", line)
            if not asked:
                sys.stdout.buffer.write(line)
                sys.stdout.flush()
                continue
            window = int(asked.group(1), 16)
            answer = os.path.join(answers, f"{window:x}")
            # Whole or not at all: the program may look at any moment.
            with open(answer + ".part", "w") as part:
                part.write(window_manager_answer(session, window))
            os.rename(answer + ".part", answer)
        code = program.wait()
    finally:
        watch.cancel()
    if timed_out.is_set():
        sys.exit(f"{os.path.basename(command[1])} still running after {RUN_LIMIT} s")
    return code


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--dpi", type=int, default=96)
    parser.add_argument("program", nargs=argparse.REMAINDER)
    arguments = parser.parse_args()
    width, height = (1280 * arguments.dpi // 96, 1024 * arguments.dpi // 96)
    with WineSession(dpi=arguments.dpi, width=width, height=height) as session, \
            tempfile.TemporaryDirectory(prefix="wm-answers-") as answers:
        # Wine's drive Z: is the root of the file system.
        session.env["WINDOW_MANAGER_ANSWERS"] = "Z:" + answers.replace("/", "\\")
        code = run(session, [WINE, *arguments.program], answers)
    sys.exit(code)
