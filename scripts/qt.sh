# shellcheck shell=bash
# Building a static Qt for another platform once, from Debian's own source of the Qt the Linux
# build uses, into a cache outside the clone; sourced by scripts/windows after scripts/steps.sh.
#
# PROJECT1_CACHE (default ~/.cache/project1) holds each platform's Qt, in a folder named by the
# Qt version and a key of its options; remove a qt-* folder to build it anew.

qt_cache=${PROJECT1_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/project1}

# ensure_qt PLATFORM TOOLCHAIN CONFIGURE OPTION...
# Sets qt_prefix to the static Qt for PLATFORM built with the CMake toolchain file TOOLCHAIN and
# the options given, building it first unless a finished build is cached. CONFIGURE names a
# function that configures the source: it is called with the source, build and install folders
# and the options.
ensure_qt() {
    local platform=$1 toolchain=$2 configure=$3
    shift 3
    # Asked here, not when sourced: on a new machine the package arrives with the build's own.
    local qt_source_version
    qt_source_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
    local key
    key=$( (printf '%s\n' "$qt_source_version" "$@"; cat "$toolchain") | sha256sum | cut -c1-12)
    qt_prefix=$qt_cache/qt-${qt_source_version%%+*}-$platform-$key
    if [ -f "$qt_prefix/.complete" ]; then
        step "Using the static Qt for $platform in $qt_prefix"
        return
    fi
    # Only a finished install is marked complete: an interrupted one is built anew.
    local work=$qt_cache/work-$key
    rm -rf "$work" "$qt_prefix"
    mkdir -p "$work/apt/lists/partial" "$work/apt/parts" "$qt_prefix"

    step "Fetching Debian's source of Qt $qt_source_version..."
    # A private list of source entries, made from the machine's own package entries, so the
    # machine's apt configuration stays as it is.
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        if [ -e "$f" ]; then
            sed 's/^Types:.*/Types: deb-src/' "$f" >"$work/apt/parts/${f##*/}"
        fi
    done
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list >"$work/apt/sources.list"
    else
        : >"$work/apt/sources.list"
    fi
    local apt_options=(-o "Dir::Etc::SourceList=$work/apt/sources.list"
                       -o "Dir::Etc::SourceParts=$work/apt/parts"
                       -o "Dir::State::Lists=$work/apt/lists"
                       -o "Dir::Cache=$work/apt/cache" -o "APT::Sandbox::User=root")
    quietly apt-get "${apt_options[@]}" update
    (cd "$work" && quietly apt-get "${apt_options[@]}" source --download-only \
        "qt6-base=$qt_source_version")
    quietly dpkg-source -x "$work"/qt6-base_*.dsc "$work/qtbase"

    # Qt's own resources take their times from its changelog, so that a Qt built on another day
    # gives the same bytes.
    local source_date_epoch
    source_date_epoch=$(dpkg-parsechangelog -l "$work/qtbase/debian/changelog" -S Timestamp)
    step "Configuring Qt for $platform..."
    quietly "$configure" "$work/qtbase" "$work/build" "$qt_prefix" "$@"
    step "Building Qt for $platform (once; it takes a while on two cores)..."
    SOURCE_DATE_EPOCH=$source_date_epoch with_progress cmake --build "$work/build"
    step "Installing Qt for $platform..."
    quietly cmake --install "$work/build"
    touch "$qt_prefix/.complete"
    rm -rf "$work"
    # Builds of this platform with other versions or options are not used any more.
    find "$qt_cache" -mindepth 1 -maxdepth 1 -name "qt-*-$platform-*" ! -path "$qt_prefix" \
        -exec rm -rf {} +
}

# What every platform's Qt is built with: a static release, Qt's own copies of the libraries it
# needs, and only what the game and its tests use (Core, Gui, Widgets, Test, the platform's own
# and the offscreen platform, the "Windows" style). OpenGL stays on: neither the Windows nor the
# WebAssembly platform builds without it.
# shellcheck disable=SC2034 # used by the scripts that source this one
qt_common_options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=OFF
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DFEATURE_optimize_size=ON
    -DFEATURE_pkg_config=OFF
    -DFEATURE_system_zlib=OFF
    -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_png=OFF
    -DFEATURE_system_freetype=OFF
    -DFEATURE_zstd=OFF
    -DFEATURE_network=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_xml=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_vulkan=OFF
    -DFEATURE_jpeg=OFF
    -DFEATURE_gif=OFF
    -DFEATURE_ico=OFF
    -DFEATURE_pdf=OFF
    -DFEATURE_textodfwriter=OFF
    -DFEATURE_textmarkdownreader=OFF
    -DFEATURE_textmarkdownwriter=OFF
    -DFEATURE_movie=OFF
    # Debian's source leaves out the Windows tablet (wintab) headers, which are not free.
    -DFEATURE_tabletevent=OFF
    -DFEATURE_style_windowsvista=OFF
    -DFEATURE_colordialog=OFF
    -DFEATURE_filedialog=OFF
    -DFEATURE_fontdialog=OFF
    -DFEATURE_progressdialog=OFF
    -DFEATURE_inputdialog=OFF
    -DFEATURE_errormessage=OFF
    -DFEATURE_wizard=OFF
    -DFEATURE_calendarwidget=OFF
    -DFEATURE_mdiarea=OFF
    -DFEATURE_undoview=OFF
    -DFEATURE_columnview=OFF
    -DFEATURE_datawidgetmapper=OFF
    -DFEATURE_lcdnumber=OFF
    -DFEATURE_dial=OFF
    -DFEATURE_keysequenceedit=OFF
    -DFEATURE_fontcombobox=OFF
    -DFEATURE_splashscreen=OFF
    -DFEATURE_graphicsview=OFF
)
