"""zephranol --export after a run: citations.csv read back by Python's csv
module and citations.graphml by networkx and igraph and held to the GraphML
rules (declared keys, typed values, edges between declared nodes), checked
against the run's own files (the network hist2.txt for the values, the
deleted records of triangle.dbf, read with dbfread, for the revisions);
labels holding quotes, commas, XML's own characters and bytes above 127;
the run's files left as they were; folders without one finished run."""
import csv
import io
import os
import subprocess
import unittest
import xml.etree.ElementTree as ET

import dbfread
import igraph
import networkx

from support import (BINARY, SAMPLE_KEYS, crlf_lines, make_sample, read_bytes, run_program,
                     scratch_folder, write_bytes)

GRAPHML = "{http://graphml.graphdrawing.org/xmlns}"
CSV_COLUMNS = ["citing", "cited", "citing_label", "cited_label", "value", "revised", "via",
               "first_leg", "second_leg", "citing_year", "cited_year"]
SAMPLE_ARCS = [(2, 1), (3, 1), (3, 2), (4, 1), (4, 3), (5, 2), (5, 4), (6, 3), (6, 5), (7, 1),
               (7, 4), (7, 6), (8, 2), (8, 5), (8, 7)]
# Labels as network files carry them: quotes inside the quotes, commas,
# XML's own characters, and letters beyond ASCII.
LABELS = [
    b'O"BRIEN J, 1998, "QUOTED" TITLE, V24, P101',
    b"M\xdcLLER K, 1999, J <A&B> EXAMPLE, V45, P12",
    b"SMITH, A; JONES, B 2000 'APOSTROPHE'",
    b"\x93CURLY\x94 QUOTES \x80 2001",
    b"PLAIN 2002",
    b"PLAIN 2003",
    b"PLAIN 2004",
    b"PLAIN 2005",
]


def export(folder):
    return subprocess.run([BINARY, "--export"], cwd=folder, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=120)


def folder_bytes(folder):
    return {name: read_bytes(os.path.join(folder, name)) for name in sorted(os.listdir(folder))}


def network_with_labels(labels):
    lines = [b"*Vertices %d" % len(labels)]
    lines += [b'%d "%s"' % (n, label) for n, label in enumerate(labels, start=1)]
    return crlf_lines(lines + [b"*Arcs"] + [b"%d %d" % arc for arc in SAMPLE_ARCS])


def run_values(folder):
    """(citing, cited) -> the value text hist2.txt gives the arc."""
    text = read_bytes(os.path.join(folder, "hist2.txt")).decode("latin-1").rstrip("\x1a")
    lines = text.split("\r\n")
    arcs = lines[lines.index("*Arcs") + 1:]
    return {(int(line.split()[0]), int(line.split()[1])): line.split()[-1] for line in arcs}


def run_revisions(folder):
    """(citing, cited) -> (via, first leg, second leg) of every revised
    transition: the deleted records of triangle.dbf."""
    table = dbfread.DBF(os.path.join(folder, "triangle.dbf"), load=True)
    return {(int(r["CITING"]), int(r["CITED"])): (r["REVISION"], r["VAL2"], r["VAL3"])
            for r in table.deleted}


class GraphmlRules:
    """What a GraphML reader holds a file to (the GraphML schema, as Gephi,
    networkx and igraph read it), checked on the parsed tree."""
    TYPES = {"boolean": lambda t: t in ("true", "false"), "int": int, "long": int,
             "float": float, "double": float, "string": str}

    @classmethod
    def check(cls, test, data):
        test.assertTrue(data.startswith(b'<?xml version="1.0" encoding="UTF-8"?>'))
        root = ET.fromstring(data)
        test.assertEqual(root.tag, GRAPHML + "graphml")
        children = list(root)
        keys = [c for c in children if c.tag == GRAPHML + "key"]
        graphs = [c for c in children if c.tag == GRAPHML + "graph"]
        test.assertEqual(children, keys + graphs, "the keys come before the graph")
        test.assertEqual(len(graphs), 1)
        declared = {}
        for key in keys:
            test.assertNotIn(key.get("id"), declared)
            test.assertIn(key.get("for"), ("node", "edge", "graph", "all"))
            test.assertIn(key.get("attr.type"), cls.TYPES)
            test.assertTrue(key.get("attr.name"))
            declared[key.get("id")] = key
        graph = graphs[0]
        test.assertEqual(graph.get("edgedefault"), "directed")
        nodes = graph.findall(GRAPHML + "node")
        edges = graph.findall(GRAPHML + "edge")
        test.assertEqual(len(nodes) + len(edges), len(list(graph)))
        ids = [n.get("id") for n in nodes]
        test.assertEqual(len(ids), len(set(ids)))
        edge_ids = [e.get("id") for e in edges]
        test.assertEqual(len(edge_ids), len(set(edge_ids)))
        for element, kind in [(n, "node") for n in nodes] + [(e, "edge") for e in edges]:
            if kind == "edge":
                test.assertIn(element.get("source"), ids)
                test.assertIn(element.get("target"), ids)
            for d in element.findall(GRAPHML + "data"):
                key = declared.get(d.get("key"))
                test.assertIsNotNone(key, d.get("key"))
                test.assertIn(key.get("for"), (kind, "all"))
                check = cls.TYPES[key.get("attr.type")]
                test.assertTrue(check(d.text or ""), (d.get("key"), d.text))
        return root


class Export(unittest.TestCase):
    def setUp(self):
        self.dir = scratch_folder(self)
        make_sample(self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def run_and_export(self):
        for name in ("citations.csv", "citations.graphml"):
            if os.path.exists(self.path(name)):
                os.remove(self.path(name))
        run = run_program(self.dir, SAMPLE_KEYS)
        self.assertEqual(run.returncode, 0, run.stderr)
        before = folder_bytes(self.dir)
        done = export(self.dir)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stderr, b"")
        after = folder_bytes(self.dir)
        self.assertEqual(set(after) - set(before), {"citations.csv", "citations.graphml"})
        for name, data in before.items():
            self.assertEqual(after[name], data, name + " changed")
        return done

    def check_arcs(self, rows, labels):
        """The rows (dicts of CSV texts) against the run's files."""
        values = run_values(self.dir)
        revisions = run_revisions(self.dir)
        self.assertEqual([(int(r["citing"]), int(r["cited"])) for r in rows], SAMPLE_ARCS)
        for r in rows:
            arc = (int(r["citing"]), int(r["cited"]))
            self.assertEqual(r["value"], values[arc])
            self.assertEqual(r["citing_label"], labels[arc[0] - 1])
            self.assertEqual(r["cited_label"], labels[arc[1] - 1])
            if arc in revisions:
                via, first, second = revisions[arc]
                self.assertEqual(r["revised"], "true")
                self.assertEqual(int(r["via"]), via)
                self.assertAlmostEqual(float(r["first_leg"]), first, places=7)
                self.assertAlmostEqual(float(r["second_leg"]), second, places=7)
            else:
                self.assertEqual((r["revised"], r["via"], r["first_leg"], r["second_leg"]),
                                 ("false", "", "", ""))
        # The sample revises two of its citation links.
        self.assertEqual(sum(r["revised"] == "true" for r in rows), 2)

    def read_csv(self):
        data = read_bytes(self.path("citations.csv"))
        self.assertTrue(data.endswith(b"\r\n"))
        reader = csv.DictReader(io.StringIO(data.decode("utf-8"), newline=""))
        self.assertEqual(reader.fieldnames, CSV_COLUMNS)
        return list(reader)

    def test_sample_in_csv_networkx_and_igraph(self):
        done = self.run_and_export()
        self.assertEqual(done.stdout, b"citations.csv: 15 arcs, 2 of them revised\n"
                                      b"citations.graphml: 8 nodes and 15 arcs\n")
        labels = [line.split(b'"')[1].decode("ascii") for line in
                  read_bytes(self.path("histcite.net")).split(b"\r\n")[1:9]]
        self.check_arcs(self.read_csv(), labels)

        data = read_bytes(self.path("citations.graphml"))
        GraphmlRules.check(self, data)
        g = networkx.read_graphml(self.path("citations.graphml"))
        self.assertTrue(g.is_directed())
        self.assertEqual(sorted(g.nodes, key=int), [str(n) for n in range(1, 9)])
        self.assertEqual([g.nodes[str(n)]["label"] for n in range(1, 9)], labels)
        rows = [{"citing": s, "cited": t, "citing_label": g.nodes[s]["label"],
                 "cited_label": g.nodes[t]["label"],
                 "value": "%.8f" % a["value"], "revised": "true" if a["revised"] else "false",
                 "via": str(a.get("via", "")),
                 "first_leg": a.get("first_leg", ""), "second_leg": a.get("second_leg", "")}
                for s, t, a in g.edges(data=True)]
        rows.sort(key=lambda r: SAMPLE_ARCS.index((int(r["citing"]), int(r["cited"]))))
        self.check_arcs(rows, labels)

        h = igraph.Graph.Read_GraphML(self.path("citations.graphml"))
        self.assertTrue(h.is_directed())
        self.assertEqual((h.vcount(), h.ecount()), (8, 15))
        self.assertEqual(h.vs["label"], labels)
        ends = [(int(h.vs[e.source]["number"]), int(h.vs[e.target]["number"])) for e in h.es]
        self.assertEqual(ends, SAMPLE_ARCS)
        values = run_values(self.dir)
        self.assertEqual(["%.8f" % v for v in h.es["value"]], [values[a] for a in SAMPLE_ARCS])
        self.assertEqual(sum(h.es["revised"]), 2)

    def test_labels_with_quotes_commas_and_bytes_above_127(self):
        # HistCite's bytes are Windows-1252; labels that are all valid UTF-8
        # are taken as UTF-8.
        utf8 = ([b"\xc3\x89COLE, \"L'\xc3\x89TUDE\" 1998", "日本 <&> 1999".encode()] + LABELS[2:3]
                + ["\u201cCURLY\u201d \u20ac 2001".encode()] + LABELS[4:])
        for labels, encoding, note in ((LABELS, "cp1252", b"Windows-1252"), (utf8, "utf-8", b"UTF-8")):
            with self.subTest(encoding):
                write_bytes(self.path("histcite.net"), network_with_labels(labels))
                done = self.run_and_export()
                self.assertIn(b"Labels with bytes above 127 read as " + note, done.stdout)
                texts = [label.decode(encoding) for label in labels]
                self.check_arcs(self.read_csv(), texts)
                GraphmlRules.check(self, read_bytes(self.path("citations.graphml")))
                g = networkx.read_graphml(self.path("citations.graphml"))
                self.assertEqual([g.nodes[str(n)]["label"] for n in range(1, 9)], texts)
                h = igraph.Graph.Read_GraphML(self.path("citations.graphml"))
                self.assertEqual(h.vs["label"], texts)

    def test_years_where_the_labels_carry_one(self):
        # HistCite's form, a year standing apart, and labels without a year
        # (a volume and a five-digit number are none).
        labels = [b"AUTHOR A, 1998, J DOC, V54, P1", b"SMITH J 1999 SCIENTOMETRICS",
                  b"NO YEAR, V1234, P5", b"AUTHOR D, 2001, J DOC", b"12345 NOTHING",
                  b"F, 2003", b"G, 2004", b"H, 2005"]
        years = [1998, 1999, None, 2001, None, 2003, 2004, 2005]
        write_bytes(self.path("histcite.net"), network_with_labels(labels))
        self.run_and_export()
        text = lambda y: "" if y is None else str(y)
        for r in self.read_csv():
            self.assertEqual(r["citing_year"], text(years[int(r["citing"]) - 1]), r)
            self.assertEqual(r["cited_year"], text(years[int(r["cited"]) - 1]), r)
        data = read_bytes(self.path("citations.graphml"))
        GraphmlRules.check(self, data)
        self.assertIn(b'<key id="year" for="node" attr.name="year" attr.type="int"/>', data)
        g = networkx.read_graphml(self.path("citations.graphml"))
        self.assertEqual([g.nodes[str(n)].get("year") for n in range(1, 9)], years)
        h = igraph.Graph.Read_GraphML(self.path("citations.graphml"))
        # igraph gives a missing number as NaN.
        self.assertEqual([None if y != y else int(y) for y in h.vs["year"]], years)

    def test_export_again_gives_the_same_files(self):
        self.run_and_export()
        first = folder_bytes(self.dir)
        done = export(self.dir)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(folder_bytes(self.dir), first)


class NoFinishedRun(unittest.TestCase):
    """A folder without the files of one finished run: one plain line on
    standard error naming what is missing, status 1, nothing written."""

    def test_what_is_missing_is_named(self):
        missing = ("no finished run in this folder: %s is missing (a run writes hist2.txt, "
                   "arcvals1.txt and arcvals2.txt)")
        cases = [
            ("no run", None, missing % "hist2.txt"),
            ("no revisions report", lambda d: os.remove(os.path.join(d, "arcvals2.txt")),
             missing % "arcvals2.txt"),
            ("report cut short",
             lambda d: write_bytes(os.path.join(d, "arcvals2.txt"),
                                   read_bytes(os.path.join(d, "arcvals2.txt"))[:-1]),
             "no finished run in this folder: arcvals2.txt has no end mark, so the run "
             "that wrote it did not finish (a run writes hist2.txt, arcvals1.txt and "
             "arcvals2.txt)"),
        ]
        for name, damage, message in cases:
            with self.subTest(name):
                folder = scratch_folder(self)
                make_sample(folder)
                if damage:
                    self.assertEqual(run_program(folder, SAMPLE_KEYS).returncode, 0)
                    damage(folder)
                before = folder_bytes(folder)
                done = export(folder)
                self.assertEqual((done.returncode, done.stdout, done.stderr),
                                 (1, b"", ("zephranol: %s\n" % message).encode()))
                self.assertEqual(folder_bytes(folder), before)

    def test_network_of_a_later_run_that_stopped(self):
        # A run with the other direction stopped after writing hist2.txt: the
        # reports still hold the earlier run's values.
        folder = scratch_folder(self)
        make_sample(folder)
        self.assertEqual(run_program(folder, b" 8\n4\n5\nc\n ").returncode, 0)
        codification = read_bytes(os.path.join(folder, "hist2.txt"))
        self.assertEqual(run_program(folder, SAMPLE_KEYS).returncode, 0)
        write_bytes(os.path.join(folder, "hist2.txt"), codification)
        done = export(folder)
        self.assertEqual(done.returncode, 1)
        self.assertIn(b"are not the files of one finished run: the arc 2 1 has ", done.stderr)
        self.assertIn(b"run the program again", done.stderr)
        self.assertFalse(os.path.exists(os.path.join(folder, "citations.csv")))


if __name__ == "__main__":
    unittest.main()
