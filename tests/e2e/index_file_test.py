"""The index file citing.ntx of whole runs, checked against a model of the
index layout written from the file format alone: the header block, the
bulk load level by level with pages in first-store order, the evening out of
the rightmost path, and the pages read through their item offsets.

Networks of 8, 12, 40 and 53 nodes give trees of one, two and three levels
with underfull right pages to even out. Item bytes a page does not use (the
record number and key of slot c, and slots beyond it) are not compared.
"""
import os
import random
import struct
import tempfile
import unittest

from support import PROGRAM_HEADER_END, read_bytes, run_program, write_bytes, write_matrix
BLOCK = 1024
KEY_LENGTH = 10
MAX_KEYS = (1022 // (KEY_LENGTH + 10)) - 1
if MAX_KEYS % 2 and MAX_KEYS > 2:
    MAX_KEYS -= 1
HALF = MAX_KEYS // 2
ITEM = KEY_LENGTH + 8
FIRST_ITEM = 2 * MAX_KEYS + 4


def key_bytes(value):
    """Key of the integer `value` in KEY_LENGTH characters, no decimals."""
    text = str(value).rjust(KEY_LENGTH).replace(" ", "0")
    if value < 0:
        text = "0" + text[1:] if text[0] == "-" else text.replace("-", "0", 1)
        return bytes(0x2C - int(c) for c in text)
    return text.encode()


class Page:
    def __init__(self):
        self.items = []          # (child, record, key) of the keys, in order
        self.last = 0            # the slot-c child
        self.offset = None
        # Item offsets by slot; rotation permutes them, items stay put.
        self.slots = [FIRST_ITEM + s * ITEM for s in range(MAX_KEYS + 1)]


def rotate_right(parent, sep, left, right):
    target = (len(left.items) + len(right.items) + 1) // 2
    d = len(left.items) - target
    count = len(right.items)
    old = right.slots[:]
    for s in range(count + 1):
        right.slots[s + d] = old[s]
    for s in range(d):
        right.slots[s] = old[count + 1 + s]
    child, record, key = parent.items[sep]
    moved = left.items[target + 1:]
    right.items = moved + [(left.last, record, key)] + right.items
    up_child, up_record, up_key = left.items[target]
    parent.items[sep] = (child, up_record, up_key)
    left.last = up_child
    left.items = left.items[:target]


def rotate_left(parent, sep, left, right):
    target = (len(left.items) + len(right.items) + 1) // 2
    d = target - len(left.items)
    count = len(right.items)
    child, record, key = parent.items[sep]
    left.items = left.items + [(left.last, record, key)] + right.items[:d - 1]
    left.last = right.items[d - 1][0]
    parent.items[sep] = (child, right.items[d - 1][1], right.items[d - 1][2])
    old = right.slots[:]
    for s in range(d, count + 1):
        right.slots[s - d] = old[s]
    for s in range(d):
        right.slots[count - d + 1 + s] = old[s]
    right.items = right.items[d:]


def build(entries):
    """The pages by offset, and the root's offset."""
    pages = {}
    next_offset = [BLOCK]

    def store(page):
        if page.offset is None:
            page.offset = next_offset[0]
            next_offset[0] += BLOCK
        pages[page.offset] = page

    levels = []
    for record, key in entries:
        pending, level = 0, 0
        while level < len(levels) and len(levels[level].items) == MAX_KEYS:
            page = levels[level]
            page.last = pending
            store(page)
            pending = page.offset
            levels[level] = Page()
            level += 1
        if level == len(levels):
            levels.append(Page())
        levels[level].items.append((pending, record, key))
    if not levels:
        levels.append(Page())
    levels[0].last = 0
    underfull = False
    for level, page in enumerate(levels):
        store(page)
        if level + 1 < len(levels):
            levels[level + 1].last = page.offset
            underfull = underfull or len(page.items) < HALF
    root = levels[-1]
    if underfull:
        page = root
        while page.items or page.last:
            right = pages.get(page.last)
            if right is None:
                break
            if page.items and len(right.items) < HALF:
                left = pages[page.items[-1][0]]
                target = (len(left.items) + len(right.items) + 1) // 2
                if len(left.items) > target:
                    rotate_right(page, len(page.items) - 1, left, right)
                elif len(left.items) < target:
                    rotate_left(page, len(page.items) - 1, left, right)
            page = right
    return pages, root.offset


def expected_header(root):
    header = struct.pack("<HHIIHHHHH", 6, 1, root, 0, ITEM, KEY_LENGTH, 0, MAX_KEYS, HALF)
    header += b"-nciting".ljust(256, b"\0") + bytes(4)
    return header.ljust(BLOCK, b"\0")


def page_view(block):
    """What a reader sees of a page: its count, offsets and used items."""
    count = struct.unpack_from("<H", block, 0)[0]
    slots = list(struct.unpack_from("<%dH" % (MAX_KEYS + 1), block, 2))
    items = []
    for s in range(count):
        child, record = struct.unpack_from("<II", block, slots[s])
        items.append((child, record, block[slots[s] + 8:slots[s] + 8 + KEY_LENGTH]))
    last = struct.unpack_from("<I", block, slots[count])[0]
    return count, slots, items, last


class IndexFile(unittest.TestCase):
    def run_nodes(self, nodes):
        rng = random.Random(nodes)
        with tempfile.TemporaryDirectory() as work:
            for n in range(1, nodes + 1):
                write_matrix(os.path.join(work, "Matr%d.dbf" % n),
                             [[rng.randint(1, 50) for _ in range(3)]], name="C%d",
                             header_end=PROGRAM_HEADER_END)
            write_bytes(os.path.join(work, "histcite.net"), b"*Vertices 2\r\n*Arcs\r\n1 2\r\n")
            answers = b" %d\n1\n3\nd\n " % nodes
            run = run_program(work, answers, timeout=600)
            self.assertEqual((run.returncode, run.stderr), (0, b""))
            return read_bytes(os.path.join(work, "citing.ntx"))

    def check(self, nodes):
        data = self.run_nodes(nodes)
        entries = sorted(((i - 1) * nodes + j, key_bytes(-i))
                         for i in range(1, nodes + 1) for j in range(1, nodes + 1))
        entries.sort(key=lambda e: (e[1], e[0]))
        pages, root = build(entries)
        self.assertEqual(len(data), BLOCK * (1 + len(pages)))
        self.assertEqual(data[:BLOCK], expected_header(root))
        for offset, page in sorted(pages.items()):
            count, slots, items, last = page_view(data[offset:offset + BLOCK])
            self.assertEqual(count, len(page.items), "page at %d" % offset)
            self.assertEqual(slots, page.slots, "item offsets of page at %d" % offset)
            self.assertEqual(items, page.items, "keys of page at %d" % offset)
            self.assertEqual(last, page.last, "last child of page at %d" % offset)

    def test_trees_of_one_two_and_three_levels(self):
        for nodes in (8, 12, 40, 53):
            with self.subTest(nodes=nodes):
                self.check(nodes)


if __name__ == "__main__":
    unittest.main()
