"""Writes that meet a limit: a disk that fills while a table is written and
gets room again while the error shows, a file-size limit (ulimit -f), and
the sort file of a large index build, which stays in the working folder
whatever TMPDIR says. A table closed after a failed write never counts a
record that is not on disk whole; a limit is an error that names its file,
never a silent end; nothing is written outside the working folder."""
import os
import shutil
import signal
import subprocess
import unittest

from support import (BINARY, RUN_TIMEOUT, SAMPLE_KEYS, SampleReference, namespaces_usable,
                     network_bytes, read_bytes, read_table_header, read_until, run_program,
                     scratch_folder, table_header, write_bytes, write_matrix)

# A tmpfs of 64 pages whose filler leaves room for every table before
# triangle.dbf and for one page of it: its 64 records are cut after the
# 46th, by a disk that is full.
TRIANGLE_DISK = "mount -t tmpfs -o size=256k tmpfs {disk}; head -c {filler} /dev/zero > {disk}/filler"
TRIANGLE_FILLER = 196608
TRIANGLE_DIALOG = b"Error DBFNTX/1011  Write error: triangle.dbf\r\n(DOS Error 28) (Quit) "
# Transitions beyond what the sort area of an index build holds (about
# 75,000 entries of 14 bytes in a megabyte), so that sorted runs spill.
SPILLING_NODES = 280


def whole_records(test, path, reference=None):
    """Checks that the table's header counts exactly the records its file
    holds, each one whole (its deletion flag a blank or an asterisk, no NUL
    byte), the end mark after them; with a reference table, that each
    starts with the reference's record of the same number up to its eleventh
    byte (the flag aside: triangle.dbf's CITING and CITED, which the later
    steps never change). Gives the count."""
    data = read_bytes(path)
    header = table_header(data)
    end = header.header_length + header.records * header.record_length
    test.assertEqual(len(data), end + 1, path)
    test.assertEqual(data[end:], b"\x1a", path)
    for n in range(header.records):
        at = header.header_length + n * header.record_length
        record = data[at:at + header.record_length]
        test.assertIn(record[:1], (b" ", b"*"), (path, n + 1))
        test.assertNotIn(b"\0", record, (path, n + 1))
        if reference is not None:
            test.assertEqual(record[1:11], reference[at + 1:at + 11], (path, n + 1))
    return header.records


class WriteLimits(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        SampleReference.make(cls)

    @classmethod
    def tearDownClass(cls):
        SampleReference.remove(cls)

    def setUp(self):
        self.folder = scratch_folder(self)

    def test_table_cut_by_a_full_disk_counts_only_whole_records(self):
        # (how the run is ended at the dialog, whether the filler is removed
        # while the dialog shows, status, records counted)
        cases = [
            ("quit", True, 1, 64),
            ("sigterm", True, 128 + signal.SIGTERM, 64),
            ("quit", False, 1, None),
        ]
        reference = read_bytes(os.path.join(self.reference, "triangle.dbf"))
        for end, free, status, count in cases:
            with self.subTest(end=end, free=free):
                got, out, err, after = self.run_on_full_disk(end, free)
                self.assertIn(TRIANGLE_DIALOG, out)
                self.assertEqual(got, status)
                if end == "quit":
                    self.assertTrue(err.startswith(b"\r\nError DBFNTX/1011  Write error: "
                                                   b"triangle.dbf (DOS Error 28)"), err)
                records = whole_records(self, os.path.join(after, "triangle.dbf"), reference)
                if count is None:
                    self.assertLess(records, 64)
                else:
                    self.assertEqual(records, count)

    def run_on_full_disk(self, end, free):
        """Runs on TRIANGLE_DISK until the write error of triangle.dbf
        shows; deletes the filler when `free`; ends the run with Quit or
        SIGTERM. Gives the status, the output, the report and a copy of the
        files the run left."""
        if not namespaces_usable():
            self.skipTest("unshare -m is refused here: mount namespaces are not available")
        name = "after-%s-%s" % (end, free)
        after = os.path.join(self.folder, name)
        disk = os.path.join(self.folder, "disk-" + name)
        os.makedirs(after)
        os.makedirs(disk)
        script = (TRIANGLE_DISK + '; cp "{sample}"/* {disk}/; cd {disk}; rc=0; "$Z" || rc=$?;'
                  ' rm -f filler; cp -- * "{after}"/; exit $rc').format(
                      disk=os.path.basename(disk), filler=TRIANGLE_FILLER, sample=self.sample,
                      after=after)
        p = subprocess.Popen(["unshare", "-m", "--propagation", "private", "sh", "-e", "-c", script],
                             cwd=self.folder, env=dict(os.environ, Z=BINARY),
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            p.stdin.write(SAMPLE_KEYS)
            p.stdin.flush()
            out = read_until(p, TRIANGLE_DIALOG)
            if free:
                # The shell stands in the tmpfs: its working directory is the way in.
                os.remove("/proc/%d/cwd/filler" % p.pid)
            if end == "sigterm":
                with open("/proc/%d/task/%d/children" % (p.pid, p.pid)) as f:
                    os.kill(int(f.read().split()[0]), signal.SIGTERM)
                rest, err = p.communicate(timeout=RUN_TIMEOUT)
            else:
                rest, err = p.communicate(b"q", timeout=RUN_TIMEOUT)
        finally:
            if p.poll() is None:
                p.kill()
                p.wait()
        return p.returncode, out + rest, err, after

    def test_file_size_limit_is_a_write_error_naming_the_file(self):
        # Four kilobytes: line.dbf, the first output to pass them, fails.
        work = os.path.join(self.folder, "work")
        shutil.copytree(self.sample, work)
        p = run_program(work, SAMPLE_KEYS + b"q", wrapper=[
            "bash", "-c", 'ulimit -f 4; exec "$0"'])
        self.assertEqual(p.returncode, 1, (p.stdout[-300:], p.stderr))
        self.assertIn(b"Error DBFNTX/1011  Write error: line.dbf\r\n(DOS Error 27) (Quit) q",
                      p.stdout)
        self.assertTrue(p.stderr.startswith(b"\r\nError DBFNTX/1011  Write error: line.dbf"
                                            b" (DOS Error 27)\r\nCalled from "), p.stderr)
        whole_records(self, os.path.join(work, "line.dbf"))
        for name in os.listdir(self.sample):
            self.assertEqual(read_bytes(os.path.join(work, name)),
                             read_bytes(os.path.join(self.sample, name)), name)

    def test_sort_file_stays_in_the_working_folder(self):
        nodes = SPILLING_NODES
        for m in range(1, nodes + 1):
            write_matrix(os.path.join(self.folder, "Matr%d.dbf" % m),
                         [[m % 7 + 1, m % 5 + 1, m % 3 + 1, 2]])
        arcs = [(n + 1, n) for n in range(1, nodes)] + [(nodes, 1)]
        write_bytes(os.path.join(self.folder, "histcite.net"), network_bytes(arcs, nodes))
        inputs = set(os.listdir(self.folder))
        p = run_program(self.folder, b" %d\n1\n4\nd\n q" % nodes, timeout=RUN_TIMEOUT * 3,
                        env=dict(os.environ, TMPDIR="/nonexistent"))
        self.assertEqual((p.returncode, p.stderr), (0, b""), p.stdout[-300:])
        index = read_bytes(os.path.join(self.folder, "citing.ntx"))
        self.assertGreater(len(index), 1024 * (nodes * nodes // 50))
        left = set(os.listdir(self.folder)) - inputs
        self.assertEqual(left, {"temp.dbf", "iij.dbf", "post.dbf", "ante.dbf", "line.dbf",
                                "hist2.txt", "triangle.dbf", "citing.ntx", "arcvals1.txt",
                                "arcvals2.txt"})
        self.assertEqual(read_table_header(os.path.join(self.folder, "triangle.dbf")).records,
                         nodes * nodes)


if __name__ == "__main__":
    unittest.main()
