"""A build handed to players is reproducible: the same sources, copied to a folder of another name
and depth, every file dated afresh as a new clone has them, and built again, give the same
bytes."""
import os
import tempfile
import unittest

from sources import copy_sources, run

SOURCE = os.environ["SOURCE_DIR"]
BUILD = os.environ["BUILD_DIR"]
# The files players get, by their names in the build folder, and what builds them.
FILES = os.environ["FILES"].split(";")
TARGET = os.environ["TARGET"]
CONFIGURE = os.environ["CONFIGURE"].split(";")


class Reproducible(unittest.TestCase):
    def test_a_second_build_elsewhere_is_bit_identical(self):
        with tempfile.TemporaryDirectory(prefix="project1-again-") as scratch:
            source = os.path.join(scratch, "second-build", "deeper", "project1-1.0.0")
            copy_sources(SOURCE, source)
            build = os.path.join(source, "out")
            run("cmake", "-S", source, "-B", build, "-G", "Ninja", "-DBUILD_TESTING=OFF",
                *CONFIGURE)
            run("cmake", "--build", build, "--target", TARGET)
            for name in FILES:
                first, again = os.path.join(BUILD, name), os.path.join(build, name)
                with open(first, "rb") as one, open(again, "rb") as other:
                    self.assertTrue(one.read() == other.read(),
                                    f"{name} differs between the builds; `diffoscope {first} "
                                    f"{again}` shows where")


if __name__ == "__main__":
    unittest.main(verbosity=2)
