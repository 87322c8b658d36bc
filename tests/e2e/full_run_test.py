"""A whole run of the program with piped answers on three small matrices and a
three-node network: every file the run writes is compared, byte for byte,
with the bytes worked out here from the table, index and transcript formats
(the date bytes of the table headers aside)."""
import math
import os
import struct
import unittest

from support import (NO_DAY, PROGRAM_HEADER_END, Field, crlf_lines, read_bytes, run_program,
                     scratch_folder, table_bytes, without_date, write_bytes)

# Three matrices of 2 x 2 counts, from one corner of the table to the other,
# so that the path 3 -> 2 -> 1 carries less than the direct transition.
MATRICES = [
    [[40, 5], [50, 5]],
    [[25, 25], [30, 20]],
    [[5, 45], [4, 46]],
]
ROWS = 2
COLUMNS = 2
COUNT_LENGTH = 6
NETWORK = [
    "*Vertices 3",
    '1 "AUTHOR A, 1998, J EXAMPLE, V1, P1"',
    '2 "AUTHOR B, 1999, J EXAMPLE, V2, P2"   ',
    '3 "AUTHOR C, 2000, J EXAMPLE, V3, P3"',
    "*Arcs",
    "2 1",
    "3 1",
    "3 2",
]
# Pause key, the three numbers, the direction, pause key.
KEYS = b" 3\n2\n2\nd\n "

VALUE = ("N", 19, 8)
LINE_LENGTH = 254


def number(value, length=19, decimals=8):
    if decimals:
        return ("%.*f" % (decimals, value)).rjust(length)
    return str(value).rjust(length)


def table(fields, records):
    """A table file as the program writes it: fields (name, type, length,
    decimals); records (deleted, [field texts]); date bytes zero."""
    return table_bytes([Field(*f) for f in fields], [texts for _, texts in records],
                       deleted={n for n, (marked, _) in enumerate(records) if marked},
                       date=NO_DAY, header_end=PROGRAM_HEADER_END)


def transcript(lines):
    return b"".join(b"\r\n" + line.encode("latin-1") for line in lines) + b"\x1a"


def divergence(a, b):
    """1000 x D(a || b) in the program's order of accumulation."""
    n1 = sum(a[r][c] for r in range(ROWS) for c in range(COLUMNS))
    n2 = sum(b[r][c] for r in range(ROWS) for c in range(COLUMNS))
    total = 0
    for r in range(ROWS):
        for c in range(COLUMNS):
            q = a[r][c] / n1
            p = b[r][c] / n2
            total = total + (q * math.log(q / p)) / math.log(2)
    return total * 1000


def read_back(value):
    """The value a N 19.8 field gives back."""
    return float(number(value))


class FullRun(unittest.TestCase):
    def setUp(self):
        self.dir = scratch_folder(self)
        for n, rows in enumerate(MATRICES, start=1):
            fields = [("COUNT%d" % (c + 1), "N", COUNT_LENGTH, 0) for c in range(COLUMNS)]
            records = [(False, [number(v, COUNT_LENGTH, 0) for v in row]) for row in rows]
            self.write("Matr%d.dbf" % n, table(fields, records))
        self.write("histcite.net", crlf_lines(NETWORK))
        self.write("citing.txt", b"left over")

    def write(self, name, data):
        write_bytes(os.path.join(self.dir, name), data)

    def read(self, name):
        return read_bytes(os.path.join(self.dir, name))

    def expected_files(self):
        size = len(MATRICES)
        iij = [[0.0 if r == c else read_back(divergence(MATRICES[c], MATRICES[r]))
                for c in range(size)] for r in range(size)]
        post = [[iij[min(x, y)][max(x, y)] for y in range(size)] for x in range(size)]
        ante = [[iij[max(x, y)][min(x, y)] for y in range(size)] for x in range(size)]
        value_fields = [("MATR%d" % (c + 1),) + VALUE for c in range(size)]

        def value_table(cells):
            return table(value_fields, [(False, [number(v) for v in row]) for row in cells])

        files = {
            "iij.dbf": value_table(iij),
            "post.dbf": value_table(post),
            "ante.dbf": value_table(ante),
            "line.dbf": table([("LINE", "C", LINE_LENGTH, 0)],
                              [(False, [line]) for line in NETWORK]),
        }
        structure = [("citing", "c", 5, None), ("cited", "c", 5, None),
                     ("ncited", "n", 5, None), ("nciting", "n", 5, None),
                     ("value", "n", 19, 8), ("val2", "n", 19, 8), ("val3", "n", 19, 8),
                     ("revision", "n", 6, None)]
        files["temp.dbf"] = table(
            [("FIELD_NAME", "C", 10, 0), ("FIELD_TYPE", "C", 1, 0),
             ("FIELD_LEN", "N", 3, 0), ("FIELD_DEC", "N", 3, 0)],
            [(False, [name, kind, number(length, 3, 0),
                      "" if dec is None else number(dec, 3, 0)])
             for name, kind, length, dec in structure])

        # Diffusion: the values come from post.dbf.
        v = post
        records = []
        revised = {}
        for i in range(size):
            for j in range(size):
                legs = None
                for k in range(j + 1, size):
                    if v[i][k] + v[k][j] < v[i][j] and v[k][j] > -1:
                        legs = (k, v[i][k], v[k][j])
                if legs:
                    revised[(i, j)] = legs
                k_text = str(legs[0] + 1) if legs else ""
                records.append((legs is not None, [
                    str(i + 1), str(j + 1), number(j + 1, 5, 0), number(i + 1, 5, 0),
                    number(v[i][j]),
                    number(legs[1]) if legs else "", number(legs[2]) if legs else "",
                    k_text.rjust(6) if legs else ""]))
        self.assertIn((2, 0), revised, "the matrices should revise 3 -> 1")
        files["triangle.dbf"] = table(
            [("CITING", "C", 5, 0), ("CITED", "C", 5, 0), ("NCITED", "N", 5, 0),
             ("NCITING", "N", 5, 0), ("VALUE",) + VALUE, ("VAL2",) + VALUE,
             ("VAL3",) + VALUE, ("REVISION", "N", 6, 0)], records)
        files["citing.ntx"] = self.index(size)

        header = [line.rstrip(" ") for line in NETWORK[:NETWORK.index("*Arcs") + 1]]
        arcs = []
        for line in NETWORK[len(header):]:
            i, j = (int(t) for t in line.split(" "))
            arcs.append("%s %s" % (line, number(v[i - 1][j - 1]).lstrip()))
        files["hist2.txt"] = transcript(header + arcs)

        def value_text(x):
            return number(x).lstrip()

        body1 = []
        body2 = []
        for i in range(size):
            for j in range(size):
                citing = str(i + 1).ljust(5)
                cited = str(j + 1).ljust(5)
                if (i, j) in revised:
                    k, first, second = revised[(i, j)]
                    body1.append("%s %s -%s p Dots c Red" % (citing, cited, value_text(v[i][j])))
                    body2.append("%s %d %s c Green" % (citing, k + 1, value_text(first)))
                    body2.append("%d %s %s c Red" % (k + 1, cited, value_text(second)))
                    body2.append("%s %s -%s" % (citing, cited, value_text(v[i][j])))
                else:
                    body1.append("%s %s %s c Green" % (citing, cited, value_text(v[i][j])))
        files["arcvals1.txt"] = transcript(header + body1 + [""])
        files["arcvals2.txt"] = transcript(header + body2 + [""])
        return files

    @staticmethod
    def index(size):
        """citing.ntx for size x size transitions on the key -NCITING, all
        in one leaf page: key length 10, 50 keys a page."""
        key_length = 10
        item = key_length + 8
        keys_per_page = 50
        header = struct.pack("<HHIIHHHHH", 6, 1, 1024, 0, item, key_length, 0,
                             keys_per_page, keys_per_page // 2)
        header += b"-nciting".ljust(256, b"\0") + b"\0" * 4 + b"\0" * 256 + b"\0" * 12 + b"\0"
        header = header.ljust(1024, b"\0")

        def key(citing):
            digits = str(citing).rjust(key_length, "0")
            return bytes(0x2C - int(d) for d in digits)

        entries = sorted(((key(i), (i - 1) * size + j)
                          for i in range(1, size + 1) for j in range(1, size + 1)))
        page = struct.pack("<H", len(entries))
        first_item = 2 * keys_per_page + 4
        page += b"".join(struct.pack("<H", first_item + s * item)
                         for s in range(keys_per_page + 1))
        for key_bytes, record in entries:
            page += struct.pack("<II", 0, record) + key_bytes
        return header + page.ljust(1024, b"\0")

    def test_every_output_file(self):
        p = run_program(self.dir, KEYS)
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertEqual(p.stderr, b"")
        for name, expected in self.expected_files().items():
            actual = self.read(name)
            if name.endswith(".dbf"):
                actual = without_date(actual)
            self.assertEqual(actual, expected, name)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "citing.txt")))
        # The report lines are shown as well.
        self.assertIn(b"\r\n3     1     -", p.stdout)


if __name__ == "__main__":
    unittest.main()
