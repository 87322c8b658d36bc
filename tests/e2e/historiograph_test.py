"""zephranol --draw on citation networks of 50, 100, 396 and 1,024 papers,
made here as citation networks grow (papers in time order, each citing a
few earlier ones, the much cited more often) and run through the program:
the picture's geometry read back from the SVG itself (no arc passes through
the circle of a paper it does not join, the shape, the smallest text, every
drawn paper in the table, every drawn arc with its value and its colour on
the legend's scale), the papers chosen (the most cited within the network,
--top, --all) and the caption, PDF and PNG read back by pdftoppm and PIL,
and the 1,024-paper picture rendered by a headless browser."""
import math
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET

from support import BINARY, crlf_lines, poll_until, run_program, write_matrix

SVG = "{http://www.w3.org/2000/svg}"
CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")
PDFTOPPM = shutil.which("pdftoppm")
TIMEOUT = 600
PIXELS_PER_POINT = 4 / 3  # a browser draws 96 pixels to the inch, SVG's points are 72

SURNAMES = ["SMITH", "HARWOOD", "VANCE", "OKAFOR", "WHITE", "LINDQVIST", "MORENO", "TANAKA",
            "FISCHER", "NOVAK", "ABARA", "QUINN", "DUVAL", "HOLM", "VAN DIJK", "BRANDT"]
JOURNALS = ["J AM SOC INFORM SCI", "SCIENTOMETRICS", "J DOC", "RES POLICY", "SCIENCE",
            "INFORM PROCESS MANAG", "AM DOC", "NATURE"]


def help_text():
    return subprocess.run([BINARY, "--help"], stdout=subprocess.PIPE, check=True).stdout.decode()


DRAWING_BUILT = "not in this build" not in help_text()


def citation_network(papers, per_paper=3.0, seed=7):
    """Labels as HistCite writes them and arcs (citing, cited): papers
    numbered in time order over 1960-2000, each citing about `per_paper`
    earlier ones, chosen in proportion to the citations they have."""
    rnd = random.Random(seed)
    years = sorted(rnd.randint(1960, 2000) for _ in range(papers))
    labels, arcs, cited = [], [], [0] * (papers + 1)
    for n in range(1, papers + 1):
        labels.append("%s %s, %d, %s, V%d, P%d" % (
            rnd.choice(SURNAMES), chr(65 + rnd.randrange(26)), years[n - 1],
            rnd.choice(JOURNALS), rnd.randint(1, 60), rnd.randint(1, 900)))
        earlier = [m for m in range(1, n) if years[m - 1] < years[n - 1]]
        k = min(len(earlier), int(rnd.expovariate(1 / per_paper) + 0.5))
        chosen = set()
        while len(chosen) < k:
            chosen.add(rnd.choices(earlier, [cited[m] + 1 for m in earlier])[0])
        for m in sorted(chosen):
            arcs.append((n, m))
            cited[m] += 1
    return labels, arcs


def finished_run(folder, papers, seed=7):
    """A run of the program over the network, with small matrices of counts."""
    labels, arcs = citation_network(papers, seed=seed)
    rnd = random.Random(seed)
    for n in range(1, papers + 1):
        write_matrix(os.path.join(folder, "Matr%d.dbf" % n),
                     [[rnd.randint(1, 9) for _ in range(3)] for _ in range(2)])
    lines = ["*Vertices %d" % papers] + ['%d "%s"' % (n, l) for n, l in enumerate(labels, 1)]
    with open(os.path.join(folder, "histcite.net"), "wb") as f:
        f.write(crlf_lines(lines + ["*Arcs"] + ["%d %d" % a for a in arcs]))
    result = run_program(folder, b" %d\n2\n3\nd\n " % papers, timeout=TIMEOUT)
    assert result.returncode == 0, result.stderr
    return labels, arcs


def draw(folder, *args):
    return subprocess.run([BINARY, "--draw", *args], cwd=folder, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=TIMEOUT)


def expected_selection(labels, arcs, top=None, everything=False):
    """The papers the drawing should hold and its caption, worked out here."""
    total = len(labels)
    cited = {n: 0 for n in range(1, total + 1)}
    for _, m in arcs:
        cited[m] += 1
    year = {n: int(re.search(r", (\d{4}),", labels[n - 1]).group(1)) for n in cited}
    if not everything and top is None and total > 60:
        top = 40
    if everything or top is None or top >= total:
        top, chosen = None, set(cited)
    else:
        ranked = sorted(cited, key=lambda n: (-cited[n], year[n], n))
        chosen = set(ranked[:top])
    kept_arcs = [a for a in arcs if a[0] in chosen and a[1] in chosen]
    joined = {n for a in kept_arcs for n in a}
    drawn = chosen if everything else chosen & joined
    left_out = len(chosen) - len(drawn)
    arcs_text = "{:,} arc{}".format(len(kept_arcs), "" if len(kept_arcs) == 1 else "s")
    if top is None and left_out == 0:
        caption = "{:,} papers, {}".format(len(drawn), arcs_text)
    else:
        caption = "{:,} of {:,} papers".format(len(drawn), total)
        if top is not None:
            caption += ", the most cited within the network"
        if left_out:
            caption += " ({:,} without arcs{} left out)".format(
                left_out, " among them" if top is not None else "")
        caption += ("; {:,} of {:,} arcs".format(len(kept_arcs), len(arcs)) if top is not None
                    else ", " + arcs_text)
    return drawn, kept_arcs, caption


def numbers(text):
    return [float(x) for x in re.findall(r"-?\d+(?:\.\d+)?(?:e-?\d+)?", text)]


def bezier_points(d, step=3.0):
    """Points along an SVG path of Graphviz's form "M x,y C x,y x,y x,y ...",
    at most `step` apart."""
    values = numbers(d)
    points = list(zip(values[0::2], values[1::2]))
    out = [points[0]]
    for i in range(1, len(points) - 2, 3):
        p0, p1, p2, p3 = points[i - 1], points[i], points[i + 1], points[i + 2]
        length = sum(math.dist(a, b) for a, b in ((p0, p1), (p1, p2), (p2, p3)))
        steps = max(2, int(length / step) + 1)
        for k in range(1, steps + 1):
            t = k / steps
            u = 1 - t
            out.append(tuple(u ** 3 * a + 3 * u * u * t * b + 3 * u * t * t * c + t ** 3 * e
                             for a, b, c, e in zip(p0, p1, p2, p3)))
    return out


class Picture:
    """What a historiograph.svg shows, read from its elements."""

    def __init__(self, path):
        self.root = ET.parse(path).getroot()
        self.width = float(self.root.get("width").rstrip("pt"))
        self.height = float(self.root.get("height").rstrip("pt"))
        self.papers = {}  # number -> (x, y, radius)
        self.arcs = []  # (citing, cited, value text, revised, stroke, path d)
        for g in self.root.iter(SVG + "g"):
            classes = g.get("class", "").split()
            if "paper" in classes:
                e = g.find(SVG + "ellipse")
                number = int(g.get("id")[len("paper"):])
                self.papers[number] = (float(e.get("cx")), float(e.get("cy")), float(e.get("rx")))
            elif "arc" in classes:
                m = re.match(r"^(\d+) → (\d+): (\S+?)(,|$)", g.find(SVG + "title").text)
                path = g.find(SVG + "path")
                self.arcs.append((int(m.group(1)), int(m.group(2)), m.group(3),
                                  "revised" in classes, path.get("stroke"), path.get("d")))
        self.key = next(g for g in self.root.iter(SVG + "g") if g.get("id") == "key")
        self.key_texts = [t.text for t in self.key.iter(SVG + "text")]

    def smallest_text_pixels(self):
        return min(float(t.get("font-size")) for t in self.root.iter(SVG + "text")) * PIXELS_PER_POINT

    def arcs_through_circles(self):
        """The arcs that come inside the circle of a paper they do not join."""
        cell = 2 * max(r for _, _, r in self.papers.values())
        grid = {}
        for n, (x, y, r) in self.papers.items():
            grid.setdefault((int(x // cell), int(y // cell)), []).append((n, x, y, r))
        crossing = []
        for citing, cited, _, _, _, d in self.arcs:
            for px, py in bezier_points(d):
                cx, cy = int(px // cell), int(py // cell)
                hit = any(n not in (citing, cited) and math.hypot(px - x, py - y) < r - 0.5
                          for dx in (-1, 0, 1) for dy in (-1, 0, 1)
                          for n, x, y, r in grid.get((cx + dx, cy + dy), ()))
                if hit:
                    crossing.append((citing, cited))
                    break
        return crossing

    def legend(self):
        """(colour, low, high) of each class of the scale, from the key."""
        swatches = [p.get("fill") for p in self.key.iter(SVG + "polygon")
                    if re.match(r"^#[0-9a-f]{6}$", p.get("fill") or "")]
        ranges = []
        for text in self.key_texts:
            if m := re.match(r"^below (\S+)$", text):
                ranges.append((-math.inf, float(m.group(1))))
            elif m := re.match(r"^(\S+) to (\S+)$", text):
                ranges.append((float(m.group(1)), float(m.group(2))))
            elif m := re.match(r"^(\S+) and above$", text):
                ranges.append((float(m.group(1)), math.inf))
        return [(c, lo, hi) for c, (lo, hi) in zip(swatches, ranges)]


@unittest.skipUnless(DRAWING_BUILT, "built without Graphviz's library")
class HistoriographSizes(unittest.TestCase):
    """The default picture at 50, 100 and 396 papers and --all at 1,024."""
    CASES = [(50, ()), (100, ()), (396, ()), (1024, ("--all",))]

    @classmethod
    def setUpClass(cls):
        cls.folders = {}
        cls.networks = {}
        for papers, _ in cls.CASES:
            folder = tempfile.mkdtemp()
            cls.folders[papers] = folder
            cls.networks[papers] = finished_run(folder, papers)

    @classmethod
    def tearDownClass(cls):
        for folder in cls.folders.values():
            shutil.rmtree(folder)

    def test_geometry_selection_and_values(self):
        for papers, args in self.CASES:
            with self.subTest(papers=papers):
                folder = self.folders[papers]
                result = draw(folder, *args)
                self.assertEqual(result.returncode, 0, result.stderr)
                picture = Picture(os.path.join(folder, "historiograph.svg"))
                labels, arcs = self.networks[papers]
                drawn, kept, caption = expected_selection(labels, arcs, everything=bool(args))
                self.assertEqual(set(picture.papers), drawn)
                self.assertEqual(sorted(a[:2] for a in picture.arcs), sorted(kept))
                self.assertEqual(picture.key_texts[0], caption)
                self.assertTrue(result.stdout.decode().startswith("historiograph.svg: " + caption))
                self.assertIn("Values: diffusion (D), a run on %d papers and %d arcs"
                              % (papers, len(arcs)), picture.key_texts)

                self.assertEqual(picture.arcs_through_circles(), [])
                self.assertGreaterEqual(picture.smallest_text_pixels(), 11)
                if not args:
                    self.assertTrue(0.5 <= picture.width / picture.height <= 3,
                                    (picture.width, picture.height))

                # Every drawn paper in the table: its number, then its label.
                for n in drawn:
                    at = picture.key_texts.index(str(n))
                    self.assertEqual(picture.key_texts[at + 1], labels[n - 1])
                # Every arc with the value of hist2.txt and its colour on the scale.
                values = {}
                with open(os.path.join(folder, "hist2.txt"), "rb") as f:
                    text = f.read().decode("latin-1").rstrip("\x1a")
                for line in text.split("*Arcs")[1].split("\r\n"):
                    if line.strip():
                        i, j, *_, v = line.split()
                        values[(int(i), int(j))] = v
                legend = picture.legend()
                self.assertGreaterEqual(len(legend), 3)
                for citing, cited, value, revised, stroke, _ in picture.arcs:
                    self.assertEqual(value, values[(citing, cited)])
                    if revised:
                        self.assertEqual(stroke, "red")
                        continue
                    colour, low, high = next(c for c in legend if c[0] == stroke)
                    self.assertTrue(low <= float(value) < high or float(value) == high,
                                    (value, low, high))

    @unittest.skipUnless(CHROMIUM, "no headless browser installed")
    def test_the_largest_picture_opens_in_a_browser(self):
        folder = self.folders[1024]
        result = draw(folder, "--all", "all.svg")
        self.assertEqual(result.returncode, 0, result.stderr)
        picture = Picture(os.path.join(folder, "all.svg"))
        profile = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, profile)
        screenshot = os.path.join(profile, "shot.png")
        width = min(4000, int(picture.width * PIXELS_PER_POINT) + 20)
        height = min(4000, int(picture.height * PIXELS_PER_POINT) + 20)
        started = time.monotonic()
        browser = subprocess.Popen(
            [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
             "--no-first-run", "--disable-background-networking", "--disable-component-update",
             "--disable-sync", "--user-data-dir=" + profile, "--screenshot=" + screenshot,
             "--window-size=%d,%d" % (width, height), "file://" + os.path.join(folder, "all.svg")],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            # A generous bound: the browser shows the picture in seconds.
            self.assertTrue(poll_until(lambda: browser.poll() is not None, timeout=240))
        finally:
            if browser.poll() is None:
                browser.kill()
            browser.wait()
        self.assertTrue(os.path.exists(screenshot))
        sys.stderr.write("browser: %.1f s\n" % (time.monotonic() - started))
        from PIL import Image
        with Image.open(screenshot) as image:
            colours = image.convert("RGB").getcolors(maxcolors=1 << 22)
            self.assertGreater(len(colours), 10)


@unittest.skipUnless(DRAWING_BUILT, "built without Graphviz's library")
class HistoriographChoices(unittest.TestCase):
    """--top and --all, the file's format, on a run of 100 papers."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp()
        cls.labels, cls.arcs = finished_run(cls.folder, 100, seed=11)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def test_top_and_all(self):
        for args, top, everything in ((("--top", "10"), 10, False), (("--top=25",), 25, False),
                                      (("--all",), None, True), (("--top", "500"), 500, False)):
            with self.subTest(args=args):
                result = draw(self.folder, *args, "choice.svg")
                self.assertEqual(result.returncode, 0, result.stderr)
                picture = Picture(os.path.join(self.folder, "choice.svg"))
                drawn, kept, caption = expected_selection(self.labels, self.arcs, top, everything)
                self.assertEqual(set(picture.papers), drawn)
                self.assertEqual(len(picture.arcs), len(kept))
                self.assertEqual(picture.key_texts[0], caption)
                self.assertEqual(picture.arcs_through_circles(), [])
                if everything:  # the papers without arcs too
                    self.assertEqual(len(picture.papers), 100)

    def test_pdf_and_png_open(self):
        from PIL import Image
        for name in ("h.png", "H.PNG", "h.pdf"):
            with self.subTest(name):
                result = draw(self.folder, name)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertTrue(result.stdout.decode().startswith(name + ": "))
                path = os.path.join(self.folder, name)
                self.assertFalse(os.path.exists(path + ".part"))
                if name.lower().endswith(".png"):
                    with Image.open(path) as image:
                        self.assertEqual(image.format, "PNG")
                        self.assertGreater(len(image.convert("RGB").getcolors(1 << 22)), 10)
                elif PDFTOPPM:
                    out = os.path.join(self.folder, "page")
                    subprocess.run([PDFTOPPM, "-png", "-r", "30", path, out], check=True,
                                   timeout=TIMEOUT)
                    page = next(f for f in os.listdir(self.folder) if f.startswith("page"))
                    with Image.open(os.path.join(self.folder, page)) as image:
                        self.assertGreater(image.size[0], 100)
                        # The key is in the picture: more than lines and circles.
                        self.assertGreater(len(image.convert("RGB").getcolors(1 << 22)), 10)

    def test_a_file_of_another_format_is_refused(self):
        result = draw(self.folder, "h.jpg")
        self.assertEqual(result.returncode, 2)
        self.assertIn(b".svg, .pdf or .png", result.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "h.jpg")))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:])
