"""The project's sources, for tests that build them again elsewhere."""
import os
import shutil
import subprocess


def copy_sources(source, folder):
    """Copies the sources in source (as checked in, plus new files not ignored) to folder, each
    file dated at the copy, as a new clone dates them."""
    listed = subprocess.run(["git", "-C", source, "ls-files", "-z", "--cached", "--others",
                             "--exclude-standard"], capture_output=True, text=True,
                            check=True).stdout
    for name in filter(None, listed.split("\0")):
        if os.path.isfile(os.path.join(source, name)):
            os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
            shutil.copyfile(os.path.join(source, name), os.path.join(folder, name))
            shutil.copymode(os.path.join(source, name), os.path.join(folder, name))


def run(*command):
    """Runs command, as a build of the copied sources does, failing with what it printed."""
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(command)} failed:\n{result.stdout[-6000:]}{result.stderr}")
