# SPDX-License-Identifier: GPL-3.0-or-later
"""The Linux command line, schaufel [OPTION]... [DISC] [TRACK]..., as a
script runs it: for each command line the exit code, the files it leaves
(each checked against the image), its standard error line by line and what
its screen shows."""
import os
import shutil
import tempfile
import unittest

from discs import Track, make_disc
from rip import NO_DRIVE, assert_wav, run

TRY_HELP = "; try 'schaufel --help'"

# command line ({cue}: the image's sheet, {lost}: a sheet whose BIN is
# missing, {missing}: no file at all), SCHAUFEL_CDROM, exit code, the track
# files left (path: track), the lines on standard error, what the screen
# shows: "rip" (the table, progress lines and Done!), "table" (the table and
# Done!, no progress line), "no drive" (the complaint alone), "usage" (the
# --help text) or "" (nothing at all).
CASES = [
    # The disc on the command line, anywhere; no TRACK is every track.
    (["{cue}"], None, 0, {"TRACK01.WAV": 1, "TRACK02.WAV": 2, "TRACK03.WAV": 3}, [], "rip"),
    (["3", "{cue}", "1"], None, 0, {"TRACK01.WAV": 1, "TRACK03.WAV": 3}, [], "rip"),
    (["-d", "{cue}", "2"], None, 0, {"TRACK02.WAV": 2}, [], "rip"),
    (["2", "--disc={cue}"], None, 0, {"TRACK02.WAV": 2}, [], "rip"),
    (["1"], "{cue}", 0, {"TRACK01.WAV": 1}, [], "rip"),
    # ... and before SCHAUFEL_CDROM.
    (["{cue}", "1"], "{missing}", 0, {"TRACK01.WAV": 1}, [], "rip"),
    # The output folder, made with its parents; -- ends the options, -1 is 255.
    (["--output", "out/a", "1", "{cue}"], None, 0, {"out/a/TRACK01.WAV": 1}, [], "rip"),
    (["-oout", "{cue}", "--", "-1", "2"], None, 0, {"out/TRACK02.WAV": 2}, [], "rip"),
    (["-o", "blocker/sub", "{cue}", "1"], None, 3, {},
     ["schaufel: blocker: Not a directory"], "runtime error 003"),
    # The table alone.
    (["-l", "{cue}"], None, 0, {}, [], "table"),
    (["{cue}", "2", "--list"], None, 0, {}, [], "table"),
    # A long option by any start only it has, its value after = or apart.
    (["--di={cue}", "--out", "out", "2"], None, 0, {"out/TRACK02.WAV": 2}, [], "rip"),
    (["--lis", "{cue}"], None, 0, {}, [], "table"),
    (["--l", "x.log", "{cue}"], None, 2, {},
     ["schaufel: option '--l' is ambiguous: '--list' or '--log'" + TRY_HELP], ""),
    # Words that are no number keep their DOS meaning, and are named.
    (["1-3", "{cue}"], None, 0, {"TRACK01.WAV": 1, "TRACK02.WAV": 2, "TRACK03.WAV": 3},
     ["schaufel: '1-3' is no track number: copying all tracks"], "rip"),
    (["2", "x", "{cue}"], None, 0, {"TRACK02.WAV": 2},
     ["schaufel: 'x' is no track number: passed over"], "rip"),
    # Usage errors: one line, exit 2, nothing read or written.
    (["-v", "{cue}"], None, 2, {}, ["schaufel: unknown option '-v'" + TRY_HELP], ""),
    (["{cue}", "1", "--bogus"], None, 2, {}, ["schaufel: unknown option '--bogus'" + TRY_HELP], ""),
    (["-Q", "{missing}"], None, 2, {}, ["schaufel: unknown option '-Q'" + TRY_HELP], ""),
    (["1", "-d"], "{cue}", 2, {}, ["schaufel: option '-d' needs a disc" + TRY_HELP], ""),
    (["{cue}", "{lost}"], None, 2, {},
     ["schaufel: two discs, '{cue}' and '{lost}'" + TRY_HELP], ""),
    # Help reads no disc.
    (["--help", "{missing}", "-v"], None, 0, {}, [], "usage"),
    # Discs that cannot be read: the complaint, the reason, exit 2.
    (["{missing}", "1"], None, 2, {},
     ["schaufel: CD-ROM {missing}: cannot read: No such file or directory"], "no drive"),
    (["-l"], "{missing}", 2, {},
     ["schaufel: CD-ROM {missing}: cannot read: No such file or directory"], "no drive"),
    (["{lost}"], None, 2, {}, ["schaufel: CD-ROM {lost} line 1: cannot open"], "no drive"),
]


class CommandLines(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.images = tempfile.mkdtemp(prefix="schaufel-cli-")
        cls.disc = make_disc(os.path.join(cls.images, "image"), [Track(5), Track(16), Track(9)])
        cls.lost = os.path.join(cls.images, "lost.cue")
        with open(cls.lost, "w") as f:
            f.write('FILE "lost.bin" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n')
        cls.usage = run(None, "--help", cwd=cls.images).screen

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.images, True)

    def fill(self, text):
        return text.format(cue=self.disc.cue, lost=self.lost,
                           missing=os.path.join(self.images, "missing.cue"))

    def test_each_command_line(self):
        for args, env_disc, code, files, stderr, screen in CASES:
            with self.subTest(args=args, SCHAUFEL_CDROM=env_disc), \
                    tempfile.TemporaryDirectory() as folder:
                with open(os.path.join(folder, "blocker"), "w") as f:
                    f.write("a file, not a folder")
                result = run(self.fill(env_disc) if env_disc else None,
                             *[self.fill(a) for a in args], cwd=folder)
                self.assertEqual(result.code, code, result.stderr)
                lines = result.stderr.splitlines()
                self.assertEqual(len(lines), len(stderr), result.stderr)
                for line, expected in zip(lines, stderr):
                    self.assertTrue(line.startswith(self.fill(expected)), (line, expected))
                self.assertEqual(self.files(folder), sorted(files))
                for path, track in files.items():
                    assert_wav(self, os.path.join(folder, path), self.disc.track_bytes(track))
                self.assert_screen(result.screen, screen)

    def assert_screen(self, text, shown):
        if shown in ("rip", "table"):
            self.assertTrue(text.startswith("\nLaufwerk D - MSCDEX 2.21 - Track 1 ... Track  3\n"),
                            text)
            self.assertTrue(text.endswith("\nDone!\n"), text)
            self.assertEqual("Lese Track" in text, shown == "rip", text)
        elif shown.startswith("runtime error"):
            self.assertRegex(text, r"\nRuntime error %s at [0-9A-F]{4}:[0-9A-F]{4}\.\n$"
                             % shown.split()[-1])
        else:
            self.assertEqual(text, {"no drive": NO_DRIVE, "usage": self.usage, "": ""}[shown])

    @staticmethod
    def files(folder):
        """Every file below `folder` but the one the test put there."""
        found = []
        for root, _, names in os.walk(folder):
            found += [os.path.relpath(os.path.join(root, n), folder) for n in names]
        return sorted(f for f in found if f != "blocker")


if __name__ == "__main__":
    unittest.main()
