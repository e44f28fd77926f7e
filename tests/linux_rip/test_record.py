# SPDX-License-Identifier: GPL-3.0-or-later
"""What a rip records, through build/schaufel: the log (--log), AccurateRip's
verdicts (--accuraterip) and the files' names (--names).

Every value the log states is held against tests/fixtures/rip_checks.py,
which computes it from the public definitions, or against what other rippers
published for a real disc (tests/fixtures/rip_logs). The screen stays what it
is without these options."""
from __future__ import annotations

import datetime
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import rip_checks
from discs import SECTOR, Track, make_disc
from rip import PROGRESS, READ_ERROR, SCHAUFEL, run
from test_faults import private_mounts
from test_sheets import SHEETS, Sheet, make_media

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "linux"))
from terminal import schaufel, slow_reads, strace_works, traced_program  # noqa: E402

LOGS = os.path.join(HERE, "..", "fixtures", "rip_logs")
TRACK_LINE = re.compile(r'^Track (\d\d)  "((?:[^"\\]|\\.)*)"  (\d+) sectors(?: and \d+ bytes)?  '
                        r"(whole|cut at sector -?\d+ \(read error\)|stopped by Escape|interrupted)"
                        r"  CRC32 ([0-9A-F]{8})(?:  AR v1 ([0-9A-F]{8})  AR v2 ([0-9A-F]{8}))?"
                        r"(?:  (.+))?$")
TABLE_ROW = re.compile(r"^   (\d\d) +(-?\d+) +(-?\d+)  (audio|data) +(yes|no) +(yes|no)$")


class Log:
    """A rip log, read as a script would read it."""

    def __init__(self, text: str):
        self.text = text
        self.lines = text.split("\n")[:-1]

    def tracks(self) -> dict[int, dict]:
        found = {}
        for line in self.lines:
            m = TRACK_LINE.match(line)
            if m:
                found[int(m.group(1))] = {
                    "file": m.group(2), "sectors": int(m.group(3)), "end": m.group(4),
                    "crc32": m.group(5), "ar": (m.group(6), m.group(7)) if m.group(6) else None,
                    "verdict": m.group(8)}
        return found

    def table(self) -> list[tuple]:
        return [(int(m[1]), int(m[2]), int(m[3]), m[4], m[5] == "yes", m[6] == "yes")
                for m in (TABLE_ROW.match(line) for line in self.lines) if m]

    def value(self, head: str) -> str:
        values = [line[len(head):].strip() for line in self.lines if line.startswith(head)]
        assert len(values) == 1, (head, self.text)
        return values[0]


def shell_words(line: str) -> list[str]:
    """The words bash makes of `line`."""
    done = subprocess.run(["bash", "-c", 'printf "%s\\0" ' + line], capture_output=True,
                          check=True)
    return done.stdout.decode("utf-8", "surrogateescape").split("\0")[:-1]


def read_log(path: str) -> Log:
    with open(path, "rb") as f:
        data = f.read()
    assert b"\r" not in data, "LF alone ends a line"
    assert data.endswith(b"\n")
    return Log(data.decode("utf-8"))


def audio_of(path: str) -> bytes:
    with open(path, "rb") as f:
        return f.read()[44:]


def make_sheet_over_sparse_bin(folder: str, starts: list[int], lead_out: int,
                               data: tuple[int, ...] = ()) -> str:
    """A sheet over one BIN of silence (a hole, so any length costs nothing)
    whose tracks start where a real disc's do."""
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "disc.bin"), "wb") as f:
        f.truncate(lead_out * SECTOR)
    lines = ['FILE "disc.bin" BINARY']
    for number, start in enumerate(starts, 1):
        kind = "MODE1/2352" if number in data else "AUDIO"
        lines.append(f"  TRACK {number:02d} {kind}")
        lines.append(f"    INDEX 01 {start // 4500:02d}:{start // 75 % 60:02d}:{start % 75:02d}")
    cue = os.path.join(folder, "disc.cue")
    with open(cue, "w") as f:
        f.write("\n".join(lines) + "\n")
    return cue


class LogOfARip(unittest.TestCase):
    def test_every_value_is_what_an_independent_calculation_gives(self):
        # A mixed-mode disc: a data track first, then audio with copy
        # permission, with pre-emphasis and with a gap. What the table marks,
        # what AccurateRip skips (track 2 is the first audio track), what
        # gets no AccurateRip values.
        tracks = [Track(13, kind="MODE1/2352"), Track(40, flags="DCP"),
                  Track(20, gap=5, flags="PRE"), Track(9)]
        with tempfile.TemporaryDirectory() as folder:
            disc = make_disc(os.path.join(folder, "image"), tracks)
            out = os.path.join(folder, "out")
            os.mkdir(out)
            plain = run(disc.cue, "0", cwd=out)
            logged = run(None, "--log", "rip.log", disc.cue, cwd=out)
            self.assertEqual((logged.code, logged.stderr), (0, ""))
            self.assertEqual(logged.raw, plain.raw, "the screen does not change")
            log = read_log(os.path.join(out, "rip.log"))

            self.assertRegex(log.lines[0], r"^Klangschaufel 1\.0\b")
            # When, in UTC, and how, as a shell reads it back.
            started = datetime.datetime.strptime(log.value("Date:"), "%Y-%m-%dT%H:%M:%SZ")
            now = datetime.datetime.now(datetime.timezone.utc).replace(tzinfo=None)
            self.assertLess(abs((now - started).total_seconds()), 120)
            self.assertEqual(shell_words(log.value("Command:")),
                             [SCHAUFEL, "--log", "rip.log", disc.cue])
            self.assertEqual([line.split(":")[0] for line in log.lines[1:4]],
                             ["Date", "Command", "Disc"])
            self.assertEqual(log.value("Disc:"), disc.cue)
            self.assertEqual(log.table(), [
                (1, disc.starts[0], disc.lengths[0], "data", False, False),
                (2, disc.starts[1], disc.lengths[1], "audio", True, False),
                (3, disc.starts[2], disc.lengths[2], "audio", False, True),
                (4, disc.starts[3], disc.lengths[3], "audio", False, False)])
            self.assertEqual(int(log.value("Lead-out")), disc.lead_out)
            toc = rip_checks.Toc.of(disc.starts, disc.lead_out, data=(1,))
            self.assertEqual(log.value("AccurateRip "), rip_checks.dbar_path(toc))
            self.assertEqual(log.value("freedb "), "%08x" % rip_checks.freedb_id(toc))
            self.assertEqual(log.value("MusicBrainz "), rip_checks.musicbrainz_id(toc))

            found = log.tracks()
            self.assertEqual(sorted(found), [1, 2, 3, 4])
            for number in range(1, 5):
                audio = disc.track_bytes(number)
                with self.subTest(track=number):
                    self.assertEqual(audio_of(os.path.join(out, found[number]["file"])), audio)
                    self.assertEqual((found[number]["sectors"], found[number]["end"]),
                                     (len(audio) // SECTOR, "whole"))
                    self.assertEqual(found[number]["crc32"], "%08X" % rip_checks.crc32(audio))
                    expected = None
                    if number > 1:
                        expected = tuple("%08X" % v for v in rip_checks.accuraterip(
                            audio, first=number == 2, last=number == 4))
                    self.assertEqual(found[number]["ar"], expected)
            self.assertEqual(log.lines[-1], "Summary: 4 whole, 0 cut, 0 stopped; exit code 0 (done)")

    def test_to_standard_error_and_cut_tracks(self):
        # The BIN of tracks 2 and 3 ends 10 sectors into track 2: it is cut
        # where the screen says, and track 3 lies wholly past the end.
        with tempfile.TemporaryDirectory() as folder:
            disc = make_disc(os.path.join(folder, "image"), [Track(20), Track(30), Track(5)],
                             new_file_at=(2,))
            with open(disc.bins[1], "r+b") as f:
                f.truncate(10 * SECTOR + 100)
            result = run(None, "--log=-", disc.cue, "2", "1", cwd=folder)
            self.assertEqual(result.code, 1)
            cut_at = int(READ_ERROR.search(result.screen).group(1))
            log = Log(result.stderr)
            found = log.tracks()
            self.assertEqual(found[2]["end"], f"cut at sector {cut_at} (read error)")
            self.assertEqual(found[2]["sectors"], 10)
            self.assertEqual(found[2]["crc32"],
                             "%08X" % rip_checks.crc32(disc.track_bytes(2)[:10 * SECTOR]))
            self.assertIsNone(found[2]["ar"], "no AccurateRip values for what is not whole")
            self.assertEqual(found[1]["end"], "whole")
            self.assertEqual(log.lines[-1], "Summary: 1 whole, 1 cut, 0 stopped; "
                                            "exit code 1 (a track cut by read errors)")


class RealTablesOfContents(unittest.TestCase):
    def test_an_eac_logs_table_gives_the_ids_published_for_its_disc(self):
        # The table EAC printed for Brave New World, and the IDs XLD,
        # dBpoweramp and whipper printed for the same disc.
        with open(os.path.join(LOGS, "brave_new_world.eac.log"), encoding="utf-8") as f:
            rows = re.findall(r"^\s+\d+\s+\|[^|]+\|[^|]+\|\s+(\d+)\s+\|\s+(\d+)\s*$", f.read(), re.M)
        starts = [int(start) for start, _ in rows]
        lead_out = int(rows[-1][1]) + 1
        with tempfile.TemporaryDirectory() as folder:
            cue = make_sheet_over_sparse_bin(folder, starts, lead_out)
            result = run(None, "-l", "--log", "-", cue, cwd=folder)
            self.assertEqual(result.code, 0, result.stderr)
            log = Log(result.stderr)
            self.assertEqual([(row[0], row[1], row[1] + row[2] - 1) for row in log.table()],
                             [(n, int(a), int(b)) for n, (a, b) in enumerate(rows, 1)])
            self.assertEqual(log.value("AccurateRip "),
                             "1/e/a/dBAR-008-000adae1-00473706-5407c408.bin")
            self.assertEqual(log.value("freedb "), "5407c408")
            self.assertEqual(log.value("MusicBrainz "), "C2svSeTdtJVtN7VQR__XwmEScU8-")
            self.assertEqual(log.tracks(), {}, "a listing copies nothing")

    def test_an_enhanced_cds_ids_take_the_final_lead_out(self):
        # Recoil, "Liquid": ten audio tracks and a data track in a second
        # session. AccurateRip's IDs (dBpoweramp's and EAC's) count the lead-out
        # after the data; MusicBrainz sees the audio session only.
        with open(os.path.join(LOGS, "liquid.toc.txt"), encoding="utf-8") as f:
            entries = re.findall(r"^\s*(\d+|AA): (\d+)", f.read(), re.M)
        starts = [int(lba) for number, lba in entries if number != "AA"]
        lead_out = int(dict(entries)["AA"])
        with tempfile.TemporaryDirectory() as folder:
            cue = make_sheet_over_sparse_bin(folder, starts, lead_out, data=(11,))
            log = Log(run(None, "-l", "--log=-", cue, cwd=folder).stderr)
            self.assertEqual(log.value("AccurateRip "),
                             "9/1/4/dBAR-010-00164419-00b9f6e2-9e11600b.bin")
            self.assertEqual(log.value("MusicBrainz "), "9AQWqQ0eCCwktwPPrIUIYkUw2Uo-")


class PublishedChecksums(unittest.TestCase):
    """A WAVE file whose CRC32 and AccurateRip sums another program
    published (tests/fixtures/published_audio/README.md): ripped as the
    only track, and as the first, a middle and the last of three."""
    SAMPLE = os.path.join(HERE, "..", "fixtures", "published_audio", "arver_sample.wav")

    def rip(self, tracks: int) -> dict:
        with tempfile.TemporaryDirectory() as folder:
            shutil.copy(self.SAMPLE, os.path.join(folder, "sample.wav"))
            lines = []
            for number in range(1, tracks + 1):
                lines += ['FILE "sample.wav" WAVE', f"  TRACK {number:02d} AUDIO",
                          "    INDEX 01 00:00:00"]
            cue = os.path.join(folder, "disc.cue")
            with open(cue, "w") as f:
                f.write("\n".join(lines) + "\n")
            result = run(None, "--log=rip.log", cue, cwd=folder)
            self.assertEqual(result.code, 0, result.stderr)
            return read_log(os.path.join(folder, "rip.log")).tracks()

    def test_a_rip_gives_what_was_published_for_the_file(self):
        only = self.rip(1)[1]
        self.assertEqual((only["crc32"], only["ar"]), ("8CE80129", ("F43F9174", "0AE7C6F9")))
        three = self.rip(3)
        self.assertEqual([(t["end"], t["crc32"], t["ar"]) for t in three.values()], [
            ("whole", "8CE80129", ("9D6C90EC", "B775893E")),
            ("whole", "8CE80129", ("3C8DD1D2", "56BBA272")),
            ("whole", "8CE80129", ("9360D25A", "AA2DE02D")),
        ])


class AccurateRip(unittest.TestCase):
    """The known answers' three-track disc (tracks "first", "middle" and
    "last" of rip_checks.KNOWN_TRACKS) and the dBAR files
    rip_checks.known_dbar_files() makes for it."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp()
        audio = [rip_checks.pattern(seed, sectors * SECTOR)
                 for _, sectors, seed, _, _ in rip_checks.KNOWN_TRACKS[:3]]
        with open(os.path.join(cls.folder, "disc.bin"), "wb") as f:
            f.write(b"".join(audio))
        cls.cue = os.path.join(cls.folder, "disc.cue")
        with open(cls.cue, "w") as f:
            f.write('FILE "disc.bin" BINARY\n')
            for number, start in enumerate(rip_checks.KNOWN_DISC.tracks, 1):
                f.write(f"  TRACK {number:02d} AUDIO\n    INDEX 01 00:00:{start.start:02d}\n")
        for name, data in rip_checks.known_dbar_files().items():
            with open(os.path.join(cls.folder, name + ".bin"), "wb") as f:
                f.write(data)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, True)

    def rip(self, dbar: str, *options: str):
        out = tempfile.mkdtemp(dir=self.folder)
        return out, run(None, "--accuraterip", os.path.join(self.folder, dbar + ".bin"),
                        *options, self.cue, cwd=out)

    def test_verdicts_for_this_disc_and_for_another(self):
        cases = {
            # Track 2's v1 CRC is wrong in the v1 submission; its v2 CRC has a
            # submission of its own. Another disc's submission, holding every
            # CRC, does not count.
            "matching": ["accurate (confidence 12, v1)", "accurate (confidence 3, v2)",
                         "accurate (confidence 11, v1)"],
            "not_matching": ["not accurate"] * 3,
            "other_disc": [None] * 3,
        }
        for name, verdicts in cases.items():
            with self.subTest(file=name):
                out, result = self.rip(name, "--log", "rip.log")
                self.assertEqual((result.code, result.stderr), (0, ""), "exit codes do not change")
                log = read_log(os.path.join(out, "rip.log"))
                self.assertEqual([t["verdict"] for _, t in sorted(log.tracks().items())],
                                 verdicts)
                about = log.value("AccurateRip file ")
                if name == "other_disc":
                    self.assertIn("belongs to another disc "
                                  "(dBAR-003-00001234-00005678-0300000a.bin)", about)
                else:
                    self.assertIn("for this disc", about)

    def test_without_a_log_the_verdicts_go_to_standard_error(self):
        _, result = self.rip("matching")
        self.assertEqual(result.code, 0)
        self.assertEqual(len(Log(result.stderr).tracks()), 3)

    def test_a_file_cut_short_is_refused_before_anything_is_read_or_written(self):
        out, result = self.rip("truncated", "--log", "rip.log")
        self.assertEqual(result.code, 2)
        self.assertEqual(result.stderr, f"schaufel: {self.folder}/truncated.bin: 159 bytes are no "
                         "whole number of submissions: submission 4 (at byte 120, 3 tracks) needs "
                         "40 bytes, 39 bytes are left\n")
        self.assertEqual((result.screen, os.listdir(out)), ("", []))


class Names(unittest.TestCase):
    # A real EAC sheet, some titles made hostile; the disc's performer is
    # every track's but one.
    TITLES = {
        1: ("Walk The Line", None, "01 - Walk The Line.wav"),
        2: ("Caf\u00e9 \u00c4rger \u2014 \u6771\u4eac", None,
            "02 - Caf\u00e9 \u00c4rger \u2014 \u6771\u4eac.wav"),
        3: ("../x", None, "03 - _x.wav"),
        4: ("a\tb\x1b[31mc", None, "04 - a_b_[31mc.wav"),
        5: ("\u00e9" * 150, None, "05 - " + "\u00e9" * 95 + ".wav"),
        6: ("Fancy", "Charli XCX", "06 - Charli XCX - Fancy.wav"),
        7: ("...", None, "TRACK07.WAV"),
        8: ("Rolex/../../etc", None, "08 - Rolex_.._.._etc.wav"),
        9: ("versteckt: Teil 1? C:\\x <a|b>*. ", None, "09 - versteckt_ Teil 1_ C__x _a_b__.wav"),
    }

    @staticmethod
    def sheet_text() -> str:
        with open(os.path.join(SHEETS, "pathological_eac.cue"), encoding="utf-8") as f:
            text = f.read()
        parts = re.split(r"(?m)^(?=  TRACK )", text)
        for number, (title, performer, _) in Names.TITLES.items():
            part = re.sub(r'TITLE ".*"', lambda _: f'TITLE "{title}"', parts[number])
            if performer:
                part = re.sub(r'PERFORMER ".*"', lambda _: f'PERFORMER "{performer}"', part)
            parts[number] = part
        return "".join(parts)

    def test_titles_in_two_encodings_and_hostile_ones(self):
        with tempfile.TemporaryDirectory() as folder:
            text = self.sheet_text()
            utf8 = os.path.join(folder, "utf8.cue")
            with open(utf8, "w", encoding="utf-8", newline="\r\n") as f:
                f.write(text)
            sheet = Sheet(utf8)
            lengths = sheet.file_lengths()
            make_media(sheet, folder, lengths)
            utf16 = os.path.join(folder, "utf16.cue")
            with open(utf16, "wb") as f:
                f.write(text.replace("\n", "\r\n").encode("utf-16"))   # with its byte order mark
            starts, lead_out = sheet.layout(lengths)
            ends = starts[1:] + [lead_out]
            numbers = [str(n) for n in self.TITLES]
            plain = run(utf8, *numbers, cwd=tempfile.mkdtemp(dir=folder))
            for cue in (utf8, utf16):
                with self.subTest(sheet=os.path.basename(cue)):
                    out = tempfile.mkdtemp(dir=folder)
                    result = run(None, "--names", "--log", "rip.log", "-o", "rip", cue, *numbers,
                                 cwd=out)
                    self.assertEqual((result.code, result.stderr), (0, ""))
                    self.assertEqual(result.raw, plain.raw, "the screen does not change")
                    names = {n: expected for n, (_, _, expected) in self.TITLES.items()}
                    self.assertEqual(sorted(os.listdir(os.path.join(out, "rip"))),
                                     sorted(names.values()))
                    self.assertEqual(sorted(os.listdir(out)), ["rip", "rip.log"])
                    log = read_log(os.path.join(out, "rip.log"))
                    for n, name in names.items():
                        self.assertLessEqual(len(name.encode()), 200)
                        self.assertEqual(log.tracks()[n]["file"], "rip/" + name)
                        self.assertEqual(audio_of(os.path.join(out, "rip", name)),
                                         sheet.disc_sectors(lengths, starts[n - 1],
                                                            ends[n - 1] - starts[n - 1]))


class EndsOfARun(unittest.TestCase):
    def test_a_full_disk_leaves_the_log_whole_up_to_its_end(self):
        # The log shares a 1,000 KB disk with the track files, and the last
        # track fills it. The log's lines about that track (which ends
        # interrupted) and the summary then need a page the disk no longer
        # has: the folder's name is made as long as puts them across the
        # log's first 4 KiB. Only room kept for the log takes them.
        unshare = private_mounts()
        if unshare is None:
            self.skipTest("no mount namespace with tmpfs here")
        script = r"""
mnt=$1 keep=$2; shift 2
mount -t tmpfs -o size=1000k tmpfs "$mnt" || exit 97
cd "$mnt" || exit 97
"$@"; code=$?
cp rip.log TRACK*.WAV "$keep/"
exit $code
"""
        tracks = [Track(1)] * 62 + [Track(1000)]
        last = len(tracks)
        with tempfile.TemporaryDirectory() as folder:
            disc = make_disc(os.path.join(folder, "i"), tracks)
            trial = os.path.join(folder, "trial")
            os.mkdir(trial)
            run(None, "--log", "rip.log", disc.cue, str(last), cwd=trial)
            with open(os.path.join(trial, "rip.log"), "rb") as f:
                logged = f.read()
            shutil.rmtree(trial)
            before = logged.index(b"\nTrack %d " % last) + 1
            # The image's path stands twice before the track's line: in the
            # command line and as the disc.
            padding = (4070 - before) // 2
            self.assertTrue(0 <= padding <= 250, before)
            image = os.path.join(folder, "i" + "x" * padding)
            os.rename(os.path.join(folder, "i"), image)
            mnt, keep = os.path.join(folder, "mnt"), os.path.join(folder, "keep")
            os.mkdir(mnt)
            os.mkdir(keep)
            result = run(None, "--log", "rip.log", os.path.join(image, "disc.cue"), str(last),
                         cwd=folder, wrapper=[*unshare, "sh", "-c", script, "sh", mnt, keep])
            self.assertEqual(result.code, 101, result.stderr)
            log = read_log(os.path.join(keep, "rip.log"))
            self.assertGreater(len(log.text), 4096)
            found = log.tracks()
            self.assertEqual(list(found), [last])
            self.assertEqual(found[last]["end"], "interrupted")
            self.assertEqual(found[last]["crc32"], "%08X" % rip_checks.crc32(
                audio_of(os.path.join(keep, f"TRACK{last}.WAV"))))
            self.assertEqual(log.lines[-1], "Summary: 0 whole, 0 cut, 1 stopped; "
                                            "exit code 101 (disk full)")

    @unittest.skipUnless(strace_works(), "strace cannot trace here")
    def test_a_signal_in_mid_track(self):
        with tempfile.TemporaryDirectory() as folder:
            image = os.path.join(folder, "big.bin")
            with open(image, "wb") as f:
                f.write(os.urandom(8 * 1024 * 1024))
                f.truncate(300 * 1024 * 1024 // SECTOR * SECTOR)
            cue = os.path.join(folder, "big.cue")
            with open(cue, "w") as f:
                f.write('FILE "big.bin" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n')
            tracer = subprocess.Popen([*slow_reads(0.1), schaufel(), "--log", "rip.log", cue],
                                      cwd=folder, stdin=subprocess.DEVNULL,
                                      stdout=subprocess.DEVNULL, start_new_session=True)
            try:
                program = traced_program(tracer.pid)
                time.sleep(1.0)        # a few MiB into the track
                os.kill(program, signal.SIGTERM)
                self.assertEqual(tracer.wait(timeout=60), 128 + signal.SIGTERM)
            finally:
                tracer.kill()
                tracer.wait()
            log = read_log(os.path.join(folder, "rip.log"))
            track = log.tracks()[1]
            held = audio_of(os.path.join(folder, "TRACK01.WAV"))
            self.assertEqual((track["end"], track["sectors"]), ("interrupted", len(held) // SECTOR))
            self.assertEqual(track["crc32"], "%08X" % rip_checks.crc32(held))
            self.assertEqual(log.lines[-1], "Summary: 0 whole, 0 cut, 1 stopped; "
                                            "exit code 143 (SIGTERM)")


if __name__ == "__main__":
    unittest.main()
