# SPDX-License-Identifier: GPL-3.0-or-later
"""The Linux build as a careful Unix program: the Unix options, closed standard
descriptors, a screen redirected away from the terminal, the terminal left
as found at every exit, and the user's colour and character set settings."""
import os
import re
import shutil
import signal
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "fixtures"))
import discs  # noqa: E402
from help_screen import PROMPT, PROMPT_ROW_2  # noqa: E402
from terminal import (HEIGHT, Terminal, run_on_pty, run_without_terminal,  # noqa: E402
                      schaufel, slow_reads, strace_works)

VERSION = re.compile(rb"^schaufel \(Klangschaufel\) 1\.0\n")
USAGE = re.compile(rb"^Usage: schaufel \[OPTION\]\.\.\. \[DISC\] \[TRACK\]\.\.\.\n")
HEADER = 44


class Folder(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="schaufel-unix-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def path(self, name):
        return os.path.join(self.folder, name)

    def disc(self, sectors=(20,)):
        return discs.make_disc(self.path("disc"), [discs.Track(n) for n in sectors])

    def wavs(self):
        return sorted(n for n in os.listdir(self.folder) if n.startswith("TRACK"))


class UnixOptions(Folder):
    def test_help_and_version_are_answered_unknown_options_refused(self):
        disc = self.disc()
        env = {"SCHAUFEL_CDROM": disc.cue}
        cases = [
            # arguments, what they ask for
            (["--help"], "usage"), (["-h"], "usage"), (["1", "--help"], "usage"),
            (["--version"], "version"), (["7", "--version", "-h"], "version"),
            (["-V"], "version"), (["--helpme"], "usage error"), (["-v"], "usage error"),
            (["help"], "no such word"),
        ]
        for args, asked in cases:
            with self.subTest(args=args):
                for name in self.wavs():
                    os.remove(self.path(name))
                result = run_without_terminal([schaufel(), *args], stdin=b"\n\n",
                                              cwd=self.folder, env=env)
                if asked == "usage error":
                    self.assertEqual((result.returncode, result.stdout), (2, b""))
                    self.assertEqual(result.stderr, f"schaufel: unknown option '{args[0]}'; "
                                                    "try 'schaufel --help'\n".encode())
                elif asked == "no such word":
                    self.assertEqual((result.returncode, result.stdout), (2, b""))
                    self.assertEqual(result.stderr, b"schaufel: 'help' is no track, no range of "
                                                    b"tracks and no file; try 'schaufel --help'\n")
                else:
                    self.assertEqual((result.returncode, result.stderr), (0, b""))
                    self.assertRegex(result.stdout, VERSION if asked == "version" else USAGE)
                self.assertEqual(self.wavs(), [])

    def test_help_on_the_terminal_is_the_usage_text_and_nothing_else(self):
        with Terminal([schaufel(), "--help"], cwd=self.folder) as term:
            self.assertEqual(term.wait_exit(), 0)
            self.assertTrue(term.terminal_modes_kept())
            screen = term.screen()
        # Printed as on a pipe, from where the cursor stood: no clear, no
        # colours, and the last lines of the text on the last rows.
        printed = run_without_terminal([schaufel(), "--help"]).stdout.decode().splitlines()
        self.assertEqual(screen.lines()[-1], "")
        self.assertEqual(screen.lines()[-1 - 12:-1], printed[-12:], screen.dump())
        self.assertEqual(screen.colours(HEIGHT - 2), {(None, None, False)})


class StandardDescriptors(Folder):
    def test_closed_ones_are_dev_null_and_the_terminal_still_answers(self):
        # The help pages wait for Enter while the screen is the terminal.
        cases = [("<&-", {0}), ("2>&-", {2}), ("<&- 2>&-", {0, 2})]
        for redirect, closed in cases:
            with self.subTest(redirect), Terminal([schaufel()], cwd=self.folder,
                                                  stderr_to_screen=True, redirect=redirect) as term:
                pid = term.program_pid()
                deadline = time.monotonic() + 5
                while len(os.listdir(f"/proc/{pid}/fd")) < 4 and time.monotonic() < deadline:
                    time.sleep(0.05)  # until the program has opened the terminal
                for descriptor in range(3):
                    target = os.readlink(f"/proc/{pid}/fd/{descriptor}")
                    if descriptor in closed:
                        self.assertEqual(target, "/dev/null", descriptor)
                    else:
                        self.assertTrue(target.startswith("/dev/pts/"), (descriptor, target))
                time.sleep(0.3)
                term.send_key("Enter")
                time.sleep(0.3)
                term.send_key("Enter")
                self.assertEqual(term.wait_exit(), 0)
                self.assertTrue(term.terminal_modes_kept())

    def test_a_closed_screen_is_dev_null(self):
        # Were descriptor 1 left closed, the terminal or the track file would
        # be opened on it and take the screen's text.
        disc = self.disc()
        for redirect in (">&-", "<&- >&- 2>&-"):
            with self.subTest(redirect), Terminal([schaufel(), "1"], cwd=self.folder,
                                                  env={"SCHAUFEL_CDROM": disc.cue},
                                                  stderr_to_screen=True, redirect=redirect) as term:
                self.assertEqual(term.wait_exit(), 0)
                self.assertTrue(term.terminal_modes_kept())
                self.assertIsNone(term.screen().find("Laufwerk"), term.screen().dump())
            with open(self.path("TRACK01.WAV"), "rb") as f:
                written = f.read()
            self.assertEqual((len(written), written[HEADER:] == disc.track_bytes(1)),
                             (HEADER + len(disc.track_bytes(1)), True))
            os.remove(self.path("TRACK01.WAV"))

    def test_without_a_terminal_closed_standard_input_is_its_end(self):
        disc = self.disc()
        for args in ([], ["1"]):
            with self.subTest(args=args):
                result = run_without_terminal(
                    ["sh", "-c", 'exec "$0" "$@" <&- 2>&-', schaufel(), *args], cwd=self.folder,
                    env={"SCHAUFEL_CDROM": disc.cue}, timeout=10)
                self.assertEqual(result.returncode, 0)
                self.assertIn(b"Done!" if args else PROMPT.encode(), result.stdout)
        with open(self.path("TRACK01.WAV"), "rb") as f:
            self.assertTrue(f.read()[HEADER:] == disc.track_bytes(1))


@unittest.skipUnless(strace_works(), "strace cannot trace here")
class RedirectedScreen(Folder):
    """schaufel 1 2 > rip.log on a terminal: plain text in the file, keys
    from the terminal."""

    def test_plain_text_to_the_file_keys_from_the_terminal(self):
        sectors = 2000
        disc = self.disc((sectors, 20))
        track_1 = HEADER + sectors * discs.SECTOR
        cases = [
            # key, exit code, the log's end, TRACK02.WAV made
            ("Escape", 1, "\nDone!\n", True),
            ("C-c", 130, "\n^C\n", False),
        ]
        for key, code, end, second in cases:
            with self.subTest(key):
                for name in self.wavs() + (["rip.log"] if os.path.exists(self.path("rip.log")) else []):
                    os.remove(self.path(name))
                with Terminal([*slow_reads(), schaufel(), "1", "2"], cwd=self.folder,
                              env={"SCHAUFEL_CDROM": disc.cue}, redirect="> rip.log") as term:
                    deadline = time.monotonic() + 10
                    while b"Lese Track  1" not in self.log() and time.monotonic() < deadline:
                        time.sleep(0.05)
                    term.send_key(key)
                    self.assertEqual(term.wait_exit(), code, term.stderr())
                    self.assertTrue(term.terminal_modes_kept())
                    self.assertEqual(term.screen().text(), "", "the program wrote on the terminal")
                log = self.log().decode("utf-8")
                self.assertNotIn("\x1b", log)
                self.assertTrue(log.startswith("\nLaufwerk D - MSCDEX"), log[:80])
                self.assertTrue(log.endswith(end), log[-80:])
                self.assertLess(os.path.getsize(self.path("TRACK01.WAV")), track_1)
                self.assertEqual(os.path.exists(self.path("TRACK02.WAV")), second)

    def log(self):
        try:
            with open(self.path("rip.log"), "rb") as f:
                return f.read()
        except FileNotFoundError:
            return b""


@unittest.skipUnless(strace_works(), "strace cannot trace here")
class PipedScreen(Folder):
    """schaufel DISC 1 2 | cat, or | less, on a terminal: the lines as a file
    gets them, each from the left edge; Escape from the terminal; the
    terminal as it was. The program runs long enough for a pager beside it
    to take the terminal while it still reads keys."""

    def test_clean_lines_keys_and_modes(self):
        sectors = 2000
        disc = self.disc((sectors, 20))
        plain = run_without_terminal([schaufel(), disc.cue, "1", "2"], cwd=self.folder)
        lines = plain.stdout.decode().splitlines()
        for pipe in ("| cat", "| less"):
            with self.subTest(pipe):
                for name in self.wavs():
                    os.remove(self.path(name))
                with Terminal([*slow_reads(), schaufel(), disc.cue, "1", "2"], cwd=self.folder,
                              redirect=pipe) as term:
                    term.wait_for_text("Lese Track  1")
                    if pipe == "| cat":
                        time.sleep(0.5)   # the keys' modes are taken, the copy goes on
                        term.send_key("Escape")
                        screen = term.wait_for_text("Done!")
                    else:
                        screen = term.wait_for_text("(END)")
                        term.send_text("q")
                    # The pipeline's status is its pager's.
                    self.assertEqual(term.wait_exit(), 0, term.stderr())
                    self.assertTrue(term.terminal_modes_kept())
                    self.assertEqual(screen.lines()[:len(lines)], lines, screen.dump())
                    stderr = term.stderr()
                held = os.path.getsize(self.path("TRACK01.WAV")) - HEADER
                if pipe == "| cat":
                    self.assertLess(held, sectors * discs.SECTOR)
                    self.assertEqual(stderr, f"schaufel: TRACK01.WAV: ended by Escape, holds "
                                             f"{held // discs.SECTOR} of {sectors} sectors\n")
                else:
                    self.assertEqual((held, stderr), (sectors * discs.SECTOR, ""))


class LeftAsFound(Folder):
    """Whatever way the program ends, what the shell writes next is in the
    terminal's default colours and the cursor shows, though the shell had
    hidden it and chosen colours before."""

    def test_every_exit_restores_colours_and_cursor(self):
        disc = self.disc()
        cases = [
            # name, parameters, what ends it (key, signal, or None: it ends by itself), exit code
            ("help read to the end", [], "Enter", 0),
            ("Ctrl-C at the prompt", [], "C-c", 130),
            ("SIGTERM at the prompt", [], signal.SIGTERM, 128 + signal.SIGTERM),
            ("SIGSEGV at the prompt", [], signal.SIGSEGV, 128 + signal.SIGSEGV),
            ("a rip to the end", ["1"], None, 0),
            ("a run-time error", ["1"], "refused", 5),
        ]
        for name, args, end, code in cases:
            with self.subTest(name):
                for wav in self.wavs():
                    (shutil.rmtree if os.path.isdir(self.path(wav)) else os.remove)(self.path(wav))
                if end == "refused":
                    os.mkdir(self.path("TRACK01.WAV"))
                with Terminal([schaufel(), *args], cwd=self.folder, env={"SCHAUFEL_CDROM": disc.cue},
                              shell_before=r"printf '\033[?25l\033[35;42m'",
                              shell_after="printf AFTER") as term:
                    if not args:
                        term.wait_for_text(PROMPT)
                    if end == "Enter":
                        term.send_key("Enter")
                        term.wait_for(lambda s: s.line(PROMPT_ROW_2) == PROMPT, what="page 2")
                        term.send_key("Enter")
                    elif isinstance(end, str) and end.startswith("C-"):
                        term.send_key(end)
                    elif isinstance(end, int):
                        term.send_signal(end)
                    self.assertEqual(term.wait_exit(), code)
                    screen = term.wait_for_text("AFTER")
                    self.assertTrue(term.cursor_visible(), "the cursor stays hidden")
                    self.assertTrue(term.terminal_modes_kept())
                row, column = screen.find("AFTER")
                self.assertEqual(screen.colours(row, column, 5), {(None, None, False)}, screen.dump())


class UserSettings(Folder):
    """The bytes the help pages send a terminal, by the user's settings."""

    def test_colour_and_character_set(self):
        utf8, ascii = "ENTER drücken!".encode(), b"ENTER druecken!"
        cases = [
            # settings, colours, clears, the prompt's bytes, what the program leaves last
            ({}, True, True, utf8, b"\x1b[0m\x1b[?25h"),
            ({"NO_COLOR": "1"}, False, True, utf8, b"\x1b[?25h"),
            ({"NO_COLOR": ""}, True, True, utf8, b"\x1b[0m\x1b[?25h"),
            ({"TERM": "dumb"}, False, False, utf8, b"\r\n"),
            ({"LC_ALL": "C"}, True, True, ascii, b"\x1b[0m\x1b[?25h"),
            ({"LC_ALL": "", "LC_CTYPE": "", "LANG": "POSIX", "TERM": "dumb"}, False, False, ascii, b"\r\n"),
        ]
        for env, colours, clears, prompt, last in cases:
            with self.subTest(env=env):
                result = run_on_pty([schaufel()], cwd=self.folder, env={"TERM": "xterm", **env})
                out = result.stdout
                self.assertEqual(result.returncode, 0)
                self.assertEqual(bool(re.search(rb"\x1b\[0;\d+;4\dm", out)), colours)
                self.assertEqual(b"\x1b[2J" in out, clears)
                if not clears:
                    self.assertNotIn(b"\x1b", out)
                self.assertEqual(out.count(prompt), 2, out[-200:])
                if prompt == ascii:
                    self.assertTrue(all(byte < 0x80 for byte in out), "bytes beyond ASCII")
                self.assertTrue(out.endswith(last), out[-40:])


if __name__ == "__main__":
    unittest.main()
