# SPDX-License-Identifier: GPL-3.0-or-later
"""The track table on a real terminal: the cue's FLAGS and data tracks as the
copy and data marks, times and sizes, and the colours of every character."""
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "fixtures"))
import discs  # noqa: E402
from terminal import BLACK, HEIGHT, LIGHT_RED, YELLOW, Terminal, schaufel  # noqa: E402
from discs import Track  # noqa: E402

STEADY_YELLOW = (YELLOW, BLACK, False)
BLINKING_LIGHT_RED = (LIGHT_RED, BLACK, True)
LEGEND = "D! ... Datenspur    X! ... Digital Kopieren untersagt (hehe)"


class TrackTable(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="schaufel-table-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def table_screen(self, tracks):
        """The screen after a run that lists the disc and copies nothing."""
        disc = discs.make_disc(os.path.join(self.folder, "disc"), tracks)
        with Terminal([schaufel(), "-l"], cwd=self.folder, env={"SCHAUFEL_CDROM": disc.cue}) as term:
            self.assertEqual(term.wait_exit(), 0, term.stderr())
            self.assertTrue(term.terminal_modes_kept())
            screen = term.screen()
        self.assertEqual(os.listdir(self.folder), ["disc"], "nothing is copied")
        return screen

    def assert_colours(self, screen, blinking_cells):
        """Every visible character steady yellow but the cells given."""
        wrong = []
        for row in range(HEIGHT):
            for column, cell in enumerate(screen.rows[row]):
                if cell.char == " ":
                    continue
                expected = BLINKING_LIGHT_RED if (row, column) in blinking_cells else STEADY_YELLOW
                seen = (cell.fg, cell.bg, cell.blink)
                if seen != expected:
                    wrong.append((row + 1, column + 1, cell.char, "seen", seen, "expected", expected))
        self.assertEqual(wrong, [], "(row, column, char, seen (fg, bg, blink), expected)")

    def test_flags_and_data_track_on_the_screen(self):
        screen = self.table_screen([Track(10, flags="DCP"), Track(75, flags="PRE"),
                                    Track(20, flags="4CH"), Track(30, kind="MODE1/2352")])
        self.assertEqual(screen.lines()[:14], [
            "",
            "Laufwerk D - MSCDEX 2.21 - Track 1 ... Track  4",
            "",
            "Tr  1   Start  0:02:00   Länge  0:00:10         WAV     23 KByte",
            "Tr  2   Start  0:02:10   Länge  0:01:00 X!      WAV    172 KByte",
            "Tr  3   Start  0:03:10   Länge  0:00:20 X!      WAV     45 KByte",
            "Tr  4   Start  0:03:30   Länge  0:00:30 X! D!   WAV     68 KByte",
            "",
            LEGEND,
            "",
            "",
            "Done!",
            "",
            "",
        ], screen.dump())
        # The data mark blinks; from its end on the line is steady yellow again.
        self.assert_colours(screen, blinking_cells={(6, 43), (6, 44)})

    def test_marks_of_other_flag_combinations(self):
        # (track, copy mark, data mark) as columns 40-45 of its line show them
        cases = [
            (Track(20), " X!   "),                                  # audio, no flags: 00h
            (Track(20, kind="MODE1/2352", flags="DCP"), "    D!"),  # 60h: data, copying allowed
            (Track(20, flags="DCP PRE 4CH"), "      "),             # B0h: DCP wins over the rest
            (Track(20, kind="MODE1/2352", flags="PRE"), " X!   "),  # 50h: pre-emphasis is no data
        ]
        screen = self.table_screen([track for track, _ in cases])
        blinking = set()
        for number, (track, marks) in enumerate(cases, start=1):
            with self.subTest(track=number, flags=track.flags, kind=track.kind):
                row = 2 + number
                line = "".join(cell.char for cell in screen.rows[row])
                self.assertTrue(line.startswith(f"Tr {number:2d}   Start"), screen.dump())
                self.assertEqual(line[39:45], marks, screen.dump())
                self.assertEqual(line[45:], "   WAV     45 KByte".ljust(35))
            if "D!" in marks:
                blinking |= {(row, 43), (row, 44)}
        self.assert_colours(screen, blinking)


if __name__ == "__main__":
    unittest.main()
