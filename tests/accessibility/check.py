#!/usr/bin/python3
"""Checks through AT-SPI what a screen reader hears from Quillfen.

Run by run.sh, which gives it a display and a session bus. Starts the
program given as the first argument, walks its accessibility tree, presses
"Start Generating" and reads the results window. Exit status 0 when all
is as expected; every difference is printed.
"""
import os
import subprocess
import sys
import tempfile
import time

import pyatspi

program = sys.argv[1]
failures = []


def expect(what, actual, wanted):
    if actual != wanted:
        failures.append(f"{what}: {actual!r}, expected {wanted!r}")


def walk(node):
    yield node
    if node.getRoleName() in ("tree", "table"):
        # Rows are many; only the list itself matters here.
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def find(root, role, name):
    for node in walk(root):
        if node.getRoleName() == role and node.name == name:
            return node
    return None


def wait_for(get, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        found = get()
        if found is not None:
            return found
        time.sleep(0.2)
    return None


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def showing_frame(app):
    for i in range(app.childCount):
        frame = app.getChildAtIndex(i)
        if frame.getState().contains(pyatspi.STATE_SHOWING):
            return frame
    return None


with tempfile.TemporaryDirectory() as home:
    env = dict(os.environ, XDG_CONFIG_HOME=home, XDG_DATA_HOME=home, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    process = subprocess.Popen([program], env=env)
    try:
        app = wait_for(lambda: application(process.pid))
        if app is None:
            sys.exit("the program did not appear in the accessibility tree")
        main = wait_for(lambda: showing_frame(app))
        expect("main window role", main.getRoleName(), "frame")
        expect("main window name", main.name, "Quillfen")
        for name in ("First Names", "Last Names"):
            expect(f"list {name}", find(main, "tree", name) is not None, True)
        groups = {"Gender Options (Marnek's List Only)": ["Both", "Male Only", "Female Only"],
                  "List Options": ["Marnek's List - Generate random names from my list of names",
                                   "User List - Generate random names from your list of names"],
                  "Part Of Name": ["First and Last Name", "First Name Only", "Last Name Only"]}
        for group, options in groups.items():
            frame = find(main, "panel", group)
            expect(f"option group {group}", frame is not None, True)
            for option in options:
                button = find(main, "radio button", option)
                if button is None:
                    failures.append(f"option {option} missing")
                    continue
                labels = [r.getTarget(0).name for r in button.getRelationSet()
                          if r.getRelationType() == pyatspi.RELATION_LABELLED_BY]
                expect(f"option {option} labelled by", labels, [group])
        bar = find(main, "progress bar", "Progress")
        expect("progress bar", bar is not None, True)
        if bar is not None:
            expect("progress value", bar.queryValue().currentValue, 0.0)

        start = find(main, "push button", "Start Generating")
        start.queryAction().doAction(0)
        results = wait_for(lambda: (lambda f: f if f is not None and f is not main and f.name == "Quillfen" else None)(
            showing_frame(app)))
        if results is None:
            failures.append("the results window did not show")
        else:
            expect("results window role", results.getRoleName(), "frame")
            names = find(results, "table", "Names")
            expect("results list", names is not None, True)
            if names is not None:
                expect("results list description", names.description, "100 names")
                expect("results rows", names.queryTable().nRows, 100)
            expect("output group", find(results, "panel", "Output") is not None, True)
    finally:
        process.terminate()
        process.wait(10)

for failure in failures:
    print("FAIL:", failure)
print("accessibility tree:", "as expected" if not failures else f"{len(failures)} differences")
sys.exit(1 if failures else 0)
