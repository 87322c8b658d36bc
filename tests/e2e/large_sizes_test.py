"""Runs at the edges of size: an answer of one matrix more than a divergence
table can have fields, a network of 1024 nodes, and a matrix of a million
records of which only a few rows are used."""
import os
import unittest

from support import (network_bytes, read_bytes, read_table_header, run_program, scratch_folder,
                     write_bytes, write_matrix)

RUN_TIMEOUT = 600


def record_count(path):
    """The record count the header gives, and the one the file's size gives."""
    header = read_table_header(path)
    return header.records, header.records_held(os.path.getsize(path))


def run(folder, keys):
    return run_program(folder, keys, timeout=RUN_TIMEOUT)


class LargeSizes(unittest.TestCase):
    def setUp(self):
        self.folder = scratch_folder(self)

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
            write_matrix(self.path("Matr%d.dbf" % m), [[m % 7 + 1, m % 5 + 1, m % 3 + 1, 2]])
        arcs = [(n + 1, n) for n in range(1, nodes)] + [(nodes, 1)]
        write_bytes(self.path("histcite.net"), network_bytes(arcs, nodes))
        p = run(self.folder, b" 1024\n1\n4\nd\n ")
        self.assertEqual((p.returncode, p.stderr), (0, b""))
        self.assertEqual(record_count(self.path("triangle.dbf")), (nodes * nodes, nodes * nodes))
        self.assertEqual(read_bytes(self.path("hist2.txt")).count(b"\r\n"), nodes + 2 + len(arcs))

    def test_matrix_of_a_million_records(self):
        write_matrix(self.path("Matr1.dbf"), [[3, 1, 4, 1, 5]], repeat=1000000)
        write_matrix(self.path("Matr2.dbf"), [[2, 7, 1, 8, 2]] * 4)
        write_bytes(self.path("histcite.net"), network_bytes([(2, 1)], 2))
        p = run(self.folder, b" 2\n4\n5\nd\n ")
        self.assertEqual((p.returncode, p.stderr), (0, b""))
        self.assertEqual(record_count(self.path("iij.dbf")), (2, 2))


if __name__ == "__main__":
    unittest.main()
