# shellcheck shell=bash
# How the scripts report their work: one line a step, and a step's whole output only when it
# fails. Sourced by ./play and the build scripts.

step() { printf '%s\n' "$*" >&2; }

# Runs a command with its output kept aside, shown only when it fails; then exits.
quietly() {
    local log
    log=$(mktemp)
    if ! "$@" >"$log" 2>&1; then
        step "failed; its output follows"
        cat "$log" >&2
        rm -f "$log"
        exit 1
    fi
    rm -f "$log"
}

# Runs a build as quietly does, showing the build tool's [step/total] progress now and then.
with_progress() {
    local log status
    log=$(mktemp)
    set +e
    "$@" 2>&1 | tee "$log" | while IFS= read -r line; do
        if [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]] &&
            ((BASH_REMATCH[1] % 100 == 0 || BASH_REMATCH[1] == BASH_REMATCH[2])); then
            printf '  %s\n' "${BASH_REMATCH[0]}" >&2
        fi
    done
    status=${PIPESTATUS[0]}
    set -e
    if [ "$status" -ne 0 ]; then
        step "failed; its output follows"
        cat "$log" >&2
        rm -f "$log"
        exit 1
    fi
    rm -f "$log"
}
