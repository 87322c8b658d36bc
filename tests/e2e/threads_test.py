"""The divergence pairs on worker threads: whole runs with 1, 2 and 7 threads
leave the same files, screen output and status, matrices of unusual forms
among them; and a cancel during a threaded divergence ends as on one
thread, within a second."""
import os
import random
import signal
import unittest

from long_loops_test import (CANCEL_BOUND_SECONDS, cancel_and_wait, exists, start_until_busy,
                             tables_closed)
from support import (count_fields, make_sample, read_bytes, run_program, scratch_folder,
                     without_date, write_matrix, write_table)

THREAD_COUNTS = ("1", "2", "7")


def with_threads(count):
    return dict(os.environ, ZEPHRANOL_THREADS=count)


def outputs(folder, result):
    """Status, screen, standard error and every table the run wrote."""
    files = {name: without_date(read_bytes(os.path.join(folder, name)))
             for name in sorted(os.listdir(folder)) if not name.startswith("Matr")}
    return result.returncode, result.stdout, result.stderr, files


def random_matrices(folder, count, rows, cols, seed, unusual=True):
    """Matrices of one shape; when `unusual`, with zero cells, a matrix
    without records, one with fewer and one with more rows than asked for."""
    rng = random.Random(seed)
    zeros = 0.01 if unusual else 0
    for m in range(1, count + 1):
        n = {2: 0, 3: rows - 1, 4: rows + 2}.get(m, rows) if unusual else rows
        cells = [[0 if rng.random() < zeros else rng.randint(1, 999) for _ in range(cols)]
                 for _ in range(n)]
        path = os.path.join(folder, "Matr%d.dbf" % m)
        if n == 0:
            write_table(path, count_fields(cols), [])
        else:
            write_matrix(path, cells)


def reports_from_table(folder):
    """The report bodies as triangle.dbf's records, in record order, give
    them: the lines each kind of record makes."""
    data = read_bytes(os.path.join(folder, "triangle.dbf"))
    count = int.from_bytes(data[4:8], "little")
    start = int.from_bytes(data[8:10], "little")
    size = int.from_bytes(data[10:12], "little")
    first, second = [], []
    for n in range(count):
        r = data[start + n * size:start + (n + 1) * size]
        citing, cited, value = r[1:6], r[6:11], r[21:40].strip()
        if r[0:1] != b"*":
            first.append(citing + b" " + cited + b" " + value + b" c Green")
            continue
        via, leg1, leg2 = r[78:84].strip(), r[40:59].strip(), r[59:78].strip()
        first.append(citing + b" " + cited + b" -" + value + b" p Dots c Red")
        second += [citing + b" " + via + b" " + leg1 + b" c Green",
                   via + b" " + cited + b" " + leg2 + b" c Red",
                   citing + b" " + cited + b" -" + value]
    return first, second


class SameRunOnEveryThreadCount(unittest.TestCase):
    CASES = [
        # name, prepare(folder), answers
        ("the sample", make_sample, b" 8\n4\n5\nd\n "),
        ("zero cells, an empty matrix, short and long matrices, answered with Default",
         lambda d: (make_sample(d), random_matrices(d, 24, 6, 9, 15)),
         b" 24\n6\n9\nd\n " + b"d" * 2000),
        ("sixty nodes: the reports' lines formatted ahead in several blocks",
         lambda d: (make_sample(d), random_matrices(d, 60, 4, 5, 21, unusual=False)),
         b" 60\n4\n5\nd\n "),
        # 90,000 transitions: on 7 threads the revision's blocks of records
        # are reused 8 times and the reports' 30 times, so a block that
        # keeps anything of its last use shows in the files.
        ("three hundred nodes: every block reused many times",
         lambda d: (make_sample(d), random_matrices(d, 300, 4, 5, 33, unusual=False)),
         b" 300\n4\n5\nd\n "),
    ]

    def test_one_two_and_seven_threads_leave_the_same_bytes(self):
        for name, prepare, keys in self.CASES:
            with self.subTest(name):
                seen = []
                for threads in THREAD_COUNTS:
                    folder = scratch_folder(self)
                    prepare(folder)
                    result = run_program(folder, keys, env=with_threads(threads))
                    seen.append(outputs(folder, result))
                    if not os.path.exists(os.path.join(folder, "arcvals2.txt")):
                        continue  # a run that ends before the reports
                    for name, body in zip(("arcvals1.txt", "arcvals2.txt"),
                                          reports_from_table(folder)):
                        lines = read_bytes(os.path.join(folder, name)).split(b"\r\n")
                        arcs = next(n for n, line in enumerate(lines) if b"*Arc" in line)
                        self.assertEqual(lines[arcs + 1:], body + [b"\x1a"], name)
                for threads, other in zip(THREAD_COUNTS[1:], seen[1:]):
                    self.assertEqual(other, seen[0], "%s threads" % threads)


class CancelDuringThreadedPairs(unittest.TestCase):
    KEYS = b" 192\n32\n256\nd\n "
    CANCELS = [
        ("SIGINT", lambda program: program.process.send_signal(signal.SIGINT)),
        ("break byte", lambda program: program.send(b"\x03")),
    ]

    def test_cancel_ends_as_on_one_thread_within_a_second(self):
        for how, cancel in self.CANCELS:
            reports = []
            for threads in ("1", "2"):
                with self.subTest(cancel=how, threads=threads):
                    folder = scratch_folder(self)
                    make_sample(folder)
                    random_matrices(folder, 192, 32, 256, 7, unusual=False)
                    program = start_until_busy(self, folder, self.KEYS, exists("iij.dbf"),
                                               env=with_threads(threads))
                    status, elapsed, err = cancel_and_wait(program, cancel)
                    self.assertLess(elapsed, CANCEL_BOUND_SECONDS)
                    self.assertTrue(err.startswith(b"\r\nCancelled at: "), err)
                    self.assertEqual(status, 0)
                    tables_closed(self, folder)
                    reports.append(err)
            self.assertEqual(reports[1], reports[0])


if __name__ == "__main__":
    unittest.main()
