#!/usr/bin/env bash
# Runs one end-to-end test file (default: test_game.py) against the game given, inside a session
# bus of its own.
set -euo pipefail
export GAME=$1
cd "$(dirname "$0")"
exec dbus-run-session -- /usr/bin/python3 "${2:-test_game.py}" 2>&1
