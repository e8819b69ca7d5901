"""The game installed as a desktop program: what `cmake --install` puts where, that the desktop's
validators accept the metadata and the release binary is hardened; and the Debian package, built
as Debian builds it, checked by lintian, built again elsewhere to the same bytes, installed with
apt and started."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from sources import copy_sources
from test_wayland import Weston
from support import wait_for
from xsession import XSession

BUILD = os.path.abspath(os.environ["BUILD_DIR"])
SOURCE = os.path.abspath(os.environ["SOURCE_DIR"])
APP_ID = "cz.vitej.Project1"
DATA = [
    f"share/applications/{APP_ID}.desktop",
    f"share/metainfo/{APP_ID}.metainfo.xml",
    "share/man/man6/Project1.6",
] + [f"share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png" for size in (32, 48, 64, 128, 256)]
DEBS = ("project1_1.0.0_amd64.deb", "project1-dbgsym_1.0.0_amd64.deb")
# Where something else is installing at the moment (an automatic update, a second build), apt-get
# waits for dpkg's lock, as scripts/ensure-packages does, up to the same limit.
APT_WAIT = os.environ.get("PROJECT1_APT_WAIT", "600")


def run(*command, **options):
    return subprocess.run(command, capture_output=True, text=True, check=True, **options).stdout


def as_root(*command):
    return run(*command) if os.geteuid() == 0 else run("sudo", "-n", *command)


def apt_get(*arguments):
    return as_root("apt-get", "-q", "-o", f"DPkg::Lock::Timeout={APT_WAIT}", *arguments)


def desktop_key(path, key):
    with open(path, encoding="utf-8") as entry:
        return next(line.split("=", 1)[1].strip() for line in entry
                    if line.startswith(f"{key}="))


def desktop_exec(path):
    return desktop_key(path, "Exec")


def compiler_offers(flag):
    """Whether the build's C++ compiler takes flag."""
    with open(os.path.join(BUILD, "CMakeCache.txt"), encoding="utf-8") as cache:
        compiler = next(line.split("=", 1)[1].strip() for line in cache
                        if line.startswith("CMAKE_CXX_COMPILER:"))
    return subprocess.run([compiler, flag, "-x", "c++", "-c", "-o", os.devnull, os.devnull],
                          capture_output=True).returncode == 0


def build_package(folder, check=True):
    """Copies the sources to folder and builds the binary packages there as Debian does; returns
    the folder the packages land in."""
    copy_sources(SOURCE, folder)
    env = dict(os.environ, DEB_BUILD_OPTIONS="" if check else "nocheck")
    result = subprocess.run(["dpkg-buildpackage", "-us", "-uc", "-b", "-jauto"], cwd=folder, env=env,
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError(f"dpkg-buildpackage failed:\n{result.stdout[-6000:]}{result.stderr}")
    return os.path.dirname(folder)


class Install(unittest.TestCase):
    def test_install_puts_everything_in_its_standard_place(self):
        with tempfile.TemporaryDirectory() as scratch:
            prefix = os.path.join(scratch, "usr")
            run("cmake", "--install", BUILD, "--prefix", prefix)
            for path in ["bin/Project1"] + DATA:
                self.assertTrue(os.path.isfile(os.path.join(prefix, path)), path)
            desktop = os.path.join(prefix, DATA[0])
            run("desktop-file-validate", desktop)
            # The configured prefix, not the one given at install time.
            self.assertTrue(desktop_exec(desktop).endswith("/bin/Project1"))
            run("appstreamcli", "validate", "--no-net", os.path.join(prefix, DATA[1]))
            self.assertIn("Project1", run("man", "-l", os.path.join(prefix, DATA[2]),
                                          env=dict(os.environ, MANWIDTH="80")))
            with open(os.path.join(prefix, DATA[3]), "rb") as png:
                header = png.read(24)
            self.assertEqual(header[:8], b"\x89PNG\r\n\x1a\n")
            self.assertEqual((int.from_bytes(header[16:20], "big"),
                              int.from_bytes(header[20:24], "big")), (32, 32))

    def test_release_binary_is_hardened(self):
        # Debian's C start-up files, on 12 and on 13, carry no control-flow marking, so no binary
        # linked there (its own /usr/bin/ls included) shows one. Branch protection, which Debian
        # 13's checker asks for too, is a compiler's for Arm: asked for where the compiler offers
        # it. Everything else must pass.
        options = ["--nocfprotection"]
        usage = subprocess.run(["hardening-check", "--help"], capture_output=True, text=True)
        if ("--nobranchprotection" in usage.stdout
                and not compiler_offers("-mbranch-protection=standard")):
            options.append("--nobranchprotection")
        run("hardening-check", *options, os.path.join(BUILD, "app", "Project1"))


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="project1-deb-")
        cls.built = build_package(os.path.join(cls.scratch, "first", "project1"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def deb(self, name=DEBS[0]):
        return os.path.join(self.built, name)

    def test_lintian_reports_no_error_or_warning(self):
        changes = os.path.join(self.built, "project1_1.0.0_amd64.changes")
        result = subprocess.run(["lintian", "--info", "--pedantic", "--fail-on", "error,warning",
                                 changes], capture_output=True, text=True)
        tags = [line for line in result.stdout.splitlines() if line[:2] in ("E:", "W:", "I:", "P:")]
        print("lintian:", *(tags or ["no tags"]), sep="\n  ", file=sys.stderr)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_a_second_build_elsewhere_is_bit_identical(self):
        # Later, in a folder of another name and depth; the tests do not change what is built. (No
        # space in the name: dpkg-buildflags then leaves the build path in the debugging data.)
        second = build_package(os.path.join(self.scratch, "second-build", "deeper", "project1-1.0.0"),
                               check=False)
        for name in DEBS:
            with open(self.deb(name), "rb") as first, open(os.path.join(second, name), "rb") as other:
                self.assertTrue(first.read() == other.read(),
                                f"{name} differs between the builds; `diffoscope "
                                f"{self.deb(name)} {os.path.join(second, name)}` shows where")

    def test_contents_follow_the_policy_for_games(self):
        listing = run("dpkg-deb", "--contents", self.deb())
        for path in ["games/Project1", "share/man/man6/Project1.6.gz",
                     "share/doc/project1/copyright", "share/doc/project1/changelog.gz"] + DATA[:2] + DATA[3:]:
            self.assertIn(f"./usr/{path}\n", listing)
        self.assertEqual(run("dpkg-deb", "--field", self.deb(), "Section").strip(), "games")
        self.assertIn("libqt6widgets6", run("dpkg-deb", "--field", self.deb(), "Depends"))
        self.assertEqual(run("dpkg-deb", "--field", self.deb(), "Recommends").strip(),
                         "fonts-dejavu-core, fonts-dejavu-extra, fonts-comic-neue")

        root = os.path.join(self.scratch, "contents")
        run("dpkg-deb", "--extract", self.deb(), root)
        self.assertEqual(desktop_exec(os.path.join(root, "usr", DATA[0])), "/usr/games/Project1")
        binary = os.path.join(root, "usr", "games", "Project1")
        sections = run("readelf", "--section-headers", "--wide", binary)
        self.assertNotIn(".debug_info", sections, "the game binary is not stripped")
        self.assertNotIn("RUNPATH", run("readelf", "--dynamic", binary))
        self.assertIn("./usr/lib/debug/.build-id/", run("dpkg-deb", "--contents", self.deb(DEBS[1])))

    def test_installs_with_apt_and_starts(self):
        installed = subprocess.run(["dpkg-query", "-W", "-f=${db:Status-Status}", "project1"],
                                   capture_output=True, text=True).stdout
        if installed == "installed":
            self.skipTest("project1 is installed on this machine already; leaving it alone")
        apt_get("install", "-y", "--no-install-recommends", self.deb())
        self.addCleanup(apt_get, "purge", "-y", "project1")
        entry = f"/usr/share/applications/{APP_ID}.desktop"
        # Desktops tie a window to its entry by the X11 class the entry names, and on Wayland by
        # the app id, which is the entry's name.
        with XSession() as session:
            game = session.start("/usr/games/Project1")
            try:
                box = session.wait_window("Project1")
                wm_class = re.findall(r'"([^"]*)"', session.prop(box, "WM_CLASS"))
                self.assertEqual(wm_class[-1:], [desktop_key(entry, "StartupWMClass")])
            finally:
                game.kill()
                game.wait()
        weston = Weston(1)
        self.addCleanup(weston.close)
        game = weston.start("/usr/games/Project1")
        self.addCleanup(game.kill)
        app_id = wait_for(lambda: weston.protocol_call("set_app_id"), what="the app id")
        self.assertEqual(f"{app_id}.desktop", os.path.basename(entry))


if __name__ == "__main__":
    unittest.main(verbosity=2, argv=sys.argv[:1])
