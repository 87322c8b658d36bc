"""Loops that can run for hours stop within a second of a cancel: a matrix
of a terabyte read from its file, a large matrix read into memory, a
network file that is one endless line, a network of millions of lines; each
cancelled by SIGINT and by the break byte on standard input. And a number of
matrices that no table can hold fails at once, with the same error, report,
status and temp.dbf whatever the number."""
import os
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_ends_test import BINARY, NOTICE_PAUSE, Drain, make_sample  # noqa: E402

CANCEL_BOUND_SECONDS = 1.0
RUN_TIMEOUT = 120
TERABYTE = 1 << 40
GIGABYTE = 1 << 30
HUGE_ROWS_KEYS = b" 8\n4000000000\n5\nd\n"
SAMPLE_KEYS = b" 8\n4\n5\nd\n"
END_MARK = b"\x1a"
STRUCTURE_ROW_LIMIT = 2047


def truncate(folder, name, size):
    os.truncate(os.path.join(folder, name), size)


def many_lines(folder, name, count):
    """The sample's network followed by `count` more arcs."""
    with open(os.path.join(folder, name), "ab") as f:
        f.write(b"1 2\r\n" * count)


def tables_closed(test, folder):
    """Every table the run wrote counts the records its size gives and ends
    with the end-of-file mark (the inputs, however large, are not read)."""
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".dbf") or name.startswith("Matr"):
            continue
        path = os.path.join(folder, name)
        with open(path, "rb") as f:
            count, header, record = struct.unpack("<IHH", f.read(12)[4:12])
            size = os.fstat(f.fileno()).st_size
            f.seek(size - 1)
            last = f.read(1)
        test.assertEqual(size, header + record * count + 1, name)
        test.assertEqual(last, END_MARK, name)


class CancelLongLoops(unittest.TestCase):
    # name, prepare(folder), answers, environment, the file whose growth
    # shows the loop is running
    CASES = [
        ("a matrix of a terabyte read from its file",
         lambda d: truncate(d, "Matr3.dbf", TERABYTE), HUGE_ROWS_KEYS, {}, "iij.dbf"),
        ("a large matrix read into memory",
         lambda d: truncate(d, "Matr3.dbf", GIGABYTE), HUGE_ROWS_KEYS,
         {"ZEPHRANOL_MATRIX_MEMORY": str(16 * GIGABYTE)}, "iij.dbf"),
        ("a network that is one endless line",
         lambda d: truncate(d, "histcite.net", TERABYTE), SAMPLE_KEYS, {}, "line.dbf"),
        ("a network of millions of lines",
         lambda d: many_lines(d, "histcite.net", 4000000), SAMPLE_KEYS, {}, "line.dbf"),
    ]
    CANCELS = [
        ("SIGINT", lambda p: p.send_signal(signal.SIGINT)),
        ("break byte", lambda p: (p.stdin.write(b"\x03"), p.stdin.flush())),
    ]

    def run_until_cancelled(self, folder, keys, env, busy_file, cancel):
        p = subprocess.Popen([BINARY], cwd=folder, stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             env=dict(os.environ, **env))
        self.addCleanup(lambda: (p.kill(), p.wait(), p.stdin.close(), p.stdout.close(),
                                     p.stderr.close()))
        out = Drain(p.stdout)
        p.stdin.write(keys)
        p.stdin.flush()
        out.wait_for(NOTICE_PAUSE)
        p.stdin.write(b" ")
        p.stdin.flush()
        busy = os.path.join(folder, busy_file)
        deadline = time.monotonic() + RUN_TIMEOUT
        while not os.path.exists(busy) and time.monotonic() < deadline:
            time.sleep(0.02)
        time.sleep(0.5)
        self.assertIsNone(p.poll(), "the loop ended before the cancel")
        sent = time.monotonic()
        cancel(p)
        status = p.wait(timeout=RUN_TIMEOUT)
        return status, time.monotonic() - sent, p.stderr.read()

    def test_cancel_stops_every_long_loop_within_a_second(self):
        for name, prepare, keys, env, busy_file in self.CASES:
            for how, cancel in self.CANCELS:
                with self.subTest(name, cancel=how), tempfile.TemporaryDirectory() as folder:
                    make_sample(folder)
                    prepare(folder)
                    status, elapsed, err = self.run_until_cancelled(folder, keys, env,
                                                                    busy_file, cancel)
                    self.assertLess(elapsed, CANCEL_BOUND_SECONDS)
                    self.assertTrue(err.startswith(b"\r\nCancelled at: "), err)
                    self.assertEqual(status, 0)
                    tables_closed(self, folder)


class ImpossibleMatrixCounts(unittest.TestCase):
    def run_count(self, count):
        with tempfile.TemporaryDirectory() as folder:
            p = subprocess.run([BINARY], input=b" " + count + b"\n4\n5\nd\n q", cwd=folder,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               timeout=RUN_TIMEOUT)
            with open(os.path.join(folder, "temp.dbf"), "rb") as f:
                structure = f.read()
            structure = structure[:1] + b"YMD" + structure[4:]  # not the date
            left = sorted(os.listdir(folder))
        # The typed answer is echoed; everything else must be the same.
        return p.returncode, p.stdout.replace(count, b"N"), p.stderr, structure, left

    def test_counts_beyond_the_field_limit_fail_alike_and_at_once(self):
        status, out, err, structure, left = self.run_count(b"%d" % STRUCTURE_ROW_LIMIT)
        self.assertEqual(status, 1)
        self.assertTrue(out.endswith(b"Error DBFNTX/1021  Create error: iij.dbf (Quit) q"))
        self.assertTrue(err.startswith(b"\r\nError DBFNTX/1021  Create error: iij.dbf\r\n"))
        self.assertEqual(left, ["temp.dbf"])
        count, header, record = struct.unpack("<IHH", structure[4:12])
        self.assertEqual((count, header, record), (STRUCTURE_ROW_LIMIT, 162, 18))
        rows = structure[header:-1]
        self.assertEqual(len(rows), STRUCTURE_ROW_LIMIT * record)
        for n in (1, 2, 1000, STRUCTURE_ROW_LIMIT):
            self.assertEqual(rows[(n - 1) * record:n * record],
                             b" " + (b"Matr%d" % n).ljust(10) + b"N" + b" 19" + b"  8")
        for count in (b"2048", b"99999999999", b"9" * 255, b"1024*1024*1024*1024"):
            with self.subTest(count=count[:20]):
                self.assertEqual(self.run_count(count), (status, out, err, structure, left))


if __name__ == "__main__":
    unittest.main()
