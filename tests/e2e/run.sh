#!/usr/bin/env bash
# Runs one end-to-end test file (default: test_game.py; test names may follow) against the game
# given, inside a session bus of its own. The bus, and what it starts for the sessions (settings
# stores, the accessibility bus), get a home of their own too, gone when the run ends.
set -euo pipefail
export GAME=$1
cd "$(dirname "$0")"
scratch=$(mktemp -d -t project1-e2e-XXXXXX)
# A settings store the bus started may still be writing its last files into the home as the bus
# goes: the removal is tried again for a few seconds, and a run's result is the tests' alone.
remove_scratch() {
    local _
    for _ in {1..10}; do
        rm -rf "$scratch" 2>/dev/null && return
        sleep 0.5
    done
    rm -rf "$scratch" || true
}
trap remove_scratch EXIT
eval "$(/usr/bin/python3 support.py "$scratch")"
dbus-run-session -- /usr/bin/python3 "${2:-test_game.py}" "${@:3}" 2>&1
