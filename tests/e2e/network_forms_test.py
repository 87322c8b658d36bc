"""The sample run on the forms in which network tools and other systems hand
over the same inputs: a network with LF line ends, with its section headers
in small letters, saved by Pajek in right-aligned columns, with arcs
separated by tabs, written by networkx, and matrices and network under
names in other capitals. Each run must give the files of the run on the
sample as HistCite and a spreadsheet write it (CR LF, exact names) in every
value.

What may differ, and only that: the header lines of the reports and of
hist2.txt are the network's own lines, so they keep their own bytes
(`*arcs`, Pajek's columns); an arc line of hist2.txt keeps its own spacing,
tabs and weight in front of the value. The bodies of arcvals1.txt and
arcvals2.txt and the table triangle.dbf are the same bytes."""
import os
import re
import unittest

from support import (SAMPLE_KEYS, make_sample, read_bytes, run_program, scratch_folder,
                     without_date, write_bytes)

try:
    import networkx
except ImportError:
    networkx = None

ARCS_HEADER = re.compile(rb"\*arcs", re.I)
REPORT_HEADER_END = re.compile(rb"\*arc", re.I)


def network_path(folder):
    return os.path.join(folder, "histcite.net")


def network_lines(folder):
    """The sample network's lines, without their CR LF."""
    return read_bytes(network_path(folder)).split(b"\r\n")[:-1]


def rewrite_network(folder, line_end=b"\r\n", vertex=None, arc=None, header=None):
    """The sample network again, each part rewritten by its function."""
    lines = network_lines(folder)
    arcs_at = next(i for i, line in enumerate(lines) if line == b"*Arcs")
    out = []
    for i, line in enumerate(lines):
        if i in (0, arcs_at):
            out.append(header(line) if header else line)
        elif i < arcs_at:
            out.append(vertex(line) if vertex else line)
        else:
            out.append(arc(line) if arc else line)
    write_bytes(network_path(folder), b"".join(line + line_end for line in out))


def lf_line_ends(folder):
    rewrite_network(folder, line_end=b"\n")


def small_headers(folder):
    rewrite_network(folder, header=bytes.lower)


def pajek_columns(folder):
    """As Pajek saves a network: numbers right-aligned in columns of eight,
    an arc weight of 1."""
    def vertex(line):
        number, label = line.split(b" ", 1)
        return b"%8d %s" % (int(number), label)

    def arc(line):
        citing, cited = line.split(b" ")
        return b"%8d%8d%8d" % (int(citing), int(cited), 1)
    rewrite_network(folder, vertex=vertex, arc=arc,
                    header=lambda line: line.replace(b" ", b"       ") if b"Vert" in line else line)


def tab_separated(folder):
    rewrite_network(folder, arc=lambda line: line.replace(b" ", b"\t"))


def networkx_written(folder):
    """The sample network as networkx writes it (LF, `*vertices`, `*arcs`,
    a weight of 1.0 on each arc)."""
    lines = network_lines(folder)
    arcs_at = lines.index(b"*Arcs")
    graph = networkx.DiGraph()
    for line in lines[1:arcs_at]:
        number, label = line.split(b" ", 1)
        graph.add_node(int(number), label=label.strip(b'"').decode("ascii"))
    for line in lines[arcs_at + 1:]:
        graph.add_edge(*(int(n) for n in line.split(b" ")))
    networkx.write_pajek(graph, network_path(folder))


def matrices_in_capitals(folder):
    for name in os.listdir(folder):
        if name.startswith("Matr"):
            upper = name.upper() if name < "Matr5" else name.lower()
            os.rename(os.path.join(folder, name), os.path.join(folder, upper))


def network_in_capitals(folder):
    os.rename(network_path(folder), os.path.join(folder, "HISTCITE.NET"))


FORMS = [
    ("LF line ends", lf_line_ends),
    ("*arcs and *vertices in small letters", small_headers),
    ("Pajek's right-aligned columns with weights", pajek_columns),
    ("tab-separated arcs", tab_separated),
    ("matrices as MATR1.DBF ... matr8.dbf", matrices_in_capitals),
    ("network as HISTCITE.NET", network_in_capitals),
]
if networkx is not None:
    FORMS.append(("written by networkx", networkx_written))

REPORTS = ("arcvals1.txt", "arcvals2.txt")


def report_body(data):
    """A report after its header (the network's lines up to the first one
    holding *Arc in any capitals)."""
    lines = data.split(b"\r\n")
    end = next((i for i, line in enumerate(lines) if REPORT_HEADER_END.search(line)), None)
    return None if end is None else lines[end + 1:]


def weighted_arcs(data):
    """hist2.txt's arcs: (citing, cited, value) of each line after the arcs
    header, read as network tools read them (blanks and tabs between items,
    the value last)."""
    lines = data.rstrip(b"\x1a").split(b"\r\n")
    start = next((i for i, line in enumerate(lines) if ARCS_HEADER.search(line)), None)
    if start is None:
        return None, []
    arcs = []
    for line in lines[start + 1:]:
        items = line.split()
        arcs.append((int(items[0]), int(items[1]), items[-1]))
    return start, arcs


class NetworkForms(unittest.TestCase):
    def run_sample(self, change=None):
        folder = scratch_folder(self)
        make_sample(folder)
        if change:
            change(folder)
        inputs = {name: read_bytes(os.path.join(folder, name)) for name in os.listdir(folder)}
        result = run_program(folder, SAMPLE_KEYS)
        self.assertEqual(result.returncode, 0, result.stdout[-400:])
        self.assertEqual(result.stderr, b"")
        # The inputs are read under the names they have; the outputs keep
        # their own names.
        for name, data in inputs.items():
            self.assertEqual(read_bytes(os.path.join(folder, name)), data, name)
        files = {name: read_bytes(os.path.join(folder, name))
                 for name in ("hist2.txt", "triangle.dbf") + REPORTS}
        return files

    def test_every_form_gives_the_values_of_the_crlf_sample(self):
        reference = self.run_sample()
        header_lines, arcs = weighted_arcs(reference["hist2.txt"])
        self.assertEqual(len(arcs), 15)
        self.assertTrue(all(value != b"0.00000000" for _, _, value in arcs))
        self.assertGreater(len(report_body(reference["arcvals2.txt"])), 1)  # revisions too
        for what, change in FORMS:
            with self.subTest(what):
                files = self.run_sample(change)
                self.assertEqual(weighted_arcs(files["hist2.txt"]), (header_lines, arcs))
                self.assertEqual(without_date(files["triangle.dbf"]),
                                 without_date(reference["triangle.dbf"]))
                for report in REPORTS:
                    self.assertEqual(report_body(files[report]),
                                     report_body(reference[report]), report)

    def test_bytes_kept_from_the_network(self):
        """Where a form differs, hist2.txt and the report headers keep the
        network's own bytes, each arc line followed by one space and its
        value."""
        reference = self.run_sample()
        _, arcs = weighted_arcs(reference["hist2.txt"])
        files = self.run_sample(pajek_columns)
        hist2 = files["hist2.txt"].split(b"\r\n")
        self.assertIn(b"*Vertices       8", hist2)
        self.assertIn(b"       2       1       1 " + arcs[0][2], hist2)
        self.assertTrue(files["arcvals1.txt"].startswith(b"\r\n*Vertices       8\r\n       1 \""))
        files = self.run_sample(tab_separated)
        self.assertIn(b"2\t1  " + arcs[0][2], files["hist2.txt"].split(b"\r\n"))
        files = self.run_sample(small_headers)
        self.assertIn(b"\r\n*arcs\r\n1     1     0.00000000 c Green\r\n", files["arcvals1.txt"])


if __name__ == "__main__":
    unittest.main()
