"""Runs a Windows program under Wine on an X server of its own with openbox, passing on its output
and exit code: for test programs that drive Windows' own controls from inside."""
import subprocess
import sys

from winesession import WINE, WineSession

if __name__ == "__main__":
    with WineSession() as session:
        program = subprocess.run([WINE, *sys.argv[1:]], env=session.env, timeout=840)
    sys.exit(program.returncode)
