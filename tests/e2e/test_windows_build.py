"""The Windows build is reproducible: the same sources, copied to a folder of another name and
depth and built again later, give Project1.exe to the byte."""
import os
import subprocess
import tempfile
import unittest

from sources import copy_sources

GAME = os.environ["GAME"]
SOURCE = os.environ["SOURCE_DIR"]
TOOLCHAIN = os.environ["TOOLCHAIN"]


def run(*command):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(command)} failed:\n{result.stdout[-6000:]}{result.stderr}")


class Reproducible(unittest.TestCase):
    def test_a_second_build_elsewhere_is_bit_identical(self):
        with tempfile.TemporaryDirectory(prefix="project1-exe-") as scratch:
            source = os.path.join(scratch, "second-build", "deeper", "project1-1.0.0")
            copy_sources(SOURCE, source)
            build = os.path.join(source, "out")
            run("cmake", "-S", source, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                f"-DCMAKE_TOOLCHAIN_FILE={TOOLCHAIN}", "-DBUILD_TESTING=OFF")
            run("cmake", "--build", build, "--target", "Project1")
            with open(GAME, "rb") as first, open(os.path.join(build, "Project1.exe"), "rb") as other:
                self.assertTrue(first.read() == other.read(),
                                f"Project1.exe differs between the builds; `diffoscope {GAME} "
                                f"{os.path.join(build, 'Project1.exe')}` shows where")


if __name__ == "__main__":
    unittest.main(verbosity=2)
