#!/usr/bin/env bash
# Process start to main window mapped, from outside: Xvfb with a window
# manager (openbox), a fresh settings folder (the built-in lists), and a small
# X client (built here) that starts the program and waits for the map of its
# top-level window named Quillfen. Prints the median and the spread of the
# wall time, and the processor time the program spent until then.
# Usage: bench/startup.sh [build folder, default build-rel] [runs, default 15] [display, default :19]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-rel}
runs=${2:-15}
display=${3:-:19}

# Set-up of the benchmark itself: an X server, a window manager, Xlib.
need=()
for p in xvfb openbox libx11-dev; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUILLFEN_BUILD_TESTS=OFF -DQUILLFEN_BUILD_BENCH=OFF
cmake --build "$build" --target quillfen >/dev/null
program=$PWD/$build/bin/quillfen

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# Starts the program and reports when a top-level window named Quillfen is
# mapped: wall milliseconds since the fork, then the program's processor
# milliseconds (user + system) up to that moment; the program is then ended.
cat >"$work/mapped.c" <<'C'
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
static double now(void) {
    struct timespec t; clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
static int named(Display *d, Window w) {
    char *name = NULL; int found = 0;
    if (XFetchName(d, w, &name) && name) { found = strstr(name, "Quillfen") != NULL; XFree(name); }
    return found;
}
static double cpu(pid_t pid) {
    char path[64], line[1024]; snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE *f = fopen(path, "r"); if (!f) return -1;
    if (!fgets(line, sizeof line, f)) { fclose(f); return -1; }
    fclose(f);
    char *p = strrchr(line, ')'); unsigned long ut = 0, st = 0;
    sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &ut, &st);
    return (ut + st) * 1000.0 / sysconf(_SC_CLK_TCK);
}
int main(int argc, char **argv) {
    Display *d = XOpenDisplay(NULL); if (!d) return 2;
    Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);
    double start = now();
    pid_t pid = fork();
    if (pid == 0) { execv(argv[1], argv + 1); _exit(127); }
    for (;;) {
        XEvent e; XNextEvent(d, &e);
        Window w = 0;
        if (e.type == CreateNotify) {
            /* The window manager reparents the window before mapping it:
               follow it itself, and catch a map that came first. */
            XSelectInput(d, e.xcreatewindow.window, StructureNotifyMask | PropertyChangeMask);
            XWindowAttributes a;
            if (XGetWindowAttributes(d, e.xcreatewindow.window, &a) && a.map_state == IsViewable)
                w = e.xcreatewindow.window;
        } else if (e.type == MapNotify) {
            w = e.xmap.window;
        }
        if (w && named(d, w)) {
            double wall = now() - start, used = cpu(pid);
            printf("%.1f %.1f\n", wall, used);
            kill(pid, SIGTERM); waitpid(pid, NULL, 0);
            return 0;
        }
    }
}
C
cc -O2 -o "$work/mapped" "$work/mapped.c" -lX11

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
HOME=$work/home openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

mkdir -p "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
unset QT_QPA_PLATFORM
# One start that is not counted: it writes the settings and warms the caches.
"$work/mapped" "$program" >/dev/null 2>&1
for _ in $(seq "$runs"); do "$work/mapped" "$program" 2>/dev/null; sleep 0.3; done >"$work/times"
median() { sort -n | awk '{ v[NR] = $1 } END { printf "%.0f", v[int((NR + 1) / 2)] }'; }
wall=$(cut -d' ' -f1 "$work/times" | median)
best=$(cut -d' ' -f1 "$work/times" | sort -n | head -1)
worst=$(cut -d' ' -f1 "$work/times" | sort -n | tail -1)
cpu=$(cut -d' ' -f2 "$work/times" | median)
printf 'process start to main window mapped (built-in lists): median %s ms   best %.0f ms   worst %.0f ms   (%s runs)\n' \
    "$wall" "$best" "$worst" "$runs"
printf '%55s processor time of the program until then: median %s ms\n' "" "$cpu"
