#!/usr/bin/python3
"""Counts the skipped tests, with their reasons, from CTest's JUnit files and the GoogleTest
reports beside them.

    skip_summary.py BUILD_DIR=JUNIT_FILE ...

GoogleTest suites run in batches, one CTest test each: their skips are read from the batches'
reports in gtest-results/ of the build tree, where a skip's message gives its reason after the
"file:line" line. Any other test that CTest skipped gives the last line of its output. Tests CTest
could not start are failures, not skips.
"""
import glob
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


def gtest_skipped(path):
    for case in ET.parse(path).getroot().iter("testcase"):
        mark = case.find("skipped")
        if mark is None and case.get("result") != "skipped":
            continue
        lines = (mark.get("message", "") if mark is not None else "").splitlines()
        told = " ".join(line.strip() for line in lines[1:] if line.strip())
        yield f"{case.get('classname')}.{case.get('name')}", told or "no reason given"


def main(args):
    found = []
    for arg in args:
        build, _, path = arg.partition("=")
        if os.path.exists(path):
            found += [(build, name, why) for name, why in skipped(path)]
        reports = os.path.join(os.path.dirname(path), "gtest-results", "*.xml")
        for report in sorted(glob.glob(reports)):
            found += [(build, name, why) for name, why in gtest_skipped(report)]
    print(f"Skipped tests: {len(found)}")
    for build, name, why in found:
        print(f"  {build}: {name}: {why}")


if __name__ == "__main__":
    main(sys.argv[1:])
