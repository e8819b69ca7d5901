# shellcheck shell=bash
# Package sets, sourced by every script that installs what it needs.
# shellcheck disable=SC2034
# Python reads the form definitions at build time.
build_packages=(g++ cmake ninja-build pkg-config python3 qt6-base-dev libxcb1-dev locales)
# The fonts the form's fonts are matched to.
font_packages=(fonts-dejavu-core fonts-dejavu-extra fonts-comic-neue)
# Real-X and accessibility tests, under each window manager the tests cover (fvwm 2 and fvwm3 are
# two packages and two programs), the Debian package build with its checker, and the formatting
# check; the toolkit's platform interface, through which the widget tests touch the screen as a
# system does.
test_packages=(qt6-base-private-dev xvfb openbox metacity xfwm4 kwin-x11 marco
               mate-settings-daemon-common muffin cinnamon-settings-daemon fluxbox icewm pekwm fvwm
               fvwm3 wmaker blackbox x11-xserver-utils xdotool x11-utils wmctrl weston mutter
               kwin-wayland qt6-wayland dbus-daemon at-spi2-core python3 python3-pyatspi strace
               python3-pil imagemagick desktop-file-utils appstream devscripts dpkg-dev
               build-essential debhelper lintian clang-format shellcheck)
# The Windows build: the MinGW-w64 cross compiler, Wine to run what is built, and the icon
# converted for Windows; Python reads the form definitions at build time.
windows_packages=(cmake ninja-build python3 g++-mingw-w64-x86-64-posix wine wine64 imagemagick)
# Its tests: the game under Wine on a private X server with openbox, read by OCR in Czech, and the
# benchmarks' watch for its windows (xev, stdbuf).
windows_test_packages=(fonts-comic-neue xvfb openbox xdotool x11-utils wmctrl python3 imagemagick
                       tesseract-ocr tesseract-ocr-ces fonts-wine)
# The web build: Debian's Emscripten, with Debian's JavaScript libraries its optimizer needs, the
# fonts the page carries with the tool that cuts them down and compresses them, the icon
# converted for it, and Debian's Chromium, driven over its DevTools protocol, for the pictures of
# the game the page shows.
web_packages=(cmake ninja-build python3 emscripten imagemagick fonttools python3-brotli
              chromium python3-websocket python3-pil "${font_packages[@]}")
# Its tests: the page in Debian's Chromium, driven over its DevTools protocol, in Firefox over
# WebDriver BiDi and in WebKitGTK's browser over WebDriver, the two on a private X server with
# openbox, read by OCR in Czech, and heard by Orca on a session and accessibility bus of their
# own, with keys typed on the X server and controls pressed through their accessible actions; the
# carried fonts read; the rules' tests under Node.
web_test_packages=(chromium firefox-esr webkit2gtk-driver libwebkit2gtk-4.1-0 xvfb openbox
                   x11-utils xdotool orca dbus-daemon at-spi2-core python3 python3-pyatspi
                   python3-websocket python3-pil python3-fonttools python3-brotli imagemagick
                   tesseract-ocr tesseract-ocr-ces nodejs)
# The tests' pinned npm packages (tests/package-lock.json), installed into the build folder by
# npm: Debian's, unless Node.js came with its own, which Debian's package would conflict with.
command -v npm >/dev/null 2>&1 || web_test_packages+=(npm)
# The page's benchmark: Debian's nginx, serving the files compressed beforehand with gzip and with
# brotli, over HTTP/1.1 and over HTTP/2 with a certificate of its own that openssl makes.
web_bench_packages=(nginx libnginx-mod-http-brotli-static openssl)
# The benchmarks' timer of peak memory (GNU time).
bench_packages=(time)
# The Debian 13 system the checks run in too (scripts/debian13), made with Debian's own tool.
debian13_packages=(debootstrap)
