"""What the run does to the files around it when the folder is not as it
expects: other names of its inputs in its outputs' places (hard links), a
second run in the same folder, outputs held by another program, outputs
removed or replaced while they are written, and inputs the user may read
but not write. Each case checks the files, the messages and the status."""
import fcntl
import os
import shutil
import subprocess
import unittest

from support import (BINARY, RUN_TIMEOUT, SAMPLE_KEYS, Program, SampleReference, namespaces_usable,
                     read_bytes, read_until, run_program, scratch_folder, without_date, write_bytes)

CHOICES_ALL = b" (Quit, Retry, Default) "
FOLDER_HELD = (b"Another run is working in this folder;"
               b" it must end before a new run starts here.\n")
MISSING_MATRIX = b"Open error: Matr3.dbf\r\n(DOS Error 2)" + CHOICES_ALL
IIJ_LOST = b"Error DBFNTX/1011  Write error: iij.dbf\r\n(DOS Error 2)" + CHOICES_ALL
NOBODY = 65534


def snapshot(folder):
    return {name: read_bytes(os.path.join(folder, name)) for name in os.listdir(folder)
            if os.path.isfile(os.path.join(folder, name))}


class FileGuards(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        SampleReference.make(cls)

    @classmethod
    def tearDownClass(cls):
        SampleReference.remove(cls)

    def work_folder(self):
        work = os.path.join(scratch_folder(self), "work")
        shutil.copytree(self.sample, work)
        return work

    def assert_inputs_unchanged(self, folder):
        for name in os.listdir(self.sample):
            self.assertEqual(read_bytes(os.path.join(folder, name)),
                             read_bytes(os.path.join(self.sample, name)), name)

    def assert_outputs_complete(self, folder):
        for name in os.listdir(self.reference):
            got, expected = (read_bytes(os.path.join(d, name)) for d in (folder, self.reference))
            if name.endswith(".dbf"):
                got, expected = without_date(got), without_date(expected)
            self.assertEqual(got, expected, name)

    def test_other_names_of_inputs_in_outputs_places_keep_the_inputs(self):
        # Each output's name is another name (a hard link) of an input: the
        # output is created anew under its name, the input keeps its bytes.
        links = [("hist2.txt", "histcite.net"), ("citing.ntx", "Matr1.dbf"),
                 ("arcvals1.txt", "Matr2.dbf"), ("iij.dbf", "Matr3.dbf"),
                 ("triangle.dbf", "Matr4.dbf")]
        work = self.work_folder()
        for output, data in links:
            os.link(os.path.join(work, data), os.path.join(work, output))
        p = run_program(work, SAMPLE_KEYS)
        self.assertEqual((p.returncode, p.stderr), (0, b""))
        self.assert_inputs_unchanged(work)
        self.assert_outputs_complete(work)
        for output, data in links:
            self.assertEqual(os.stat(os.path.join(work, data)).st_nlink, 1, data)

    def test_a_second_run_in_a_held_folder_stops_before_touching_anything(self):
        # The first run waits in a dialog in the middle of the divergence
        # table; a second run in the same folder stops at once, without a
        # banner, and the first then ends normally with its own results.
        work = self.work_folder()
        matrix = os.path.join(work, "Matr3.dbf")
        kept = read_bytes(matrix)
        os.remove(matrix)
        with Program(work) as first:
            first.send(SAMPLE_KEYS)
            first.wait_for(MISSING_MATRIX)
            before = snapshot(work)
            second = run_program(work, SAMPLE_KEYS)
            self.assertEqual(snapshot(work), before)
            write_bytes(matrix, kept)
            first.send(b"r")
            status, out, err = first.finish()
        self.assertEqual((second.returncode, second.stdout, second.stderr), (1, b"", FOLDER_HELD))
        self.assertEqual((status, err), (0, b""))
        self.assert_inputs_unchanged(work)
        self.assert_outputs_complete(work)
        # Once the first run has ended, the folder is free again.
        again = run_program(work, SAMPLE_KEYS)
        self.assertEqual((again.returncode, again.stderr), (0, b""))

    def test_an_output_held_by_another_program_is_named_at_the_end(self):
        # Another program holds an output exclusively: its create error is
        # shown, Default gives it up, and the run ends with status 1 naming
        # it, whatever fails after it. The held file keeps its bytes.
        cases = [
            ("citing.ntx", b"Create error: citing.ntx\r\n(DOS Error 32)" + CHOICES_ALL + b"d", b"d"),
            ("hist2.txt", b"Create error: hist2.txt\r\n(DOS Error 32)" + CHOICES_ALL + b"d", b"d"),
            # Nothing can be appended to an iij.dbf given up: the next
            # error offers only Quit, and the file is named all the same.
            ("iij.dbf", b"Workarea not in use: APPENDBLANK (Quit) q", b"dq"),
        ]
        for name, shown, answers in cases:
            with self.subTest(name=name):
                work = self.work_folder()
                old = b"an earlier " + name.encode()
                write_bytes(os.path.join(work, name), old)
                with open(os.path.join(work, name), "rb") as held:
                    fcntl.flock(held, fcntl.LOCK_EX)
                    p = run_program(work, SAMPLE_KEYS + answers)
                self.assertIn(shown, p.stdout)
                self.assertTrue(p.stderr.endswith(
                    b"\r\n" + name.encode() + b" was in use by another program (DOS Error 32)"),
                    p.stderr)
                self.assertEqual(p.returncode, 1)
                self.assertEqual(read_bytes(os.path.join(work, name)), old)
                self.assert_inputs_unchanged(work)

    def test_a_table_removed_or_replaced_while_written_is_named(self):
        # While the divergence table is written (a dialog about a missing
        # matrix holds the run there), iij.dbf is removed, or a folder is
        # put in its place. Closing it shows the write error: Quit ends the
        # run there, Default ends it with the file named.
        def remove(path):
            os.remove(path)

        def replace_with_folder(path):
            os.remove(path)
            os.mkdir(path)

        cases = [
            (remove, b"q", b"\r\nError DBFNTX/1011  Write error: iij.dbf (DOS Error 2)\r\n", None),
            (replace_with_folder, b"dq", None,
             b"\r\niij.dbf was removed or replaced while the run wrote it"),
        ]
        for change, answers, err_start, err_end in cases:
            with self.subTest(change=change.__name__):
                work = self.work_folder()
                matrix = os.path.join(work, "Matr3.dbf")
                kept = read_bytes(matrix)
                os.remove(matrix)
                with Program(work) as run:
                    run.send(SAMPLE_KEYS)
                    run.wait_for(MISSING_MATRIX)
                    change(os.path.join(work, "iij.dbf"))
                    write_bytes(matrix, kept)
                    run.send(b"r")
                    run.wait_for(IIJ_LOST)
                    run.send(answers)
                    status, out, err = run.finish()
                self.assertEqual(status, 1)
                if err_start:
                    self.assertTrue(err.startswith(err_start), err)
                if err_end:
                    self.assertTrue(err.endswith(err_end), err)
                self.assert_inputs_unchanged(work)

    def test_retry_finds_a_table_put_back_under_its_name(self):
        # The table moved away and back while the write error is shown:
        # Retry finds it under its name, and the run ends normally.
        work = self.work_folder()
        matrix = os.path.join(work, "Matr3.dbf")
        kept = read_bytes(matrix)
        os.remove(matrix)
        iij = os.path.join(work, "iij.dbf")
        aside = os.path.join(work, "..", "iij.aside")
        with Program(work) as run:
            run.send(SAMPLE_KEYS)
            run.wait_for(MISSING_MATRIX)
            os.rename(iij, aside)
            write_bytes(matrix, kept)
            run.send(b"r")
            run.wait_for(IIJ_LOST)
            os.rename(aside, iij)
            run.send(b"r")
            status, out, err = run.finish()
        self.assertEqual((status, err), (0, b""))
        self.assertEqual(out.count(b"Write error"), 1)
        self.assert_inputs_unchanged(work)
        self.assert_outputs_complete(work)

    def test_inputs_the_user_may_only_read_are_read(self):
        # Matrices and network on read-only mounts, or with mode 444 for a
        # user who does not own them: every input is read, the outputs are
        # written in the (writable) folder as always.
        if not namespaces_usable():
            self.skipTest("unshare -m is refused here: mount namespaces are not available")
        inputs = sorted(os.listdir(self.sample))
        mounts = "".join('mount --bind %s %s; mount -o remount,bind,ro %s; ' % (n, n, n)
                         for n in inputs)
        work = self.work_folder()
        write_bytes(os.path.join(work, "..", "keys"), SAMPLE_KEYS)
        subprocess.run(["unshare", "-m", "--propagation", "private", "sh", "-e", "-c",
                        'cd work; ' + mounts +
                        'rc=0; "$Z" < ../keys > ../run.out 2> ../run.err || rc=$?;'
                        ' echo $rc > ../run.rc'],
                       cwd=os.path.dirname(work), check=True, timeout=RUN_TIMEOUT,
                       env=dict(os.environ, Z=BINARY))
        status, err = (read_bytes(os.path.join(work, "..", n)) for n in ("run.rc", "run.err"))
        self.assertEqual((int(status), err), (0, b""))
        self.assert_inputs_unchanged(work)
        self.assert_outputs_complete(work)

        if os.geteuid() != 0:
            return  # another owner's files need root to set up
        work = self.work_folder()
        os.chmod(work, 0o777)
        os.chmod(os.path.dirname(work), 0o755)
        for name in inputs:
            os.chmod(os.path.join(work, name), 0o444)
        p = run_program(work, SAMPLE_KEYS, wrapper=["setpriv", "--reuid=%d" % NOBODY,
                                                    "--regid=%d" % NOBODY, "--clear-groups"])
        self.assertEqual((p.returncode, p.stderr), (0, b""))
        self.assert_inputs_unchanged(work)
        self.assert_outputs_complete(work)


if __name__ == "__main__":
    unittest.main()
