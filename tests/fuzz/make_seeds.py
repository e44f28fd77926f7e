#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the seed inputs of the fuzz targets into seeds/: CUE sheets and
Nero images of every kind the readers know, tiny sound files of each format,
the .toc files of tests/fixtures/toc, and CD-TEXT as a drive hands it out. The seeds are committed; run this
again after a change to what they should cover."""
import os
import random
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SEEDS = os.path.join(HERE, "seeds")
sys.path.insert(0, os.path.join(HERE, "..", "fixtures"))
from nero_images import RAW, nero_dao, nero_tao  # noqa: E402

sys.path.insert(0, os.path.join(HERE, "..", "fake_drive"))
from drive import cd_text_packs  # noqa: E402


def write(kind: str, name: str, data: bytes) -> None:
    os.makedirs(os.path.join(SEEDS, kind), exist_ok=True)
    with open(os.path.join(SEEDS, kind, name), "wb") as f:
        f.write(data)


def sheets() -> None:
    write("sheet", "tracks.cue", b'REM GENRE Rock\r\nCATALOG 0724385356926\r\nFILE "disc.bin" BINARY\r\n'
          b'  TRACK 01 AUDIO\r\n    FLAGS DCP PRE\r\n    INDEX 01 00:00:00\r\n'
          b'  TRACK 02 AUDIO\r\n    ISRC USEM39600078\r\n    INDEX 00 00:00:10\r\n    INDEX 01 00:00:12\r\n'
          b'  TRACK 03 AUDIO\r\n    INDEX 01 00:00:30\r\n    INDEX 02 00:00:35\r\n')
    write("sheet", "mixed.cue", b'FILE "data.iso" BINARY\r\n  TRACK 01 MODE1/2048\r\n    INDEX 01 00:00:00\r\n'
          b'FILE "disc.bin" BINARY\r\n  TRACK 02 AUDIO\r\n    PREGAP 00:02:00\r\n    INDEX 01 00:00:00\r\n'
          b'  TRACK 03 AUDIO\r\n    INDEX 00 00:00:20\r\n    INDEX 01 00:00:22\r\n    POSTGAP 00:00:05\r\n')
    write("sheet", "sound.cue", b'PERFORMER "Die Klangschaufler"\nTITLE "Schaufelmusik"\n'
          b'FILE "sound.wav" WAVE\n  TRACK 01 AUDIO\n    TITLE "Eins"\n    INDEX 01 00:00:00\n'
          b'FILE "disc.bin" MOTOROLA\n  TRACK 02 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:00:02\n')
    write("sheet", "modes.cue", b'FILE "disc.bin" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n'
          b'  TRACK 02 MODE2/2352\n    INDEX 01 00:00:05\n  TRACK 03 MODE2/2336\n    INDEX 01 00:00:10\n'
          b'  TRACK 04 CDG\n    INDEX 01 00:00:15\n  TRACK 05 AUDIO\n    FLAGS 4CH\n    INDEX 01 00:00:20\n'
          b'FILE "data.iso" BINARY\n  TRACK 06 MODE2/2048\n    INDEX 01 00:00:00\n')
    real = os.path.join(HERE, "..", "fixtures", "sheets")
    for name in sorted(os.listdir(real)):
        if name.endswith(".cue"):
            shutil.copy(os.path.join(real, name), os.path.join(SEEDS, "sheet", name))


def sounds() -> None:
    with tempfile.TemporaryDirectory() as folder:
        raw = os.path.join(folder, "a.raw")
        with open(raw, "wb") as f:
            f.write(random.Random(5).randbytes(588 * 4 * 2))
        form = ["-t", "raw", "-r", "44100", "-c", "2", "-b", "16", "-e", "signed", raw]
        for name in ["sound.wav", "sound.aiff", "sound.flac", "sound.ogg"]:
            out = os.path.join(folder, name)
            subprocess.run(["sox", *form, out], check=True)
            with open(out, "rb") as f:
                write("sound", name, f.read())
        wav = os.path.join(folder, "sound.wav")
        opus = os.path.join(folder, "sound.opus")
        subprocess.run(["opusenc", "--quiet", wav, opus], check=True)
        with open(opus, "rb") as f:
            write("sound", "sound.opus", f.read())


def neros() -> None:
    audio = [(7, RAW, 0, 3, 0x20), (7, RAW, 2, 3, 0), (7, RAW, 0, 2, 0x10)]
    write("nrg", "dao.nrg", nero_dao([(0, audio)]))
    write("nrg", "dao_old.nrg", nero_dao([(0, audio)], wide=False))
    write("nrg", "dao_lead_in.nrg", nero_dao([(-2, [(7, RAW, 2, 3, 0), (7, RAW, 0, 2, 0)])]))
    write("nrg", "enhanced.nrg", nero_dao([(0, audio[:2]), (8 + 11250, [(5, RAW, 2, 2, 0x40)])]))
    write("nrg", "modes.nrg", nero_dao([(0, [(0, 2048, 1, 2, 0x40), (0x10, 2448, 0, 2, 0),
                                              (0x0F, 2448, 0, 2, 0x40), (0x03, 2336, 0, 2, 0x40),
                                              (0x06, RAW, 0, 2, 0x40), (0x11, 2448, 0, 1, 0x40)])]))
    write("nrg", "tao.nrg", nero_tao([(7, RAW, 3), (7, RAW, 2)]))
    write("nrg", "tao_old.nrg", nero_tao([(3, 2336, 2), (2, 2048, 2)], wide=False))


def tocs() -> None:
    real = os.path.join(HERE, "..", "fixtures", "toc")
    for name in sorted(os.listdir(real)):
        shutil.copy(os.path.join(real, name), os.path.join(SEEDS, "toc", name))


def cd_texts() -> None:
    # A box set's second disc, numbered on from 3; and titles longer than a
    # pack, from track 1.
    write("cdtext", "box_set.bin", cd_text_packs(
        [b"Box", b"Drei", b"Vier", b"F\xfcnf"], [b"Band", b"Band", b"Gast", b"Band"], 3))
    write("cdtext", "long.bin", cd_text_packs(
        [b"Disc", b"x" * 40, b"Short", b"\t"], [b"Band", b"", b"\t", b""], charset=0x01))


if __name__ == "__main__":
    sheets()
    sounds()
    neros()
    tocs()
    cd_texts()
