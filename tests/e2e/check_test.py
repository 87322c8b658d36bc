"""zephranol --check: the inputs of a folder checked before a run. A table
of folders with one fault each (the sample with that fault put in), the
line the check must print and its exit status; the sample itself passes.
Every case checks that the folder is byte for byte and name for name as it
was, and that the closing line gives the answers that fit."""
import os
import subprocess
import tempfile
import unittest

import networkx

from support import (BINARY, count_fields, make_sample, network_bytes, read_bytes, run_program,
                     scratch_folder, write_bytes, write_matrix, write_table)

SAMPLE_FITS = "Answers that fit: --matrices 8 --rows 4 --columns 5"
SAMPLE_COUNTS = [[1, 2, 3, 4, 5], [6, 7, 8, 9, 10], [11, 12, 13, 14, 15], [16, 17, 18, 19, 20]]


def check(folder, *options):
    return subprocess.run([BINARY, "--check", *options], cwd=folder, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)


def understands_check():
    """Whether the program under test knows --check (a program that ignores
    its arguments starts a run instead, here in a folder of its own)."""
    with tempfile.TemporaryDirectory() as folder:
        result = check(folder)
    lines = result.stdout.decode("latin-1").splitlines()
    return bool(lines) and lines[-1].startswith("Answers that fit:")


# An access time long past, which a read that touches it would bring forward.
OLD_ACCESS_NS = 10**18


def age(folder):
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        os.utime(path, ns=(OLD_ACCESS_NS, os.stat(path).st_mtime_ns))


def snapshot(folder):
    """Every name of the folder with its bytes, modification and access
    time (the bytes read through a descriptor, which leaves the access time
    alone)."""
    state = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        info = os.stat(path)
        fd = os.open(path, os.O_RDONLY | getattr(os, "O_NOATIME", 0))
        try:
            data = b""
            while True:
                chunk = os.read(fd, 1 << 20)
                if not chunk:
                    break
                data += chunk
        finally:
            os.close(fd)
        state[name] = (data, info.st_mtime_ns, info.st_atime_ns)
    return state


def path_in(folder, name):
    return os.path.join(folder, name)


def replace_network(content):
    return lambda d: write_bytes(path_in(d, "histcite.net"), content)


def network_lines(lines, end=b"\r\n"):
    """The sample's network with `lines` after its arcs."""
    def change(d):
        data = read_bytes(path_in(d, "histcite.net"))
        write_bytes(path_in(d, "histcite.net"), data + b"".join(l + end for l in lines))
    return change


def recode_network(convert):
    def change(d):
        data = read_bytes(path_in(d, "histcite.net"))
        write_bytes(path_in(d, "histcite.net"), convert(data))
    return change


def matrix(number, rows, **options):
    return lambda d: write_matrix(path_in(d, "Matr%d.dbf" % number), rows, **options)


def rename(old, new):
    return lambda d: os.rename(path_in(d, old), path_in(d, new))


def networkx_network(d):
    """The sample's arcs as networkx writes a directed graph: "*vertices",
    "*arcs", LF line ends and a weight on every arc."""
    data = read_bytes(path_in(d, "histcite.net")).decode("ascii")
    arcs = data.split("*Arcs\r\n")[1].split()
    graph = networkx.DiGraph()
    graph.add_nodes_from(str(n) for n in range(1, 9))
    graph.add_edges_from(zip(arcs[0::2], arcs[1::2]))
    networkx.write_pajek(graph, path_in(d, "histcite.net"))


# (what, change to the sample, options, a line the check prints, status)
CASES = [
    ("the sample", None, [], SAMPLE_FITS, 0),
    ("the sample with its answers", None,
     ["--matrices", "8", "--rows", "4", "--columns", "5", "--direction", "D"], SAMPLE_FITS, 0),
    ("LF line ends", recode_network(lambda b: b.replace(b"\r\n", b"\n")), [], SAMPLE_FITS, 0),
    ("arcs in Pajek's columns",
     recode_network(lambda b: b.replace(b"\r\n2 1\r\n", b"\r\n       2       1\r\n")), [],
     SAMPLE_FITS, 0),
    ("arcs split by tabs", recode_network(lambda b: b.replace(b"\r\n3 1\r\n", b"\r\n3\t1\r\n")),
     [], SAMPLE_FITS, 0),
    ("matrix name in capitals", rename("Matr3.dbf", "MATR3.DBF"), [],
     "Matr3.dbf, note: found as MATR3.DBF, which a run uses", 0),
    ("networkx's Pajek file", networkx_network, [],
     'histcite.net line 11: the arc "2 1 1.0" carries a third item (a Pajek weight)', 1),
    ("a zero cell", matrix(4, [[1, 2, 3, 4, 5], [6, 0, 8, 9, 10]] + SAMPLE_COUNTS[2:]), [],
     'Matr4.dbf record 2 field 2: a zero cell, the only zero or empty cell in Matr4.dbf: each '
     'pair with Matr4.dbf stops with a "Data width error"', 1),
    ("a label column",
     lambda d: write_table(path_in(d, "Matr2.dbf"), count_fields(5, kinds="CNNNN"),
                           [["paper"] + r[1:] for r in SAMPLE_COUNTS]), [],
     "Matr2.dbf field 1: the field COUNT1 holds text (a label column?), not numbers", 1),
    ("a deleted record", matrix(5, SAMPLE_COUNTS, deleted=(2,)), [],
     "Matr5.dbf record 3: marked deleted", 1),
    ("fewer rows", matrix(6, SAMPLE_COUNTS[:3]), [], "Matr6.dbf: 3 records, the others up to 4",
     1),
    ("more columns asked than there are", None,
     ["--matrices", "8", "--rows", "4", "--columns", "6", "--direction", "C"],
     'Matr1.dbf: 5 fields, fewer than the 6 columns asked: a run stops with "Syntax error"', 1),
    ("more rows asked than there are", None, ["--rows", "9"],
     "Matr1.dbf: 4 records, fewer than the 9 rows asked: a run sums only its 4 rows", 1),
    ("more matrices asked than there are", None, ["--matrices", "9"],
     'Matr9.dbf: missing: a run with --matrices 9 stops with "Open error: Matr9.dbf"', 1),
    ("a gap among the matrices", lambda d: os.remove(path_in(d, "Matr4.dbf")), [],
     "Matr4.dbf: missing, though the folder has matrices up to Matr8.dbf", 1),
    ("not a table", lambda d: write_bytes(path_in(d, "Matr7.dbf"), b"1,2,3\n4,5,6\n"), [],
     "Matr7.dbf: not a dBASE table", 1),
    ("no network", lambda d: os.remove(path_in(d, "histcite.net")), [], "histcite.net: missing",
     1),
    ("lone CR line ends", recode_network(lambda b: b.replace(b"\r\n", b"\r")), [],
     "histcite.net line 1: a CR that no LF follows", 1),
    ("a byte-order mark", recode_network(lambda b: b"\xef\xbb\xbf" + b), [],
     "histcite.net line 1: starts with a UTF-8 byte-order mark", 1),
    ("more vertices than matrices",
     recode_network(lambda b: b.replace(b"*Vertices 8", b"*Vertices 9")), [],
     "histcite.net line 1: *Vertices 9, but a run has 8 matrices", 1),
    ("no arcs line", recode_network(lambda b: b.replace(b"*Arcs", b"*Edges")), [],
     "histcite.net: no line holds *Arcs", 1),
    ("an arc to a node without a matrix", network_lines([b"1 9"]), [],
     'histcite.net line 26: the arc "1 9" goes to node 9, which has no matrix (a run has 8): '
     'a run stops there with "Syntax error"', 1),
    ("an arc from a node without a matrix", network_lines([b"9 1"]), [],
     'histcite.net line 26: the arc "9 1" comes from node 9', 1),
    ("a section after the arcs", network_lines([b"*Edges", b"1 2"]), [],
     'histcite.net line 26: a section "*Edges" after the arcs', 1),
    ("a line too long", network_lines([b"8 1 " + b"x" * 260]), [],
     "histcite.net line 26: 264 bytes long: a run keeps only its first 254 bytes", 1),
    ("a repeated arc", network_lines([b"2 1"]), [],
     "histcite.net line 26: the arc 2 -> 1 comes a second time", 1),
    ("a self-loop", network_lines([b"3 3"]), [],
     'histcite.net line 26: the arc "3 3" links a node to itself', 1),
]


class CheckTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not understands_check():
            raise unittest.SkipTest("the program under test does not know --check yet")

    def test_folders_with_one_fault(self):
        for what, change, options, line, status in CASES:
            with self.subTest(what):
                folder = scratch_folder(self)
                make_sample(folder)
                if change:
                    change(folder)
                age(folder)
                before = snapshot(folder)
                result = check(folder, *options)
                out = result.stdout.decode("latin-1")
                lines = out.splitlines()
                self.assertIn(line, [l[:len(line)] for l in lines], out)
                self.assertTrue(lines[-1].startswith("Answers that fit: "), out)
                self.assertEqual(result.returncode, status, out)
                self.assertEqual(result.stderr, b"")
                self.assertEqual(snapshot(folder), before, "the check changed the folder")

    def test_the_zeros_found_are_the_pairs_that_stop(self):
        # Four matrices of 2 x 3 counts; the zeros of each case sit in row 2,
        # so that a run of one row meets none of them.
        cases = [  # (matrices with a zero or empty cell, rows asked)
            ((2,), 2), ((2,), 1), ((1, 4), 2), ((), 2)]
        for zeros, rows in cases:
            with self.subTest(zeros=zeros, rows=rows):
                folder = scratch_folder(self)
                for m in range(1, 5):
                    cells = [[m, 2, 3], [4, 5, 6 + m]]
                    if m in zeros:
                        cells[1][m % 3] = 0 if m % 2 else b""
                    write_matrix(path_in(folder, "Matr%d.dbf" % m), cells)
                write_bytes(path_in(folder, "histcite.net"), network_bytes([(2, 1), (4, 3)]))
                result = check(folder, "--matrices", "4", "--rows", str(rows), "--columns", "3")
                out = result.stdout.decode("latin-1")
                named = {m for m in range(1, 5) if "each pair with Matr%d.dbf stops" % m in out}
                # Every pair with a matrix named stops, and no other pair.
                pairs = sum(1 for r in range(1, 5) for c in range(1, 5)
                            if r != c and (r in named or c in named))
                keys = b" 4\n%d\n3\nd\n " % rows + b"d" * 20
                dialogs = run_program(folder, keys).stdout.count(b"Data width error")
                self.assertEqual(dialogs, pairs, out)
                self.assertEqual(named, set(zeros) if rows == 2 else set(), out)

    def test_the_sample_is_found_sound(self):
        folder = scratch_folder(self)
        make_sample(folder)
        result = check(folder)
        self.assertEqual(result.stdout.decode("latin-1"),
                         "Matrices, note: 8 read (Matr1.dbf ... Matr8.dbf), 4 records and 5 "
                         "fields each\n" + SAMPLE_FITS + "\n")
        self.assertEqual(result.returncode, 0)


if __name__ == "__main__":
    unittest.main()
