#!/usr/bin/env python3
"""The manual page and --help name the same options.

Each command's --help options are described in that command's section of the
page, the top-level --help's anywhere in it; every option the page names is
one that some --help prints. Usage: tst_manpage.py QUILLFEN PAGE
"""
import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])(--?[a-z][a-z-]*)")
COMMANDS = ("generate", "import", "list", "locales")


def options(text):
    return set(OPTION.findall(text))


def help_text(program, *arguments):
    run = subprocess.run([program, *arguments, "--help"], capture_output=True, text=True, check=True)
    return run.stdout


def page_sections(path):
    """The page's text by section heading, roff escapes and requests undone."""
    sections, name = {}, ""
    with open(path, encoding="utf-8") as page:
        for line in page:
            line = line.replace("\\-", "-")
            line = re.sub(r"\\f[BIRP]", "", line)
            heading = re.match(r'\.SH\s+"?([^"\n]*)"?', line)
            if heading:
                name = heading.group(1).strip()
                continue
            line = re.sub(r"^\.[A-Z]+\s?", "", line)
            sections[name] = sections.get(name, "") + line
    return sections


def main():
    program, path = sys.argv[1:3]
    sections = page_sections(path)
    whole = "".join(sections.values())
    failures = []

    top = options(help_text(program))
    if not top:
        failures.append("quillfen --help names no options")
    for option in sorted(top - options(whole)):
        failures.append(f"quillfen --help prints {option}, the page does not")

    printed = set(top)
    for command in COMMANDS:
        section = command.upper()
        if section not in sections:
            failures.append(f"the page has no section {section}")
            continue
        wanted = options(help_text(program, command))
        printed |= wanted
        for option in sorted(wanted - options(sections[section])):
            failures.append(f"quillfen {command} --help prints {option}, section {section} does not")
        for option in sorted(options(sections[section]) - wanted):
            failures.append(f"section {section} names {option}, quillfen {command} --help does not")

    for option in sorted(options(whole) - printed):
        failures.append(f"the page names {option}, no --help prints it")

    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print(f"{len(printed)} options, the same in --help and the page")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
