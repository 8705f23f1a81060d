#!/usr/bin/env python3
"""Names every skipped test of a ctest run with its reason, on one line.

usage: skipped-tests.py <ctest JUnit file> <allowed reasons file>

A skip is accepted only when its reason starts with one of the lines of the allowed reasons file
(the conditions of a machine that keep a test from running); otherwise the exit code is 1.
"""
import re
import sys
import xml.etree.ElementTree as ElementTree

# what a test program prints where a test skips: "<file>:<line>: Skipped", then the reason
SKIP_MARK = re.compile(r"^[^\n]*: Skipped\n(.*?)\n*^\[  SKIPPED \]", re.MULTILINE | re.DOTALL)


def skip_reason(output):
    found = SKIP_MARK.findall(output or "")
    return found[-1].strip() if found else ""


def main(junit_file, allowed_file):
    with open(allowed_file, encoding="utf-8") as f:
        allowed = [line.strip() for line in f if line.strip() and not line.startswith("#")]
    try:
        cases = ElementTree.parse(junit_file).getroot().iter("testcase")
    except (OSError, ElementTree.ParseError) as error:
        print(f"Skipped tests: unknown, the test report cannot be read ({error})")
        return 1
    skipped, refused = [], []
    for case in cases:
        if case.find("skipped") is None:
            continue
        reason = skip_reason(case.findtext("system-out"))
        name = case.get("name")
        skipped.append(f"{name} ({reason or 'no reason given'})")
        if not any(reason.startswith(a) for a in allowed):
            refused.append(name)
    line = "Skipped tests: " + ("; ".join(skipped) if skipped else "none")
    if refused:
        line += f". Not a condition of the machine, so a failure: {', '.join(refused)}"
    print(line)
    return 1 if refused else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
