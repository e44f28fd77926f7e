# SPDX-License-Identifier: GPL-3.0-or-later
"""The Linux command line, schaufel [OPTION]... [DISC] [TRACK]..., as a
script runs it: for each command line the exit code, the files it leaves
(each checked against the image), its standard error line by line and what
its screen shows."""
import os
import re
import shutil
import tempfile
import unittest

from discs import Track, make_disc
from rip import NO_DRIVE, assert_wav, run, write

TRY_HELP = "; try 'schaufel --help'"

# command line ({cue}: the image's sheet, {lost}: a sheet whose BIN is
# missing, {missing}: no file at all), SCHAUFEL_CDROM, exit code, the track
# files left (path: track), the lines on standard error, what the screen
# shows: "rip" (the table, progress lines and Done!; "rip 2 3": for tracks 2
# and 3, in that order), "table" (the table and Done!, no progress line),
# "no drive" (the complaint alone), "usage" (the --help text) or ""
# (nothing at all).
CASES = [
    # The disc on the command line, anywhere; no TRACK is every track.
    (["{cue}"], None, 0, {"TRACK01.WAV": 1, "TRACK02.WAV": 2, "TRACK03.WAV": 3}, [], "rip"),
    (["3", "{cue}", "1"], None, 0, {"TRACK01.WAV": 1, "TRACK03.WAV": 3}, [], "rip"),
    (["-d", "{cue}", "2"], None, 0, {"TRACK02.WAV": 2}, [], "rip"),
    (["2", "--disc={cue}"], None, 0, {"TRACK02.WAV": 2}, [], "rip"),
    (["1"], "{cue}", 0, {"TRACK01.WAV": 1}, [], "rip"),
    # ... and before SCHAUFEL_CDROM.
    (["{cue}", "1"], "{missing}", 0, {"TRACK01.WAV": 1}, [], "rip"),
    # The output folder, made with its parents; -- ends the options.
    (["--output", "out/a", "1", "{cue}"], None, 0, {"out/a/TRACK01.WAV": 1}, [], "rip"),
    (["-oout", "--", "{cue}", "2"], None, 0, {"out/TRACK02.WAV": 2}, [], "rip"),
    # An output folder that cannot take the files: before the disc is read.
    (["-o", "blocker/sub", "{cue}", "1"], None, 2, {},
     ["schaufel: the output folder 'blocker/sub' ('blocker'): Not a directory"], ""),
    (["-o", "blocker", "{cue}"], None, 2, {},
     ["schaufel: the output folder 'blocker': Not a directory"], ""),
    # The table alone.
    (["-l", "{cue}"], None, 0, {}, [], "table"),
    (["{cue}", "2", "--list"], None, 0, {}, [], "table"),
    # A long option by any start only it has, its value after = or apart.
    (["--di={cue}", "--out", "out", "2"], None, 0, {"out/TRACK02.WAV": 2}, [], "rip"),
    (["--lis", "{cue}"], None, 0, {}, [], "table"),
    (["--l", "x.log", "{cue}"], None, 2, {},
     ["schaufel: option '--l' is ambiguous: '--list' or '--log'" + TRY_HELP], ""),
    # Ranges and lists, each track once, in the order given.
    (["2-3", "{cue}"], None, 0, {"TRACK02.WAV": 2, "TRACK03.WAV": 3}, [], "rip 2 3"),
    (["{cue}", "3,1"], None, 0, {"TRACK01.WAV": 1, "TRACK03.WAV": 3}, [], "rip 3 1"),
    (["{cue}", "2-", "1-2"], None, 0, {"TRACK01.WAV": 1, "TRACK02.WAV": 2, "TRACK03.WAV": 3},
     [], "rip 2 3 1"),
    # Tracks the disc lacks are named; none of them on the disc is no run.
    (["{cue}", "2", "4-5"], None, 0, {"TRACK02.WAV": 2},
     ["schaufel: no tracks 4 to 5 on the disc, which has tracks 1 to 3"], "rip 2"),
    (["{cue}", "4"], None, 2, {},
     ["schaufel: no track 4 on the disc, which has tracks 1 to 3"], ""),
    # What no disc has is a usage error before the disc is read.
    (["{cue}", "259"], None, 2, {},
     ["schaufel: '259' is no track: tracks are 1 to 99, and 0 is every track" + TRY_HELP], ""),
    (["-1", "{missing}"], None, 2, {},
     ["schaufel: '-1' is no track: tracks are 1 to 99, and 0 is every track" + TRY_HELP], ""),
    (["{cue}", "3-2"], None, 2, {},
     ["schaufel: '3-2' runs backwards: a range is written lowest first, '2-3'" + TRY_HELP], ""),
    # A word that is no track, no range and no file is none of them.
    (["{cue}", "2", "x"], None, 2, {},
     ["schaufel: 'x' is no track, no range of tracks and no file" + TRY_HELP], ""),
    (["disc.img"], None, 2, {},
     ["schaufel: 'disc.img' is no track, no range of tracks and no file" + TRY_HELP], ""),
    # A file that is there is the disc, whatever its name, and is told why
    # it cannot be read.
    (["blocker"], "{cue}", 2, {},
     ["schaufel: CD-ROM blocker: not a CD-ROM drive, nor a .cue, .bin, .toc or .nrg image"],
     "no drive"),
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
        if shown.startswith("rip") or shown == "table":
            self.assertTrue(text.startswith("\nLaufwerk D - MSCDEX 2.21 - Track 1 ... Track  3\n"),
                            text)
            self.assertTrue(text.endswith("\nDone!\n"), text)
            self.assertEqual("Lese Track" in text, shown != "table", text)
            if shown.startswith("rip "):
                tracks = [int(t) for t in re.findall(r"^Lese Track +(\d+)", text, re.M)]
                self.assertEqual(tracks, [int(t) for t in shown.split()[1:]])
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


class Switches(unittest.TestCase):
    """-n, -q and -V, as GNU tools have them."""

    @classmethod
    def setUpClass(cls):
        cls.images = tempfile.mkdtemp(prefix="schaufel-switches-")
        cls.disc = make_disc(os.path.join(cls.images, "image"), [Track(5), Track(16), Track(9)])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.images, True)

    def test_no_clobber_replaces_no_track_file(self):
        # TRACK02.WAV a link that leads nowhere, TRACK03.WAV a file: both are
        # there, and neither is touched; nothing is read or written.
        there = "is there already: not replaced (--no-clobber)"
        cases = [
            (["-n", "1-2"], 2, [f"schaufel: track 2's file 'TRACK02.WAV' {there}"], []),
            (["--no-clobber"], 2, [f"schaufel: track 2's file 'TRACK02.WAV' {there}",
                                   f"schaufel: track 3's file 'TRACK03.WAV' {there}"], []),
            (["-n", "1"], 0, [], ["TRACK01.WAV"]),
        ]
        for args, code, stderr, written in cases:
            with self.subTest(args=args), tempfile.TemporaryDirectory() as folder:
                os.symlink("nowhere", os.path.join(folder, "TRACK02.WAV"))
                write(os.path.join(folder, "TRACK03.WAV"), b"mine")
                result = run(None, self.disc.cue, *args, cwd=folder)
                self.assertEqual((result.code, result.stderr.splitlines()), (code, stderr))
                self.assertEqual(result.screen == "", code != 0)
                self.assertEqual(os.readlink(os.path.join(folder, "TRACK02.WAV")), "nowhere")
                with open(os.path.join(folder, "TRACK03.WAV"), "rb") as f:
                    self.assertEqual(f.read(), b"mine")
                self.assertEqual(sorted(os.listdir(folder)),
                                 sorted(["TRACK02.WAV", "TRACK03.WAV", *written]))
                for name in written:
                    assert_wav(self, os.path.join(folder, name), self.disc.track_bytes(1))

    def test_quiet_writes_nothing_on_standard_output(self):
        missing = os.path.join(self.images, "missing.cue")
        cases = [
            (["-q", self.disc.cue, "2"], 0, []),
            (["--quiet", self.disc.cue, "4"], 2,
             ["schaufel: no track 4 on the disc, which has tracks 1 to 3"]),
            (["-q", missing], 2,
             [f"schaufel: CD-ROM {missing}: cannot read: No such file or directory"]),
        ]
        for args, code, stderr in cases:
            with self.subTest(args=args), tempfile.TemporaryDirectory() as folder:
                result = run(None, *args, cwd=folder)
                self.assertEqual((result.code, result.raw), (code, b""))
                self.assertEqual(result.stderr.splitlines(), stderr)
                if code == 0:
                    assert_wav(self, os.path.join(folder, "TRACK02.WAV"),
                               self.disc.track_bytes(2))

    def test_version_as_gnu_programs_give_it(self):
        for option in ("-V", "--version", "--vers"):
            with self.subTest(option), tempfile.TemporaryDirectory() as folder:
                result = run(None, option, cwd=folder)
                self.assertEqual((result.code, result.stderr), (0, ""))
                self.assertRegex(
                    result.screen,
                    r"^schaufel \(Klangschaufel\) 1\.0\n(Built from git \S+\.\n)?"
                    r"Copyright \(C\) \d{4} Klangschaufel maintainers\.\n"
                    r"License GPLv3\+: GNU GPL version 3 or later "
                    r"<https://gnu\.org/licenses/gpl\.html>\.\n"
                    r"This is free software: you are free to change and redistribute it\.\n"
                    r"There is NO WARRANTY, to the extent permitted by law\.\n$")


if __name__ == "__main__":
    unittest.main()
