# SPDX-License-Identifier: GPL-3.0-or-later
"""Copying tracks in DOSBox, every WAV compared byte for byte with the disc
image: whole tracks of awkward lengths, Escape, a read that fails, a disk
that fills up."""
import os
import shutil
import struct
import tempfile
import unittest

from discs import SECTOR, Track, make_disc, wav_header
from dosbox import ESCAPE, key, run_dos

BLOCK = 16 * SECTOR
YELLOW = 0x0E
LIGHT_RED = 0x0C


def read_wav(folder, track):
    with open(os.path.join(folder, f"TRACK{track:02}.WAV"), "rb") as f:
        return f.read()


class WavTest(unittest.TestCase):
    def assertWav(self, data, audio, note=""):
        # Not assertEqual on megabytes: its diff would bury the finding.
        self.assertEqual(data[:44], wav_header(len(audio)), note)
        self.assertEqual(len(data) - 44, len(audio), note)
        self.assertTrue(data[44:] == audio, f"{note}: audio differs from the image")


class Disc(WavTest):
    """A fresh folder with a disc image of `tracks` for each test class."""
    tracks: list

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="schaufel-disc-")
        cls.disc = make_disc(cls.folder, cls.tracks)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)


class WholeDisc(Disc):
    # Data track first (copied raw, sync and header included); 5, 16 and 33
    # sectors; tracks 2 and 6 start at odd sectors; the INDEX 00 gap of
    # track 5 belongs to track 4, which so ends with 6 sectors of it.
    tracks = [Track(7, kind="MODE1/2352"), Track(5), Track(16), Track(21),
              Track(10, gap=6), Track(33)]

    def test_every_track_equals_the_image(self):
        self.assertEqual(self.disc.lengths, [7, 5, 16, 27, 10, 33])
        result = run_dos(["0"], cue=self.disc.cue)
        self.assertEqual(result.exit_code, 0, result.text())
        self.assertIsNotNone(result.find("Done!"), result.text())
        self.assertEqual(sorted(os.listdir(result.folder)),
                         [f"TRACK{t:02}.WAV" for t in range(1, 7)])
        for track in range(1, 7):
            with self.subTest(track=track):
                self.assertWav(read_wav(result.folder, track), self.disc.track_bytes(track))
        self.assertEqual(len(read_wav(result.folder, 6)), 77660)


class Escape(Disc):
    tracks = [Track(50), Track(20)]

    def test_escape_at_the_second_poll_keeps_one_block_and_says_so(self):
        # The first poll takes the x and drops it, the second finds Escape.
        result = run_dos(["1", "2"], cue=self.disc.cue, keys=[key("x", 0x2D), ESCAPE])
        self.assertEqual(result.exit_code, 0, result.text())
        self.assertIsNotNone(result.find("Done!"), result.text())
        first = read_wav(result.folder, 1)
        self.assertEqual(len(first), 44 + BLOCK)
        self.assertWav(first, self.disc.read_sectors(0, 16))
        self.assertWav(read_wav(result.folder, 2), self.disc.track_bytes(2))


class ReadError(WavTest):
    def test_a_failing_read_cuts_the_track_short_and_the_next_follows(self):
        # DOSBox counts a partial last sector of a BIN into the disc but
        # cannot read it, so the request that includes it fails. After that
        # every read from the same BIN fails in DOSBox too: track 1 gets a
        # BIN of its own.
        cases = [
            # (sectors of track 2, request that fails, blocks kept)
            (48, 20 + 32, 2),   # a full block
            (21, 20 + 16, 1),   # the remainder
        ]
        for sectors, failing, kept in cases:
            with self.subTest(sectors=sectors):
                folder = tempfile.mkdtemp(prefix="schaufel-disc-")
                self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
                disc = make_disc(folder, [Track(20), Track(sectors)], one_file_per_track=True)
                os.truncate(disc.bins[1], os.path.getsize(disc.bins[1]) - 1000)
                result = run_dos(["2", "1"], cue=disc.cue)

                self.assertEqual(result.exit_code, 1, result.text())
                row, column = result.find("Lese Track  2")
                self.assertEqual(column, 0)
                message = f"Lesefehler bei Sektor {failing}, Track abgebrochen!"
                self.assertEqual(result.row_text(row + 1), message)
                self.assertEqual(set(result.attributes(row + 1)[:len(message)]), {LIGHT_RED})
                # Yellow again for what follows: track 1's line and "Done!".
                self.assertTrue(result.row_text(row + 2).startswith("Lese Track  1"), result.text())
                self.assertEqual(result.attribute_at(row + 2, 0), YELLOW)
                self.assertEqual(result.row_text(row + 4), "Done!")
                self.assertEqual(result.attribute_at(row + 4, 0), YELLOW)

                self.assertWav(read_wav(result.folder, 2), disc.read_sectors(20, kept * 16))
                self.assertWav(read_wav(result.folder, 1), disc.track_bytes(1))


def empty_floppy(path):
    """A freshly formatted 360 KB FAT12 floppy image: 354 clusters of 1 KB."""
    image = bytearray(720 * 512)
    image[0:11] = b"\xEB\x3C\x90SCHAUFEL"
    # Bytes a sector, sectors a cluster, reserved sectors, FATs, root entries,
    # sectors, media byte, sectors a FAT, sectors a track, heads, hidden.
    struct.pack_into("<HBHBHHBHHHI", image, 11, 512, 2, 1, 2, 112, 720, 0xFD, 2, 9, 2, 0)
    image[510:512] = b"\x55\xAA"
    for fat in (512, 512 * 3):
        image[fat:fat + 3] = b"\xFD\xFF\xFF"
    with open(path, "wb") as f:
        f.write(image)


def floppy_file(path, name):
    """The bytes of a file in the root folder of such an image."""
    with open(path, "rb") as f:
        image = f.read()
    fat = image[512:512 * 3]
    root = image[512 * 5:512 * 12]
    for entry in range(0, len(root), 32):
        if root[entry:entry + 11] == name:
            cluster, size = struct.unpack_from("<HI", root, entry + 26)
            break
    else:
        return None
    data = bytearray()
    while 2 <= cluster < 0xFF8:
        at = 512 * 12 + (cluster - 2) * 1024
        data += image[at:at + 1024]
        pair = struct.unpack_from("<H", fat, cluster * 3 // 2)[0]
        cluster = pair >> 4 if cluster & 1 else pair & 0xFFF
    return bytes(data[:size])


class DiskFull(Disc):
    tracks = [Track(200), Track(5)]

    def test_a_full_disk_stops_the_program_with_error_101(self):
        # DOSBox's own folder drives ignore -freesize for writes; its FAT
        # driver on a floppy image does run out of room.
        floppy = os.path.join(self.folder, "a.img")
        empty_floppy(floppy)
        result = run_dos(["1", "2"], cue=self.disc.cue,
                         before=[f'IMGMOUNT A "{floppy}" -t floppy', "A:"])
        self.assertEqual(result.exit_code, 101, result.text())
        place = result.find("Runtime error ")
        self.assertIsNotNone(place, result.text())
        self.assertRegex(result.row_text(place[0]), r"^Runtime error 101 at [0-9A-F]{4}:[0-9A-F]{4}\.$")
        self.assertIsNone(result.find("Lese Track  2"))
        self.assertIsNone(result.find("Done!"))

        self.assertIsNone(floppy_file(floppy, b"TRACK02 WAV"))
        data = floppy_file(floppy, b"TRACK01 WAV")
        # As far as the disk took it, up to the last cluster, and a header
        # that says so.
        self.assertEqual(len(data), 354 * 1024)
        self.assertEqual(data[:44], wav_header(len(data) - 44))
        self.assertTrue(data[44:] == self.disc.track_bytes(1)[:len(data) - 44])



class EnhancedCd(Disc):
    # Audio in the first session, a data track in the second behind the
    # 11,400 sectors of lead-out, lead-in and pregap that no drive reads:
    # SESSIONS.COM fails READ LONG there as a drive does.
    tracks = [Track(30), Track(25), Track(20, kind="MODE1/2352", pregap=11400)]

    def test_the_last_audio_track_holds_its_audio_and_no_more(self):
        result = run_dos(["0"], cue=self.disc.cue, gap=(55, 11400))
        self.assertEqual(result.exit_code, 0, result.text())
        self.assertIsNone(result.find("Lesefehler"), result.text())
        self.assertIsNotNone(result.find(
            "Tr  2   Start  0:02:30   L\u00e4nge  0:00:25 X!      WAV     57 KByte"), result.text())
        self.assertIsNotNone(result.find(
            "Tr  3   Start  2:34:55   L\u00e4nge  0:00:20 X! D!   WAV     45 KByte"), result.text())
        self.assertWav(read_wav(result.folder, 1), self.disc.track_bytes(1))
        self.assertWav(read_wav(result.folder, 2), self.disc.read_sectors(30, 25))
        self.assertWav(read_wav(result.folder, 3), self.disc.track_bytes(3))

    def test_a_disc_of_one_session_keeps_every_sector_before_its_data(self):
        # The same layout read through: the sectors before the data track are
        # the audio track's, as on the many discs that keep data behind audio.
        result = run_dos(["99"], cue=self.disc.cue)
        self.assertEqual(result.exit_code, 0, result.text())
        self.assertIsNotNone(result.find(
            "Tr  2   Start  0:02:30   L\u00e4nge  2:32:25 X!      WAV  26241 KByte"), result.text())


class SecondAudioSession(Disc):
    # The same gap before audio: a CD-R written in two sessions.
    tracks = [Track(30), Track(25), Track(20, pregap=11400)]

    def test_the_first_sessions_last_track_holds_its_audio_and_no_more(self):
        result = run_dos(["0"], cue=self.disc.cue, gap=(55, 11400))
        self.assertEqual(result.exit_code, 0, result.text())
        self.assertIsNone(result.find("Lesefehler"), result.text())
        self.assertIsNotNone(result.find(
            "Tr  2   Start  0:02:30   L\u00e4nge  0:00:25 X!      WAV     57 KByte"), result.text())
        self.assertWav(read_wav(result.folder, 2), self.disc.read_sectors(30, 25))
        self.assertWav(read_wav(result.folder, 3), self.disc.track_bytes(3))


if __name__ == "__main__":
    unittest.main()
