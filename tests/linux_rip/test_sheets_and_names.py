# SPDX-License-Identifier: GPL-3.0-or-later
"""What users bring from other rippers and other systems, through
build/schaufel: a BIN named with its sheet beside it, sheets written on
Windows in code page 1252, titles that FAT, exFAT or NTFS would refuse as
file names, and -l --names to see the names before a rip.

Each case lays out a folder, runs one command line in it and holds the exit
code, every file left behind (each track checked against the image, every
file the case put there unchanged), standard error line by line, and what
follows the screen's Done!."""
from __future__ import annotations

import os
import shutil
import tempfile
import unittest

from discs import Track, make_disc, msf, wav_header
from rip import assert_wav, run

TITLED = ('FILE "album.bin" BINARY\n'
          '  TRACK 01 AUDIO\n    TITLE "versteckt: Teil 1?"\n    INDEX 01 00:00:00\n'
          '  TRACK 02 AUDIO\n    TITLE "a\\b/c*d<e>f|g"\n    INDEX 01 {track_2}\n'
          '  TRACK 03 AUDIO\n    TITLE "Ende . . ."\n    INDEX 01 {track_3}\n')
TITLED_NAMES = ["01 - versteckt_ Teil 1_.wav", "02 - a_b_c_d_e_f_g.wav", "03 - Ende.wav"]

# A sheet as a Windows ripper writes it in "ANSI", one WAVE file a track.
WINDOWS = ('PERFORMER "Die Ärzte"\n'
           'FILE "01 - Grüße aus Köln.wav" WAVE\n'
           '  TRACK 01 AUDIO\n    TITLE "Grüße aus Köln"\n    INDEX 01 00:00:00\n'
           'FILE "02 - Rock ’n’ Roll.wav" WAVE\n'
           '  TRACK 02 AUDIO\n    TITLE "Rock ’n’ Roll"\n    INDEX 01 00:00:00\n')
WAVES = ["01 - Grüße aus Köln.wav", "02 - Rock ’n’ Roll.wav"]

TOC = ('CD_DA\n'
       'TRACK AUDIO\nFILE "cd.bin" 00:00:00 00:00:05\n'
       'TRACK AUDIO\nFILE "cd.bin" 00:00:05 00:00:25\n')


def note(bin_name: str, sheet: str) -> str:
    return f"schaufel: CD-ROM {bin_name}: read through the sheet beside it, {sheet}"


def listing(*names: str) -> list[str]:
    return [f"Track {n:02d}  {name}" for n, name in enumerate(names, start=1)]


# what, the folder (name: where its bytes come from), command line, exit
# code, track files (name: what they hold), lines on standard error, lines
# after Done! on standard output. Bytes: "album.bin", "album.cue" (the
# image: three tracks of 5, 16 and 9 sectors), "titled.cue" (TITLED),
# "toc" (TOC), "wave N" (track N of the image as a WAVE file), "windows
# 1252" and "windows utf-8" (WINDOWS in either encoding), "other.cue" (a
# sheet of a BIN that is not there), or the text itself. Audio: track N of
# the image, "whole" (the BIN as one track), or "swapped N" (a .toc's track
# N: the BIN's first 5 sectors, then the rest, read big-endian).
CASES = [
    # A BIN is read through the sheet of its name beside it.
    ("a BIN and its sheet", {"album.bin": "album.bin", "album.cue": "album.cue"},
     ["album.bin"], 0, {"TRACK01.WAV": 1, "TRACK02.WAV": 2, "TRACK03.WAV": 3},
     [note("album.bin", "album.cue")], []),
    ("names in another case", {"ALBUM.BIN": "album.bin", "Album.Cue": "album.cue"},
     ["ALBUM.BIN", "3"], 0, {"TRACK03.WAV": 3}, [note("ALBUM.BIN", "Album.Cue")], []),
    ("a .toc beside", {"cd.bin": "album.bin", "cd.toc": "toc"},
     ["cd.bin"], 0, {"TRACK01.WAV": "swapped 1", "TRACK02.WAV": "swapped 2"},
     [note("cd.bin", "cd.toc")], []),
    ("a .cue before a .toc", {"album.bin": "album.bin", "album.cue": "album.cue", "album.toc": "toc"},
     ["-d", "./album.bin", "2"], 0, {"TRACK02.WAV": 2}, [note("./album.bin", "./album.cue")], []),
    ("a sheet that names other files", {"x.bin": "album.bin", "x.cue": "album.cue",
                                        "album.bin": "album.bin"},
     ["x.bin"], 0, {"TRACK01.WAV": "whole"},
     ["schaufel: CD-ROM x.bin: x.cue beside it names other files: read alone, "
      "as one audio track"], []),
    ("no sheet", {"lone.bin": "album.bin"}, ["lone.bin"], 0, {"TRACK01.WAV": "whole"}, [], []),
    ("a sheet that does not open", {"other.bin": "album.bin", "other.cue": "other.cue"},
     ["other.bin"], 2, {},
     [note("other.bin", "other.cue"),
      'schaufel: CD-ROM other.cue line 1: cannot open "./missing.bin": '
      "No such file or directory"], []),
    ("the sheet is read, not written", {"album.bin": "album.bin", "album.cue": "album.cue"},
     ["--log", "album.cue", "album.bin"], 2, {},
     [note("album.bin", "album.cue"),
      "schaufel: the log 'album.cue' would overwrite the disc's file 'album.cue'"], []),

    # A name not found as its bytes stand is looked for in the other of
    # UTF-8 and code page 1252; titles of a sheet that is no UTF-8 are 1252.
    ("a 1252 sheet, UTF-8 names", {"s.cue": "windows 1252", WAVES[0]: "wave 1",
                                   WAVES[1]: "wave 2"},
     ["--names", "-o", "rip", "s.cue"], 0,
     {"rip/01 - Grüße aus Köln.wav": 1, "rip/02 - Rock ’n’ Roll.wav": 2}, [], []),
    ("a 1252 sheet, names in 1252", {"s.cue": "windows 1252", WAVES[0].encode("cp1252"): "wave 1",
                                     WAVES[1].encode("cp1252"): "wave 2"},
     ["s.cue"], 0, {"TRACK01.WAV": 1, "TRACK02.WAV": 2}, [], []),
    ("a UTF-8 sheet, names in 1252", {"s.cue": "windows utf-8",
                                      WAVES[0].encode("cp1252"): "wave 1",
                                      WAVES[1].encode("cp1252"): "wave 2"},
     ["s.cue", "2"], 0, {"TRACK02.WAV": 2}, [], []),
    ("a 1252 sheet whose file is missing", {"s.cue": "windows 1252", WAVES[1]: "wave 2"},
     ["s.cue"], 2, {},
     ['schaufel: CD-ROM s.cue line 2: cannot open "./01 - Grüße aus Köln.wav": '
      "No such file or directory"], []),

    # Names that FAT, exFAT and NTFS take; -l --names lists them.
    ("titles made names", {"album.bin": "album.bin", "titled.cue": "titled.cue"},
     ["--names", "titled.cue"], 0, dict(zip(TITLED_NAMES, (1, 2, 3))), [], []),
    ("-l --names", {"album.bin": "album.bin", "titled.cue": "titled.cue"},
     ["-l", "--names", "titled.cue"], 0, {}, [], listing(*TITLED_NAMES)),
    ("-l --names into a folder", {"album.bin": "album.bin", "titled.cue": "titled.cue"},
     ["titled.cue", "--names", "-lo", "rip/"], 0, {}, [],
     listing(*("rip/" + name for name in TITLED_NAMES))),
    ("-l --names without titles", {"album.bin": "album.bin", "album.cue": "album.cue"},
     ["--names", "--list", "album.cue"], 0, {}, [],
     listing("TRACK01.WAV", "TRACK02.WAV", "TRACK03.WAV")),
    ("-l alone lists no names", {"album.bin": "album.bin", "titled.cue": "titled.cue"},
     ["-l", "titled.cue"], 0, {}, [], []),
]


class SheetsAndNames(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.images = tempfile.mkdtemp(prefix="schaufel-names-")
        cls.disc = make_disc(cls.images, [Track(5), Track(16), Track(9)], name="album")
        with open(cls.disc.bins[0], "rb") as f:
            cls.bin = f.read()
        with open(cls.disc.cue, "rb") as f:
            cue = f.read()
        starts = [msf(start) for start in cls.disc.starts]
        # A .toc's raw audio is big-endian: each sample's bytes turn round.
        swapped = bytearray(cls.bin)
        swapped[0::2], swapped[1::2] = cls.bin[1::2], cls.bin[0::2]
        cls.audio = {n: cls.disc.track_bytes(n) for n in (1, 2, 3)}
        cls.audio.update({"whole": cls.bin, "swapped 1": bytes(swapped[:5 * 2352]),
                          "swapped 2": bytes(swapped[5 * 2352:])})
        cls.sources = {
            "album.bin": cls.bin, "album.cue": cue, "toc": TOC.encode(),
            "titled.cue": TITLED.format(track_2=starts[1], track_3=starts[2]).encode(),
            "wave 1": wav_header(len(cls.audio[1])) + cls.audio[1],
            "wave 2": wav_header(len(cls.audio[2])) + cls.audio[2],
            "windows 1252": WINDOWS.replace("\n", "\r\n").encode("cp1252"),
            "windows utf-8": WINDOWS.encode(),
            "other.cue": b'FILE "missing.bin" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n',
        }

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.images, True)

    def test_each_case(self):
        for what, layout, args, code, tracks, stderr, after in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                laid = {}
                for name, source in layout.items():
                    path = os.path.join(os.fsencode(folder), os.fsencode(name))
                    os.makedirs(os.path.dirname(path), exist_ok=True)
                    with open(path, "wb") as f:
                        f.write(self.sources[source])
                    laid[os.path.relpath(path, os.fsencode(folder))] = self.sources[source]
                result = run(None, *args, cwd=folder)
                self.assertEqual(result.code, code, result.stderr)
                self.assertEqual(result.stderr.splitlines(), stderr)
                if code == 0:
                    listed = "".join(line + "\n" for line in [""] + after) if after else ""
                    self.assertTrue(result.screen.endswith("\nDone!\n" + listed),
                                    result.screen[-300:])
                found = {}
                for root, _, names in os.walk(os.fsencode(folder)):
                    for name in names:
                        path = os.path.join(root, name)
                        found[os.path.relpath(path, os.fsencode(folder))] = path
                self.assertEqual(sorted(found), sorted(set(laid) | {os.fsencode(t) for t in tracks}))
                for name, content in laid.items():
                    with open(found[name], "rb") as f:
                        self.assertEqual(f.read(), content, f"{name} is as it was")
                for name, audio in tracks.items():
                    assert_wav(self, os.fsdecode(found[os.fsencode(name)]), self.audio[audio])


if __name__ == "__main__":
    unittest.main()
