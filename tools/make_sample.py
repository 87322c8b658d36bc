#!/usr/bin/env python3
"""Writes the bundled sample into a folder: eight small count matrices
Matr1.dbf ... Matr8.dbf (dBASE III tables, as spreadsheet and statistics
programs export them) and a citation network histcite.net in the Pajek form
that HistCite exports (a *Vertices section with quoted labels, an *Arcs
section, CR LF line ends).

The counts are fixed (a small linear congruential generator with a fixed
seed), so every run of the sample gives the same results.

Usage: make_sample.py FOLDER  (--help for more)
"""
import argparse
import datetime
import os
import struct

MATRICES = 8
ROWS = 4
COLUMNS = 5
FIELD_LENGTH = 6

LABELS = [
    "AUTHOR A, 1998, J INF SCI EXAMPLE, V24, P101",
    "AUTHOR B, 1999, SCIENTOMETRICS EXAMPLE, V45, P12",
    "AUTHOR C, 2000, RES POLICY EXAMPLE, V29, P233",
    "AUTHOR A, 2001, J DOC EXAMPLE, V57, P340",
    "AUTHOR D, 2002, J AM SOC INF SCI EXAMPLE, V53, P77",
    "AUTHOR E, 2003, SCIENTOMETRICS EXAMPLE, V57, P189",
    "AUTHOR B, 2004, INFORM PROCESS MANAG EXAMPLE, V40, P55",
    "AUTHOR F, 2005, J INFORMETR EXAMPLE, V1, P3",
]

# citing -> cited, as HistCite lists them: later papers cite earlier ones.
ARCS = [(2, 1), (3, 1), (3, 2), (4, 1), (4, 3), (5, 2), (5, 4), (6, 3),
        (6, 5), (7, 1), (7, 4), (7, 6), (8, 2), (8, 5), (8, 7)]


def counts(seed):
    """Positive counts, different in shape for every matrix."""
    state = seed
    rows = []
    for _ in range(ROWS):
        row = []
        for _ in range(COLUMNS):
            state = (state * 1103515245 + 12345) % 2**31
            row.append(1 + (state >> 16) % 60)
        rows.append(row)
    return rows


def write_table(path, field_names, rows):
    today = datetime.date.today()
    header_length = 32 + 32 * len(field_names) + 1  # a single 0x0D, as many exporters write
    record_length = 1 + FIELD_LENGTH * len(field_names)
    out = bytearray()
    out += struct.pack("<BBBBIHH20x", 0x03, today.year - 1900, today.month, today.day,
                       len(rows), header_length, record_length)
    for name in field_names:
        out += struct.pack("<11sc4xBB14x", name.encode(), b"N", FIELD_LENGTH, 0)
    out += b"\r"
    for row in rows:
        out += b" " + b"".join(str(v).rjust(FIELD_LENGTH).encode() for v in row)
    out += b"\x1a"
    with open(path, "wb") as f:
        f.write(out)


def write_network(path):
    lines = ["*Vertices %d" % MATRICES]
    lines += ['%d "%s"' % (n + 1, label) for n, label in enumerate(LABELS)]
    lines.append("*Arcs")
    lines += ["%d %d" % arc for arc in ARCS]
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("ascii"))


def main():
    parser = argparse.ArgumentParser(
        description="Writes the bundled sample (Matr1.dbf ... Matr8.dbf and histcite.net) into FOLDER.")
    parser.add_argument("folder", metavar="FOLDER", help="where to write the sample; made if missing")
    folder = parser.parse_args().folder
    os.makedirs(folder, exist_ok=True)
    fields = ["COUNT%d" % (c + 1) for c in range(COLUMNS)]
    for m in range(1, MATRICES + 1):
        write_table(os.path.join(folder, "Matr%d.dbf" % m), fields, counts(7919 * m))
    write_network(os.path.join(folder, "histcite.net"))


if __name__ == "__main__":
    main()
