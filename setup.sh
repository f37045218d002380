#!/usr/bin/env bash
# Installs what is missing (Debian 12), builds, then runs Quillfen or its tests.
#   ./setup.sh run    build and start the program
#   ./setup.sh test   build and run the whole test suite
#   ./setup.sh ci-deps  install what .ci/run needs besides (clang, its
#                     sanitizer and libFuzzer runtimes, llvm-symbolizer, the
#                     Debian packaging tools); no build
set -euo pipefail
cd "$(dirname "$0")"

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-private-dev qt6-qpa-plugins
    libsqlite3-dev libxlsxwriter-dev libicu-dev
    fonts-liberation xvfb xauth
    desktop-file-utils appstream xdg-utils
    python3-openpyxl
    at-spi2-core python3-pyatspi dbus-x11
)
# Only CI's stricter stages use these, and its package stage the last two.
ci_packages=(clang-14 libclang-rt-14-dev llvm-14 debhelper lintian)
[ "${1:-run}" != ci-deps ] || packages+=("${ci_packages[@]}")
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
[ "${1:-run}" != ci-deps ] || exit 0

[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build

case "${1:-run}" in
run)
    exec build/bin/quillfen
    ;;
test)
    exec ctest --test-dir build --output-on-failure -j2
    ;;
*)
    echo "usage: $0 [run|test|ci-deps]" >&2
    exit 2
    ;;
esac
