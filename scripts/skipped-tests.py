#!/usr/bin/env python3
"""Names every skipped test of a ctest run with its reason, on one line.

A run of no test (a selection that matches none) is a failure, said on that line.

usage: skipped-tests.py <ctest JUnit file> <allowed reasons file> [--machine-has <reason>]...

A skip is accepted only when its reason starts with one of the lines of the allowed reasons file
(the conditions of a machine that keep a test from running), and not with a reason given after
--machine-has: a condition that test.sh found, by a check of its own, that this machine does not
have (it can mount a file system, say). Otherwise the exit code is 1.
"""
import argparse
import re
import sys
import xml.etree.ElementTree as ElementTree

# what a test program prints where a test skips: "<file>:<line>: Skipped", then the reason
SKIP_MARK = re.compile(r"^[^\n]*: Skipped\n(.*?)\n*^\[  SKIPPED \]", re.MULTILINE | re.DOTALL)


def skip_reason(output):
    found = SKIP_MARK.findall(output or "")
    return found[-1].strip() if found else ""


def main(junit_file, allowed_file, machine_has=()):
    with open(allowed_file, encoding="utf-8") as f:
        allowed = [line.strip() for line in f if line.strip() and not line.startswith("#")]
    try:
        cases = list(ElementTree.parse(junit_file).getroot().iter("testcase"))
    except (OSError, ElementTree.ParseError) as error:
        print(f"Skipped tests: unknown, the test report cannot be read ({error})")
        return 1
    skipped, refused, contradicted = [], [], []
    for case in cases:
        if case.find("skipped") is None:
            continue
        reason = skip_reason(case.findtext("system-out"))
        name = case.get("name")
        skipped.append(f"{name} ({reason or 'no reason given'})")
        if not any(reason.startswith(a) for a in allowed):
            refused.append(name)
        elif any(reason.startswith(m) for m in machine_has):
            contradicted.append(name)
    line = "Skipped tests: " + ("; ".join(skipped) if skipped else "none")
    if refused:
        line += f". Not a condition of the machine, so a failure: {', '.join(refused)}"
    if contradicted:
        line += (". The machine does what these say it cannot (test.sh checked it itself), so the test"
                 f" support's own check is wrong and they fail: {', '.join(contradicted)}")
    if not cases:
        line += ". No test ran: the selection matches no test, so the run fails"
    print(line)
    return 1 if refused or contradicted or not cases else 0


if __name__ == "__main__":
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("junit_file")
    parser.add_argument("allowed_file")
    parser.add_argument("--machine-has", action="append", default=[])
    options = parser.parse_args()
    sys.exit(main(options.junit_file, options.allowed_file, options.machine_has))
