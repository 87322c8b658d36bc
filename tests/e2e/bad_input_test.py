"""Runs of the program on damaged, unusual or hostile input with piped
answers. Each case checks the dialog the user sees (its line form on
standard output), the report on standard error, the exit status, and that
every file that was there before the run is byte for byte unchanged."""
import fcntl
import os
import random
import socket
import tempfile
import unittest
from typing import Callable, NamedTuple, Optional

from support import (COUNT_LENGTH, SAMPLE_KEYS, Program, make_sample, network_bytes, read_bytes,
                     run_program, without_date, write_bytes, write_matrix)

TINY_KEYS = b" 2\n2\n2\nd\n "
CHOICES_ALL = b" (Quit, Retry, Default) "


def tiny_set(folder, first=((40, 5), (50, 5))):
    """Two 2 x 2 matrices and the arc 2 -> 1, in place of the sample."""
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))
    write_matrix(os.path.join(folder, "Matr1.dbf"), first)
    write_matrix(os.path.join(folder, "Matr2.dbf"), ((25, 25), (30, 20)))
    write_bytes(os.path.join(folder, "histcite.net"), network_bytes([(2, 1)]))


def special_file(name, kind):
    """name made a FIFO, a socket or a link to an endless device: none may
    be read, and none may make the program wait."""
    def prepare(d):
        path = os.path.join(d, name)
        os.remove(path)
        if kind == "fifo":
            os.mkfifo(path)
        elif kind == "socket":
            with socket.socket(socket.AF_UNIX) as s:
                s.bind(path)
        else:
            os.symlink(kind, path)
    return prepare


def replace_network(content):
    return lambda d: write_bytes(os.path.join(d, "histcite.net"), content)


def remove(name):
    return lambda d: os.remove(os.path.join(d, name))


def cut(name, size):
    def prepare(d):
        path = os.path.join(d, name)
        write_bytes(path, read_bytes(path)[:size])
    return prepare


SAMPLE_HEADER = 32 + 32 * 5 + 1
SAMPLE_RECORD = 1 + 5 * COUNT_LENGTH
SAMPLE_LINES = network_bytes([(2, 1), (3, 1), (3, 2), (4, 1), (4, 3), (5, 2), (5, 4), (6, 3),
                              (6, 5), (7, 1), (7, 4), (7, 6), (8, 2), (8, 5), (8, 7)])


def junk(size, seed):
    rng = random.Random(seed)
    return bytes(rng.randrange(256) for _ in range(size))


def hist2_absent(test, d):
    test.assertFalse(os.path.exists(os.path.join(d, "hist2.txt")))


def hist2_empty(test, d):
    test.assertEqual(read_bytes(os.path.join(d, "hist2.txt")), b"\x1a")


def asterisks_in_iij(test, d):
    test.assertIn(b"*" * 19, read_bytes(os.path.join(d, "iij.dbf")))


def long_line_cut(test, d):
    hist2 = read_bytes(os.path.join(d, "hist2.txt"))
    test.assertIn(b'\r\n1 "' + b"x" * 251 + b"\r\n2 ", hist2)


def nul_bytes_kept(test, d):
    test.assertIn(b'\r\n1 "NUL\0HERE\0"', read_bytes(os.path.join(d, "hist2.txt")))


def long_answer_echoed(test, d):
    out = read_bytes(os.path.join(d, "stdout"))
    test.assertIn(b"?              " + LONG_ANSWER + b"\r\n number of rows ?", out)


# 255 characters that evaluate to 8; the 256th key is dropped by the editor.
LONG_ANSWER = b"8" + b"+0" * 127
assert len(LONG_ANSWER) == 255


class Case(NamedTuple):
    name: str
    prepare: Optional[Callable[[str], None]]
    keys: bytes
    status: int
    shown: tuple = ()            # texts the user sees on standard output
    report: Optional[bytes] = b""  # start of standard error; "" means nothing at all
    check: Optional[Callable] = None


CASES = [
    Case("missing matrix, Quit", remove("Matr3.dbf"), SAMPLE_KEYS + b"q", 1,
         (b"Error DBFNTX/1001  Open error: Matr3.dbf\r\n(DOS Error 2)" + CHOICES_ALL + b"q",),
         b"\r\nError DBFNTX/1001  Open error: Matr3.dbf (DOS Error 2)\r\nCalled from "),
    Case("missing matrix, Default", remove("Matr3.dbf"), SAMPLE_KEYS + b"dq", 1,
         (b"(DOS Error 2)" + CHOICES_ALL + b"dError DBCMD/2001  Workarea not in use: GOTOP (Quit) q",),
         b"\r\nError DBCMD/2001  Workarea not in use: GOTOP\r\nCalled from "),
    Case("matrix that is not a table file",
         lambda d: write_bytes(os.path.join(d, "Matr3.dbf"), b"name,count\r\n" * 20),
         SAMPLE_KEYS + b"q", 1,
         (b"Error DBFNTX/1012  Corruption detected: Matr3.dbf" + CHOICES_ALL + b"q",),
         b"\r\nError DBFNTX/1012  Corruption detected: Matr3.dbf\r\n"),
    Case("binary junk as a matrix",
         lambda d: write_bytes(os.path.join(d, "Matr3.dbf"), junk(4096, 3)),
         SAMPLE_KEYS + b"q", 1, (b"Error DBFNTX/1012  Corruption detected: Matr3.dbf",),
         b"\r\nError DBFNTX/1012  Corruption detected: Matr3.dbf\r\n"),
    Case("matrix cut inside its header", cut("Matr3.dbf", 20), SAMPLE_KEYS + b"q", 1,
         (b"Error DBFNTX/1010  Read error: Matr3.dbf" + CHOICES_ALL + b"q",),
         b"\r\nError DBFNTX/1010  Read error: Matr3.dbf\r\n"),
    Case("matrix cut inside its field descriptors", cut("Matr3.dbf", 150), SAMPLE_KEYS + b"q", 1,
         (b"Error DBFNTX/1012  Corruption detected: Matr3.dbf" + CHOICES_ALL + b"q",),
         b"\r\nError DBFNTX/1012  Corruption detected: Matr3.dbf\r\n"),
    # The record count comes from the file size: the rows cut off read as
    # blank, that is as zeros, with the data width error of zero cells.
    Case("matrix cut inside its records", cut("Matr3.dbf", SAMPLE_HEADER + 2 * SAMPLE_RECORD + 9),
         SAMPLE_KEYS + b"d" * 32, 0, (b"Error DBFNTX/1021  Data width error: MATR",)),
    Case("character field among the used columns",
         lambda d: write_matrix(os.path.join(d, "Matr3.dbf"), [(1, "ab", 3, 4, 5)] * 4,
                                kinds="NCNNN"),
         SAMPLE_KEYS + b"q", 1, (b"Error BASE/1081  Argument error: + (Quit) q",),
         b"\r\nError BASE/1081  Argument error: +\r\nCalled from "),
    Case("too few fields",
         lambda d: write_matrix(os.path.join(d, "Matr1.dbf"), [(1, 2, 3)] * 4),
         SAMPLE_KEYS + b"q", 1, (b"Error BASE/1449  Syntax error: & (Quit) q",),
         b"\r\nError BASE/1449  Syntax error: &\r\nCalled from "),
    Case("zeros in a matrix, Default", lambda d: tiny_set(d, ((40, 0), (50, 5))),
         TINY_KEYS + b"dddd", 0,
         (b"Error DBFNTX/1021  Data width error: MATR", b" (Quit, Default) d"),
         b"", asterisks_in_iij),
    Case("missing histcite.net, Default", remove("histcite.net"), SAMPLE_KEYS + b"dd", 0,
         (b"Error SDF/1001  Open error: histcite.net\r\n(DOS Error 2)" + CHOICES_ALL + b"d",),
         b"", hist2_empty),
    Case("blank line after the arcs", replace_network(SAMPLE_LINES + b"\r\n"),
         SAMPLE_KEYS + b"q", 1, (b"Error BASE/1449  Syntax error: & (Quit) q",),
         b"\r\nError BASE/1449  Syntax error: &\r\n", hist2_absent),
    Case("edges section after the arcs", replace_network(SAMPLE_LINES + b"*Edges\r\n1 2\r\n"),
         SAMPLE_KEYS + b"q", 1, (b"Error BASE/1449  Syntax error: & (Quit) q",),
         b"\r\nError BASE/1449  Syntax error: &\r\n", hist2_absent),
    Case("10 MB line", replace_network(SAMPLE_LINES.replace(
        b'1 "NODE 1"', b'1 "' + b"x" * (10 << 20) + b'"')), SAMPLE_KEYS, 0, (), b"",
         long_line_cut),
    Case("binary junk as the network", replace_network(junk(100000, 5)), SAMPLE_KEYS, 0),
    Case("NUL bytes in the network", replace_network(SAMPLE_LINES.replace(
        b'1 "NODE 1"', b'1 "NUL\0HERE\0"')), SAMPLE_KEYS, 0, (), b"", nul_bytes_kept),
    Case("answer that is not an expression", None, b" 8+\n", 1,
         (b"8+Error BASE/1449  Syntax error: & (Quit) ",),
         b"\r\nError BASE/1449  Syntax error: &\r\nCalled from ZEPHRANOL("),
    Case("answer naming nothing", None, b" 8\nNOSUCH\nrq", 1,
         (b"NOSUCHError BASE/1003  Variable does not exist: NOSUCH (Quit, Retry) r"
          b"Error BASE/1003  Variable does not exist: NOSUCH (Quit, Retry) q",),
         b"\r\nError BASE/1003  Variable does not exist: NOSUCH\r\nCalled from "),
    # A zero divisor gives 0 without a word: no rows are summed, and the run
    # ends normally.
    Case("answer 1/0", None, b" 8\n1/0\n5\nd\n ", 0),
    Case("blank answer", None, b" 8\n\n5\nd\n rq", 1,
         (b"Error BASE/1003  Variable does not exist: VROW (Quit, Retry) r"
          b"Error BASE/1003  Variable does not exist: VROW (Quit, Retry) q",),
         b"\r\nError BASE/1003  Variable does not exist: VROW\r\n"),
    Case("a FIFO as a matrix", special_file("Matr3.dbf", "fifo"), SAMPLE_KEYS + b"q", 1,
         (b"Error DBFNTX/1001  Open error: Matr3.dbf\r\n(DOS Error 5)" + CHOICES_ALL + b"q",),
         b"\r\nError DBFNTX/1001  Open error: Matr3.dbf (DOS Error 5)\r\nCalled from "),
    Case("a socket as a matrix", special_file("Matr3.dbf", "socket"), SAMPLE_KEYS + b"q", 1,
         (b"Error DBFNTX/1001  Open error: Matr3.dbf\r\n(DOS Error 5)" + CHOICES_ALL + b"q",),
         b"\r\nError DBFNTX/1001  Open error: Matr3.dbf (DOS Error 5)\r\nCalled from "),
    Case("a FIFO as the network", special_file("histcite.net", "fifo"), SAMPLE_KEYS + b"q", 1,
         (b"Error SDF/1001  Open error: histcite.net\r\n(DOS Error 5)" + CHOICES_ALL + b"q",),
         b"\r\nError SDF/1001  Open error: histcite.net (DOS Error 5)\r\nCalled from "),
    Case("the network a link to /dev/zero", special_file("histcite.net", "/dev/zero"),
         SAMPLE_KEYS + b"q", 1,
         (b"Error SDF/1001  Open error: histcite.net\r\n(DOS Error 5)" + CHOICES_ALL + b"q",),
         b"\r\nError SDF/1001  Open error: histcite.net (DOS Error 5)\r\nCalled from "),
    Case("answer of 255 characters and one more", None,
         b" " + LONG_ANSWER + b"+\n4\n5\nd\n ", 0, (), b"", long_answer_echoed),
]


class BadInput(unittest.TestCase):
    def run_case(self, case):
        with tempfile.TemporaryDirectory() as work:
            make_sample(work)
            if case.prepare:
                case.prepare(work)
            before = {name: read_bytes(os.path.join(work, name)) for name in os.listdir(work)
                      if os.path.isfile(os.path.join(work, name))}
            specials = {name: os.lstat(os.path.join(work, name)).st_mode
                        for name in os.listdir(work) if name not in before}
            p = run_program(work, case.keys)
            for text in case.shown:
                self.assertIn(text, p.stdout, p.stdout[-400:])
            if case.report == b"":
                self.assertEqual(p.stderr, b"")
            else:
                self.assertTrue(p.stderr.startswith(case.report), p.stderr)
            self.assertEqual(p.returncode, case.status)
            for name, data in before.items():
                self.assertEqual(read_bytes(os.path.join(work, name)), data, name)
            for name, mode in specials.items():
                self.assertEqual(os.lstat(os.path.join(work, name)).st_mode, mode, name)
            if case.check:
                write_bytes(os.path.join(work, "stdout"), p.stdout)
                case.check(self, work)

    def test_cases(self):
        for case in CASES:
            with self.subTest(case.name):
                self.run_case(case)

    def test_missing_matrix_retried_after_it_appears(self):
        with tempfile.TemporaryDirectory() as work:
            make_sample(work)
            path = os.path.join(work, "Matr3.dbf")
            kept = read_bytes(path)
            os.remove(path)
            with Program(work) as program:
                program.send(SAMPLE_KEYS)
                program.wait_for(b"Open error: Matr3.dbf\r\n(DOS Error 2)" + CHOICES_ALL)
                write_bytes(path, kept)
                program.send(b"r")
                status, out, err = program.finish()
            self.assertEqual(out.count(b"Open error"), 1)
            self.assertEqual((status, err), (0, b""))
            self.assertEqual(read_bytes(path), kept)

    def test_matrix_held_by_another_program_gives_up_without_a_dialog(self):
        # Another program holds Matr1.dbf exclusively: opening it gives up
        # silently, and the first read from the missing table is the syntax
        # error of an empty field name.
        with tempfile.TemporaryDirectory() as work:
            make_sample(work)
            before = {name: read_bytes(os.path.join(work, name)) for name in os.listdir(work)}
            with open(os.path.join(work, "Matr1.dbf"), "rb") as held:
                fcntl.flock(held, fcntl.LOCK_EX)
                run = run_program(work, SAMPLE_KEYS + b"q")
            self.assertNotIn(b"Open error", run.stdout)
            self.assertNotIn(b"DOS Error 32", run.stdout)
            self.assertIn(b"Error BASE/1449  Syntax error: & (Quit) q", run.stdout)
            self.assertTrue(run.stderr.endswith(
                b"\r\nMatr1.dbf was in use by another program (DOS Error 32)"), run.stderr)
            self.assertEqual(run.returncode, 1)
            for name, data in before.items():
                self.assertEqual(read_bytes(os.path.join(work, name)), data, name)

    def test_value_table_held_when_the_transitions_open_it(self):
        # The run stops at the create error of triangle.dbf, when it holds
        # no value table; another program takes post.dbf meanwhile. The
        # transition phase gives the value table up without a dialog and
        # computes nothing: the run must not end as a success.
        with tempfile.TemporaryDirectory() as work:
            make_sample(work)
            inputs = {name: read_bytes(os.path.join(work, name)) for name in os.listdir(work)}
            os.mkdir(os.path.join(work, "triangle.dbf"))
            with Program(work) as program:
                program.send(SAMPLE_KEYS)
                program.wait_for(b"Create error: triangle.dbf\r\n(DOS Error 5)" + CHOICES_ALL)
                os.rmdir(os.path.join(work, "triangle.dbf"))
                with open(os.path.join(work, "post.dbf"), "rb") as held:
                    fcntl.flock(held, fcntl.LOCK_EX | fcntl.LOCK_NB)
                    program.send(b"r")
                    status, out, err = program.finish()
            self.assertNotIn(b"DOS Error 32", out)
            self.assertEqual(err, b"\r\npost.dbf was in use by another program (DOS Error 32)")
            self.assertEqual(status, 1)
            for name, data in inputs.items():
                self.assertEqual(read_bytes(os.path.join(work, name)), data, name)

    def test_outputs_replace_links_and_never_write_through_them(self):
        # Links in the place of outputs, to files outside the working
        # folder: the run replaces each link with its own file and leaves
        # the files outside as they were.
        linked = ["hist2.txt", "citing.ntx", "iij.dbf", "arcvals1.txt"]
        with tempfile.TemporaryDirectory() as work, tempfile.TemporaryDirectory() as outside, \
                tempfile.TemporaryDirectory() as reference:
            make_sample(reference)
            p = run_program(reference, SAMPLE_KEYS)
            self.assertEqual((p.returncode, p.stderr), (0, b""))
            make_sample(work)
            for name in linked:
                write_bytes(os.path.join(outside, name), b"not for the run: " + name.encode())
                os.symlink(os.path.join(outside, name), os.path.join(work, name))
            p = run_program(work, SAMPLE_KEYS)
            self.assertEqual((p.returncode, p.stderr), (0, b""))
            for name in linked:
                self.assertEqual(read_bytes(os.path.join(outside, name)),
                                 b"not for the run: " + name.encode())
                self.assertFalse(os.path.islink(os.path.join(work, name)), name)
            for name in os.listdir(reference):
                got, expected = (read_bytes(os.path.join(d, name)) for d in (work, reference))
                if name.endswith(".dbf"):
                    got, expected = without_date(got), without_date(expected)
                self.assertEqual(got, expected, name)

    def test_second_instance_cannot_replace_tables_the_first_holds(self):
        # The first instance stops at a dialog while it holds iij.dbf and two
        # matrices open; the second stops at once, before it shows, deletes
        # or writes anything, since the first holds the folder.
        with tempfile.TemporaryDirectory() as work:
            make_sample(work)
            write_matrix(os.path.join(work, "Matr3.dbf"), [(1, "ab", 3, 4, 5)] * 4, kinds="NCNNN")
            inputs = {name: read_bytes(os.path.join(work, name)) for name in os.listdir(work)}
            with Program(work) as first:
                first.send(SAMPLE_KEYS)
                first.wait_for(b"Argument error: + (Quit) ")
                held = {name: read_bytes(os.path.join(work, name)) for name in os.listdir(work)}
                second = run_program(work, SAMPLE_KEYS + b"q")
                self.assertEqual(
                    {name: read_bytes(os.path.join(work, name)) for name in os.listdir(work)},
                    held)
                first.send(b"q")
                first.finish()
            self.assertEqual(second.stdout, b"")
            self.assertEqual(second.stderr, b"Another run is working in this folder;"
                             b" it must end before a new run starts here.\n")
            self.assertEqual(second.returncode, 1)
            for name, data in inputs.items():
                self.assertEqual(read_bytes(os.path.join(work, name)), data, name)

if __name__ == "__main__":
    unittest.main()
