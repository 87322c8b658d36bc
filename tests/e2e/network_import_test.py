"""zephranol --network: one small citation network written in every form
the converter reads (Pajek list and edge forms, a project, a partition of
years beside it, GraphML from networkx and by hand, a CSV edge list with its
papers) must give the histcite.net written by hand in the form a run reads,
and a run on it the same hist2.txt; the selections keep the papers they
name, renumbered; and each refusal says why in one line, with status 1,
leaving the folder as it was."""
import os
import subprocess
import unittest

from support import (BINARY, RUN_TIMEOUT, crlf_lines, read_bytes, scratch_folder, write_bytes,
                     write_matrix)

try:
    import networkx
except ImportError:
    networkx = None

# The papers in time order, as HistCite numbers them: label, year.
PAPERS = [("MILGRAM S", 1967), ("TRAVERS J", 1969), ("KORTE C", 1970), ("KOCHEN M", 1974),
          ("POOL I", 1978), ("KILLWORTH P", 1989)]
# citing -> cited, by those numbers.
ARCS = [(2, 1), (3, 1), (3, 2), (4, 1), (4, 3), (5, 2), (5, 4), (6, 1), (6, 3), (6, 5)]
# The order in which the inputs list the papers (not the time order): the
# input's vertex k is paper INPUT_ORDER[k - 1].
INPUT_ORDER = [4, 1, 6, 2, 5, 3]
VERTEX_OF = {paper: k + 1 for k, paper in enumerate(INPUT_ORDER)}


def expected_net(papers=None, arcs=None):
    """histcite.net as a run reads it, for the papers (numbers of PAPERS)
    kept, renumbered 1.. in their order."""
    papers = papers or list(range(1, len(PAPERS) + 1))
    new = {old: k + 1 for k, old in enumerate(papers)}
    arcs = sorted((new[a], new[b]) for a, b in (arcs or ARCS) if a in new and b in new)
    lines = ["*Vertices %d" % len(papers)]
    lines += ['%d "%s, %d"' % (new[p], *PAPERS[p - 1]) for p in papers]
    return crlf_lines(lines + ["*Arcs"] + ["%d %d" % arc for arc in arcs])


def vertex_lines(with_years=False):
    out = []
    for k, paper in enumerate(INPUT_ORDER):
        label, year = PAPERS[paper - 1]
        out.append('%d "%s"' % (k + 1, "%s, %d" % (label, year) if with_years else label))
    return out


def partition(header=""):
    return header + "*Vertices %d\n" % len(INPUT_ORDER) + "".join(
        "%d\n" % PAPERS[p - 1][1] for p in INPUT_ORDER)


def cited_to_citing_lists():
    """*Arcslist lines from each cited paper to those citing it (the
    direction of the public networks in list form)."""
    out = []
    for k, paper in enumerate(INPUT_ORDER):
        citing = [VERTEX_OF[a] for a, b in ARCS if b == paper]
        if citing:
            out.append(" ".join(str(v) for v in [k + 1] + citing))
    return out


def pajek_list_form(folder):
    write_bytes(os.path.join(folder, "SmallW.net"), crlf_lines(
        ["*Network SmallW", "*Vertices 6"] + vertex_lines() + ["*Arcslist"] + cited_to_citing_lists()))
    write_bytes(os.path.join(folder, "SmallW_year.clu"), partition().encode())
    return ["SmallW.net", "SmallW_year.clu"]


def pajek_arcs_with_weights(folder):
    """Small capitals, LF, weights, years in the labels, citing to cited,
    and one arc twice."""
    lines = ["% written by hand", "*vertices 6"] + vertex_lines(with_years=True) + ["*arcs"]
    lines += ["%d %d 1.5" % (VERTEX_OF[a], VERTEX_OF[b]) for a, b in ARCS + ARCS[:1]]
    write_bytes(os.path.join(folder, "weights.net"), "\n".join(lines).encode() + b"\n")
    return ["weights.net"]


def pajek_edges_with_years_option(folder):
    lines = ["*Vertices 6"] + vertex_lines() + ["*Edges"]
    lines += ["%d %d" % (VERTEX_OF[b], VERTEX_OF[a]) for a, b in ARCS]
    write_bytes(os.path.join(folder, "edges.net"), crlf_lines(lines))
    write_bytes(os.path.join(folder, "years.txt"), partition("*Partition years\n").encode())
    return ["edges.net", "--years", "years.txt"]


def pajek_project(folder):
    lines = ["*Network first", "*Vertices 6"] + vertex_lines() + ["*Arcslist"]
    lines += cited_to_citing_lists()
    lines += ["*Network second", "*Vertices 2", "*Arcs", "1 2"]
    lines += ["*Partition clusters", "*Vertices 6"] + ["1"] * 6
    lines += ["*Vector years", "*Vertices 6"] + ["%d.0000" % PAPERS[p - 1][1] for p in INPUT_ORDER]
    write_bytes(os.path.join(folder, "project.paj"), b"\xef\xbb\xbf" + crlf_lines(lines))
    return ["project.paj"]


def graphml_by_networkx(folder):
    graph = networkx.DiGraph()
    for paper in INPUT_ORDER:
        label, year = PAPERS[paper - 1]
        graph.add_node(VERTEX_OF[paper] * 10, label=label, year=year)
    for a, b in ARCS:
        graph.add_edge(VERTEX_OF[b] * 10, VERTEX_OF[a] * 10)
    networkx.write_graphml(graph, os.path.join(folder, "smallw.xml"))
    return ["smallw.xml"]


def graphml_undirected_by_hand(folder):
    nodes = "".join(
        '<node id="n%d"><data key="title">%s</data><data key="pubyear">%d-01-01</data></node>\n'
        % (VERTEX_OF[p], *PAPERS[p - 1]) for p in INPUT_ORDER)
    edges = "".join('<edge source="n%d" target="n%d"/>\n' % (VERTEX_OF[b], VERTEX_OF[a])
                    for a, b in ARCS)
    text = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<graphml xmlns="http://graphml.graphdrawing.org/xmlns">\n'
            '<key attr.name="title" attr.type="string" for="node" id="title"/>\n'
            '<key attr.name="pubyear" attr.type="string" for="node" id="pubyear"/>\n'
            '<graph edgedefault="undirected">\n' + nodes + edges + "</graph>\n</graphml>\n")
    write_bytes(os.path.join(folder, "gephi.graphml"), text.encode())
    return ["gephi.graphml"]


def csv_edge_list(folder):
    rows = ["Source,Target"] + ["W%d,W%d" % (VERTEX_OF[a], VERTEX_OF[b]) for a, b in ARCS]
    write_bytes(os.path.join(folder, "edges.csv"), ("\r\n".join(rows) + "\r\n").encode())
    papers = ["id;title;year"] + ["W%d;%s;%d" % (VERTEX_OF[p], *PAPERS[p - 1]) for p in INPUT_ORDER]
    write_bytes(os.path.join(folder, "works.csv"), ("\n".join(papers) + "\n").encode())
    return ["edges.csv", "--papers", "works.csv"]


FORMS = [pajek_list_form, pajek_arcs_with_weights, pajek_edges_with_years_option, pajek_project,
         graphml_undirected_by_hand, csv_edge_list]
if networkx is not None:
    FORMS.append(graphml_by_networkx)


def zephranol(folder, *args):
    return subprocess.run([BINARY] + list(args), cwd=folder, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, timeout=RUN_TIMEOUT)


def write_matrices(folder, count):
    for n in range(1, count + 1):
        write_matrix(os.path.join(folder, "Matr%d.dbf" % n),
                     [[(n * 7 + r * 3 + c * 5) % 11 + 1 for c in range(4)] for r in range(3)])


def run_hist2(folder, count):
    write_matrices(folder, count)
    run = zephranol(folder, "--matrices", str(count), "--rows", "3", "--columns", "4",
                    "--direction", "D", "--on-error", "quit")
    assert run.returncode == 0, run.stderr
    return read_bytes(os.path.join(folder, "hist2.txt"))


class EveryFormGivesTheSameNetwork(unittest.TestCase):
    def test_each_form_gives_the_hand_written_network_and_the_same_run(self):
        reference = scratch_folder(self)
        write_bytes(os.path.join(reference, "histcite.net"), expected_net())
        hist2 = run_hist2(reference, len(PAPERS))
        for form in FORMS:
            with self.subTest(form=form.__name__):
                folder = scratch_folder(self)
                args = form(folder)
                run = zephranol(folder, "--network", *args)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(run.stderr, b"")
                self.assertEqual(read_bytes(os.path.join(folder, "histcite.net")), expected_net())
                last = run.stdout.decode().splitlines()[-1]
                self.assertRegex(last, r"^histcite\.net: 6 papers, 10 arcs, 1967-1989, from ")
                self.assertEqual(run_hist2(folder, len(PAPERS)), hist2)

    def test_closing_line_and_papers_csv(self):
        folder = scratch_folder(self)
        pajek_list_form(folder)
        run = zephranol(folder, "--network", "SmallW.net", "SmallW_year.clu")
        self.assertEqual(run.stdout.decode().splitlines()[-1],
                         "histcite.net: 6 papers, 10 arcs, 1967-1989, from SmallW.net and "
                         "SmallW_year.clu (*Arcslist, arcs reversed)")
        self.assertIn("10 of 10 arcs between papers of different years ran from the earlier paper to the later", run.stdout.decode())
        rows = read_bytes(os.path.join(folder, "papers.csv")).decode().split("\r\n")
        self.assertEqual(rows[0], "number,id,label,year,citations_kept,citations_input")
        # Paper 1 (MILGRAM S) is the input's vertex 2, cited four times.
        self.assertEqual(rows[1], '1,2,"MILGRAM S, 1967",1967,4,4')
        self.assertEqual(len(rows), 8)

    def test_weights_and_repeats_are_named(self):
        folder = scratch_folder(self)
        pajek_arcs_with_weights(folder)
        run = zephranol(folder, "--network", "weights.net")
        out = run.stdout.decode()
        self.assertIn("weights.net: link weights and attributes ignored\n", out)
        self.assertTrue(out.endswith("(*Arcs, 1 repeated arc dropped)\n"), out)

    def test_as_is_keeps_the_direction(self):
        folder = scratch_folder(self)
        pajek_list_form(folder)
        run = zephranol(folder, "--network", "--as-is", "SmallW.net", "--years", "SmallW_year.clu")
        self.assertEqual(run.returncode, 0, run.stderr)
        expected = expected_net(arcs=[(b, a) for a, b in ARCS])
        self.assertEqual(read_bytes(os.path.join(folder, "histcite.net")), expected)

    @unittest.skipIf(networkx is None, "networkx is not installed")
    def test_networkx_reads_the_written_network(self):
        folder = scratch_folder(self)
        pajek_project(folder)
        zephranol(folder, "--network", "project.paj")
        graph = networkx.read_pajek(os.path.join(folder, "histcite.net"))
        self.assertEqual(graph.number_of_nodes(), 6)
        # networkx names the nodes by their labels.
        number = {"%s, %d" % paper: n + 1 for n, paper in enumerate(PAPERS)}
        self.assertEqual(sorted((number[a], number[b]) for a, b, _ in graph.edges), sorted(ARCS))


class Selections(unittest.TestCase):
    def check(self, args, papers, extra=()):
        folder = scratch_folder(self)
        pajek_list_form(folder)
        for name, text in extra:
            write_bytes(os.path.join(folder, name), text)
        run = zephranol(folder, "--network", "SmallW.net", "SmallW_year.clu", *args)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(read_bytes(os.path.join(folder, "histcite.net")), expected_net(papers))
        return run.stdout.decode().splitlines()[-1]

    def test_top_years_and_keep(self):
        # Cited 4, 2 and 2 times: papers 1, 2 and 3 (ties by the earlier year).
        last = self.check(["--top", "3"], [1, 2, 3])
        self.assertTrue(last.endswith(", 3 of 6 papers kept by --top 3)"), last)
        self.check(["--years", "1969-1974"], [2, 3, 4])
        # Ids are the input's vertex numbers.
        keep = "\n".join(str(VERTEX_OF[p]) for p in (5, 1, 6)).encode() + b"\n"
        self.check(["--keep", "keep.txt"], [1, 5, 6], [("keep.txt", keep)])

    def test_size_limit(self):
        folder = scratch_folder(self)
        lines = ["*Vertices 2047", "*Arcs"] + ["%d %d" % (n + 1, n) for n in range(1, 2047)]
        write_bytes(os.path.join(folder, "big.net"), crlf_lines(lines))
        run = zephranol(folder, "--network", "big.net")
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stderr.decode(),
                         "zephranol: big.net: 2,047 papers, more than the 2,046 a run can hold "
                         "(a field of iij.dbf for each); choose them with --top N (the most "
                         "cited), --years A-B or --keep FILE (ids one a line)\n")
        self.assertEqual(sorted(os.listdir(folder)), ["big.net"])
        run = zephranol(folder, "--network", "big.net", "--top", "2046")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertTrue(read_bytes(os.path.join(folder, "histcite.net")).startswith(
            b"*Vertices 2046\r\n"))


class Refusals(unittest.TestCase):
    def test_existing_files_are_replaced_only_with_force(self):
        folder = scratch_folder(self)
        pajek_list_form(folder)
        write_bytes(os.path.join(folder, "histcite.net"), b"mine")
        run = zephranol(folder, "--network", "SmallW.net", "SmallW_year.clu")
        self.assertEqual((run.returncode, run.stdout), (1, b""))
        self.assertEqual(run.stderr, b"zephranol: histcite.net exists already; --force replaces it\n")
        self.assertEqual(read_bytes(os.path.join(folder, "histcite.net")), b"mine")
        self.assertFalse(os.path.exists(os.path.join(folder, "papers.csv")))
        run = zephranol(folder, "--network", "--force", "SmallW.net", "SmallW_year.clu")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(read_bytes(os.path.join(folder, "histcite.net")), expected_net())
        self.assertEqual(sorted(n for n in os.listdir(folder) if n.startswith(".")), [])

    def test_bad_inputs(self):
        cases = [
            ("undeclared vertex", b"*Vertices 2\r\n*Arcs\r\n1 3\r\n",
             "zephranol: in.net: line 3: a link to vertex 3, which *Vertices 2 does not declare\n"),
            ("unknown form", b"1 2\n2 3\n",
             "zephranol: in.net: not a network --network reads (a Pajek network or project, "
             "GraphML, a CSV edge list with citing and cited columns) nor an export of records "
             "(Web of Science's plain text or tab-delimited, Scopus's CSV)\n"),
            ("control bytes shown escaped", b"*Vertices 2\n*Arcs\n1 \x1b[2J\n",
             "zephranol: in.net: line 3: not a vertex number: '\\x1B[2J'\n"),
            ("a partition alone", b"*Vertices 2\n1990\n1991\n",
             "zephranol: in.net: a Pajek partition, not a network: give the network too\n"),
            ("bad XML", b"<graphml><graph><node id='a'></graph>",
             "zephranol: in.net: line 1: mismatched tag\n"),
        ]
        for what, data, message in cases:
            with self.subTest(what):
                folder = scratch_folder(self)
                write_bytes(os.path.join(folder, "in.net"), data)
                run = zephranol(folder, "--network", "in.net")
                self.assertEqual((run.returncode, run.stderr.decode()), (1, message))
                self.assertEqual(os.listdir(folder), ["in.net"])

    def test_unreadable_and_mismatched_files(self):
        folder = scratch_folder(self)
        pajek_list_form(folder)
        run = zephranol(folder, "--network", "missing.net")
        self.assertEqual(run.stderr, b"zephranol: missing.net: cannot be read: No such file or directory\n")
        os.mkdir(os.path.join(folder, "dir.net"))
        run = zephranol(folder, "--network", "dir.net")
        self.assertEqual(run.stderr, b"zephranol: dir.net: cannot be read: Is a directory\n")
        write_bytes(os.path.join(folder, "short.clu"), b"*Vertices 2\n1990\n1991\n")
        run = zephranol(folder, "--network", "SmallW.net", "--years", "short.clu")
        self.assertEqual(run.stderr, b"zephranol: short.clu: 2 values for the 6 papers of SmallW.net\n")
        run = zephranol(folder, "--network", "SmallW.net", "--years", "SmallW.net")
        self.assertEqual(run.stderr, b"zephranol: SmallW.net: a Pajek network, not a Pajek "
                                     b"partition as --years takes\n")
        self.assertEqual(run.returncode, 1)

    def test_options_of_network_alone_are_a_usage_error(self):
        folder = scratch_folder(self)
        for args, message in [(["--top", "5"], "--top: only with --network or --draw"),
                              (["--as-is"], "--as-is: only with --network"),
                              (["--network"], "--network: no network file named"),
                              (["--network", "a.net", "--check"],
                               "--network: cannot be combined with --check"),
                              (["--network", "a.net", "--matrices", "3"],
                               "--network: cannot be combined with --matrices")]:
            with self.subTest(args=args):
                run = zephranol(folder, *args)
                self.assertEqual(run.returncode, 2)
                self.assertEqual(run.stderr.decode(),
                                 "zephranol: %s\nTry 'zephranol --help'.\n" % message)


if __name__ == "__main__":
    unittest.main()
