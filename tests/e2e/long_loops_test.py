"""Loops that can run for hours stop soon after a cancel: a matrix
of a terabyte read from its file, a large matrix read into memory, a
network file that is one endless line, a network of millions of lines while
it is read, weighted and written out; each cancelled by SIGINT and by the
break byte on standard input. And a number of
matrices that no table can hold fails at once, with the same error, report,
status and temp.dbf whatever the number."""
import os
import signal
import time
import unittest

from support import (END_MARK, SAMPLE_KEYS, Program, make_sample,
                     read_bytes, read_table_header, run_program, scratch_folder, table_header,
                     wait_for_cpu, without_date)

NOTICE_PAUSE = b"The computation may take a while.\r\n\r\nPress any key to continue..."
# The test holds the program to ending on the cancel, with a bound that a
# loaded machine or a sanitizer build meets; how fast it ends is measured by
# bench/cancel_latency.py.
CANCEL_BOUND_SECONDS = 10.0
# Processor time the loop has spent after it was seen busy, so that the
# cancel comes in the middle of the loop rather than at its first steps.
BUSY_CPU_SECONDS = 0.3
START_TIMEOUT = 120
TERABYTE = 1 << 40
GIGABYTE = 1 << 30
# Four billion rows of each matrix asked for.
HUGE_ROWS_KEYS = b" 8\n4000000000\n5\nd\n "
STRUCTURE_ROW_LIMIT = 2047


def truncate(folder, name, size):
    os.truncate(os.path.join(folder, name), size)


def many_lines(folder, name, count):
    """The sample's network followed by `count` more arcs."""
    with open(os.path.join(folder, name), "ab") as f:
        f.write(b"1 2\r\n" * count)


def exists(name):
    """Busy once `name` is there."""
    return lambda folder: os.path.exists(os.path.join(folder, name))


def settled(name, absent):
    """Busy once `name` has stopped growing while `absent` is not there yet:
    the import is over and the lines are being rewritten in place."""
    sizes = []

    def busy(folder):
        path = os.path.join(folder, name)
        if not os.path.exists(path) or os.path.exists(os.path.join(folder, absent)):
            sizes.clear()
            return False
        sizes.append(os.path.getsize(path))
        return len(sizes) > 15 and len(set(sizes[-15:])) == 1
    return busy


def start_until_busy(test, folder, keys, busy, **options):
    """The program started on `keys`, once `busy(folder)` has held for a
    moment."""
    program = Program(folder, **options)
    test.addCleanup(program.close)
    program.send(keys[:-1])
    program.wait_for(NOTICE_PAUSE)
    program.send(keys[-1:])
    program.drain()
    deadline = time.monotonic() + START_TIMEOUT
    while not busy(folder) and time.monotonic() < deadline:
        time.sleep(0.02)
    wait_for_cpu(program.process.pid, BUSY_CPU_SECONDS)
    test.assertIsNone(program.process.poll(), "the loop ended before the cancel")
    return program



def cancel_and_wait(program, cancel):
    """Exit status, seconds from the cancel to the end, standard error."""
    sent = time.monotonic()
    cancel(program)
    status = program.process.wait(timeout=START_TIMEOUT)
    elapsed = time.monotonic() - sent
    return status, elapsed, program.process.stderr.read()


def tables_closed(test, folder):
    """Every table the run wrote counts the records its size gives and ends
    with the end-of-file mark (the inputs, however large, are not read)."""
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".dbf") or name.startswith("Matr"):
            continue
        path = os.path.join(folder, name)
        header = read_table_header(path)
        size = os.path.getsize(path)
        with open(path, "rb") as f:
            f.seek(size - 1)
            last = f.read(1)
        test.assertEqual(size, header.header_length + header.record_length * header.records + 1,
                         name)
        test.assertEqual(last, END_MARK, name)


class CancelLongLoops(unittest.TestCase):
    # name, prepare(folder), answers, environment, what shows the loop is
    # running
    CASES = [
        ("a matrix of a terabyte read from its file",
         lambda d: truncate(d, "Matr3.dbf", TERABYTE), HUGE_ROWS_KEYS, {}, exists("iij.dbf")),
        ("a large matrix read into memory",
         lambda d: truncate(d, "Matr3.dbf", GIGABYTE), HUGE_ROWS_KEYS,
         {"ZEPHRANOL_MATRIX_MEMORY": str(16 * GIGABYTE)}, exists("iij.dbf")),
        ("a network that is one endless line",
         lambda d: truncate(d, "histcite.net", TERABYTE), SAMPLE_KEYS, {}, exists("line.dbf")),
        ("a network of millions of lines, read",
         lambda d: many_lines(d, "histcite.net", 4000000), SAMPLE_KEYS, {}, exists("line.dbf")),
        ("a network of millions of lines, weighted",
         lambda d: many_lines(d, "histcite.net", 4000000), SAMPLE_KEYS, {},
         settled("line.dbf", absent="hist2.txt")),
        ("a network of millions of lines, written out",
         lambda d: many_lines(d, "histcite.net", 4000000), SAMPLE_KEYS, {}, exists("hist2.txt")),
    ]
    CANCELS = [
        ("SIGINT", lambda program: program.process.send_signal(signal.SIGINT)),
        ("break byte", lambda program: program.send(b"\x03")),
    ]

    def test_cancel_stops_every_long_loop(self):
        for name, prepare, keys, env, busy in self.CASES:
            for how, cancel in self.CANCELS:
                with self.subTest(name, cancel=how):
                    folder = scratch_folder(self)
                    make_sample(folder)
                    prepare(folder)
                    program = start_until_busy(self, folder, keys, busy,
                                               env=dict(os.environ, **env))
                    status, elapsed, err = cancel_and_wait(program, cancel)
                    self.assertLess(elapsed, CANCEL_BOUND_SECONDS)
                    self.assertTrue(err.startswith(b"\r\nCancelled at: "), err)
                    self.assertEqual(status, 0)
                    tables_closed(self, folder)


class ImpossibleMatrixCounts(unittest.TestCase):
    def run_count(self, count):
        folder = scratch_folder(self)
        p = run_program(folder, b" " + count + b"\n4\n5\nd\n q")
        # The typed answer is echoed; everything else must be the same.
        return (p.returncode, p.stdout.replace(count, b"N"), p.stderr,
                without_date(read_bytes(os.path.join(folder, "temp.dbf"))),
                sorted(os.listdir(folder)))

    def test_counts_beyond_the_field_limit_fail_alike_and_at_once(self):
        first = self.run_count(b"%d" % STRUCTURE_ROW_LIMIT)
        status, out, err, structure, left = first
        self.assertEqual(status, 1)
        self.assertTrue(out.endswith(b"Error DBFNTX/1021  Create error: iij.dbf (Quit) q"))
        self.assertTrue(err.startswith(b"\r\nError DBFNTX/1021  Create error: iij.dbf\r\n"))
        self.assertEqual(left, ["temp.dbf"])
        header = table_header(structure)
        record = header.record_length
        self.assertEqual((header.records, header.header_length, record),
                         (STRUCTURE_ROW_LIMIT, 162, 18))
        rows = structure[header.header_length:-1]
        self.assertEqual(len(rows), STRUCTURE_ROW_LIMIT * record)
        for n in (1, 2, 1000, STRUCTURE_ROW_LIMIT):
            self.assertEqual(rows[(n - 1) * record:n * record],
                             b" " + (b"Matr%d" % n).ljust(10) + b"N" + b" 19" + b"  8")
        for count in (b"2048", b"99999999999", b"9" * 255, b"1024*1024*1024*1024"):
            with self.subTest(count=count[:20]):
                self.assertEqual(self.run_count(count), first)


if __name__ == "__main__":
    unittest.main()
