# shellcheck shell=bash
# Sourced by the start-up scripts: starts Xvfb on a free display number of its own, so
# that the first window mapped on it is the timed program's. Sets display (":N", empty
# when no server could be started, with the reason on standard output) and xvfb_pid (for
# the caller's cleanup). $1 is a file for the server's log.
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
