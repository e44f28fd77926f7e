# SPDX-License-Identifier: GPL-3.0-or-later
"""The progress display while a track copies: on the line below the track's
"Lese Track" line, its share copied and the reading speed as a multiple of
CD speed, a few times a second; gone again before anything else is written,
and never written where the screen is plain text."""
import os
import re
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "fixtures"))
from discs import SECTOR  # noqa: E402
from terminal import Terminal, run_without_terminal, schaufel, slow_reads, strace_works  # noqa: E402
from test_signals import sparse_disc  # noqa: E402

YELLOW, BLACK = 14, 0
DISPLAY = re.compile(r"^ {0,2}\d{1,3}%  ( {0,3}\d{1,4})\.\dx$")


@unittest.skipUnless(strace_works(), "strace cannot trace here")
class ProgressDisplay(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="schaufel-progress-")
        # 30 MiB read at 0.1 s a MiB: three seconds, a few updates.
        cls.sheet, image = sparse_disc(cls.folder, 30)
        # The same BIN with its last second a track of its own, for a second
        # progress line.
        second = os.path.getsize(image) // SECTOR - 75
        cls.two_tracks = os.path.join(cls.folder, "two.cue")
        with open(cls.two_tracks, "w") as f:
            f.write('FILE "big.bin" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n'
                    f"  TRACK 02 AUDIO\n    INDEX 01 {second // 4500:02d}:{second // 75 % 60:02d}:"
                    f"{second % 75:02d}\n")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def test_it_moves_on_a_terminal_and_leaves_no_trace(self):
        out = tempfile.mkdtemp(dir=self.folder)
        with Terminal([*slow_reads(0.1), schaufel(), "1", "2"], cwd=out,
                      env={"SCHAUFEL_CDROM": self.two_tracks}) as term:
            seen = []

            def display_shown(screen):
                where = screen.find("Lese Track  1")
                if where is None:
                    return False
                line = screen.line(where[0] + 1)
                if DISPLAY.match(line) and line not in seen:
                    seen.append(line)
                    self.assertEqual(screen.colours(where[0] + 1), {(YELLOW, BLACK, False)},
                                     screen.dump())
                    self.assertEqual(screen.cursor, (where[0] + 1, 0), "the cursor stays put")
                return len(seen) >= 2

            term.wait_for(display_shown, timeout=20, what="two different displays")
            self.assertEqual(term.wait_exit(), 0, term.stderr())
            screen = term.screen()
        percents = [int(line.split("%")[0]) for line in seen]
        self.assertLess(percents[0], percents[1], seen)
        self.assertLess(percents[1], 100)
        # The second track's line and "Done!" follow the first as if nothing
        # had been shown between them.
        first, _ = screen.find("Lese Track  1")
        self.assertTrue(screen.line(first + 1).startswith("Lese Track  2"), screen.dump())
        self.assertEqual(screen.line(first + 2), "")
        self.assertEqual(screen.line(first + 3), "Done!")
        self.assertIsNone(re.search(r"\d%", screen.text()), screen.dump())

    def test_plain_text_gets_no_display(self):
        out = tempfile.mkdtemp(dir=self.folder)
        result = run_without_terminal([*slow_reads(0.1), schaufel(), "1"], cwd=out,
                                      env={"SCHAUFEL_CDROM": self.sheet})
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotIn(b"%", result.stdout)
        self.assertNotIn(b"\x1b", result.stdout)
        self.assertRegex(result.stdout, rb"KByte\n\nDone!\n$")


if __name__ == "__main__":
    unittest.main()
