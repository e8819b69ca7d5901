#!/usr/bin/env bash
# Without a display the game says so in one line on standard error and exits with 1 instead of
# aborting with a core dump.
set -u
exe=$1
errors=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$exe" 2>&1 >/dev/null)
code=$?
fail() { printf 'FAIL: %s\n' "$*"; exit 1; }
[ "$code" -eq 1 ] || fail "exit code $code, expected 1"
[ "$(printf '%s\n' "$errors" | wc -l)" -eq 1 ] || fail "expected one line, got: $errors"
[[ $errors == *"cannot open a display"* ]] || fail "unexpected message: $errors"
echo "PASS: $errors"
