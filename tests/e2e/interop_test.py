"""Outputs of a sample run read by independent clients: every table by a
dBASE reader (dbfread) and, where installed, by GDAL's ogrinfo; the Pajek
reports by networkx and, where installed, igraph. The expected values are
worked out here from the sample's counts, read with the same dBASE reader."""
import math
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import dbfread
import networkx

from support import make_sample, read_bytes, run_program, write_bytes

try:
    import igraph
except ImportError:
    igraph = None

OGRINFO = shutil.which("ogrinfo")

MATRICES = 8
ROWS = 4
COLUMNS = 5
KEYS = b" %d\n%d\n%d\nd\n " % (MATRICES, ROWS, COLUMNS)
NODES = range(1, MATRICES + 1)
VALUE = ("N", 19, 8)
MATRIX_FIELDS = [("MATR%d" % n,) + VALUE for n in NODES]
TRIANGLE_FIELDS = [("CITING", "C", 5, 0), ("CITED", "C", 5, 0), ("NCITED", "N", 5, 0),
                   ("NCITING", "N", 5, 0), ("VALUE",) + VALUE, ("VAL2",) + VALUE,
                   ("VAL3",) + VALUE, ("REVISION", "N", 6, 0)]
STRUCTURE_FIELDS = [("FIELD_NAME", "C", 10, 0), ("FIELD_TYPE", "C", 1, 0),
                    ("FIELD_LEN", "N", 3, 0), ("FIELD_DEC", "N", 3, 0)]
PLACES = 7
# "NAME: Type (width.decimals)", a field as ogrinfo's summary lists it.
OGR_FIELD = re.compile(r"^(\w+): (\w+) \((\d+)\.(\d+)\)$", re.M)


def pajek_bytes(path):
    """A report as Pajek readers take it: without the empty first line (its
    CR LF) and the end mark after the last line."""
    return read_bytes(path)[2:-1]


def stored(x):
    """A value as it reads back from an N 19.8 field."""
    return float("%.8f" % x)


class Interoperability(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        cls.dir = cls.work.name
        make_sample(cls.dir)
        run = run_program(cls.dir, KEYS)
        assert run.returncode == 0 and run.stderr == b"", run.stderr
        counts = {m: [[r["COUNT%d" % (c + 1)] for c in range(COLUMNS)]
                      for r in dbfread.DBF(cls.path("Matr%d.dbf" % m))][:ROWS]
                  for m in NODES}
        cls.iij = {(r, c): 0.0 if r == c else stored(divergence(counts[c], counts[r]))
                   for r in NODES for c in NODES}
        cls.post = {(x, y): cls.iij[min(x, y), max(x, y)] for x in NODES for y in NODES}
        cls.ante = {(x, y): cls.iij[max(x, y), min(x, y)] for x in NODES for y in NODES}
        cls.revisions = revisions(cls.post)
        cls.network = read_bytes(cls.path("histcite.net")).decode("latin-1").split("\r\n")[:-1]
        cls.arcs = [tuple(map(int, line.split())) for line in
                    cls.network[cls.network.index("*Arcs") + 1:]]

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    @classmethod
    def path(cls, name):
        return os.path.join(cls.dir, name)

    def table(self, name, fields):
        t = dbfread.DBF(self.path(name), load=True)
        self.assertEqual([(f.name, f.type, f.length, f.decimal_count) for f in t.fields],
                         [tuple(f) for f in fields], name)
        return t

    def assert_values(self, records, expected):
        for got, want in zip(records, expected):
            for key, value in want.items():
                if isinstance(value, float):
                    self.assertAlmostEqual(got[key], value, places=PLACES, msg=key)
                else:
                    self.assertEqual(got[key], value, key)
        self.assertEqual(len(records), len(expected))

    def test_divergence_and_triangle_tables(self):
        for name, cells in (("iij.dbf", self.iij), ("post.dbf", self.post),
                            ("ante.dbf", self.ante)):
            with self.subTest(name):
                t = self.table(name, MATRIX_FIELDS)
                self.assertEqual(t.deleted, [])
                self.assert_values(t.records, [{"MATR%d" % c: cells[r, c] for c in NODES}
                                               for r in NODES])

    def test_transition_table_marks_revisions_as_deleted(self):
        t = self.table("triangle.dbf", TRIANGLE_FIELDS)
        live, revised = [], []
        for i in NODES:
            for j in NODES:
                record = {"CITING": str(i), "CITED": str(j), "NCITED": j, "NCITING": i,
                          "VALUE": self.post[i, j]}
                if (i, j) in self.revisions:
                    k = self.revisions[i, j]
                    record.update(VAL2=self.post[i, k], VAL3=self.post[k, j], REVISION=k)
                    revised.append(record)
                else:
                    record.update(VAL2=None, VAL3=None, REVISION=None)
                    live.append(record)
        self.assertTrue(revised)
        self.assert_values(t.records, live)
        self.assert_values(t.deleted, revised)

    def test_work_tables(self):
        t = self.table("line.dbf", [("LINE", "C", 254, 0)])
        self.assertEqual([r["LINE"] for r in t.records], self.network)
        t = self.table("temp.dbf", STRUCTURE_FIELDS)
        self.assertEqual([tuple(r.values()) for r in t.records], [
            ("citing", "c", 5, None), ("cited", "c", 5, None), ("ncited", "n", 5, None),
            ("nciting", "n", 5, None), ("value", "n", 19, 8), ("val2", "n", 19, 8),
            ("val3", "n", 19, 8), ("revision", "n", 6, None)])

    def expected_reports(self):
        green, red = {"c": "Green"}, {"c": "Red"}
        hist2 = [(i, j, self.post[i, j], {}) for i, j in self.arcs]
        arcvals1, arcvals2 = [], []
        for i in NODES:
            for j in NODES:
                v = self.post[i, j]
                if (i, j) not in self.revisions:
                    arcvals1.append((i, j, v, green))
                    continue
                k = self.revisions[i, j]
                arcvals1.append((i, j, -v, {"p": "Dots", "c": "Red"}))
                arcvals2 += [(i, k, self.post[i, k], green), (k, j, self.post[k, j], red),
                             (i, j, -v, {})]
        return {"hist2.txt": hist2, "arcvals1.txt": arcvals1, "arcvals2.txt": arcvals2}

    def test_reports_in_networkx(self):
        for name, arcs in self.expected_reports().items():
            with self.subTest(name):
                g = networkx.parse_pajek(pajek_bytes(self.path(name)).decode("latin-1"))
                self.assertEqual(sorted(int(d["id"]) for _, d in g.nodes(data=True)),
                                 list(NODES))
                got = sorted((int(g.nodes[u]["id"]), int(g.nodes[v]["id"]), d.pop("weight"), d)
                             for u, v, d in g.edges(data=True))
                self.assertEqual(len(got), len(arcs))
                for (i, j, w, attrs), want in zip(got, sorted(arcs, key=lambda a: a[:3])):
                    self.assertEqual((i, j, attrs), (want[0], want[1], want[3]))
                    self.assertAlmostEqual(w, want[2], places=PLACES)

    @unittest.skipIf(OGRINFO is None, "gdal-bin (ogrinfo) is not installed")
    def test_tables_in_ogrinfo(self):
        # name -> (fields, records in the header, records not marked deleted)
        expected = {"Matr%d.dbf" % m: ([("COUNT%d" % (c + 1), "N", 6, 0) for c in range(COLUMNS)],
                                       ROWS, ROWS) for m in NODES}
        expected.update({name: (MATRIX_FIELDS, MATRICES, MATRICES)
                         for name in ("iij.dbf", "post.dbf", "ante.dbf")})
        expected["triangle.dbf"] = (TRIANGLE_FIELDS, MATRICES ** 2,
                                    MATRICES ** 2 - len(self.revisions))
        expected["line.dbf"] = ([("LINE", "C", 254, 0)], len(self.network), len(self.network))
        expected["temp.dbf"] = (STRUCTURE_FIELDS, len(TRIANGLE_FIELDS), len(TRIANGLE_FIELDS))
        self.assertEqual(sorted(n for n in os.listdir(self.dir) if n.endswith(".dbf")),
                         sorted(expected))
        for name, (fields, count, live) in expected.items():
            with self.subTest(name):
                summary = self.ogrinfo("-so", name)
                self.assertIn("Feature Count: %d\n" % count, summary)
                self.assertEqual(
                    [(f, t, int(w), int(d)) for f, t, w, d in OGR_FIELD.findall(summary)],
                    [(f, ogr_type(kind, w, d), w, d) for f, kind, w, d in fields])
                self.assertEqual(self.ogrinfo(name).count("\nOGRFeature("), live)

    def ogrinfo(self, *args):
        run = subprocess.run([OGRINFO, "-ro", "-al", *args], cwd=self.dir, capture_output=True,
                             text=True, timeout=60)
        self.assertEqual((run.returncode, run.stderr), (0, ""), args)
        return run.stdout

    @unittest.skipIf(igraph is None, "python3-igraph is not installed")
    def test_reports_in_igraph(self):
        for name, arcs in self.expected_reports().items():
            with self.subTest(name):
                copy = self.path(name[:-4] + ".net")
                write_bytes(copy, pajek_bytes(self.path(name)))
                g = igraph.Graph.Read_Pajek(copy)
                self.assertTrue(g.is_directed())
                self.assertEqual(g.vcount(), MATRICES)
                got = sorted((e.source + 1, e.target + 1, e["weight"],
                              e["color"] if "color" in g.es.attributes() else "")
                             for e in g.es)
                want = sorted((i, j, w, a.get("c", "")) for i, j, w, a in arcs)
                self.assertEqual([(i, j, c) for i, j, _, c in got],
                                 [(i, j, c) for i, j, _, c in want])
                for a, b in zip(got, want):
                    self.assertAlmostEqual(a[2], b[2], places=PLACES)


def ogr_type(kind, width, decimals):
    """The type GDAL gives a dBASE field: C is text; N is a whole number when
    it has no decimals and fits in 64 bits, else a real."""
    if kind == "C":
        return "String"
    if decimals > 0 or width >= 19:
        return "Real"
    return "Integer" if width < 10 else "Integer64"


def divergence(a, b):
    """1000 x the divergence of matrix a's distribution from matrix b's, in bits."""
    n1 = sum(map(sum, a))
    n2 = sum(map(sum, b))
    total = 0.0
    for row_a, row_b in zip(a, b):
        for x, y in zip(row_a, row_b):
            q, p = x / n1, y / n2
            total += q * math.log(q / p) / math.log(2)
    return 1000 * total


def revisions(value):
    """(i, j) -> the intermediate k that replaces the transition: the last k
    above j whose two legs carry less than the direct transition."""
    found = {}
    for i in NODES:
        for j in NODES:
            for k in range(j + 1, MATRICES + 1):
                if value[i, k] + value[k, j] < value[i, j]:
                    found[i, j] = k
    return found


if __name__ == "__main__":
    unittest.main()
