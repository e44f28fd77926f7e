# SPDX-License-Identifier: GPL-3.0-or-later
"""The Linux build on a real terminal and without one: start-up, the drive
line, the no-drive complaint, keys at a prompt, Ctrl-C and terminal modes."""
import contextlib
import os
import pty
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "fixtures"))
import discs  # noqa: E402
from terminal import BLACK, LIGHT_GREY, YELLOW, Terminal, run_without_terminal, schaufel  # noqa: E402

NO_DRIVE = (">>> Ey, kein CDROM-Laufwerk oder kein Treiber!",
            "(..irgendwie hast du deinen Compi nich ganz im Griff..)")
PROMPT = ".. ENTER drücken!"


class Folder(unittest.TestCase):
    """Each test runs in a folder of its own: the program writes its WAV files
    into the current one."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="schaufel-e2e-")
        self.addCleanup(shutil.rmtree, self.folder, True)


class WithDisc(Folder):
    """A one-track disc image of 20 sectors, shared by the tests of a class."""

    @classmethod
    def setUpClass(cls):
        cls.images = tempfile.mkdtemp(prefix="schaufel-disc-")
        cls.disc = discs.make_disc(cls.images, [discs.Track(20)])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.images, True)


class DriveLine(WithDisc):
    def test_on_the_terminal_in_yellow(self):
        with Terminal([schaufel(), "1"], cwd=self.folder, env={"SCHAUFEL_CDROM": self.disc.cue}) as term:
            self.assertEqual(term.wait_exit(), 0)
            screen = term.screen()
            self.assertTrue(term.terminal_modes_kept())
        text = "Laufwerk D - MSCDEX 2.21"
        self.assertEqual(screen.find(text), (1, 0), screen.dump())
        self.assertEqual(screen.colours(1, 0, len(text)), {(YELLOW, BLACK, False)})

    def test_without_terminal_plain_text(self):
        result = run_without_terminal([schaufel(), "1"], cwd=self.folder,
                                      env={"SCHAUFEL_CDROM": self.disc.cue})
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(result.stdout.startswith(b"\nLaufwerk D - MSCDEX 2.21"), result.stdout[:80])
        self.assertNotIn(b"\x1b", result.stdout)


class FileErrors(WithDisc):
    """A failing file ends the run with the run-time error report. (A full
    disk found only at the close: the files unit tests and the tmpfs rips.)"""

    def rip_into(self, prepare):
        prepare(os.path.join(self.folder, "TRACK01.WAV"))
        return run_without_terminal([schaufel(), "1"], cwd=self.folder,
                                    env={"SCHAUFEL_CDROM": self.disc.cue})

    def test_errors_become_the_report_and_the_exit_code(self):
        cases = [("a device behind a link refused", lambda path: os.symlink("/dev/full", path), 5),
                 ("create refused", os.mkdir, 5)]
        for what, prepare, code in cases:
            with self.subTest(what):
                shutil.rmtree(self.folder)
                os.mkdir(self.folder)
                result = self.rip_into(prepare)
                self.assertEqual(result.returncode, code, result.stdout[-200:])
                self.assertRegex(result.stdout.decode(),
                                 r"Lese Track  1 .*\nRuntime error %03d at [0-9A-F]{4}:[0-9A-F]{4}\.\n$"
                                 % code)
                self.assertNotIn(b"Done!", result.stdout)


class NoDrive(Folder):
    env = {"SCHAUFEL_CDROM": "/nonexistent/disc.cue"}

    def test_on_the_terminal_in_the_starting_colour(self):
        with Terminal([schaufel(), "1"], cwd=self.folder, env=self.env) as term:
            self.assertEqual(term.wait_exit(), 2)
            screen = term.screen()
            stderr = term.stderr()
        self.assertEqual(screen.lines()[:4], list(NO_DRIVE) + ["", ""], screen.dump())
        self.assertEqual(screen.cursor, (3, 0))
        for row in (0, 1):
            self.assertEqual(screen.colours(row), {(LIGHT_GREY, BLACK, False)})
        self.assertEqual(len(stderr.splitlines()), 1, stderr)

    def test_without_terminal(self):
        result = run_without_terminal([schaufel(), "1"], cwd=self.folder, env=self.env)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stdout, ("\n".join(NO_DRIVE) + "\n\n").encode())
        self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)


class HelpPrompt(Folder):
    """Keys and breaks at the help pages' prompts (no parameters)."""

    def start(self):
        term = Terminal([schaufel()], cwd=self.folder)
        self.addCleanup(term.close)
        term.wait_for_text(PROMPT)
        return term

    def test_a_cursor_key_is_no_escape_and_a_lone_escape_leaves(self):
        term = self.start()
        term.send_text("ab")
        term.send_key("Left")       # an extended key: ignored by the editor
        term.send_text("cd")
        screen = term.wait_for(lambda s: s.line(21).endswith("cd"), what="cd typed")
        self.assertEqual(screen.line(21), PROMPT + "abcd")
        term.send_key("Escape")     # alone: leaves the pages
        self.assertEqual(term.wait_exit(), 0)
        self.assertTrue(term.terminal_modes_kept())
        self.assertEqual(term.screen().line(21), PROMPT + "abcd")

    def test_breaks_end_the_program_and_restore_the_terminal(self):
        # (how, exit code as the shell reports it, "^C" written)
        cases = [("C-c", 130, True), (signal.SIGINT, 130, True), (signal.SIGTERM, 128 + 15, False)]
        for how, code, caret in cases:
            with self.subTest(how=how):
                term = self.start()
                if isinstance(how, str):
                    term.send_key(how)
                else:
                    term.send_signal(how)
                self.assertEqual(term.wait_exit(), code)
                self.assertTrue(term.terminal_modes_kept())
                screen = term.screen()
                self.assertEqual(screen.line(21), PROMPT + ("^C" if caret else ""), screen.dump())
                term.close()

    def test_without_terminal_the_pages_are_written_at_once(self):
        # A batch job: nobody sees the pages, so nothing is read, not even
        # standard input that never ends.
        with subprocess.Popen([schaufel()], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              cwd=self.folder, start_new_session=True) as program:
            try:
                self.assertEqual(program.wait(timeout=10), 0)
            finally:
                program.kill()
            output = program.stdout.read()
        self.assertIn("Klangschaufel V1.0".encode(), output)
        self.assertTrue(output.endswith(PROMPT.encode() + b"\n"), output[-40:])
        self.assertEqual(output.count(PROMPT.encode()), 2)
        self.assertNotIn(b"\x1b", output)

    def test_without_terminal_lines_of_input_are_enter(self):
        # The screen a terminal, the program in a session of its own
        # (setsid): no terminal to read keys from, standard input instead.
        for stdin in (b"\n\n", b"x\r\ny\r\n", b""):
            with self.subTest(stdin=stdin), self.on_pty_without_terminal() as (program, screen):
                program.stdin.write(stdin)
                program.stdin.close()
                self.assertEqual(program.wait(timeout=10), 0)
                output = self.read_all(screen)
                self.assertIn("Wichtich:".encode(), output)
                self.assertEqual(output.count(PROMPT.encode()), 2)

    def test_without_terminal_interrupt_ends_a_blocked_key_read(self):
        with self.on_pty_without_terminal() as (program, screen):
            output = b""
            deadline = time.monotonic() + 10
            while PROMPT.encode() not in output and time.monotonic() < deadline:
                output += os.read(screen, 4096)
            time.sleep(0.1)   # into the blocking read
            program.send_signal(signal.SIGINT)
            self.assertEqual(program.wait(timeout=10), 130)
            output += self.read_all(screen)
        self.assertRegex(output, PROMPT.encode() + rb"\^C\r*\n$")

    @contextlib.contextmanager
    def on_pty_without_terminal(self):
        """The program with its screen on a pseudo-terminal that is not its
        controlling one, keys from a pipe; yields it and the terminal's
        master side."""
        master, slave = pty.openpty()
        program = subprocess.Popen([schaufel()], stdin=subprocess.PIPE, stdout=slave,
                                   cwd=self.folder, start_new_session=True,
                                   env={**os.environ, "TERM": "dumb", "LC_ALL": "C.UTF-8"})
        os.close(slave)
        try:
            yield program, master
        finally:
            program.kill()
            program.wait()
            os.close(master)

    @staticmethod
    def read_all(screen):
        output = b""
        while select.select([screen], [], [], 1)[0]:
            try:
                chunk = os.read(screen, 4096)
            except OSError:     # EIO: the program is gone
                break
            if not chunk:
                break
            output += chunk
        return output

if __name__ == "__main__":
    unittest.main()
