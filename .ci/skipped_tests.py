#!/usr/bin/env python3
"""Lists the tests that a ctest run skipped, each with the reason it gave.

usage: skipped_tests.py [--only-display] JUNIT_XML...

JUNIT_XML is what `ctest --output-junit FILE` wrote. A test counts as skipped
when ctest did not run it to the end (a GoogleTest GTEST_SKIP, a shell test's
exit status 77, a disabled test) or when its output shows a skipped case that
ctest does not see (a Qt Test QSKIP inside a program that passed).

With --only-display the script fails (exit status 1) when any test was skipped
for a reason other than a missing display: CI runs as root with every tool
installed, so any other skip means a test that CI believes it ran did not run.
A test that cannot run without a display says so with the words "needs a
display" in its skip message.
"""

import re
import sys
import xml.etree.ElementTree as ElementTree

DISPLAY_REASON = "needs a display"

# GoogleTest: "file:line: Skipped", the message, then "[  SKIPPED ] Name".
GTEST_SKIP = re.compile(r"^.*: Skipped\n(.*?)\n*^\[  SKIPPED \] ", re.M | re.S)
# A shell test: "SKIP: reason", then exit 77.
SHELL_SKIP = re.compile(r"^SKIP: (.*)$", re.M)
# Qt Test: "SKIP   : Class::function() reason".
QT_SKIP = re.compile(r"^SKIP   : (.*)$", re.M)


def skip_reasons(case):
    """The reasons a test case gave for skipping, none when it ran whole."""
    output = case.findtext("system-out") or ""
    status = case.get("status")
    reasons = [m.strip() or "no reason given" for m in GTEST_SKIP.findall(output)]
    reasons += SHELL_SKIP.findall(output) + QT_SKIP.findall(output)
    if status in ("notrun", "disabled") and not reasons:
        # No message of the test's own: ctest's word for why it did not run.
        skipped = case.find("skipped")
        reasons.append(skipped.get("message") if skipped is not None else status)
    return reasons


def main(argv):
    only_display = "--only-display" in argv
    files = [a for a in argv if a != "--only-display"]
    if not files:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2

    skipped = []
    for path in files:
        cases = ElementTree.parse(path).getroot().iter("testcase")
        for case in cases:
            for reason in skip_reasons(case):
                skipped.append((case.get("name"), " ".join(reason.split())))

    not_display = [(name, reason) for name, reason in skipped if DISPLAY_REASON not in reason]
    if not skipped:
        print("No test was skipped.")
    else:
        print(f"Skipped tests ({len(skipped)}):")
    for name, reason in skipped:
        flagged = only_display and (name, reason) in not_display
        print(f"{'!' if flagged else ' '} {name}: {reason}")
    if only_display and not_display:
        print(
            f"{len(not_display)} of them for a reason other than '{DISPLAY_REASON}' (marked !): "
            "in CI every test but those that need a display must run.",
            file=sys.stderr,
        )
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
