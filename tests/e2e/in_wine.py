"""Runs a Windows program under Wine on an X server of its own with openbox, passing on its output
and exit code: for test programs that drive Windows' own controls from inside."""
import os
import subprocess
import sys

from winesession import WINE, WineSession

# How long the program may run, in seconds: a last resort, inside ctest's own limit. The programs
# bound their own waits, each game's end among them, and fail within seconds of a game that
# outlives its window.
RUN_LIMIT = 840

if __name__ == "__main__":
    with WineSession() as session:
        try:
            program = subprocess.run([WINE, *sys.argv[1:]], env=session.env, timeout=RUN_LIMIT)
        except subprocess.TimeoutExpired:
            sys.exit(f"{os.path.basename(sys.argv[1])} still running after {RUN_LIMIT} s")
    sys.exit(program.returncode)
