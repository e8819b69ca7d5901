"""Runs a Windows program under Wine on an X server of its own with openbox, passing on its output
and exit code: for test programs that drive Windows' own controls from inside.

    in_wine.py [--dpi N] PROGRAM [ARGUMENT...]

--dpi: the density Windows is told (the prefix is then the session's own), on a screen as many
inches across as at 96 dpi."""
import argparse
import os
import subprocess
import sys

from winesession import WINE, WineSession

# How long the program may run, in seconds: a last resort, inside ctest's own limit. The programs
# bound their own waits, each game's end among them, and fail within seconds of a game that
# outlives its window.
RUN_LIMIT = 840

if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--dpi", type=int, default=96)
    parser.add_argument("program", nargs=argparse.REMAINDER)
    arguments = parser.parse_args()
    width, height = (1280 * arguments.dpi // 96, 1024 * arguments.dpi // 96)
    with WineSession(dpi=arguments.dpi, width=width, height=height) as session:
        try:
            program = subprocess.run([WINE, *arguments.program], env=session.env,
                                     timeout=RUN_LIMIT)
        except subprocess.TimeoutExpired:
            sys.exit(f"{os.path.basename(arguments.program[0])} still running after "
                     f"{RUN_LIMIT} s")
    sys.exit(program.returncode)
