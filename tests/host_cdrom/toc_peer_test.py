# SPDX-License-Identifier: GPL-3.0-or-later
"""Our .toc reader, asked through the extension, against cdrdao, whose format
it is: `cdrdao show-toc` for where each track starts and ends, `cdrdao
show-data` for every sample of an audio disc as cdrdao would burn it (raw
files big-endian, WAVE files little-endian, SWAP the other way round,
silence, zeros to the end of a track's last sector, and no part sample where
a raw file ends inside one).
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

from discs import SECTOR, wav_header
from rip_checks import pattern

PROBE = sys.argv.pop(1) if len(sys.argv) > 1 else None
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "toc")


def write(folder: str, name: str, data: bytes) -> None:
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# Each case: the .toc text, and whether cdrdao's samples are to be compared
# (an all-audio disc).
CASES = {
    "cdrdao read-cd, audio": (open(os.path.join(FIXTURES, "audio.toc")).read(), True),
    "cdrdao read-cd, data then audio": (open(os.path.join(FIXTURES, "mixed.toc")).read(), False),
    "data and audio from one file": (open(os.path.join(FIXTURES, "datafiles.toc")).read(), False),
    "WAVE files, silence, PREGAP, START after a piece, sample counts": ("""CD_DA
TRACK AUDIO
FILE "one.wav" 0
TRACK AUDIO
PREGAP 00:02:00
FILE "two.wav" 0 00:00:30
TRACK AUDIO
FILE "one.wav" 00:00:10 00:00:20
START
SILENCE 00:00:03
FILE "disc.bin" 588 4704
INDEX 00:00:02
TRACK AUDIO
FILE "disc.bin" SWAP #2352 00:00:05 00:00:20
FILE "two.wav" 1000
""", True),
    "pieces ending inside a sector, START behind one": ("""CD_DA
TRACK AUDIO
FILE "one.wav" 0
SILENCE 100
FILE "disc.bin" 0 1000
START
FILE "two.wav" 00:00:01 00:00:10
TRACK AUDIO
DATAFILE "disc.bin" #4 00:00:05
""", True),
    # Files that end inside a sample, by their size or by an #offset. (A length
    # in bytes that does so is left out: there cdrdao show-data puts a stale
    # byte at the end of the sector and shifts what follows by one.)
    "pieces to a file's end inside a sample": ("""CD_DA
TRACK AUDIO
AUDIOFILE "odd.raw" 0
FILE "disc.bin" #3 00:00:39
FILE "one.wav" 0 100
TRACK AUDIO
DATAFILE "odd.raw"
DATAFILE "disc.bin" #1
""", True),
    "the first track numbered 5, its own pregap": ("""CD_DA
FIRST_TRACK_NO 5
TRACK AUDIO
FILE "disc.bin" 0 00:00:20
START 00:00:04
TRACK AUDIO
NO COPY
FILE "disc.bin" 00:00:20 00:00:20
""", True),
}


def peer_table(folder: str, toc: str) -> tuple[list[int], int]:
    out = subprocess.run(["cdrdao", "show-toc", "--force", toc], cwd=folder,
                         capture_output=True, text=True).stdout
    starts = [int(n) for n in re.findall(r"START +\d+:\d+:\d+\( *(\d+)\)", out)]
    # END* marks an end cdrdao pads to the sector's end.
    ends = [int(n) for n in re.findall(r"END\*? +\d+:\d+:\d+\( *(\d+)\)", out)]
    return starts, ends[-1]


def peer_samples(folder: str, toc: str) -> bytes:
    out = subprocess.run(["cdrdao", "show-data", "--force", toc], cwd=folder,
                         capture_output=True, text=True).stdout
    values = []
    for line in out.splitlines():
        _, pair = line.split(":", 1)
        values.extend(int(v) for v in pair.split())
    return struct.pack(f"<{len(values)}h", *values)


def probe(toc: str, *args) -> str:
    done = subprocess.run([PROBE, *args], env={**os.environ, "SCHAUFEL_CDROM": toc},
                          capture_output=True, text=True)
    if done.returncode != 0:
        raise AssertionError(f"cdrom_probe {' '.join(args)}: {done.stderr}")
    return done.stdout


@unittest.skipUnless(shutil.which("cdrdao"), "cdrdao is not installed")
class CdrdaoAgrees(unittest.TestCase):
    def test_tables_and_samples(self):
        for name, (text, audio) in CASES.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                write(folder, "disc.bin", pattern(1, 40 * SECTOR))
                write(folder, "data.iso", pattern(2, 8 * 2048))
                write(folder, "odd.raw", pattern(5, 1001))
                for wav, sectors, seed in (("one.wav", 45.5, 3), ("two.wav", 40, 4)):
                    data = pattern(seed, int(sectors * SECTOR))
                    write(folder, wav, wav_header(len(data)) + data)
                toc = os.path.join(folder, "disc.toc")
                with open(toc, "w") as f:
                    f.write(text)

                lines = probe(toc, "toc").split("\n")
                first, last, lead_out = map(int, lines[0].split())
                starts = [int(line.split()[1]) for line in lines[1:1 + last - first + 1]]
                self.assertEqual((starts, lead_out), peer_table(folder, toc))
                if not audio:
                    continue
                ours_path = os.path.join(folder, "ours.raw")
                probe(toc, "read", "0", str(lead_out), ours_path)
                with open(ours_path, "rb") as f:
                    ours = f.read()
                theirs = peer_samples(folder, toc)
                self.assertEqual(len(ours), len(theirs))
                self.assertTrue(ours == theirs, "samples differ from cdrdao's")


if __name__ == "__main__":
    unittest.main()
