#!/usr/bin/env python3
"""Adds up the test cases of every preset: GoogleTest's XML per test program,
and ctest's own verdict where a program left no XML (it crashed) or failed
after its cases passed (a sanitizer report at exit). Prints the ten slowest
test programs, then 'N passed, N failed'."""
import glob
import os
import sys
import xml.etree.ElementTree as ET

passed = failed = skipped = 0
durations = []
for arg in sys.argv[1:]:
    kind, _, value = arg.partition(":")
    if kind == "build":
        print(f"build of preset {value} failed")
        failed += 1
        continue
    junit = os.path.join(value, "ctest-junit.xml")
    verdicts = {}
    if os.path.exists(junit):
        for case in ET.parse(junit).getroot().iter("testcase"):
            status = case.get("status", "")
            bad = case.find("failure") is not None or status not in ("run", "")
            verdicts[case.get("name")] = not bad
            try:
                durations.append((float(case.get("time", "0")), os.path.basename(value), case.get("name")))
            except ValueError:
                pass
    for name, ok in verdicts.items():
        target = "test_" + name.replace("/", "_")
        xml = os.path.join(value, "gtest-results", target + ".xml")
        p = f_ = s = 0
        if os.path.exists(xml):
            try:
                root = ET.parse(xml).getroot()
                for case in root.iter("testcase"):
                    if case.get("result") == "skipped" or case.get("status") == "notrun":
                        s += 1
                    elif case.find("failure") is not None:
                        f_ += 1
                    else:
                        p += 1
            except ET.ParseError:
                pass
        if ok and p + f_ + s == 0:
            p = 1  # a program that left no results of its own counts as one case
        if not ok and f_ == 0:
            print(f"{value}: {name} failed outside its test cases")
            f_ += 1
        passed, failed, skipped = passed + p, failed + f_, skipped + s
if durations:
    print("=== ten slowest tests (wall, s)")
    for seconds, preset, name in sorted(durations, reverse=True)[:10]:
        print(f"  {seconds:7.1f}  {preset}: {name}")
print(f"{passed} passed, {failed} failed" + (f", {skipped} skipped" if skipped else ""))
sys.exit(1 if failed else 0)
