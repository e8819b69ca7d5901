# Package sets, sourced by ./play and ./check.
# shellcheck disable=SC2034
build_packages=(g++ cmake ninja-build qt6-base-dev)
# The fonts the form's fonts are matched to.
font_packages=(fonts-dejavu-core fonts-dejavu-extra fonts-comic-neue)
test_packages=(xvfb xauth openbox xdotool x11-utils)
