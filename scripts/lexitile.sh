#!/usr/bin/env bash
# Sets up, builds and runs Lexitile Search on Debian 12.
#   scripts/lexitile.sh run    install what is missing, build the release programs, open the window
#   scripts/lexitile.sh test   install what is missing, build with sanitizers, run every test
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"

build_packages=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools
                libgl-dev libbenchmark-dev libxxhash-dev libxcb1-dev fonts-liberation fontconfig)
# The Debian package is made from the release build (README, "Installing"): cpack needs
# dpkg-dev and file, and "man lexitile" on the installed package man-db, which a minimal
# Debian lacks.
run_packages=(qt6-qpa-plugins dpkg-dev file man-db)
# Without a display the window opens only under xvfb-run, which these provide.
virtual_screen_packages=(xvfb xauth)
test_packages=(clang libclang-rt-14-dev appstream desktop-file-utils)
test_packages+=("${virtual_screen_packages[@]}" xdotool x11-xserver-utils x11-utils imagemagick dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0 qt6ct)
# A screen whose size changes while the window is up: a nested X server; a desktop whose
# density changes: a settings daemon.
test_packages+=(xserver-xephyr xsettingsd)
test_packages+=(lintian)
# The rack tests offer X selections and switch keyboard layouts as another program would.
test_packages+=(xclip x11-xkb-utils)
# A real screen reader on a desktop with a window manager, for the spoken-turn tests.
test_packages+=(orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng metacity)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Whether sudo lets this user install: at once, or after asking for a password on the
# terminal, where there is one (sudo asks there, whatever standard input is). A user that
# sudo refuses gets the list below, not sudo's failure.
sudo_allowed() {
    command -v sudo >/dev/null 2>&1 || return 1
    sudo -n true 2>/dev/null && return 0
    if ! have_terminal; then
        sudo_wants_terminal=1
        return 1
    fi
    echo "lexitile.sh: installing the missing packages needs root; sudo asks for your password." >&2
    sudo -v
}

have_terminal() {
    { : </dev/tty; } 2>/dev/null
}

# Without root and without sudo nothing can be installed from here: say what to do.
can_install_or_explain() {
    sudo_wants_terminal=0
    if [ "$(id -u)" -eq 0 ] || sudo_allowed; then
        return 0
    fi
    echo "lexitile.sh: these Debian packages are missing: $*" >&2
    if [ "$sudo_wants_terminal" -eq 1 ]; then
        # sudo -n cannot tell a user it would let in after a password from one it refuses.
        echo "lexitile.sh: sudo needs a terminal to ask for your password, and there is none" \
             "here: if you may use sudo, run this again from a terminal; if not, install them" \
             "as root (for example: su -c 'apt-get install $*'), then run this again." >&2
    else
        echo "lexitile.sh: install them as root (for example: su -c 'apt-get install $*')," \
             "or allow yourself to use sudo, then run this again." >&2
    fi
    exit 1
}

# Whether a graphical session is there for the window (X or Wayland).
have_display() {
    [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]
}

install_missing() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        can_install_or_explain "${missing[@]}"
        echo "Installing: ${missing[*]}"
        as_root apt-get update -q
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
            "${missing[@]}"
    fi
}

# configure_and_build DIR [CMAKE_OPTION ...] [-- TARGET ...]: every target when none is named.
configure_and_build() {
    local dir="$1"
    shift
    local options=()
    while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do
        options+=("$1")
        shift
    done
    [ "$#" -gt 0 ] && shift
    cmake -S "$here" -B "$dir" -G Ninja "${options[@]}"
    if [ "$#" -gt 0 ]; then
        cmake --build "$dir" -j "$jobs" --target "$@"
    else
        cmake --build "$dir" -j "$jobs"
    fi
}

case "${1:-}" in
run)
    screen=()
    have_display || screen=("${virtual_screen_packages[@]}")
    install_missing "${build_packages[@]}" "${run_packages[@]}" "${screen[@]}"
    # What the README uses after this command: both programs with the word list and the
    # guide beside them, the compressed manual pages and changelog the package holds, and
    # the benchmarks; not the tests, which the test command builds. With no display the
    # window program says so in one sentence.
    configure_and_build "$here/build/release" -DCMAKE_BUILD_TYPE=Release -- \
        Lexitile lexitile-find default_word_list package_documents \
        bench_search bench_window bench_kept_game bench_combo startup_timer minimal_window
    exec "$here/build/release/bin/Lexitile"
    ;;
test)
    install_missing "${build_packages[@]}" "${run_packages[@]}" "${test_packages[@]}"
    configure_and_build "$here/build/test" -DCMAKE_BUILD_TYPE=Debug -DLEXITILE_SANITIZE=ON \
        -DLEXITILE_BUILD_BENCH=OFF
    # The release build too: the programs as they ship, and the benchmarks compile.
    configure_and_build "$here/build/release" -DCMAKE_BUILD_TYPE=Release
    cd "$here/build/test"
    # The tools of the desktop tests were installed above: one missing fails its tests
    # instead of skipping them.
    LEXITILE_DESKTOP_REQUIRED=1 ctest --output-on-failure -j "$jobs"
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
