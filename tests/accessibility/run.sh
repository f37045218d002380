#!/usr/bin/env bash
# Checks Quillfen's accessibility tree through AT-SPI, as a screen reader
# sees it. Needs xvfb, dbus-x11, at-spi2-core and python3-pyatspi (setup.sh
# installs them). Uses the display in $DISPLAY when there is one, otherwise
# starts its own virtual screen; always starts its own session bus and
# accessibility bus.
#   tests/accessibility/run.sh [path/to/quillfen]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
program="$(realpath "${1:-$here/../../build/bin/quillfen}")"

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$program"
fi
if [ -z "${QUILLFEN_A11Y_SESSION:-}" ]; then
    export QUILLFEN_A11Y_SESSION=1
    exec dbus-run-session -- "$0" "$program"
fi
# The accessibility bus must be up before the program asks for it.
/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
trap 'kill $launcher 2>/dev/null || true' EXIT
sleep 1
/usr/bin/python3 "$here/check.py" "$program"
