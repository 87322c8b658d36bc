#!/usr/bin/env python3
"""Cancel latency: how long the program takes from a cancel (SIGINT or the
break byte) to its end in each long loop the end-to-end tests cancel (a
matrix of a terabyte, a large matrix read into memory, a network that is one
endless line, a network of millions of lines read, weighted and written out).
The tests only hold the program to ending; this prints the seconds, best of
a few tries, for the promise of ending within a second.

Usage: ZEPHRANOL_BINARY=build/zephranol python3 bench/cancel_latency.py [TRIES]
"""
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from long_loops_test import CancelLongLoops, cancel_and_wait, start_until_busy  # noqa: E402
from support import make_sample, scratch_folder  # noqa: E402


class Latency(unittest.TestCase):
    """A test case only for its clean-ups: folders and programs go with it."""

    def runTest(self):
        pass


def main():
    tries = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    print("%-45s %-11s %s" % ("loop", "cancel", "seconds (best of %d)" % tries))
    for name, prepare, keys, env, busy in CancelLongLoops.CASES:
        for how, cancel in CancelLongLoops.CANCELS:
            best = None
            for _ in range(tries):
                case = Latency()
                try:
                    folder = scratch_folder(case)
                    make_sample(folder)
                    prepare(folder)
                    program = start_until_busy(case, folder, keys, busy,
                                               env=dict(os.environ, **env))
                    _, elapsed, _ = cancel_and_wait(program, cancel)
                finally:
                    case.doCleanups()
                best = elapsed if best is None else min(best, elapsed)
            print("%-45s %-11s %.3f" % (name, how, best))


if __name__ == "__main__":
    main()
