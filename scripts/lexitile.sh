#!/usr/bin/env bash
# Sets up, builds and runs Lexitile Search on Debian 12.
#   scripts/lexitile.sh run    install what is missing, build a release, open the window
#   scripts/lexitile.sh test   install what is missing, build with sanitizers, run every test
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"

build_packages=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools
                libgl-dev libbenchmark-dev fonts-liberation fontconfig)
run_packages=(qt6-qpa-plugins)
test_packages=(xauth xvfb clang libclang-rt-14-dev dpkg-dev file appstream desktop-file-utils)
test_packages+=(xvfb xauth xdotool x11-xserver-utils imagemagick dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0 qt6ct)
test_packages+=(lintian)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Without root and without sudo nothing can be installed from here: say what to do.
can_install_or_explain() {
    if [ "$(id -u)" -eq 0 ] || command -v sudo >/dev/null 2>&1; then
        return 0
    fi
    echo "lexitile.sh: these Debian packages are missing: $*" >&2
    echo "lexitile.sh: install them as root (for example: su -c 'apt-get install $*')," \
         "or install sudo and allow yourself to use it, then run this again." >&2
    exit 1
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
    install_missing "${build_packages[@]}" "${run_packages[@]}"
    # Only what the window needs: the program and the word list beside it. With no
    # display the program says so in one sentence.
    configure_and_build "$here/build/release" -DCMAKE_BUILD_TYPE=Release -- \
        Lexitile default_word_list
    exec "$here/build/release/bin/Lexitile"
    ;;
test)
    install_missing "${build_packages[@]}" "${run_packages[@]}" "${test_packages[@]}"
    configure_and_build "$here/build/test" -DCMAKE_BUILD_TYPE=Debug -DLEXITILE_SANITIZE=ON \
        -DLEXITILE_BUILD_BENCH=OFF
    # The release build too: the programs as they ship, and the benchmarks compile.
    configure_and_build "$here/build/release" -DCMAKE_BUILD_TYPE=Release
    cd "$here/build/test"
    ctest --output-on-failure -j "$jobs"
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
