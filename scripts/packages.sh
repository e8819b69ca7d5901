# Package sets, sourced by ./play and ./check.
# shellcheck disable=SC2034
build_packages=(g++ cmake ninja-build pkg-config qt6-base-dev libxcb1-dev locales)
# The fonts the form's fonts are matched to.
font_packages=(fonts-dejavu-core fonts-dejavu-extra fonts-comic-neue)
# Real-X and accessibility tests, under each window manager the tests cover, the Debian package
# build with its checker, and the formatting check.
test_packages=(xvfb openbox metacity xfwm4 kwin-x11 x11-xserver-utils xdotool x11-utils wmctrl
               weston qt6-wayland dbus-daemon at-spi2-core python3 python3-pyatspi strace
               python3-pil imagemagick desktop-file-utils appstream devscripts dpkg-dev
               build-essential debhelper lintian clang-format)
