# Building a static Qt for another platform once, from Debian's own source of the Qt the Linux
# build uses, into a cache outside the clone; sourced by scripts/windows and scripts/web.
#
# PROJECT1_CACHE (default ~/.cache/project1) holds each platform's Qt, in a folder named by the
# Qt version and a key of its options; remove a qt-* folder to build it anew.

step() { printf '%s\n' "$*" >&2; }
fail_with_log() {
    step "failed; its log follows ($1)"
    cat "$1" >&2
    exit 1
}
# Runs a command with its output in a log, shown only when it fails.
quietly() {
    local log=$1
    shift
    "$@" >"$log" 2>&1 || fail_with_log "$log"
}
# Runs a build with its output in a log, showing the build tool's [step/total] progress now and
# then, and the log when it fails.
with_progress() {
    local log=$1
    shift
    set +e
    "$@" 2>&1 | tee "$log" | while IFS= read -r line; do
        if [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]] &&
            ((BASH_REMATCH[1] % 100 == 0 || BASH_REMATCH[1] == BASH_REMATCH[2])); then
            printf '  %s\n' "${BASH_REMATCH[0]}" >&2
        fi
    done
    local status=${PIPESTATUS[0]}
    set -e
    [ "$status" -eq 0 ] || fail_with_log "$log"
}

qt_cache=${PROJECT1_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/project1}
qt_source_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)

# ensure_qt PLATFORM TOOLCHAIN CONFIGURE OPTION...
# Sets qt_prefix to the static Qt for PLATFORM built with the CMake toolchain file TOOLCHAIN and
# the options given, building it first unless a finished build is cached. CONFIGURE names a
# function that configures the source: it is called with the source, build and install folders
# and the options.
ensure_qt() {
    local platform=$1 toolchain=$2 configure=$3
    shift 3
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
    local log=$work/log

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
    quietly "$log" apt-get "${apt_options[@]}" update
    (cd "$work" && quietly "$log" apt-get "${apt_options[@]}" source --download-only \
        "qt6-base=$qt_source_version")
    quietly "$log" dpkg-source -x "$work"/qt6-base_*.dsc "$work/qtbase"

    step "Configuring Qt for $platform..."
    quietly "$log" "$configure" "$work/qtbase" "$work/build" "$qt_prefix" "$@"
    step "Building Qt for $platform (once; it takes a while on two cores)..."
    with_progress "$log" cmake --build "$work/build"
    step "Installing Qt for $platform..."
    quietly "$log" cmake --install "$work/build"
    touch "$qt_prefix/.complete"
    rm -rf "$work"
    # Builds of this platform with other versions or options are not used any more.
    find "$qt_cache" -mindepth 1 -maxdepth 1 -name "qt-*-$platform-*" ! -path "$qt_prefix" \
        -exec rm -rf {} +
}

# The Qt features the game and its tests do without, on every platform.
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
)
