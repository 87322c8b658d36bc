"""zephranol --draw: the historiograph of a finished run, read back by an
XML parser (every paper and arc of the network, the revised arcs red and
dotted with their intermediate paper, the values in the hover titles, the
rows in time) and rendered to a picture by a headless browser; a folder
without a finished run refused in plain words. The expected arcs and values
are read here from the run's Pajek files themselves."""
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

from support import BINARY, SAMPLE_KEYS, make_sample, run_program, scratch_folder, write_bytes

SVG = "{http://www.w3.org/2000/svg}"
CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")
TIMEOUT = 120


def help_text():
    return subprocess.run([BINARY, "--help"], stdout=subprocess.PIPE, check=True).stdout.decode()


DRAWING_BUILT = "not in this build" not in help_text()


def draw(folder, *args):
    return subprocess.run([BINARY, "--draw", *args], cwd=folder, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=TIMEOUT)


def finished_run(test, network=None):
    """A folder with the sample run through, its network replaced first when
    one is given."""
    folder = scratch_folder(test)
    make_sample(folder)
    if network is not None:
        write_bytes(os.path.join(folder, "histcite.net"), network)
    result = run_program(folder, SAMPLE_KEYS)
    test.assertEqual(result.returncode, 0, result.stderr)
    return folder


def pajek_lines(path):
    """The lines after the first *Arcs line, split into items."""
    with open(path, "rb") as f:
        lines = f.read().rstrip(b"\x1a").decode("latin-1").splitlines()
    start = next(i for i, line in enumerate(lines) if line.strip().lower().startswith("*arcs"))
    return [line.split() for line in lines[start + 1:] if line.strip()]


def expected_arcs(folder):
    """(citing, cited) -> value from hist2.txt; (citing, cited) -> (via, first
    leg, second leg) for every revised transition of arcvals2.txt."""
    values = {(int(i[0]), int(i[1])): i[-1] for i in pajek_lines(os.path.join(folder, "hist2.txt"))}
    legs = pajek_lines(os.path.join(folder, "arcvals2.txt"))
    revised = {}
    for first, second, replaced in zip(legs[0::3], legs[1::3], legs[2::3]):
        revised[(int(replaced[0]), int(replaced[1]))] = (int(first[1]), first[2], second[2])
    return values, revised


def groups(root, kind):
    """id -> group element of every group whose class holds `kind`."""
    return {g.get("id"): g for g in root.iter(SVG + "g") if kind in g.get("class", "").split()}


def title(group):
    return group.find(SVG + "title").text


def folder_digest(folder):
    digest = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            digest[name] = hashlib.sha256(f.read()).hexdigest()
    return digest


@unittest.skipUnless(DRAWING_BUILT, "built without Graphviz's library")
class DrawSample(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp()
        make_sample(cls.folder)
        result = run_program(cls.folder, SAMPLE_KEYS)
        assert result.returncode == 0, result.stderr
        cls.before = folder_digest(cls.folder)
        cls.drawn = draw(cls.folder)
        cls.path = os.path.join(cls.folder, "historiograph.svg")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def root(self):
        return ET.parse(self.path).getroot()

    def test_written_and_said(self):
        self.assertEqual(self.drawn.returncode, 0, self.drawn.stderr)
        self.assertEqual(self.drawn.stderr, b"")
        self.assertEqual(self.drawn.stdout,
                         b"historiograph.svg: 8 papers, 15 arcs, 2 of them revised, 1998 to 2005\n")
        # The run's files are read, not changed.
        after = folder_digest(self.folder)
        del after["historiograph.svg"]
        self.assertEqual(after, self.before)

    def test_every_paper_with_its_label(self):
        with open(os.path.join(self.folder, "histcite.net"), "rb") as f:
            labels = dict(re.findall(rb'^(\d+) "(.*)"\r?$', f.read(), re.M))
        papers = groups(self.root(), "paper")
        self.assertEqual(set(papers), {"paper%d" % n for n in range(1, 9)})
        for n in range(1, 9):
            g = papers["paper%d" % n]
            self.assertEqual(title(g), "%d: %s" % (n, labels[b"%d" % n].decode()))
            self.assertEqual(g.find(SVG + "text").text, str(n))

    def test_every_arc_with_its_values_revised_ones_red_and_dotted(self):
        values, revised = expected_arcs(self.folder)
        arcs = groups(self.root(), "arc")
        self.assertEqual(len(arcs), len(values))
        seen = set()
        for g in arcs.values():
            m = re.match(r"^(\d+) → (\d+): ([0-9.]+)", title(g))
            self.assertTrue(m, title(g))
            arc = (int(m.group(1)), int(m.group(2)))
            seen.add(arc)
            self.assertEqual(m.group(3), values[arc])
            path = g.find(SVG + "path")
            if arc in revised:
                via, first, second = revised[arc]
                self.assertIn("revised", g.get("class").split())
                self.assertEqual(path.get("stroke"), "red")
                self.assertTrue(path.get("stroke-dasharray"))
                self.assertEqual(g.find(SVG + "text").text, "via %d" % via)
                self.assertIn("revised: via %d (%d → %d: %s, %d → %d: %s)"
                              % (via, arc[0], via, first, via, arc[1], second), title(g))
            else:
                self.assertNotIn("revised", g.get("class").split())
                self.assertNotEqual(path.get("stroke"), "red")
                self.assertIsNone(path.get("stroke-dasharray"))
        self.assertEqual(seen, set(values))
        # The sample has revised arcs of the network, so the red is tested.
        self.assertTrue(set(revised) & set(values))

    def test_rows_run_down_in_time(self):
        root = self.root()
        years = {g.get("id"): float(g.find(SVG + "text").get("y"))
                 for g in groups(root, "year").values()}
        self.assertEqual(sorted(years), ["year%d" % y for y in range(1998, 2006)])
        heights = [years["year%d" % y] for y in range(1998, 2006)]
        self.assertEqual(heights, sorted(heights))
        for n, g in groups(root, "paper").items():
            year = re.search(r", (\d{4}),", title(g)).group(1)
            self.assertAlmostEqual(float(g.find(SVG + "text").get("y")), years["year" + year],
                                   delta=1.0)

    @unittest.skipUnless(CHROMIUM, "no headless browser installed")
    def test_rendered_by_a_browser(self):
        from PIL import Image
        root = self.root()
        # Graphviz gives the size in points; the browser draws 4/3 pixels each.
        width, height = (int(float(root.get(k).rstrip("pt")) * 4 / 3) + 20
                         for k in ("width", "height"))
        profile = scratch_folder(self)
        picture = os.path.join(profile, "historiograph.png")
        # As root the browser runs only without its sandbox.
        subprocess.run([CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu",
                        "--user-data-dir=" + profile, "--screenshot=" + picture,
                        "--window-size=%d,%d" % (width, height), "file://" + self.path],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=TIMEOUT,
                       check=True)
        with Image.open(picture) as image:
            rgb = image.convert("RGB")
            colours = rgb.getcolors(maxcolors=1 << 20)
            self.assertGreater(len(colours), 10)  # lines, circles, text: not blank
            reds = sum(count for count, (r, g, b) in colours if r > 200 and g < 80 and b < 80)
            self.assertGreater(reds, 20)  # the revised arcs


@unittest.skipUnless(DRAWING_BUILT, "built without Graphviz's library")
class DrawLabels(unittest.TestCase):
    def test_quotes_markup_and_bytes_above_127(self):
        labels = [b'O\'NEIL "QUOTED" & <B>, 1998, J DOC',
                  b"M\xdcLLER, 1999, R\xe9SUM\xe9 \x93Q\x94",  # Windows-1252, as HistCite writes
                  b"PLAIN, 2000", b"NO YEAR", b"E, 2001", b"F, 2002", b"G, 2003", b"H, 2004"]
        lines = [b"*Vertices 8"] + [b'%d "%s"' % (n, label) for n, label in enumerate(labels, 1)]
        lines += [b"*Arcs", b"2 1", b"3 2", b"4 1", b"8 3"]
        folder = finished_run(self, b"".join(line + b"\r\n" for line in lines))
        result = draw(folder, "--all")
        self.assertEqual(result.returncode, 0, result.stderr)
        root = ET.parse(os.path.join(folder, "historiograph.svg")).getroot()
        papers = groups(root, "paper")
        self.assertEqual(title(papers["paper1"]), '1: O\'NEIL "QUOTED" & <B>, 1998, J DOC')
        self.assertEqual(title(papers["paper2"]), "2: MÜLLER, 1999, RéSUMé “Q”")
        self.assertEqual(len(groups(root, "arc")), 4)
        # The paper without a year stands in a row of its own, at the end.
        self.assertEqual(sorted(groups(root, "year")),
                         ["year%d" % y for y in (1998, 1999, 2000, 2001, 2002, 2003, 2004)]
                         + ["yearnone"])


class DrawRefused(unittest.TestCase):
    @unittest.skipUnless(DRAWING_BUILT, "built without Graphviz's library")
    def test_no_finished_run(self):
        empty = scratch_folder(self)
        not_run = scratch_folder(self)
        make_sample(not_run)
        for folder in (empty, not_run):
            before = sorted(os.listdir(folder))
            result = draw(folder)
            self.assertEqual(result.returncode, 1)
            self.assertEqual(result.stdout, b"")
            message = result.stderr.decode()
            self.assertTrue(message.startswith("zephranol: "), message)
            self.assertIn("hist2.txt", message)
            self.assertEqual(message.count("\n"), 1, message)
            self.assertEqual(sorted(os.listdir(folder)), before)

    def test_wrong_command_lines(self):
        folder = scratch_folder(self)
        cases = [("--check",), ("--matrices", "8"), ("extra",), ("--csv", "a.csv")]
        for args in cases:
            result = draw(folder, *args)
            self.assertEqual(result.returncode, 2, args)
            self.assertEqual(os.listdir(folder), [])

    def test_help_says_whether_it_draws(self):
        text = help_text()
        self.assertIn("--draw", text)
        if DRAWING_BUILT:
            self.assertIn("historiograph.svg", text)
        else:
            self.assertIn("not in this build", " ".join(text.split()))
            self.assertIn("built without Graphviz's library", " ".join(text.split()))
            result = draw(scratch_folder(self))
            self.assertEqual(result.returncode, 2)
            self.assertIn(b"built without Graphviz's library", result.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:])
