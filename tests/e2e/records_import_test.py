"""zephranol --network on bibliographic exports: the same small set of
records written as Web of Science's plain-text export (two overlapping
batches), its tab-delimited export (UTF-8 and UTF-16) and Scopus's CSV must
give the histcite.net and papers.csv worked out by hand from the matching
rules (a DOI, a doubled DOI prefix, a bracketed list of DOIs, the author,
year, volume and page key, a missing volume or page, a self-citation, two
references to one record, an arc to a later paper); the selections keep the
papers they name; a run on the network goes through --csv, --check, the run
and --draw; and mixed or wrong inputs are refused in one line."""
import os
import subprocess
import unittest

from support import BINARY, RUN_TIMEOUT, SOURCE, crlf_lines, read_bytes, scratch_folder, write_bytes

# A cited reference: surname, initials, year, source (Web of Science's J9
# form), volume, page, and its DOI as Web of Science writes it ("" for none).
# The records: (UT, EID, authors, year, J9, volume, page, DOI, title, times
# cited, references).
MILGRAM = ("WOS:1", "2-s2.0-1", [("Milgram", "S")], 1967, "PSYCHOL TODAY", "1", "60",
           "10.1000/milgram", "The small world problem", 100, [])
TRAVERS = ("WOS:2", "2-s2.0-2", [("Travers", "J"), ("Milgram", "S")], 1969, "SOCIOMETRY", "32",
           "425", "", "An experimental study of the small world problem", 50, [
               # Matched by DOI, the prefix doubled.
               ("Milgram", "S", 1967, "PSYCHOL TODAY", "1", "60", "DOI DOI 10.1000/MILGRAM"),
               # Itself: left out.
               ("Travers", "J", 1969, "SOCIOMETRY", "32", "425", "")])
KORTE = ("WOS:3", "2-s2.0-3", [("Korte", "C")], 1970, "J PERS SOC PSYCHOL", "15", "101",
         "10.1000/korte", "Acquaintance networks between racial groups: application of the "
         "small world method", 20, [
             # By the key.
             ("Travers", "J", 1969, "SOCIOMETRY", "32", "425", ""),
             # By the key (the record has a DOI, the reference none), and again
             # by DOI: one arc.
             ("Milgram", "S", 1967, "PSYCHOL TODAY", "1", "60", ""),
             ("Milgram", "S", 1967, "PSYCHOL TODAY", "1", "60", "10.1000/milgram")])
KOCHEN = ("WOS:4", "2-s2.0-4", [("Kochen", "M")], 1974, "SOC NETWORKS", "3", "", "",
          "Contacts and influence", 10, [
              # Any DOI of a bracketed list.
              ("Korte", "C", 1970, "J PERS SOC PSYCHOL", "", "", "[10.1000/other, 10.1000/KORTE]"),
              # No page: no key, no DOI: no arc.
              ("Milgram", "S", 1967, "PSYCHOL TODAY", "1", "", "")])
POOL = ("WOS:5", "2-s2.0-5", [("Pool", "I")], 1978, "SOC NETWORKS", "", "5", "", "Contacts", 5, [
    # The record cited has no page: no arc.
    ("Kochen", "M", 1974, "SOC NETWORKS", "3", "1", "")])
UNDATED = ("WOS:6", "2-s2.0-6", [("Undated", "U")], None, "SOC NETWORKS", "9", "9", "",
           "In press", 0, [("Milgram", "S", 1967, "PSYCHOL TODAY", "1", "60", "")])
KILLWORTH = ("WOS:7", "2-s2.0-7", [("Killworth", "P")], 1989, "SOC NETWORKS", "9", "1", "",
             "The reversal small world experiment", 30, [
                 ("Milgram", "S", 1967, "PSYCHOL TODAY", "1", "60", ""),
                 ("Korte", "C", 1970, "J PERS", "15", "101", "10.1000/KORTE")])
BERNARD = ("WOS:8", "2-s2.0-8", [("Bernard", "H. R.")], 1969, "SOC SCI RES", "2", "7", "",
           "A paper of the same year as Travers", 3, [
               # A later paper, cited in press: the arc kept as it runs.
               ("Killworth", "P", 1989, "SOC NETWORKS", "V9", "1", "")])

BATCH1 = [MILGRAM, TRAVERS, KORTE, KOCHEN, POOL, UNDATED]
BATCH2 = [POOL, KILLWORTH, BERNARD]  # overlaps the first at POOL

# What the records give, numbered by year, then the order read.
EXPECTED_LABELS = [
    "MILGRAM S, 1967, PSYCHOL TODAY, V1, P60",
    "TRAVERS J, 1969, SOCIOMETRY, V32, P425",
    "BERNARD HR, 1969, SOC SCI RES, V2, P7",
    "KORTE C, 1970, J PERS SOC PSYCHOL, V15, P101",
    "KOCHEN M, 1974, SOC NETWORKS, V3",
    "POOL I, 1978, SOC NETWORKS, P5",
    "KILLWORTH P, 1989, SOC NETWORKS, V9, P1",
]
EXPECTED_RECORDS = [MILGRAM, TRAVERS, BERNARD, KORTE, KOCHEN, POOL, KILLWORTH]
EXPECTED_ARCS = [(2, 1), (3, 7), (4, 1), (4, 2), (5, 4), (7, 1), (7, 4)]
EXPECTED_LCS = [3, 1, 0, 2, 0, 0, 1]


def expected_net(papers=None):
    papers = papers or list(range(1, 8))
    new = {old: k + 1 for k, old in enumerate(papers)}
    arcs = sorted((new[a], new[b]) for a, b in EXPECTED_ARCS if a in new and b in new)
    lines = ["*Vertices %d" % len(papers)]
    lines += ['%d "%s"' % (new[p], EXPECTED_LABELS[p - 1]) for p in papers]
    return crlf_lines(lines + ["*Arcs"] + ["%d %d" % arc for arc in arcs])


def csv_field(text):
    return '"%s"' % text.replace('"', '""') if any(c in text for c in ',"\r\n') else text


def expected_papers_csv(id_of):
    rows = ["number,id,label,year,citations_kept,citations_input,doi,title,times_cited"]
    for n, record in enumerate(EXPECTED_RECORDS):
        lcs = str(EXPECTED_LCS[n])
        rows.append(",".join([str(n + 1), id_of(record), csv_field(EXPECTED_LABELS[n]),
                              str(record[3]), lcs, lcs, record[7], csv_field(record[8]),
                              str(record[9])]))
    return ("\r\n".join(rows) + "\r\n").encode()


def wos_reference(ref):
    surname, initials, year, source, volume, page, doi = ref
    parts = ["%s %s" % (surname, initials.replace(".", "").replace(" ", "")), str(year), source]
    if volume:
        parts.append(volume if volume.startswith("V") else "V" + volume)
    if page:
        parts.append("P" + page)
    if doi:
        parts.append(doi if doi.startswith("DOI") else "DOI " + doi)
    return ", ".join(parts)


def wos_plain(records):
    lines = ["FN Clarivate Analytics Web of Science", "VR 1.0"]
    for ut, _, authors, year, j9, volume, page, doi, title, cited, refs in records:
        lines.append("PT J")
        lines += [("AU " if i == 0 else "   ") + "%s, %s" % a for i, a in enumerate(authors)]
        # The title over two lines.
        words = title.split(" ")
        lines += ["TI " + " ".join(words[:3])] + (["   " + " ".join(words[3:])] if words[3:] else [])
        lines += ["SO " + j9 + " JOURNAL", "J9 " + j9]
        lines += [("CR " if i == 0 else "   ") + wos_reference(r) for i, r in enumerate(refs)]
        lines += ["NR %d" % len(refs), "TC %d" % cited]
        if year:
            lines.append("PY %d" % year)
        lines += (["VL " + volume] if volume else []) + (["BP " + page] if page else [])
        lines += (["DI " + doi] if doi else []) + ["UT " + ut, "ER", ""]
    return crlf_lines(lines + ["EF"])


def wos_tab(records):
    tags = ["PT", "AU", "TI", "SO", "J9", "CR", "NR", "TC", "PY", "VL", "BP", "DI", "UT"]
    rows = ["\t".join(tags)]
    for ut, _, authors, year, j9, volume, page, doi, title, cited, refs in records:
        rows.append("\t".join([
            "J", "; ".join("%s, %s" % a for a in authors), title, j9 + " JOURNAL", j9,
            "; ".join(wos_reference(r) for r in refs), str(len(refs)), str(cited),
            str(year) if year else "", volume, page, doi, ut]) + "\t")
    return "".join(row + "\r\n" for row in rows)


def scopus_reference(ref):
    surname, initials, year, source, volume, page, doi = ref
    text = "%s, %s., Some title (%d) %s" % (surname, ".".join(initials.replace(".", "").replace(
        " ", "")), year, source.title())
    if volume:
        text += ", %s (2)" % volume.lstrip("V")
    if page:
        text += ", pp. %s-%d" % (page, int(page) + 10)
    if doi:
        # One DOI of a list, the prefix once: as Scopus writes it.
        first = doi.replace("DOI ", "").strip("[]").split(",")[-1].strip()
        text += ". DOI: " + first
    return text


def scopus_csv(records):
    header = ["Authors", "Author(s) ID", "Title", "Year", "Source title", "Volume", "Issue",
              "Page start", "Page end", "Cited by", "DOI", "Link", "References",
              "Abbreviated Source Title", "Document Type", "EID"]
    rows = [",".join('"%s"' % h for h in header)]
    for _, eid, authors, year, j9, volume, page, doi, title, cited, refs in records:
        names = ", ".join("%s %s." % (s, ".".join(i.replace(".", "").replace(" ", "")))
                          for s, i in authors)
        abbreviation = ". ".join(j9.title().split(" ")) + "."
        fields = [names, "1", title, str(year) if year else "", j9.title() + " Journal", volume,
                  "", page, "", str(cited), doi, "https://www.scopus.com/", "; ".join(
                      scopus_reference(r) for r in refs), abbreviation, "Article", eid]
        rows.append(",".join('"%s"' % f.replace('"', '""') for f in fields))
    return ("\ufeff" + "\n".join(rows) + "\n").encode()


def zephranol(folder, *args):
    return subprocess.run([BINARY] + list(args), cwd=folder, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, timeout=RUN_TIMEOUT)


def help_text():
    return subprocess.run([BINARY, "--help"], stdout=subprocess.PIPE, check=True).stdout.decode()


def wos_batches(folder):
    write_bytes(os.path.join(folder, "savedrecs1.txt"), b"\xef\xbb\xbf" + wos_plain(BATCH1))
    write_bytes(os.path.join(folder, "savedrecs2.txt"), wos_plain(BATCH2))
    return ["savedrecs1.txt", "savedrecs2.txt"]


CLOSING_WOS = ("histcite.net: 7 papers, 7 arcs, 1967-1989, from savedrecs1.txt and "
               "savedrecs2.txt (9 Web of Science records, 1 duplicate dropped, 1 without a year "
               "left out; 4 references matched by DOI, 4 by author, year, volume and page, "
               "1 reference to the citing record itself left out)")


class ExportsGiveTheNetworkOfTheRules(unittest.TestCase):
    def check_form(self, folder, names, id_of, closing=None):
        run = zephranol(folder, "--network", *names)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stderr, b"")
        self.assertEqual(read_bytes(os.path.join(folder, "histcite.net")), expected_net())
        self.assertEqual(read_bytes(os.path.join(folder, "papers.csv")), expected_papers_csv(id_of))
        last = run.stdout.decode().splitlines()[-1]
        if closing:
            self.assertEqual(last, closing)
        return run.stdout.decode()

    def test_plain_text_batches(self):
        folder = scratch_folder(self)
        out = self.check_form(folder, wos_batches(folder), lambda r: r[0], CLOSING_WOS)
        # Nothing is said of reversing: the references give the direction.
        self.assertNotIn("reversed", out)

    def test_tab_delimited_in_utf8_and_utf16(self):
        text = wos_tab(BATCH1) + "".join(wos_tab(BATCH2).splitlines(True)[1:])
        for name, data in [("utf8.txt", text.encode()),
                           ("bom.txt", b"\xef\xbb\xbf" + text.encode()),
                           ("utf16.txt", b"\xff\xfe" + text.encode("utf-16-le"))]:
            with self.subTest(name):
                folder = scratch_folder(self)
                write_bytes(os.path.join(folder, name), data)
                self.check_form(folder, [name], lambda r: r[0], CLOSING_WOS.replace(
                    "savedrecs1.txt and savedrecs2.txt", name))

    def test_scopus_csv(self):
        folder = scratch_folder(self)
        write_bytes(os.path.join(folder, "scopus.csv"), scopus_csv(BATCH1 + BATCH2))
        # Scopus's references hold one DOI each, the doubled prefix gone.
        self.check_form(folder, ["scopus.csv"], lambda r: r[1],
                        "histcite.net: 7 papers, 7 arcs, 1967-1989, from scopus.csv (9 Scopus "
                        "records, 1 duplicate dropped, 1 without a year left out; 4 references "
                        "matched by DOI, 4 by author, year, volume and page, 1 reference to the "
                        "citing record itself left out)")

    def test_as_is_changes_nothing(self):
        folder = scratch_folder(self)
        names = wos_batches(folder)
        run = zephranol(folder, "--network", "--as-is", *names)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(read_bytes(os.path.join(folder, "histcite.net")), expected_net())
        self.assertEqual(run.stdout.decode().splitlines()[-1], CLOSING_WOS)

    def test_the_help_and_the_manual_name_the_exports(self):
        manual = os.path.join(SOURCE, "zephranol.1")
        for text in (help_text(), read_bytes(manual).decode()):
            words = " ".join(text.split())
            self.assertIn("Web of Science", words)
            self.assertIn("Scopus", words)


class ExportSelections(unittest.TestCase):
    def check(self, args, papers, extra=()):
        folder = scratch_folder(self)
        names = wos_batches(folder)
        for name, text in extra:
            write_bytes(os.path.join(folder, name), text)
        run = zephranol(folder, "--network", *names, *args)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(read_bytes(os.path.join(folder, "histcite.net")), expected_net(papers))
        return run.stdout.decode()

    def test_top_years_and_keep(self):
        # Cited 3 and 2 times within the records.
        out = self.check(["--top", "2"], [1, 4])
        self.assertIn("left out, 2 of 7 papers kept by --top 2; 4 references", out)
        self.check(["--years", "1969-1970"], [2, 3, 4])
        # A UT, a DOI in other capitals and with its prefix, an id not there.
        keep = b"WOS:2\r\nhttps://doi.org/10.1000/KORTE\r\nWOS:7\r\nWOS:99\r\n"
        out = self.check(["--keep", "keep.txt"], [2, 4, 7], [("keep.txt", keep)])
        self.assertIn("keep.txt: 1 id not among the records\n", out)

    def test_keep_by_eid(self):
        folder = scratch_folder(self)
        write_bytes(os.path.join(folder, "scopus.csv"), scopus_csv(BATCH1 + BATCH2))
        write_bytes(os.path.join(folder, "keep.txt"), b"2-s2.0-1\n2-s2.0-8\n2-s2.0-7\n")
        run = zephranol(folder, "--network", "scopus.csv", "--keep", "keep.txt")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(read_bytes(os.path.join(folder, "histcite.net")), expected_net([1, 3, 7]))

    def test_size_limit(self):
        folder = scratch_folder(self)
        many = [("WOS:%d" % n, "", [("Author%d" % n, "A")], 1950 + n % 50, "J", str(n), "1",
                 "", "T", 0, [("Author%d" % (n - 1), "A", 1950 + (n - 1) % 50, "J", str(n - 1),
                               "1", "")] if n > 1 else []) for n in range(1, 2048)]
        write_bytes(os.path.join(folder, "big.txt"), wos_plain(many))
        run = zephranol(folder, "--network", "big.txt")
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stderr.decode(),
                         "zephranol: big.txt: 2,047 papers, more than the 2,046 a run can hold "
                         "(a field of iij.dbf for each); choose them with --top N (the most "
                         "cited), --years A-B or --keep FILE (UTs, EIDs or DOIs one a line)\n")
        run = zephranol(folder, "--network", "big.txt", "--top", "2046")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertTrue(read_bytes(os.path.join(folder, "histcite.net")).startswith(
            b"*Vertices 2046\r\n"))


class ExportRefusals(unittest.TestCase):
    def test_mixed_and_broken_inputs(self):
        folder = scratch_folder(self)
        wos_batches(folder)
        write_bytes(os.path.join(folder, "scopus.csv"), scopus_csv(BATCH1))
        write_bytes(os.path.join(folder, "in.net"), b"*Vertices 1\r\n1 \"A\"\r\n*Arcs\r\n")
        write_bytes(os.path.join(folder, "cut.txt"), wos_plain(BATCH1)[:300])
        write_bytes(os.path.join(folder, "undated.txt"), wos_plain([UNDATED]))
        cases = [
            (["savedrecs1.txt", "scopus.csv"],
             "zephranol: savedrecs1.txt is a Web of Science export (plain text) and scopus.csv a "
             "Scopus export (CSV): --network reads the records of one database at a time (their "
             "cited references are written differently)\n"),
            (["savedrecs1.txt", "in.net"],
             "zephranol: in.net: a Pajek network given with the export savedrecs1.txt: --network "
             "reads either a network or the records of an export\n"),
            (["cut.txt"],
             "zephranol: cut.txt: the record of line 18 does not end (no ER): is the file whole?\n"),
            (["undated.txt"], "zephranol: undated.txt: no record with a year in it\n"),
        ]
        before = sorted(os.listdir(folder))
        for args, message in cases:
            with self.subTest(args=args):
                run = zephranol(folder, "--network", *args)
                self.assertEqual((run.returncode, run.stderr.decode()), (1, message))
                self.assertEqual(sorted(os.listdir(folder)), before)


def rules_arcs(records):
    """The arcs among `records` by the rules read straight, pair by pair:
    (citing UT, cited UT) for the records with a year, the first of each UT."""
    kept, seen = [], set()
    for record in records:
        if record[0] not in seen:
            seen.add(record[0])
            if record[3]:
                kept.append(record)

    def doi(text):
        text = text.strip()
        while True:
            for prefix in ("doi ", "doi:", "https://doi.org/"):
                if text.lower().startswith(prefix):
                    text = text[len(prefix):].strip()
                    break
            else:
                return text.rstrip(".").lower() if text.startswith("10.") else ""

    def letters(text):
        return "".join(c for c in text.upper() if c.isalnum())

    arcs = set()
    for citing in kept:
        for surname, initials, year, _, volume, page, doi_text in citing[10]:
            doi_text = doi_text.strip()
            if doi_text.upper().startswith("DOI "):
                doi_text = doi_text[4:].strip()
            listed = doi_text.strip("[]").split(",") if doi_text.startswith("[") else [doi_text]
            ref_dois = {doi(d) for d in listed} - {""}
            ref_key = (letters(surname), letters(initials)[:1], year, letters(volume.lstrip("V")),
                       letters(page))
            for cited in kept:
                if cited is citing:
                    continue
                cited_doi = doi(cited[7])
                if ref_dois and cited_doi:
                    same = cited_doi in ref_dois
                else:
                    key = (letters(cited[2][0][0]), letters(cited[2][0][1])[:1], cited[3],
                           letters(cited[5]), letters(cited[6]))
                    same = all(key[i] for i in (0, 2, 3, 4)) and key == ref_key
                if same:
                    arcs.add((citing[0], cited[0]))
    return kept, arcs


class RandomExportsAgainstTheRules(unittest.TestCase):
    def test_arcs_are_those_of_the_rules(self):
        import random
        for seed in range(5):
            with self.subTest(seed=seed):
                rng = random.Random(seed)
                surnames = ["Smith", "van Dam", "O'Neil", "Li", "de Lorme Vance"]
                records = []
                for n in range(60):
                    surname = rng.choice(surnames)
                    records.append(("WOS:%d" % rng.randrange(70), "", [(surname, rng.choice("AB"))],
                                    rng.choice([None] + list(range(1990, 1996))), "J X",
                                    rng.choice(["", "1", "2"]), rng.choice(["", "5", "A7", "e9"]),
                                    rng.choice(["", "", "10.1/%d" % rng.randrange(8)]),
                                    "T", 0, []))
                for i, record in enumerate(records):
                    refs = []
                    for _ in range(rng.randrange(8)):
                        other = rng.choice(records)
                        (surname, initials), = other[2]
                        if rng.random() < 0.3:
                            surname = surname.upper().replace(" ", "")
                        doi = rng.choice(["", other[7], "DOI " + other[7].upper(),
                                          "[10.1/x, %s]" % other[7], "10.1/%d" % rng.randrange(8)])
                        refs.append((surname, rng.choice([initials, initials + "Q", "Z"]),
                                     other[3] or 1990, "J X", rng.choice([other[5], "", "3"]),
                                     rng.choice([other[6], ""]), doi if doi.strip("[], DOI") else ""))
                    records[i] = record[:10] + (refs,)
                kept, arcs = rules_arcs(records)
                folder = scratch_folder(self)
                write_bytes(os.path.join(folder, "a.txt"), wos_plain(records))
                run = zephranol(folder, "--network", "a.txt")
                self.assertEqual(run.returncode, 0, run.stderr)
                net = read_bytes(os.path.join(folder, "papers.csv")).decode().split("\r\n")[1:-1]
                ut_of = {int(row.split(",")[0]): row.split(",")[1] for row in net}
                lines = read_bytes(os.path.join(folder, "histcite.net")).decode().split("\r\n")
                found = {(ut_of[int(a)], ut_of[int(b)]) for a, b in
                         (line.split() for line in lines[lines.index("*Arcs") + 1:] if line)}
                self.assertEqual(len(ut_of), len(kept))
                self.assertEqual(found, arcs)


DRAWING_BUILT = "not in this build" not in help_text()


class RunOnAnExportsNetwork(unittest.TestCase):
    def test_network_csv_check_run_and_draw(self):
        folder = scratch_folder(self)
        names = wos_batches(folder)
        self.assertEqual(zephranol(folder, "--network", *names).returncode, 0)
        for n in range(1, 8):
            rows = ["a,b,c"] + [",".join(str((n * 5 + r * 3 + c * 7) % 9 + 1) for c in range(3))
                                for r in range(2)]
            write_bytes(os.path.join(folder, "Matr%d.csv" % n), ("\n".join(rows) + "\n").encode())
        converted = zephranol(folder, "--csv", *["Matr%d.csv" % n for n in range(1, 8)])
        self.assertEqual(converted.returncode, 0, converted.stderr)
        check = zephranol(folder, "--check")
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        self.assertIn("--matrices 7 --rows 2 --columns 3", check.stdout.decode())
        run = zephranol(folder, "--matrices", "7", "--rows", "2", "--columns", "3",
                        "--direction", "D", "--on-error", "quit")
        self.assertEqual(run.returncode, 0, run.stderr)
        hist2 = read_bytes(os.path.join(folder, "hist2.txt")).decode("latin-1").split("\r\n")
        arcs = hist2[hist2.index("*Arcs") + 1:]
        self.assertEqual([tuple(int(x) for x in line.split()[:2]) for line in arcs
                          if line.strip() and line[0].isdigit()], EXPECTED_ARCS)
        if DRAWING_BUILT:
            drawn = zephranol(folder, "--draw")
            self.assertEqual(drawn.returncode, 0, drawn.stderr)
            svg = read_bytes(os.path.join(folder, "historiograph.svg")).decode()
            for year in ("1967", "1969", "1989"):
                self.assertIn(year, svg)


if __name__ == "__main__":
    unittest.main()
