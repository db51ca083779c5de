"""How each docs check ends: one line a problem on stderr, named by the
check, and status 1 if there was any."""
import sys


def report(check, problems):
    for problem in problems:
        print(f"{check}: {problem}", file=sys.stderr)
    return 1 if problems else 0
