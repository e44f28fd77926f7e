# SPDX-License-Identifier: GPL-3.0-or-later
"""The files a run writes: never one it reads, never one file for two
purposes, a log only in a plain file, and a log that loses a line says so.

A clash is a usage error naming both files, before anything is read or
written; every file of the folder keeps its bytes (hashed before and
after), and none is made."""
from __future__ import annotations

import hashlib
import os
import re
import tempfile
import unittest

from discs import SECTOR, Track, make_disc, noise, wav_header
from nero_images import RAW, nero_dao
from rip import assert_wav, run, write
from test_faults import private_mounts


def contents(folder: str) -> dict[str, str]:
    """Everything below `folder` by its path there: a plain file's SHA-256,
    else what it is."""
    found = {}
    for at, folders, names in os.walk(folder):
        for name in folders + names:
            path = os.path.join(at, name)
            key = os.path.relpath(path, folder)
            if os.path.islink(path):
                found[key] = "link to " + os.readlink(path)
            elif os.path.isdir(path):
                found[key] = "folder"
            elif os.path.isfile(path):
                with open(path, "rb") as f:
                    found[key] = hashlib.sha256(f.read()).hexdigest()
            else:
                found[key] = "no plain file"
    return found


def wave(path: str, sectors: int, seed: int) -> bytes:
    """A WAVE file of noise; its audio."""
    raw = path + ".raw"
    noise(raw, sectors, seed)
    with open(raw, "rb") as f:
        audio = f.read()
    os.remove(raw)
    write(path, wav_header(len(audio)) + audio)
    return audio


def wave_sheet(folder: str, files: list[str], titles: list[str] | None = None) -> list[bytes]:
    """w.cue over one WAVE file of 10 sectors per track, the sheet naming
    them as `files` does and the folder holding them under their upper-case
    names when the sheet writes them in lower case, as a DOS rip leaves them.
    The tracks' audio."""
    lines, audio = [], []
    for number, name in enumerate(files, 1):
        on_disk = name.upper() if name.islower() else name
        audio.append(wave(os.path.join(folder, on_disk), 10, number))
        lines += [f'FILE "{name}" WAVE', f"  TRACK {number:02d} AUDIO"]
        if titles:
            lines.append(f'    TITLE "{titles[number - 1]}"')
        lines.append("    INDEX 01 00:00:00")
    write(os.path.join(folder, "w.cue"), ("\n".join(lines) + "\n").encode())
    return audio


def dbar_file(path: str, tracks: int) -> str:
    """A dBAR file of one submission (another disc's): what --accuraterip takes."""
    return write(path, bytes([tracks]) + bytes(12) + bytes(9 * tracks))


class Clashes(unittest.TestCase):
    def test_a_file_written_that_is_one_read_or_written_twice_is_refused(self):
        # name, preparation of the folder (the cwd), the command line, the
        # clash as told
        bin_disc = lambda f: make_disc(f, [Track(5), Track(4)])
        cases = [
            ("the log over the sheet's BIN", bin_disc, ["--log", "disc.bin", "disc.cue", "0"],
             "the log 'disc.bin' would overwrite the disc's file './disc.bin'"),
            ("the log over the sheet", bin_disc, ["--log", "disc.cue", "disc.cue", "0"],
             "the log 'disc.cue' would overwrite the disc 'disc.cue'"),
            ("the log over the dBAR file",
             lambda f: (bin_disc(f), dbar_file(os.path.join(f, "d.bin"), 2)),
             ["--log", "d.bin", "--accuraterip", "d.bin", "disc.cue"],
             "the log 'd.bin' would overwrite the AccurateRip file 'd.bin'"),
            ("the log over a name the BIN shares",
             lambda f: (bin_disc(f), os.link(os.path.join(f, "disc.bin"), os.path.join(f, "a"))),
             ["--log", "a", "disc.cue"], "the log 'a' would overwrite the disc's file './disc.bin'"),
            ("the log over a bare BIN",
             lambda f: (bin_disc(f), os.remove(os.path.join(f, "disc.cue"))),
             ["--log", "disc.bin", "disc.bin"],
             "the log 'disc.bin' would overwrite the disc 'disc.bin'"),
            ("the log over a .toc file's piece",
             lambda f: (write(os.path.join(f, "a.raw"), bytes(3 * SECTOR)),
                        write(os.path.join(f, "a.toc"), b'CD_DA\nTRACK AUDIO\nFILE "a.raw" 0\n')),
             ["--log=a.raw", "a.toc"], "the log 'a.raw' would overwrite the disc's file './a.raw'"),
            ("the log over a Nero image",
             lambda f: write(os.path.join(f, "a.nrg"), nero_dao([(-150, [(7, RAW, 150, 3, 0)])])),
             ["--log", "a.nrg", "a.nrg"], "the log 'a.nrg' would overwrite the disc 'a.nrg'"),
            # Another ripper's folder: a track file named as the sheet's own
            # file, found without regard to case.
            ("TRACKnn.WAV over the sheet's WAVE file",
             lambda f: wave_sheet(f, ["track01.wav", "TRACK02.WAV"]), ["w.cue", "0"],
             "track 1's file 'TRACK01.WAV' would overwrite the disc's file './TRACK01.WAV'"),
            ("a track file named by its title over the sheet's WAVE file",
             lambda f: wave_sheet(f, ["01 - Intro.wav", "02 - Outro.wav"], ["Intro", "Outro"]),
             ["--names", "w.cue", "2"],
             "track 2's file '02 - Outro.wav' would overwrite the disc's file './02 - Outro.wav'"),
            # The log and a track file: the track would end as the log's
            # bytes, and the log, cut to its length, call it whole.
            ("the log as a track file", lambda f: (bin_disc(f), os.mkdir(os.path.join(f, "o1"))),
             ["-o", "o1", "--log", "o1/TRACK01.WAV", "disc.cue"],
             "the log 'o1/TRACK01.WAV' and track 1's file 'o1/TRACK01.WAV' would be one file"),
            ("the log as a track file, through a link to its folder",
             lambda f: (bin_disc(f), os.mkdir(os.path.join(f, "o1")),
                        os.symlink("o1", os.path.join(f, "l1"))),
             ["-o", "o1", "--log", "l1/TRACK02.WAV", "disc.cue", "2"],
             "the log 'l1/TRACK02.WAV' and track 2's file 'o1/TRACK02.WAV' would be one file"),
            ("the log as a track file in a folder still to be made", bin_disc,
             ["-o", "new/..", "--log", "TRACK01.WAV", "disc.cue"],
             "the log 'TRACK01.WAV' and track 1's file 'new/../TRACK01.WAV' would be one file"),
        ]
        for name, prepare, args, told in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                prepare(folder)
                before = contents(folder)
                result = run(None, *args, cwd=folder)
                self.assertEqual((result.code, result.stderr, result.screen),
                                 (2, f"schaufel: {told}\n", ""))
                self.assertEqual(contents(folder), before)

    def test_names_that_only_look_alike_are_no_clash(self):
        # name, the sheet's files, its titles, the command line, the track
        # files written
        cases = [
            ("a listing writes no track", ["track01.wav", "TRACK02.WAV"], None, ["-l", "w.cue"],
             []),
            ("another folder", ["track01.wav", "TRACK02.WAV"], None, ["-o", "rip", "w.cue"],
             ["rip/TRACK01.WAV", "rip/TRACK02.WAV"]),
            ("a track whose name no file of the sheet has", ["TRACK01.WAV", "b.wav"], None,
             ["w.cue", "2"], ["TRACK02.WAV"]),
            ("files named by titles", ["TRACK01.WAV", "TRACK02.WAV"], ["Intro", "Outro"],
             ["--names", "w.cue"], ["01 - Intro.wav", "02 - Outro.wav"]),
            # A sheet's name matched without regard to case is the file the
            # folder has, not every spelling of it.
            ("the same name in lower case", ["Track01.wav"], None, ["w.cue"], ["TRACK01.WAV"]),
        ]
        for name, files, titles, args, written in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                audio = wave_sheet(folder, files, titles)
                before = contents(folder)
                result = run(None, *args, cwd=folder)
                self.assertEqual((result.code, result.stderr), (0, ""), result.screen)
                after = contents(folder)
                self.assertEqual({p: after.get(p) for p in before}, before)
                made = sorted(p for p in after if p not in before and after[p] != "folder")
                self.assertEqual(made, sorted(written))
                for path in written:
                    number = int(re.search(r"\d\d", os.path.basename(path)).group())
                    assert_wav(self, os.path.join(folder, path), audio[number - 1])


class Logs(unittest.TestCase):
    def test_a_log_that_is_no_plain_file_is_refused_at_once(self):
        # A FIFO nobody reads would hold the run before anything is read.
        cases = [
            ("a FIFO", lambda f: os.mkfifo(os.path.join(f, "x")), "x"),
            ("a device", lambda f: None, "/dev/full"),
            ("a folder", lambda f: os.mkdir(os.path.join(f, "x")), "x"),
        ]
        for name, prepare, log in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                make_disc(folder, [Track(3)])
                prepare(folder)
                before = contents(folder)
                result = run(None, "--log", log, "disc.cue", cwd=folder, timeout=20)
                self.assertEqual((result.code, result.stderr, result.screen),
                                 (2, f"schaufel: {log}: Not a regular file\n", ""))
                self.assertEqual(contents(folder), before)

    def test_a_log_on_a_full_disk_says_so_and_holds_whole_lines(self):
        # The log goes to a 16 KiB disk of its own that is full, or has a
        # page left for the log's first 4 KiB; the track files go elsewhere
        # and are whole. The log then holds the lines of a whole log up to
        # the first that did not fit, and the run ends with 1.
        unshare = private_mounts()
        if unshare is None:
            self.skipTest("no mount namespace with tmpfs here")
        script = r"""
mnt=$1 filled=$2 keep=$3; shift 3
mount -t tmpfs -o size=16k tmpfs "$mnt" || exit 97
head -c "$filled" /dev/zero >"$mnt/filler" 2>/dev/null
"$@"; code=$?
cp "$mnt/rip.log" "$keep/"
exit $code
"""
        tracks = [Track(1)] * 40
        with tempfile.TemporaryDirectory() as folder:
            disc = make_disc(os.path.join(folder, "i"), tracks)
            whole = run(None, "--log", "whole.log", disc.cue, cwd=folder)
            self.assertEqual(whole.code, 0, whole.stderr)
            with open(os.path.join(folder, "whole.log"), "rb") as f:
                expected = f.read()
            self.assertGreater(len(expected), 4096)
            mnt = os.path.join(folder, "mnt")
            os.mkdir(mnt)
            for filled in (16384, 12288):
                with self.subTest(filled=filled):
                    keep = tempfile.mkdtemp(dir=folder)
                    result = run(None, "--log", "mnt/rip.log", disc.cue, cwd=folder,
                                 wrapper=[*unshare, "sh", "-c", script, "sh", mnt, str(filled),
                                          keep])
                    self.assertEqual((result.code, result.stderr),
                                     (1, "schaufel: mnt/rip.log: No space left on device; "
                                         "the log is incomplete\n"))
                    with open(os.path.join(keep, "rip.log"), "rb") as f:
                        log = f.read()
                    self.assertEqual(len(log) > 0, filled < 16384)
                    # The runs differ in their command lines and perhaps their dates.
                    self.assertTrue(without_run(expected).startswith(without_run(log)))
                    self.assertLess(len(log), len(expected))
                    self.assertTrue(log == b"" or log.endswith(b"\n"), log[-100:])
                    for number in range(1, len(tracks) + 1):
                        assert_wav(self, os.path.join(folder, f"TRACK{number:02d}.WAV"),
                                   disc.track_bytes(number))


def without_run(log: bytes) -> bytes:
    """A log without the lines of its head that tell the run: its date and
    command line."""
    return b"".join(line for line in log.splitlines(keepends=True)
                    if not line.startswith((b"Date: ", b"Command: ")))


if __name__ == "__main__":
    unittest.main()
