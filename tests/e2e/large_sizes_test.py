"""Runs at the edges of size: an answer of one matrix more than a divergence
table can have fields, a network of 1024 nodes, and a matrix of a million
records of which only a few rows are used."""
import os
import struct
import subprocess
import tempfile
import unittest

BINARY = os.environ.get("ZEPHRANOL_BINARY", "/work/main/build/zephranol")
RUN_TIMEOUT = 600
COUNT_LENGTH = 6
TABLE_HEADER = struct.Struct("<BBBBIHH20x")


def write_table(path, columns, rows):
    """A numeric table of `columns` N fields; rows is a list of value lists,
    or a (count, values) pair for many equal rows."""
    header_length = 32 + 32 * columns + 1
    record_length = 1 + COUNT_LENGTH * columns
    count, values = rows if isinstance(rows, tuple) else (len(rows), None)
    with open(path, "wb") as f:
        f.write(TABLE_HEADER.pack(0x03, 124, 1, 1, count, header_length, record_length))
        for i in range(columns):
            f.write(struct.pack("<11sc4xBB14x", b"COUNT%d" % (i + 1), b"N", COUNT_LENGTH, 0))
        f.write(b"\r")
        if values is None:
            for row in rows:
                f.write(b" " + b"".join(b"%6d" % v for v in row))
        else:
            f.write((b" " + b"".join(b"%6d" % v for v in values)) * count)
        f.write(b"\x1a")


def network(nodes, arcs):
    lines = [b"*Vertices %d" % nodes] + [b'%d "NODE %d"' % (n, n) for n in range(1, nodes + 1)]
    lines += [b"*Arcs"] + [b"%d %d" % arc for arc in arcs]
    return b"".join(line + b"\r\n" for line in lines)


def record_count(path):
    with open(path, "rb") as f:
        header = TABLE_HEADER.unpack(f.read(TABLE_HEADER.size))
        size = os.fstat(f.fileno()).st_size
    _, _, _, _, stored, header_length, record_length = header
    return stored, (size - header_length) // record_length


def run(folder, keys):
    return subprocess.run([BINARY], input=keys, cwd=folder, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=RUN_TIMEOUT)


class LargeSizes(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.folder = self.work.name

    def tearDown(self):
        self.work.cleanup()

    def path(self, name):
        return os.path.join(self.folder, name)

    def test_one_matrix_beyond_the_field_limit(self):
        p = run(self.folder, b" 2047\n4\n5\nd\n q")
        self.assertTrue(p.stdout.endswith(b"Error DBFNTX/1021  Create error: iij.dbf (Quit) q"),
                        p.stdout[-200:])
        self.assertTrue(p.stderr.startswith(b"\r\nError DBFNTX/1021  Create error: iij.dbf\r\n"))
        self.assertEqual(p.returncode, 1)
        self.assertEqual(record_count(self.path("temp.dbf")), (2047, 2047))
        self.assertFalse(os.path.exists(self.path("iij.dbf")))

    def test_network_of_1024_nodes(self):
        nodes = 1024
        for m in range(1, nodes + 1):
            write_table(self.path("Matr%d.dbf" % m), 4, [[m % 7 + 1, m % 5 + 1, m % 3 + 1, 2]])
        arcs = [(n + 1, n) for n in range(1, nodes)] + [(nodes, 1)]
        with open(self.path("histcite.net"), "wb") as f:
            f.write(network(nodes, arcs))
        p = run(self.folder, b" 1024\n1\n4\nd\n ")
        self.assertEqual((p.returncode, p.stderr), (0, b""))
        self.assertEqual(record_count(self.path("triangle.dbf")), (nodes * nodes, nodes * nodes))
        with open(self.path("hist2.txt"), "rb") as f:
            self.assertEqual(f.read().count(b"\r\n"), nodes + 2 + len(arcs))

    def test_matrix_of_a_million_records(self):
        write_table(self.path("Matr1.dbf"), 5, (1000000, [3, 1, 4, 1, 5]))
        write_table(self.path("Matr2.dbf"), 5, [[2, 7, 1, 8, 2]] * 4)
        with open(self.path("histcite.net"), "wb") as f:
            f.write(network(2, [(2, 1)]))
        p = run(self.folder, b" 2\n4\n5\nd\n ")
        self.assertEqual((p.returncode, p.stderr), (0, b""))
        self.assertEqual(record_count(self.path("iij.dbf")), (2, 2))


if __name__ == "__main__":
    unittest.main()
