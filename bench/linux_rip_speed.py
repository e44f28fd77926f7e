#!/usr/bin/env python3
"""How fast the Linux build rips a whole disc image, next to `cat`.

Makes a disc image of MINUTES minutes (default 60) in 12 tracks, then, in
alternating rounds, times `cat image.bin > copy` and `schaufel 0` (which
writes TRACK01.WAV ... TRACK12.WAV) on the same filesystem, under two
conditions:

  new files    the output folder is empty, as a user's is before a rip: the
               filesystem must find room for every byte;
  overwritten  both replace their files of the round before, as a user
               ripping the same disc again would.

It prints, for each condition, the median time of each, the median of the
pairwise ratios (cat time / rip time: 1.0 is as fast as cat) and the rip's
peak resident memory.

    bench/linux_rip_speed.py [--minutes 60] [--rounds 9] [--schaufel build/schaufel] [--folder DIR]

`cp` is not a fair reference: it may copy inside the kernel without the data
ever reaching user space.
"""
import argparse
import glob
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "fixtures"))
import discs  # noqa: E402


def timed(command, cwd, env=None, stdout=None):
    """Wall time and peak resident KiB of one command, as /usr/bin/time sees it
    (the kernel's own figure for the command, not for this script)."""
    with tempfile.NamedTemporaryFile("r") as report:
        started = time.perf_counter()
        subprocess.run(["/usr/bin/time", "-o", report.name, "-f", "%M"] + command, cwd=cwd, env=env,
                       stdout=stdout, stdin=subprocess.DEVNULL, check=True)
        elapsed = time.perf_counter() - started
        return elapsed, int(report.read().split()[-1])


def empty(folder):
    """Removes every file in `folder` and lets the filesystem settle, so the
    freeing of the old blocks is not charged to the next timed run."""
    for path in glob.glob(os.path.join(folder, "*")):
        os.remove(path)
    os.sync()


class Condition:
    def __init__(self, name, folder, fresh):
        self.name, self.folder, self.fresh = name, folder, fresh
        self.cat, self.rip, self.ratios, self.peak = [], [], [], 0
        os.makedirs(folder, exist_ok=True)

    def round(self, binary, schaufel, env):
        # The shell opens (and truncates) the copy inside the timed command,
        # as the rip opens its WAV files inside its own.
        if self.fresh:
            empty(self.folder)
        cat_time, _ = timed(["sh", "-c", 'exec cat "$0" > copy.bin', binary], self.folder)
        if self.fresh:
            empty(self.folder)
        rip_time, rss = timed([schaufel, "0"], self.folder, env=env, stdout=subprocess.DEVNULL)
        self.cat.append(cat_time)
        self.rip.append(rip_time)
        self.ratios.append(cat_time / rip_time)
        self.peak = max(self.peak, rss)

    def report(self, mb):
        cat, rip = statistics.median(self.cat), statistics.median(self.rip)
        print(f"{self.name}:")
        print(f"  cat:        {cat:.3f} s median  ({mb / cat:.0f} MB/s)")
        print(f"  schaufel 0: {rip:.3f} s median  ({mb / rip:.0f} MB/s)")
        print(f"  ratio:      {statistics.median(self.ratios):.2f} of cat's speed (median of the pairs; "
              f"{min(self.ratios):.2f} to {max(self.ratios):.2f})")
        print(f"  peak RSS:   {self.peak / 1024:.1f} MiB (schaufel)")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--minutes", type=int, default=60)
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--schaufel", default=os.path.join(HERE, "..", "build", "schaufel"))
    parser.add_argument("--folder", default=None, help="where image and copies go (default: a temporary folder)")
    args = parser.parse_args()

    folder = args.folder or tempfile.mkdtemp(prefix="schaufel-bench-")
    image = os.path.join(folder, "image")
    sectors = args.minutes * 60 * 75
    per_track = sectors // 12
    cue = os.path.join(image, "disc.cue")
    if not os.path.exists(cue):
        print(f"making a {args.minutes}-minute image in {image} ...", flush=True)
        discs.make_disc(image, [discs.Track(per_track) for _ in range(12)])
    binary = os.path.join(image, "disc.bin")
    size = os.path.getsize(binary)
    schaufel = os.path.abspath(args.schaufel)
    env = {**os.environ, "SCHAUFEL_CDROM": cue}

    # Warm the page cache so both read the image from memory.
    with open(binary, "rb") as f:
        while f.read(1 << 24):
            pass

    conditions = [Condition("new files", os.path.join(folder, "new"), True),
                  Condition("overwritten files", os.path.join(folder, "again"), False)]
    # The files the first overwriting round replaces.
    conditions[1].round(binary, schaufel, env)
    conditions[1].__init__(conditions[1].name, conditions[1].folder, False)

    # The two run in turn, and each pair gives one ratio, so a machine that
    # speeds up or slows down during the run does not favour either side.
    for _ in range(args.rounds):
        for condition in conditions:
            condition.round(binary, schaufel, env)

    mb = size / 1e6
    print(f"image: {mb:.0f} MB, {args.minutes} minutes, 12 tracks, {args.rounds} pairs of runs a condition")
    for condition in conditions:
        condition.report(mb)
    if not args.folder:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
