#!/usr/bin/env bash
# Runs one end-to-end test file (default: test_game.py; test names may follow) against the game
# given, inside a session bus of its own. The bus, and what it starts for the sessions (settings
# stores, the accessibility bus), get a home of their own too, gone when the run ends.
set -euo pipefail
export GAME=$1
cd "$(dirname "$0")"
scratch=$(mktemp -d -t project1-e2e-XXXXXX)
# What the bus started for the sessions (a settings store, the accessibility bus) outlives it for
# a moment, writing its last files into the home: each such process, known by the home in its
# environment, is ended and waited for before the home goes. Read with builtins only, so that
# nothing this script starts for the search is found by it.
end_helpers() {
    local environ pid vars helpers
    for _ in {1..100}; do
        helpers=()
        for environ in /proc/[0-9]*/environ; do
            pid=${environ#/proc/}
            mapfile -d '' vars 2>/dev/null <"$environ" || continue
            if [[ " ${vars[*]} " == *" HOME=$scratch/home "* ]]; then
                helpers+=("${pid%/environ}")
            fi
        done
        ((${#helpers[@]})) || return 0
        kill "${helpers[@]}" 2>/dev/null || true
        sleep 0.1
    done
}
trap 'end_helpers; rm -rf "$scratch"' EXIT
eval "$(/usr/bin/python3 support.py "$scratch")"
dbus-run-session -- /usr/bin/python3 "${2:-test_game.py}" "${@:3}" 2>&1
