"""Every command as safe as the run: under an address-space limit from a few
megabytes up, each command (the run, --check, --csv, --export, --draw,
--network) ends with status 0 or 1 and its own message, never by a signal;
a run on a terminal whose writer thread cannot start writes its frames
itself."""
import os
import re
import resource
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET

from support import (BINARY, SAMPLE_KEYS, Program, make_sample, network_bytes, read_bytes,
                     run_program, sanitized_program, scratch_folder, write_bytes, write_matrix)

TIMEOUT = 120
REAL_ALLOCATOR = "needs the real allocator under an address-space limit"
# Kilobytes of address space: from below what the program needs to start,
# through the points where its reserve, its thread stacks, its tables and
# the drawing's libraries meet the limit, to room enough for all.
SWEEP_KB = (4096, 6144, 8192, 8400, 9000, 10240, 12288, 14336, 16384, 20480, 24576, 32768,
            49152, 65536, 100000)
# A program the loader could not even map: the shell's status for a command
# that could not be run.
NOT_STARTED = 127
SAMPLE_ARCS = [(2, 1), (3, 1), (3, 2), (4, 1), (4, 3), (5, 2), (5, 4), (6, 3), (6, 5), (7, 1),
               (7, 4), (7, 6), (8, 2), (8, 5), (8, 7)]


def limit_kb(kb):
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (kb * 1024, kb * 1024))
    return limit


def run_limited(folder, args, kb, keys=b""):
    return subprocess.run([BINARY, *args], cwd=folder, input=keys, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=TIMEOUT, preexec_fn=limit_kb(kb))


def matrix_csv(rows, columns):
    lines = [",".join("C%d" % c for c in range(1, columns + 1))]
    lines += [",".join(str(1 + (r * columns + c) % 97) for c in range(columns))
              for r in range(rows)]
    return ("\r\n".join(lines) + "\r\n").encode()


@unittest.skipIf(sanitized_program(), REAL_ALLOCATOR)
class MemorySweep(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.kept = tempfile.mkdtemp()
        cls.sample = os.path.join(cls.kept, "sample")
        cls.finished = os.path.join(cls.kept, "finished")
        os.makedirs(cls.sample)
        make_sample(cls.sample)
        shutil.copytree(cls.sample, cls.finished)
        run = run_program(cls.finished, SAMPLE_KEYS)
        assert run.returncode == 0, run.stderr

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.kept, ignore_errors=True)

    def copy_of(self, folder):
        copy = os.path.join(scratch_folder(self), "work")
        shutil.copytree(folder, copy)
        return copy

    def copy_of_run(self):
        return self.copy_of(self.finished)

    def copy_of_sample(self):
        return self.copy_of(self.sample)

    def sweep(self, prepare, args, keys=b"", clean_outputs=()):
        """Each limit of the sweep on a fresh folder: a status of 0 or 1 (or
        a program the loader could not map), never a signal, and a status
        of 1 always says why."""
        for kb in SWEEP_KB:
            with self.subTest(args=args, kb=kb):
                folder = prepare()
                run = run_limited(folder, args, kb, keys)
                self.assertGreaterEqual(run.returncode, 0,
                                        "ended by signal %d: %r" % (-run.returncode,
                                                                    run.stderr[-400:]))
                self.assertIn(run.returncode, (0, 1, NOT_STARTED), run.stderr[-400:])
                if run.returncode == 1:
                    self.assertTrue(run.stderr.strip(), "status 1 without a message")
                for name in clean_outputs:
                    self.assertFalse(os.path.exists(os.path.join(folder, name + ".part")),
                                     name + ".part left behind")

    def test_run(self):
        self.sweep(self.copy_of_sample, [], SAMPLE_KEYS)

    def test_check(self):
        self.sweep(self.copy_of_sample, ["--check"])

    def test_csv(self):
        def prepare():
            folder = scratch_folder(self)
            write_bytes(os.path.join(folder, "Matr1.csv"), matrix_csv(3000, 40))
            return folder
        self.sweep(prepare, ["--csv", "Matr1.csv"])

    def test_export(self):
        self.sweep(self.copy_of_run, ["--export"],
                   clean_outputs=("citations.csv", "citations.graphml"))

    @unittest.skipIf(b"not in this build" in subprocess.run([BINARY, "--help"],
                     stdout=subprocess.PIPE).stdout, "drawing not built")
    def test_draw(self):
        # Graphviz's font libraries crash or abort under some of these
        # limits: in the child process that draws, never in the program.
        self.sweep(self.copy_of_run, ["--draw", "picture.svg"], clean_outputs=("picture.svg",))

    def test_network(self):
        def prepare():
            folder = scratch_folder(self)
            write_bytes(os.path.join(folder, "papers.net"), network_bytes(SAMPLE_ARCS))
            return folder
        self.sweep(prepare, ["--network", "papers.net"])


@unittest.skipIf(sanitized_program(), REAL_ALLOCATOR)
class TerminalWithoutWriterThread(unittest.TestCase):
    """On a terminal (a pseudo-terminal for standard output, the answers
    piped) the frames go through a writer thread; a limit that leaves no
    room for its stack means the run writes them itself, to the same end."""

    def test_limits_around_the_writer_threads_stack(self):
        sample = os.path.join(scratch_folder(self), "sample")
        os.makedirs(sample)
        make_sample(sample)
        for kb in (12288, 14336, 16384, 20480):
            with self.subTest(kb=kb):
                folder = os.path.join(scratch_folder(self), "work")
                shutil.copytree(sample, folder)
                status, shown, err = run_on_terminal(folder, kb=kb)
                self.assertGreaterEqual(status, 0, "ended by signal %d: %r" % (-status, err[-400:]))
                self.assertIn(status, (0, 1), err[-400:])
                if status == 0:
                    self.assertTrue(os.path.exists(os.path.join(folder, "arcvals2.txt")))
                else:
                    self.assertIn(b"Memory exhausted", err)



def zephranol(folder, *args, timeout=TIMEOUT):
    return subprocess.run([BINARY, *args], cwd=folder, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)


class CsvInputs(unittest.TestCase):
    """--csv reads regular files only, and removes nothing it did not make."""

    def test_what_is_not_a_regular_file_is_refused_at_once(self):
        cases = [  # (name, how it is made)
            ("zero.csv", lambda p: os.symlink("/dev/zero", p)),
            ("fifo.csv", os.mkfifo),
            ("folder.csv", os.mkdir),
            ("null.csv", lambda p: os.symlink("/dev/null", p)),
        ]
        for name, make in cases:
            with self.subTest(name=name):
                folder = scratch_folder(self)
                make(os.path.join(folder, name))
                run = zephranol(folder, "--csv", name, timeout=20)
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertEqual(run.stderr, b"zephranol: " + name.encode() +
                                 b": not a regular file (a folder, a FIFO or a device): "
                                 b"--csv reads files\n")
                self.assertFalse(os.path.exists(os.path.join(folder, name[:-4] + ".dbf")))

    def test_force_leaves_what_it_could_not_replace(self):
        for kind, make in (("fifo", os.mkfifo), ("folder", os.mkdir)):
            with self.subTest(kind=kind):
                folder = scratch_folder(self)
                write_bytes(os.path.join(folder, "Matr1.csv"), b"a,b\n1,2\n")
                target = os.path.join(folder, "Matr1.dbf")
                make(target)
                run = zephranol(folder, "--csv", "--force", "Matr1.csv", timeout=20)
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertIn(b"Matr1.dbf", run.stderr)
                self.assertTrue(os.path.lexists(target), "the %s was removed" % kind)
                self.assertEqual(sorted(os.listdir(folder)), ["Matr1.csv", "Matr1.dbf"])


def table_is_whole(data):
    """A dBASE table whose header counts the records it holds, each whole,
    followed by the end mark."""
    if len(data) < 32:
        return False
    records, header_length, record_length = struct.unpack("<I H H", data[4:12])
    return len(data) == header_length + records * record_length + 1 and data[-1:] == b"\x1a"


class SignalsDuringWrites(unittest.TestCase):
    """SIGTERM while an output is being written leaves the earlier output as
    it was or the new one whole, and no temporary file."""

    def terminate_when_writing(self, folder, args, target):
        """Starts the command and sends SIGTERM the moment its output is
        begun: a temporary file beside the target, or a new file in its
        place."""
        path = os.path.join(folder, target)
        before = os.stat(path).st_ino if os.path.exists(path) else None
        process = subprocess.Popen([BINARY, *args], cwd=folder, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            def begun():
                if os.path.exists(path + ".part"):
                    return True
                try:
                    return os.stat(path).st_ino != before
                except FileNotFoundError:
                    return False
            while process.poll() is None and not begun():
                pass
            process.send_signal(signal.SIGTERM)
            process.wait(timeout=TIMEOUT)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            process.stderr.close()
        return process.returncode

    def test_csv_table(self):
        folder = scratch_folder(self)
        write_bytes(os.path.join(folder, "Matr1.csv"), matrix_csv(200000, 12))
        write_matrix(os.path.join(folder, "Matr1.dbf"), [[1, 2]])
        old = read_bytes(os.path.join(folder, "Matr1.dbf"))
        self.terminate_when_writing(folder, ["--csv", "--force", "Matr1.csv"], "Matr1.dbf")
        now = read_bytes(os.path.join(folder, "Matr1.dbf"))
        self.assertTrue(now == old or (table_is_whole(now) and len(now) > 2000000),
                        "a half-written table: %d bytes, header %r" % (len(now), now[:12]))
        self.assertEqual(sorted(os.listdir(folder)), ["Matr1.csv", "Matr1.dbf"])

    def test_export_files(self):
        folder = scratch_folder(self)
        make_sample(folder)
        self.assertEqual(run_program(folder, SAMPLE_KEYS).returncode, 0)
        self.assertEqual(zephranol(folder, "--export").returncode, 0)
        old = read_bytes(os.path.join(folder, "citations.graphml"))
        write_bytes(os.path.join(folder, "citations.graphml"), old)  # a new inode
        for _ in range(5):
            self.terminate_when_writing(folder, ["--export"], "citations.csv")
            names = os.listdir(folder)
            self.assertFalse([n for n in names if n.endswith(".part")], names)
            graphml = read_bytes(os.path.join(folder, "citations.graphml"))
            self.assertEqual(graphml, old)


def run_on_terminal(folder, args=(), keys=SAMPLE_KEYS, kb=None):
    """A run whose standard output is a pseudo-terminal (not the controlling
    one), its answers piped: the status, what the terminal got, standard
    error."""
    master, slave = os.openpty()
    try:
        process = subprocess.Popen([BINARY, *args], cwd=folder, stdin=subprocess.PIPE,
                                   stdout=slave, stderr=subprocess.PIPE,
                                   preexec_fn=limit_kb(kb) if kb else None,
                                   start_new_session=True)
    finally:
        os.close(slave)
    process.stdin.write(keys)
    process.stdin.close()
    shown = b""
    deadline = time.monotonic() + TIMEOUT
    try:
        while time.monotonic() < deadline:
            ready = select.select([master], [], [], 0.5)[0]
            if ready:
                try:
                    chunk = os.read(master, 65536)
                except OSError:  # the program's end closed the terminal
                    break
                if not chunk:
                    break
                shown += chunk
            elif process.poll() is not None:
                break
        status = process.wait(timeout=TIMEOUT)
    finally:
        if process.poll() is None:
            process.send_signal(signal.SIGKILL)
            process.wait()
        os.close(master)
    err = process.stderr.read()
    process.stderr.close()
    return status, shown, err


def files_written(shown):
    """The names the summary lists as written."""
    text = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", shown).decode("latin-1")
    text = re.sub(r"\s+", " ", text)
    found = re.search(r"Files written:([^.]*(?:\.[a-z]+[^.]*)*)\.", text)
    assert found, text[-600:]
    return [name.strip() for name in found.group(1).split(",")]


class DamagedResults(unittest.TestCase):
    """A report or the index the run could not create, given up with
    Default: never listed as written, named on standard error at the end."""

    def test_an_output_that_is_a_folder(self):
        for name in ("hist2.txt", "citing.ntx", "arcvals1.txt"):
            with self.subTest(name=name):
                folder = scratch_folder(self)
                make_sample(folder)
                os.mkdir(os.path.join(folder, name))
                status, shown, err = run_on_terminal(folder, ["--on-error=default"])
                # Default goes on: the run ends as it would, and says what is missing.
                self.assertEqual(status, 0, err)
                self.assertIn(name.encode() + b" was not written whole: the run went on "
                              b"without it (Default)", err)
                written = files_written(shown)
                self.assertNotIn(name, written)
                self.assertIn("iij.dbf", written)


def network_with_labels(labels):
    lines = [b"*Vertices %d" % len(labels)]
    lines += [b'%d "%s"' % (n, label) for n, label in enumerate(labels, start=1)]
    return b"".join(line + b"\r\n" for line in lines + [b"*Arcs"] +
                    [b"%d %d" % arc for arc in SAMPLE_ARCS])


# Valid UTF-8 that XML 1.0 does not allow, and control bytes.
HOSTILE_LABELS = [
    "NONCHARACTER \ufffe 1998".encode(), "NONCHARACTER \uffff 1999".encode(),
    b"CONTROLS \x01\x08\x0b\x0c\x1b[2J 2000", b"DEL \x7f 2001",
    "SURROGATE-FREE \U0001F600 2002".encode(), b"PLAIN & <PLAIN> 2003", b"PLAIN 2004",
    b"PLAIN 2005",
]


class WellFormedXml(unittest.TestCase):
    """Every XML the program writes is read by a parser, whatever the labels
    and the values of the run's files hold."""

    def finished_run(self, labels):
        folder = scratch_folder(self)
        make_sample(folder)
        write_bytes(os.path.join(folder, "histcite.net"), network_with_labels(labels))
        run = run_program(folder, SAMPLE_KEYS)
        self.assertEqual(run.returncode, 0, run.stderr)
        return folder

    def test_graphml_of_hostile_labels(self):
        folder = self.finished_run(HOSTILE_LABELS)
        run = zephranol(folder, "--export")
        self.assertEqual(run.returncode, 0, run.stderr)
        root = ET.parse(os.path.join(folder, "citations.graphml")).getroot()
        labels = [d.text for d in root.iter("{http://graphml.graphdrawing.org/xmlns}data")
                  if d.get("key") == "label"]
        self.assertEqual(len(labels), 8)
        self.assertIn("NONCHARACTER \ufffd 1998", labels)
        self.assertIn("PLAIN & <PLAIN> 2003", labels)

    @unittest.skipIf(b"not in this build" in subprocess.run([BINARY, "--help"],
                     stdout=subprocess.PIPE).stdout, "drawing not built")
    def test_svg_of_hostile_labels_and_values(self):
        folder = self.finished_run(HOSTILE_LABELS)
        run = zephranol(folder, "--draw", "labels.svg")
        self.assertEqual(run.returncode, 0, run.stderr)
        ET.parse(os.path.join(folder, "labels.svg"))
        hist2 = os.path.join(folder, "hist2.txt")
        data = read_bytes(hist2)
        arcs = data.index(b"*Arcs\r\n") + len(b"*Arcs\r\n")
        line_end = data.index(b"\r\n", arcs)
        write_bytes(hist2, data[:line_end] + b"\x01\x1b[2J\xff\xfe" + data[line_end:])
        run = zephranol(folder, "--draw", "picture.svg")
        if run.returncode == 0:
            ET.parse(os.path.join(folder, "picture.svg"))
        else:
            self.assertIn(b"hist2.txt", run.stderr)
            self.assertNotIn(b"\x1b", run.stderr)


class CostsFollowTheInput(unittest.TestCase):
    """A name or a number in an input costs what the input holds, not what
    the number says."""

    def test_check_walks_the_matrices_present(self):
        folder = scratch_folder(self)
        make_sample(folder)
        shutil.copy(os.path.join(folder, "Matr1.dbf"), os.path.join(folder, "Matr99999999.dbf"))
        run = zephranol(folder, "--check", timeout=60)
        self.assertEqual(run.returncode, 1, run.stderr)
        lines = run.stdout.decode().splitlines()
        self.assertIn("missing matrices: 99999982 more like the 8 above, not listed", lines)
        self.assertEqual(sum(line.endswith("without gaps") for line in lines), 8)
        self.assertIn("Matrices, note: 9 read (Matr1.dbf ... Matr99999999.dbf), 4 records and 5 "
                      "fields each", lines)
        self.assertEqual(lines[-1], "Answers that fit: --matrices 8 --rows 4 --columns 5")

    def test_a_vertex_count_beyond_its_lines(self):
        folder = scratch_folder(self)
        make_sample(folder)
        self.assertEqual(run_program(folder, SAMPLE_KEYS).returncode, 0)
        hist2 = os.path.join(folder, "hist2.txt")
        write_bytes(hist2, read_bytes(hist2).replace(b"*Vertices 8", b"*Vertices 99999999"))
        for args in (["--export"], ["--draw", "picture.svg"]):
            with self.subTest(args=args):
                run = zephranol(folder, *args, timeout=60)
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertIn(b"hist2.txt counts *Vertices 99999999, but 8 vertex lines follow",
                              run.stderr)
        self.assertFalse([n for n in os.listdir(folder) if n.startswith(("citations", "picture"))])


# Bytes a terminal would act on: clear the screen, a NUL, a bell.
CONTROLS = b"\x1b[2J\x00\x07"


class InputTextShownSafely(unittest.TestCase):
    """Every message that quotes an input shows its control bytes as \\xHH
    and cuts a long text, giving its size."""

    def assert_safe(self, run):
        for stream in (run.stdout, run.stderr):
            self.assertNotIn(b"\x1b", stream)
            self.assertNotIn(b"\x00", stream)
            self.assertNotIn(b"\x07", stream)
            self.assertLess(max(len(line) for line in stream.split(b"\n")), 2000, stream[:300])

    def test_csv_messages(self):
        cases = [  # (CSV bytes, what the message shows)
            (b"a,b\n1," + CONTROLS + b"\n", b"not a number: '\\x1B[2J\\x00\\x07'"),
            (b"a,b\n1," + b"x" * 20000000 + b"\n", b"... (20,000,000 bytes)"),
            (b"a,b\n1,1e999999" + CONTROLS + b"\n", b"\\x1B[2J"),
            (CONTROLS + b",b\nA,1\n", b"(\"\\x1B[2J\\x00\\x07\")"),
        ]
        for data, shown in cases:
            with self.subTest(data=data[:40]):
                folder = scratch_folder(self)
                write_bytes(os.path.join(folder, "Matr1.csv"), data)
                run = zephranol(folder, "--csv", "Matr1.csv")
                self.assert_safe(run)
                self.assertIn(shown, run.stdout + run.stderr)

    def test_headers_that_differ(self):
        folder = scratch_folder(self)
        write_bytes(os.path.join(folder, "Matr1.csv"), b"a,b\n1,2\n")
        write_bytes(os.path.join(folder, "Matr2.csv"), b"a,b" + CONTROLS + b"\n1,2\n")
        run = zephranol(folder, "--csv", "Matr1.csv", "Matr2.csv")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assert_safe(run)

    def test_check_messages(self):
        folder = scratch_folder(self)
        make_sample(folder)
        write_matrix(os.path.join(folder, "Matr2.dbf"), [[1, 2, 3, 4, 5]] * 4,
                     name="C\x1b%d\x07")
        write_matrix(os.path.join(folder, "Matr3.dbf"), [[1, 2, 3, 4, 5]] * 4,
                     kinds="NCNNN", name="\x1b[%d")
        run = zephranol(folder, "--check")
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assert_safe(run)
        self.assertIn(b"\\x1B", run.stdout)


class ReportsOfAnEarlierRun(unittest.TestCase):
    """Reports left by an earlier run, the last run having ended before it
    wrote its own (its iij.dbf newer), are refused; a folder copied file by
    file, in any order, is not."""

    def test_reports_older_than_the_runs_table(self):
        folder = scratch_folder(self)
        make_sample(folder)
        self.assertEqual(run_program(folder, SAMPLE_KEYS).returncode, 0)
        hour_ago = time.time() - 3600
        for name in ("hist2.txt", "arcvals1.txt", "arcvals2.txt"):
            os.utime(os.path.join(folder, name), (hour_ago, hour_ago))
        for args in (["--export"], ["--draw", "picture.svg"]):
            with self.subTest(args=args):
                run = zephranol(folder, *args)
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertIn(b"hist2.txt is older than iij.dbf: the last run ended before it "
                              b"wrote its reports", run.stderr)

    def test_a_folder_copied_in_any_order(self):
        folder = scratch_folder(self)
        make_sample(folder)
        self.assertEqual(run_program(folder, SAMPLE_KEYS).returncode, 0)
        copy = os.path.join(scratch_folder(self), "copy")
        os.mkdir(copy)
        for name in sorted(os.listdir(folder), reverse=True):
            shutil.copyfile(os.path.join(folder, name), os.path.join(copy, name))
        run = zephranol(copy, "--export")
        self.assertEqual(run.returncode, 0, run.stderr)


class FolderHeld(unittest.TestCase):
    """A run holds its folder against --csv too, and against a second run
    where the folder cannot be read (mode 0300)."""

    def test_csv_waits_for_the_run(self):
        folder = scratch_folder(self)
        make_sample(folder)
        write_bytes(os.path.join(folder, "Matr3.csv"), b"a,b,c,d,e\n9,9,9,9,9\n")
        write_matrix(os.path.join(folder, "Matr3.dbf"), [(1, "ab", 3, 4, 5)] * 4, kinds="NCNNN")
        before = read_bytes(os.path.join(folder, "Matr3.dbf"))
        with Program(folder) as run:
            run.send(SAMPLE_KEYS)
            run.wait_for(b"Argument error: + (Quit) ")
            csv = zephranol(folder, "--csv", "--force", "Matr3.csv")
            run.send(b"q")
            run.finish()
        self.assertEqual(csv.returncode, 1, csv.stderr)
        self.assertEqual(csv.stderr, b"Another run is working in this folder; its matrices can "
                         b"be written when it has ended.\n")
        self.assertEqual(read_bytes(os.path.join(folder, "Matr3.dbf")), before)

    @unittest.skipIf(os.geteuid() != 0, "needs root to run the program as another user")
    def test_a_folder_that_cannot_be_read(self):
        folder = os.path.join(scratch_folder(self), "work")
        os.mkdir(folder)
        make_sample(folder)
        for name in os.listdir(folder) + ["."]:
            os.chown(os.path.join(folder, name), 65534, 65534)
        os.chmod(os.path.dirname(folder), 0o755)
        os.chmod(folder, 0o300)
        self.addCleanup(os.chmod, folder, 0o700)

        def as_nobody():
            os.setgid(65534)
            os.setuid(65534)
        with Program(folder, preexec_fn=as_nobody) as first:
            first.send(b" ")
            first.wait_for(b"number of matrices ?")
            second = subprocess.run([BINARY], cwd=folder, input=SAMPLE_KEYS,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                    timeout=TIMEOUT, preexec_fn=as_nobody)
        self.assertEqual(second.returncode, 1, second.stderr)
        self.assertEqual(second.stderr, b"Another run is working in this folder; it must end "
                         b"before a new run starts here.\n")
        self.assertEqual(second.stdout, b"")


if __name__ == "__main__":
    unittest.main()
