#!/usr/bin/env bash
# Runs the end-to-end tests on a private X server, inside a session bus of their own.
set -euo pipefail
export GAME=$1
cd "$(dirname "$0")"
exec dbus-run-session -- /usr/bin/python3 test_game.py 2>&1
