# SPDX-License-Identifier: GPL-3.0-or-later
"""The files a run writes: a log only in a plain file, and a log that loses
a line says so."""
from __future__ import annotations

import hashlib
import os
import tempfile
import unittest

from discs import Track, make_disc
from rip import assert_wav, run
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
                    self.assertTrue(expected.startswith(log) and len(log) < len(expected))
                    self.assertTrue(log == b"" or log.endswith(b"\n"), log[-100:])
                    for number in range(1, len(tracks) + 1):
                        assert_wav(self, os.path.join(folder, f"TRACK{number:02d}.WAV"),
                                   disc.track_bytes(number))


if __name__ == "__main__":
    unittest.main()
