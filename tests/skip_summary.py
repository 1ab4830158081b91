#!/usr/bin/python3
"""Counts the tests CTest skipped, with their reasons, from its JUnit files.

    skip_summary.py BUILD_DIR=JUNIT_FILE ...

A GoogleTest skip gives its reason after the "file:line: Skipped" line; any other skipped test
gives the last line of its output. Tests CTest could not start are failures, not skips.
"""
import os
import sys
import xml.etree.ElementTree as ET


def reason(case, message):
    lines = (case.findtext("system-out") or "").splitlines()
    for i, line in enumerate(lines):
        if line.endswith(": Skipped"):
            told = []
            for after in lines[i + 1:]:
                if after.startswith("[  SKIPPED ]"):
                    break
                if after.strip():
                    told.append(after.strip())
            return " ".join(told) or "no reason given"
    if message == "Disabled":
        return "disabled"
    told = [line.strip() for line in lines if line.strip()]
    return told[-1] if told else message


def skipped(path):
    for case in ET.parse(path).getroot().iter("testcase"):
        mark = case.find("skipped")
        if mark is None:
            continue
        message = mark.get("message", "")
        if message.startswith("SKIP_") or message == "Disabled":
            yield case.get("name"), reason(case, message)


def main(args):
    found = []
    for arg in args:
        build, _, path = arg.partition("=")
        if os.path.exists(path):
            found += [(build, name, why) for name, why in skipped(path)]
    print(f"Skipped tests: {len(found)}")
    for build, name, why in found:
        print(f"  {build}: {name}: {why}")


if __name__ == "__main__":
    main(sys.argv[1:])
