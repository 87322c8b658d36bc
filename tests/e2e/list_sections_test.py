"""Networks whose links are Pajek list sections (*Arcslist, *Edgeslist):
a run stops where it would read them as arcs, with status 1, an error that
names the form and the converter, and no value in hist2.txt, however
--on-error answers; --check names the form (and the other network findings
that point to the converter: arcs mostly from a lower to a higher number,
arcs to papers without a matrix, and matrices whose fields are named
otherwise); --export and --draw name it in a hist2.txt an earlier version
wrote. A network in the form a run reads runs as before."""
import os
import subprocess
import unittest

from support import (BINARY, SAMPLE_KEYS, crlf_lines, make_sample, read_bytes, run_program,
                     scratch_folder, write_bytes, write_matrix)

SAMPLE_ARCS = [(2, 1), (3, 1), (3, 2), (4, 1), (4, 3), (5, 2), (5, 4), (6, 3), (6, 5), (7, 1),
               (7, 4), (7, 6), (8, 2), (8, 5), (8, 7)]
VERTICES = [b"*Vertices 8"] + [b'%d "NODE %d"' % (n, n) for n in range(1, 9)]
CONVERT = b"zephranol --network FILE"


def as_lists(arcs):
    """Each citing node followed by every node it cites."""
    cited = {}
    for citing, target in arcs:
        cited.setdefault(citing, []).append(target)
    return [b" ".join(b"%d" % n for n in [citing] + targets)
            for citing, targets in sorted(cited.items())]


def list_network(header, arcs=SAMPLE_ARCS, before=()):
    return crlf_lines(VERTICES + list(before) + [header] + as_lists(arcs))


def write_network(folder, data):
    write_bytes(os.path.join(folder, "histcite.net"), data)


def run_with(folder, args, keys=b""):
    return subprocess.run([BINARY] + list(args), cwd=folder, input=keys, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=120)


ANSWERS = ["--matrices", "8", "--rows", "4", "--columns", "5", "--direction", "d"]


class RunRefusesListSections(unittest.TestCase):
    # (what, network, line of the list header, header as written)
    CASES = [
        ("*Arcslist", list_network(b"*Arcslist"), 10, b"*Arcslist"),
        ("*arcslist in small letters, LF",
         list_network(b"*arcslist").replace(b"\r\n", b"\n"), 10, b"*arcslist"),
        ("*Edgeslist after the arcs",
         crlf_lines(VERTICES + [b"*Arcs", b"2 1", b"*Edgeslist", b"3 1 2"]), 12, b"*Edgeslist"),
    ]

    def test_the_run_stops_before_any_value(self):
        for what, network, line, header in self.CASES:
            for how in (["--on-error", "default"], ["--on-error", "quit"], None):
                with self.subTest(what=what, how=how):
                    folder = scratch_folder(self)
                    make_sample(folder)
                    write_network(folder, network)
                    if how is None:  # answered by a key, as typed
                        run = run_program(folder, SAMPLE_KEYS + b"q")
                    else:
                        run = run_with(folder, ANSWERS + how)
                    self.assertEqual(run.returncode, 1, run.stderr)
                    message = (b"Error SDF/1020  histcite.net line %d opens a list section, %s "
                               b"(a node, then every node it links to); a run reads arcs only "
                               b"after *Arcs, one arc \"citing cited\" a line; convert the "
                               b"network with: zephranol --network FILE" % (line, header))
                    # The dialog breaks its lines at each "; ".
                    self.assertIn(message.replace(b"; ", b"\r\n ") + b" (Quit) q", run.stdout)
                    self.assertTrue(run.stderr.startswith(b"\r\n" + message + b"\r\nCalled from"),
                                    run.stderr)
                    self.assertFalse(os.path.exists(os.path.join(folder, "hist2.txt")))
                    # The tables before the network phase are written.
                    self.assertTrue(os.path.exists(os.path.join(folder, "post.dbf")))

    def test_the_form_a_run_reads_runs_as_before(self):
        # The same arcs one a line, and a list section a run never reads
        # arcs from (before the arcs line): the sample's hist2.txt values.
        arcs = [b"%d %d" % arc for arc in SAMPLE_ARCS]
        reference = scratch_folder(self)
        make_sample(reference)
        write_network(reference, crlf_lines(VERTICES + [b"*Arcs"] + arcs))
        self.assertEqual(run_program(reference, SAMPLE_KEYS).returncode, 0)
        expected = read_bytes(os.path.join(reference, "hist2.txt"))
        folder = scratch_folder(self)
        make_sample(folder)
        write_network(folder, crlf_lines(VERTICES + [b"*Edgeslist", b"1 2", b"*Arcs"] + arcs))
        run = run_program(folder, SAMPLE_KEYS)
        self.assertEqual((run.returncode, run.stderr), (0, b""))
        self.assertEqual(read_bytes(os.path.join(folder, "hist2.txt")),
                         expected.replace(b'8 "NODE 8"\r\n', b'8 "NODE 8"\r\n*Edgeslist\r\n1 2\r\n'))


def check(folder, *options):
    run = subprocess.run([BINARY, "--check", *options], cwd=folder, stdin=subprocess.DEVNULL,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    return run.returncode, run.stdout.decode("latin-1")


class CheckNamesTheForm(unittest.TestCase):
    def test_findings_that_point_to_the_converter(self):
        reversed_arcs = [(b, a) for a, b in SAMPLE_ARCS]
        cases = [
            ("a list section", lambda d: write_network(d, list_network(b"*Arcslist")),
             ['histcite.net line 10: "*Arcslist" opens a list section (each line a node, then '
              'every node it links to), which a run cannot read arcs from: it stops there with '
              '"Error SDF/1020" and writes no value; convert the network with zephranol '
              '--network FILE'], ["third item"]),
            ("a list section and no arcs line",
             lambda d: write_network(d, crlf_lines(VERTICES + [b"*Edgeslist"] +
                                                   as_lists(SAMPLE_ARCS))),
             ["histcite.net: no line holds *Arcs: a run puts a value on no arc; the links are in "
              "the list section of line 10"], []),
            ("arcs from the cited paper",
             lambda d: write_network(d, crlf_lines(VERTICES + [b"*Arcs"] +
                                                   [b"%d %d" % a for a in reversed_arcs])),
             ["histcite.net: 15 of 15 arcs run from a lower to a higher number: the network "
              "probably points from the cited to the citing paper"], []),
            ("arcs to papers without a matrix",
             lambda d: write_network(d, crlf_lines(VERTICES + [b"*Arcs", b"2 1", b"12 3"])),
             ['histcite.net line 12: the arc "12 3" comes from node 12, which has no matrix (a '
              'run has 8): a run gives it the value 0, which reads as two identical papers; add '
              'a matrix for every node, or keep only as many papers as there are matrices: '
              'zephranol --network FILE --top 8 (the 8 most cited) or --keep FILE'], []),
            ("fields named otherwise",
             lambda d: write_matrix(os.path.join(d, "Matr2.dbf"),
                                    [[1, 2, 3, 4, 5]] * 4, name="X%d"),
             ["Matr2.dbf field 1: named X1, where Matr1.dbf has COUNT1 (and 4 more fields named "
              "otherwise): a run takes the columns by position, not by name"], []),
        ]
        for what, change, lines, absent in cases:
            with self.subTest(what):
                folder = scratch_folder(self)
                make_sample(folder)
                change(folder)
                status, out = check(folder)
                self.assertEqual(status, 1, out)
                for line in lines:
                    self.assertTrue(any(l.startswith(line) for l in out.splitlines()), out)
                for text in absent:
                    self.assertNotIn(text, out)
                self.assertTrue(out.splitlines()[-1].startswith("Answers that fit: "), out)

    def test_many_arcs_counted_with_their_share(self):
        folder = scratch_folder(self)
        make_sample(folder)
        # Every arc forward in the numbers but one.
        arcs = [(a, b) for a in range(1, 9) for b in range(1, 9) if a != b]
        forward = [(a, b) for a, b in arcs if a < b]
        write_network(folder, crlf_lines(VERTICES + [b"*Arcs"] +
                                         [b"%d %d" % a for a in forward + [(8, 1)]]))
        status, out = check(folder)
        self.assertIn("histcite.net: 28 of 29 arcs run from a lower to a higher number", out)
        self.assertEqual(status, 1)


class ResultsNameTheForm(unittest.TestCase):
    """A hist2.txt whose arcs line is a list section, as an earlier version
    wrote it."""

    def finished_run_with_a_list(self):
        folder = scratch_folder(self)
        make_sample(folder)
        self.assertEqual(run_program(folder, SAMPLE_KEYS).returncode, 0)
        path = os.path.join(folder, "hist2.txt")
        data = read_bytes(path)
        self.assertIn(b"\r\n*Arcs\r\n", data)
        write_bytes(path, data.replace(b"\r\n*Arcs\r\n", b"\r\n*arcslist\r\n"))
        return folder

    def test_export_and_draw_name_the_list_section(self):
        folder = self.finished_run_with_a_list()
        for option in ("--export", "--draw"):
            with self.subTest(option):
                run = run_with(folder, [option])
                if option == "--draw" and b"built without" in run.stderr:
                    continue
                self.assertEqual(run.returncode, 1)
                self.assertTrue(run.stderr.startswith(
                    b"zephranol: hist2.txt holds its arcs as a list section, *arcslist (a node, "
                    b"then every node it links to)"), run.stderr)
                self.assertIn(CONVERT, run.stderr)
                self.assertNotIn(b"not the files of one finished run", run.stderr)
                for name in ("citations.csv", "citations.graphml", "historiograph.svg"):
                    self.assertFalse(os.path.exists(os.path.join(folder, name)), name)


if __name__ == "__main__":
    unittest.main()
