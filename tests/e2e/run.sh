#!/usr/bin/env bash
# Runs one end-to-end test file (default: test_game.py; test names may follow) against the game
# given, inside a session bus of its own. The bus, and what it starts for the sessions (settings
# stores, the accessibility bus), get a home of their own too, gone when the run ends.
set -euo pipefail
export GAME=$1
cd "$(dirname "$0")"
scratch=$(mktemp -d -t project1-e2e-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
eval "$(/usr/bin/python3 support.py "$scratch")"
dbus-run-session -- /usr/bin/python3 "${2:-test_game.py}" "${@:3}" 2>&1
