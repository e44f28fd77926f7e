# SPDX-License-Identifier: GPL-3.0-or-later
"""cdrdao images end to end: a mixed-mode disc as `cdrdao read-cd` leaves it
(one file, a data track, then audio kept big-endian) rips to the drive's
sectors and to little-endian WAVs; a piece that ends inside a sample loses
that part sample, not the alignment of every sample behind it; and a .toc the
program cannot lay out is refused with its line, exit 2, and no file
written."""
import os
import tempfile
import unittest

from discs import SECTOR, data_sector
from rip import NO_DRIVE, assert_wav, run, write
from rip_checks import pattern


def swapped(data: bytes) -> bytes:
    turned = bytearray(data)
    turned[0::2], turned[1::2] = data[1::2], data[0::2]
    return bytes(turned)


def padded(data: bytes) -> bytes:
    return data + bytes(-len(data) % SECTOR)


# As cdrdao 1.2 writes it after reading a game disc with CD audio.
READ_CD_TOC = """CD_ROM

// Track 1
TRACK MODE1_RAW
NO COPY
DATAFILE "data.bin" 00:00:10 // length in bytes: 23520

// Track 2
TRACK AUDIO
NO COPY
NO PRE_EMPHASIS
TWO_CHANNEL_AUDIO
FILE "data.bin" #23520 0 00:00:20

// Track 3
TRACK AUDIO
COPY
NO PRE_EMPHASIS
TWO_CHANNEL_AUDIO
FILE "data.bin" #23520 00:00:20 00:00:15
START 00:00:02
"""


class CdrdaoImages(unittest.TestCase):
    def test_a_mixed_mode_disc_rips_to_its_sectors_and_little_endian_audio(self):
        data = b"".join(data_sector(SECTOR, lba) for lba in range(10))
        audio = bytes((i * 7 + i // 2352) & 0xFF for i in range(35 * SECTOR))
        with tempfile.TemporaryDirectory() as folder:
            write(os.path.join(folder, "data.bin"), data + swapped(audio))
            toc = write(os.path.join(folder, "disc.toc"), READ_CD_TOC.encode())
            result = run(None, toc, "0", cwd=folder)
            self.assertEqual((result.code, result.stderr), (0, ""), result.screen)
            self.assertEqual([p[:3] for p in result.progress()],
                             [(1, 0, 10), (2, 10, 22), (3, 32, 13)])
            assert_wav(self, os.path.join(folder, "TRACK01.WAV"), data)
            # Track 2 runs up to track 3's INDEX 01, over its two-second gap.
            assert_wav(self, os.path.join(folder, "TRACK02.WAV"), audio[:22 * SECTOR])
            assert_wav(self, os.path.join(folder, "TRACK03.WAV"), audio[22 * SECTOR:])

    def test_a_piece_that_ends_inside_a_sample_loses_that_part_sample(self):
        odd = pattern(5, 1001)
        audio = pattern(6, 3 * SECTOR)
        # Each: the pieces of an audio track, the big-endian bytes they give
        # (no part sample), and what standard error says of the piece on line 3.
        cases = [
            ('AUDIOFILE "odd6.raw" 0\nFILE "audio.bin" 0\n', odd[:4] + audio,
             '"{folder}/odd6.raw" ends 2 bytes into a sample; those bytes are left out'),
            ('DATAFILE "odd.raw"\nDATAFILE "audio.bin"\n', odd[:1000] + audio,
             '"{folder}/odd.raw" ends 1 byte into a sample; that byte is left out'),
            ('FILE "audio.bin" #1 0\nFILE "audio.bin" 0 00:00:01\n',
             audio[1:len(audio) - 3] + audio[:SECTOR],
             '"{folder}/audio.bin" ends 3 bytes into a sample; those bytes are left out'),
            ('DATAFILE "audio.bin" 1001\nDATAFILE "odd.raw" #1 100\n',
             audio[:1000] + odd[1:101],
             "a length of 1001 bytes ends 1 byte into a sample; that byte is left out"),
        ]
        for pieces, big_endian, note in cases:
            with self.subTest(pieces), tempfile.TemporaryDirectory() as folder:
                write(os.path.join(folder, "odd.raw"), odd)
                write(os.path.join(folder, "odd6.raw"), odd[:6])
                write(os.path.join(folder, "audio.bin"), audio)
                toc = write(os.path.join(folder, "disc.toc"),
                            f"CD_DA\nTRACK AUDIO\n{pieces}".encode())
                result = run(None, toc, "0", cwd=folder)
                self.assertEqual(result.code, 0, result.stderr)
                assert_wav(self, os.path.join(folder, "TRACK01.WAV"),
                           padded(swapped(big_endian)))
                self.assertEqual(result.stderr, f"schaufel: CD-ROM {toc} line 3: "
                                                f"{note.format(folder=folder)}\n")

    def test_lengths_that_add_up_past_64_bits_are_refused(self):
        # The fewest sectors whose bytes pass 2^64, which they wrap to 1,664
        # bytes: with 172 samples more, the track was its audio and one sector.
        frames = -(-2**64 // SECTOR)
        half = frames // 2
        times = [f"{f // 4500}:{f // 75 % 60:02}:{f % 75:02}" for f in (half, frames - half)]
        with tempfile.TemporaryDirectory() as folder:
            write(os.path.join(folder, "audio.bin"), pattern(6, 10 * SECTOR))
            toc = write(os.path.join(folder, "huge.toc"),
                        ('CD_DA\nTRACK AUDIO\nFILE "audio.bin" 0\n'
                         f"SILENCE {times[0]}\nSILENCE {times[1]}\nSILENCE 172\n").encode())
            result = run(None, toc, "0", cwd=folder)
            self.assertEqual((result.code, result.screen), (2, NO_DRIVE))
            self.assertEqual(result.stderr, f"schaufel: CD-ROM {toc} line 4: "
                                            "with this piece the track is longer than a CD\n")
            self.assertEqual(sorted(os.listdir(folder)), ["audio.bin", "huge.toc"])

    def test_a_word_that_is_refused_is_quoted_as_a_line_can_show_it(self):
        word = "stray_" + "word" * 250_000 + "_end"
        digits = "1" + "2" * 999_999
        cases = [
            (word.encode(), f'line 4: unexpected "{word[:20].upper()}...{word[-20:].upper()}"'),
            (f'FILE "audio.bin" {digits}'.encode(),
             f"line 4: {digits[:20]}...{digits[-20:]} is too large"),
            # Cut between characters, not inside one.
            (f'FILE "audio.bin" "{"ä" * 300_000}"'.encode(),
             f'line 4: a number expected, not "{"ä" * 20}...{"ä" * 20}"'),
            # Bytes a terminal would take for a command, in a text: by their value.
            (b'FILE "audio.bin" "\\033]2;title\\007\x9b"',
             'line 4: a number expected, not "\\x1B]2;title\\x07\\x9B"'),
        ]
        for text, message in cases:
            with self.subTest(message[:40]), tempfile.TemporaryDirectory() as folder:
                write(os.path.join(folder, "audio.bin"), bytes(SECTOR))
                toc = write(os.path.join(folder, "bad.toc"),
                            b'CD_DA\nTRACK AUDIO\nFILE "audio.bin" 0\n' + text)
                result = run(None, toc, "0", cwd=folder)
                self.assertEqual(result.code, 2)
                self.assertEqual(result.stderr, f"schaufel: CD-ROM {toc} {message}\n")

    def test_what_cannot_be_laid_out_is_refused_with_its_line(self):
        with tempfile.TemporaryDirectory() as folder:
            write(os.path.join(folder, "data.bin"), bytes(10 * SECTOR))
            toc = write(os.path.join(folder, "fifo.toc"),
                        b'CD_DA\nTRACK AUDIO\nFIFO "/tmp/audio.pipe" 00:10:00\n')
            result = run(None, toc, "0", cwd=folder)
            self.assertEqual(result.code, 2)
            self.assertEqual(result.stderr, f"schaufel: CD-ROM {toc} line 3: "
                                            "FIFO: a pipe cannot be read as an image\n")
            self.assertEqual(sorted(os.listdir(folder)), ["data.bin", "fifo.toc"])


if __name__ == "__main__":
    unittest.main()
