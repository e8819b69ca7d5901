"""What every test session uses, whatever it drives: a home of its own, bounded waits, and the
pace of separate clicks."""
import os
import shutil
import time

# Qt's double-click interval, which every platform the game runs on keeps at its default: two
# clicks further apart than this, and a margin for the events' way through a busy machine, are two
# single clicks.
DOUBLE_CLICK_INTERVAL = 0.4
APART_FROM_A_DOUBLE_CLICK = DOUBLE_CLICK_INTERVAL + 0.2


def _installed(*names):
    """The first of names that is installed: the same program under each release's name."""
    return next((name for name in names if shutil.which(name)), names[0])


# ImageMagick's screenshot and converter by the names of their own programs: Debian makes "import"
# and "convert" alternatives, which another ImageMagick installed beside it would take over.
# Debian 12 has ImageMagick 6; Debian 13 has 7, whose converter is "magick".
IMPORT = _installed("import-im6.q16", "import-im7.q16")
CONVERT = _installed("convert-im6.q16", "magick-im7.q16")
# Wine's server likewise, which Debian makes an alternative of its stable and development Wines.
WINESERVER = "wineserver-stable"


def own_home(scratch):
    """A home and XDG folders of their own inside scratch, as environment variables: whatever a
    session started with them reads or writes (a manager's settings, a compositor's caches, the
    buses' state) starts empty, as on a brand-new machine, and goes with scratch."""
    home = os.path.join(scratch, "home")
    env = {"HOME": home,
           "XDG_CONFIG_HOME": os.path.join(home, ".config"),
           "XDG_CACHE_HOME": os.path.join(home, ".cache"),
           "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
           "XDG_STATE_HOME": os.path.join(home, ".local", "state"),
           "XDG_RUNTIME_DIR": os.path.join(scratch, "runtime")}
    for folder in env.values():
        os.makedirs(folder, mode=0o700, exist_ok=True)
    return env


def wait_for(condition, timeout=10.0, what="condition", seen=None):
    """Polls condition until it returns something truthy; fails after timeout seconds, telling
    what seen() then returns if given. Polls less often as the wait grows: many conditions ask
    the program itself (its accessibility tree), and a busy machine must not spend on asking what
    the program needs to answer."""
    deadline = time.monotonic() + timeout
    interval = 0.01
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}"
                                 + (f"; seen: {seen()}" if seen else ""))
        time.sleep(interval)
        interval = min(0.1, interval * 1.5)


def group_alive(group):
    """Whether any process of the process group is still there."""
    try:
        os.killpg(group, 0)
        return True
    except ProcessLookupError:
        return False


def apart_from_a_double_click():
    """Waits long enough that the next click cannot make a double-click with the last."""
    time.sleep(APART_FROM_A_DOUBLE_CLICK)


if __name__ == "__main__":
    # For shell scripts: the exports that give their programs a home of their own in a folder.
    import shlex
    import sys
    for name, value in own_home(sys.argv[1]).items():
        print(f"export {name}={shlex.quote(value)}")


def role_of(node):
    """The accessible node's role in pyatspi's words for the role's number ("push button",
    "label"): the number stays where the bus's own words for it change (Debian 13's AT-SPI says
    "button")."""
    import pyatspi
    return str(pyatspi.Role(int(node.getRole()))).removeprefix("ROLE_").lower().replace("_", " ")
