# shellcheck shell=bash
# Sourced by the start-up scripts.

# Makes a scratch folder (scratch), removed at exit together with the Xvfb server that
# start_xvfb may start, and points the cache and data folders into it, so that the
# player's own lists and caches are neither used nor touched.
make_scratch() {
    scratch="$(mktemp -d)"
    xvfb_pid=""
    trap 'if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi; rm -rf "$scratch"' EXIT
    export XDG_CACHE_HOME="$scratch/cache" XDG_DATA_HOME="$scratch/data"
}

# Starts Xvfb on a free display number of its own, so that the first window mapped on it
# is the timed program's. Sets display (":N", empty when no server could be started, with
# the reason on standard output) and xvfb_pid. $1 is a file for the server's log.
start_xvfb() {
    display=""
    xvfb_pid=""
    if ! command -v Xvfb >/dev/null; then
        echo "(Xvfb is not installed: apt-get install xvfb to time the window)"
        return 0
    fi
    local n
    for n in $(seq 90 120); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
            display=":$n"
            break
        fi
    done
    if [ -z "$display" ]; then
        echo "(no free display number for Xvfb)"
        return 0
    fi
    Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >"$1" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X${display#:}" ] && break
        sleep 0.1
    done
    # Another server may have taken the number since it was looked at.
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
        echo "(Xvfb did not start on $display: see its log)"
        cat "$1"
        display=""
        xvfb_pid=""
    fi
}
