"""The game installed as a desktop program: what `cmake --install` and the .deb put where, that
the desktop's validators accept the metadata, that the release binary is hardened, and that the
packaged binary starts."""
import os
import subprocess
import sys
import tempfile
import unittest

from xsession import XSession

BUILD = os.path.abspath(os.environ["BUILD_DIR"])
APP_ID = "cz.vitej.Project1"
FILES = [
    "bin/Project1",
    f"share/applications/{APP_ID}.desktop",
    f"share/metainfo/{APP_ID}.metainfo.xml",
] + [f"share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png" for size in (32, 48, 64, 128, 256)]


def run(*command):
    return subprocess.run(command, capture_output=True, text=True, check=True).stdout


class Package(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.scratch = scratch.name

    def test_install_puts_everything_in_its_standard_place(self):
        prefix = os.path.join(self.scratch, "usr")
        run("cmake", "--install", BUILD, "--prefix", prefix)
        for path in FILES:
            self.assertTrue(os.path.isfile(os.path.join(prefix, path)), path)
        run("desktop-file-validate", os.path.join(prefix, FILES[1]))
        run("appstreamcli", "validate", "--no-net", os.path.join(prefix, FILES[2]))
        icon = os.path.join(prefix, FILES[3])
        with open(icon, "rb") as png:
            header = png.read(24)
        self.assertEqual(header[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual((int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")),
                         (32, 32))

    def test_release_binary_is_hardened(self):
        # Debian 12's C start-up files carry no control-flow marking, so no binary linked on it
        # (its own /usr/bin/ls included) shows one; everything else must pass.
        run("hardening-check", "--nocfprotection", os.path.join(BUILD, "app", "Project1"))

    def test_deb_installs_and_starts(self):
        run("cpack", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", self.scratch)
        debs = [name for name in os.listdir(self.scratch) if name.endswith(".deb")]
        self.assertEqual(len(debs), 1)
        deb = os.path.join(self.scratch, debs[0])
        listing = run("dpkg-deb", "--contents", deb)
        for path in FILES:
            self.assertIn(f"./usr/{path}", listing)
        self.assertIn("libqt6widgets6", run("dpkg-deb", "--field", deb, "Depends"))
        root = os.path.join(self.scratch, "root")
        run("dpkg-deb", "--extract", deb, root)
        with XSession() as session:
            game = session.start(os.path.join(root, "usr", "bin", "Project1"))
            try:
                session.wait_window("Project1")
            finally:
                game.kill()
                game.wait()


if __name__ == "__main__":
    unittest.main(verbosity=2, argv=sys.argv[:1])
