"""Failures that a run as root would never meet through file permissions,
made real: read-only files and folders through read-only bind mounts and a
full disk through a small tmpfs, each inside a private mount namespace
(unshare -m), and a write failing at its Nth call through strace. Each run
either names the file and the failure or ends normally with every table and
report complete; a failed run never spoils the next one."""
import os
import shutil
import subprocess
import unittest

from support import (BINARY, RUN_TIMEOUT, SAMPLE_KEYS, SampleReference, namespaces_usable,
                     read_bytes, read_until, run_program, scratch_folder, without_date, write_bytes)

TABLES = ["iij.dbf", "post.dbf", "ante.dbf", "triangle.dbf", "line.dbf", "temp.dbf"]
TEXTS = ["hist2.txt", "arcvals1.txt", "arcvals2.txt", "citing.ntx"]
# tmpfs sizes from too small for the outputs to ample, in pages.
DISK_SIZES_KB = range(40, 108, 8)
# A disk of 72 KB: the tables fit, the first report does not. It is made of a
# larger tmpfs and a filler, so that deleting the filler frees the space.
REPORT_DISK = "mount -t tmpfs -o size=136k tmpfs disk; head -c 65536 /dev/zero > disk/filler"
REPORT_DIALOG = b"Error TERM/2014  Write error: arcvals1.txt\r\n(DOS Error 28) (Quit, Retry, Default) "
# Calls of pwrite at which the failure is injected, spread over the phases.
FAILING_WRITES = [1, 6, 9, 14, 21, 25, 30, 38, 47, 50, 56]


def tool_usable(name):
    return shutil.which(name) is not None


class Mechanisms(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        SampleReference.make(cls)

    @classmethod
    def tearDownClass(cls):
        SampleReference.remove(cls)

    def setUp(self):
        self.folder = scratch_folder(self)

    def in_namespace(self, script, keys):
        if not namespaces_usable():
            self.skipTest("unshare -m is refused here: mount namespaces are not available")
        write_bytes(os.path.join(self.folder, "keys"), keys)
        subprocess.run(["unshare", "-m", "--propagation", "private", "sh", "-e", "-c", script],
                       cwd=self.folder, check=True, timeout=RUN_TIMEOUT * 3,
                       env=dict(os.environ, Z=BINARY))

    def result(self, name):
        out = read_bytes(os.path.join(self.folder, name + ".out"))
        err = read_bytes(os.path.join(self.folder, name + ".err"))
        status = int(read_bytes(os.path.join(self.folder, name + ".rc")))
        return status, out, err

    def assert_tables_complete(self, folder, names=TABLES):
        for name in names:
            self.assertEqual(without_date(read_bytes(os.path.join(folder, name))),
                             without_date(read_bytes(os.path.join(self.reference, name))), name)

    def assert_inputs_unchanged(self, folder):
        for name in os.listdir(self.sample):
            self.assertEqual(read_bytes(os.path.join(folder, name)),
                             read_bytes(os.path.join(self.sample, name)), name)

    def assert_named_failure(self, status, out, err, context):
        # The first dialog is answered with Quit.
        failures = (b"Error DBFNTX/1011  Write error: ", b"Error DBFNTX/1004  Create error: ",
                    b"Error TERM/2014  Write error: ", b"Error TERM/2013  Create error: ")
        self.assertEqual(status, 1, context)
        self.assertTrue(any(f in out for f in failures), (context, out[-200:]))
        self.assertTrue(any(err.startswith(b"\r\n" + f) for f in failures), (context, err))

    def test_read_only_hist2_gives_the_network_on_the_screen_only(self):
        work = os.path.join(self.folder, "work")
        shutil.copytree(self.sample, work)
        old = b"an earlier network\r\n"
        write_bytes(os.path.join(work, "hist2.txt"), old)
        self.in_namespace(
            'cd work; mount --bind hist2.txt hist2.txt; mount -o remount,bind,ro hist2.txt;'
            ' rc=0; "$Z" < ../keys > ../run.out 2> ../run.err || rc=$?; echo $rc > ../run.rc',
            SAMPLE_KEYS + b"d")
        status, out, err = self.result("run")
        self.assertIn(b"Error TERM/2013  Create error: hist2.txt\r\n(DOS Error 5)"
                      b" (Quit, Retry, Default) d", out)
        network = read_bytes(os.path.join(self.reference, "hist2.txt"))[:-1]
        self.assertIn(network, out)
        # Default goes on without the file, and the end of the run says so.
        self.assertEqual((status, err), (0, b"\r\nhist2.txt was not written whole: the run went "
                                            b"on without it (Default)"))
        self.assertEqual(read_bytes(os.path.join(work, "hist2.txt")), old)
        self.assert_inputs_unchanged(work)
        self.assert_tables_complete(work)

    def test_read_only_working_folder(self):
        work = os.path.join(self.folder, "work")
        shutil.copytree(self.sample, work)
        self.in_namespace(
            'mount --bind work work; mount -o remount,bind,ro work; cd work;'
            ' rc=0; "$Z" < ../keys > ../run.out 2> ../run.err || rc=$?; echo $rc > ../run.rc',
            SAMPLE_KEYS + b"q")
        status, out, err = self.result("run")
        self.assertTrue(out.endswith(b"Error DBFNTX/1004  Create error: temp.dbf\r\n(DOS Error 5)"
                                     b" (Quit, Retry, Default) q"), out[-200:])
        self.assertTrue(err.startswith(b"\r\nError DBFNTX/1004  Create error: temp.dbf"
                                       b" (DOS Error 5)\r\n"), err)
        self.assertEqual(status, 1)
        self.assertEqual(sorted(os.listdir(work)), sorted(os.listdir(self.sample)))
        self.assert_inputs_unchanged(work)

    def test_full_disk_names_the_file_and_the_next_run_succeeds(self):
        for size in DISK_SIZES_KB:
            with self.subTest(size_kb=size):
                for name in ("disk", "first", "second"):
                    shutil.rmtree(os.path.join(self.folder, name), ignore_errors=True)
                    os.mkdir(os.path.join(self.folder, name))
                self.in_namespace(
                    'mount -t tmpfs -o size=%dk tmpfs disk; cp "%s"/* disk/; cd disk;'
                    ' rc=0; "$Z" < ../keys > ../full.out 2> ../full.err || rc=$?;'
                    ' echo $rc > ../full.rc; cp -- * ../first/;'
                    ' mount -o remount,size=4m "$PWD"; printf "%s" > ../keys2;'
                    ' rc=0; "$Z" < ../keys2 > ../next.out 2> ../next.err || rc=$?;'
                    ' echo $rc > ../next.rc; cp -- * ../second/'
                    % (size, self.sample, SAMPLE_KEYS.decode().replace("\n", "\\n")),
                    SAMPLE_KEYS + b"q")
                status, out, err = self.result("full")
                first = os.path.join(self.folder, "first")
                if status == 0:
                    # Never a success with a short table or report.
                    self.assertEqual(err, b"")
                    self.assert_tables_complete(first, TABLES + TEXTS)
                else:
                    self.assert_named_failure(status, out, err, size)
                self.assert_inputs_unchanged(first)
                status, out, err = self.result("next")
                self.assertEqual((status, err), (0, b""))
                second = os.path.join(self.folder, "second")
                self.assert_tables_complete(second, TABLES + TEXTS)
                self.assert_inputs_unchanged(second)

    def test_full_disk_while_the_reports_are_written(self):
        # (answer at the dialog, space freed before it, status, report start,
        # what arcvals1.txt holds afterwards: the reference or nothing)
        cases = [
            (b"q", False, 1, b"\r\nError TERM/2014  Write error: arcvals1.txt (DOS Error 28)"
                             b"\r\nCalled from ", b""),
            (b"r", True, 0, b"", None),
            (b"d", True, 0, b"\r\narcvals1.txt was not written whole: the run went on without it "
                            b"(Default)", b""),
        ]
        for answer, free, status, report, left in cases:
            with self.subTest(answer=answer):
                got, out, err, after = self.run_on_small_disk(answer, free)
                self.assertIn(REPORT_DIALOG + answer, out)
                self.assertEqual(got, status)
                self.assertTrue(err.startswith(report), err)
                if answer != b"q":
                    self.assertEqual(err, report)
                self.assert_inputs_unchanged(after)
                expected = read_bytes(os.path.join(self.reference, "arcvals1.txt"))
                self.assertEqual(read_bytes(os.path.join(after, "arcvals1.txt")),
                                 expected if left is None else left)
                if status == 0:
                    self.assert_tables_complete(after, TABLES + TEXTS[:1] + TEXTS[2:])

    def run_on_small_disk(self, answer, free):
        """Runs on REPORT_DISK, answers the report's write error with
        answer, after deleting the filler when free; gives the status, the
        output, the report and a copy of the files the run left."""
        if not namespaces_usable():
            self.skipTest("unshare -m is refused here: mount namespaces are not available")
        after = os.path.join(self.folder, "after-" + answer.decode())
        for name in ("disk", after):
            os.makedirs(os.path.join(self.folder, name), exist_ok=True)
        script = ('%s; cp "%s"/* disk/; cd disk; rc=0; "$Z" || rc=$?; rm -f filler;'
                  ' cp -- * "%s"/; exit $rc' % (REPORT_DISK, self.sample, after))
        p = subprocess.Popen(["unshare", "-m", "--propagation", "private", "sh", "-e", "-c", script],
                             cwd=self.folder, env=dict(os.environ, Z=BINARY),
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            p.stdin.write(SAMPLE_KEYS)
            p.stdin.flush()
            out = read_until(p, REPORT_DIALOG)
            if free:
                # The shell stands in the tmpfs: its working directory is the way in.
                os.remove("/proc/%d/cwd/filler" % p.pid)
            rest, err = p.communicate(answer, timeout=RUN_TIMEOUT)
        finally:
            if p.poll() is None:
                p.kill()
                p.wait()
        return p.returncode, out + rest, err, after

    def test_write_failing_at_the_nth_call(self):
        if not tool_usable("strace"):
            self.skipTest("strace is not installed")
        for n in FAILING_WRITES:
            with self.subTest(call=n):
                work = os.path.join(self.folder, "run%d" % n)
                shutil.copytree(self.sample, work)
                p = run_program(work, SAMPLE_KEYS + b"q", wrapper=[
                    "strace", "-f", "-o", "/dev/null", "-e", "trace=pwrite64",
                    "-e", "inject=pwrite64:error=ENOSPC:when=%d" % n])
                if p.returncode == 0:
                    self.assertEqual(p.stderr, b"")
                    self.assert_tables_complete(work)
                else:
                    self.assert_named_failure(p.returncode, p.stdout, p.stderr, n)
                    self.assertIn(b"\r\n(DOS Error 28) (Quit) q", p.stdout)
                self.assert_inputs_unchanged(work)
                # The next run in the same folder replaces every output.
                p = run_program(work, SAMPLE_KEYS)
                self.assertEqual((p.returncode, p.stderr), (0, b""))
                self.assert_tables_complete(work, TABLES + TEXTS)


if __name__ == "__main__":
    unittest.main()
