#!/usr/bin/env python3
"""How fast the Linux build rips a whole disc image, next to `cat`.

Makes a disc image of MINUTES minutes (default 60) in 12 tracks, then, in
alternating rounds, times `cat image.bin > copy` and `schaufel 0` (which
writes TRACK01.WAV ... TRACK12.WAV) into the same folder on the same
filesystem, and prints the median of each, the median of the pairwise ratios
(cat time / rip time: 1.0 is as fast as cat) and the rip's peak resident
memory.

    bench/linux_rip_speed.py [--minutes 60] [--rounds 9] [--schaufel build/schaufel] [--folder DIR]

`cp` is not a fair reference: it may copy inside the kernel without the data
ever reaching user space.
"""
import argparse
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


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--minutes", type=int, default=60)
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--schaufel", default=os.path.join(HERE, "..", "build", "schaufel"))
    parser.add_argument("--folder", default=None, help="where image and copies go (default: a temporary folder)")
    args = parser.parse_args()

    folder = args.folder or tempfile.mkdtemp(prefix="schaufel-bench-")
    image = os.path.join(folder, "image")
    out = os.path.join(folder, "out")
    os.makedirs(out, exist_ok=True)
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

    # The two run in turn, and each pair gives one ratio, so a machine that
    # speeds up or slows down during the run does not favour either side.
    # Both overwrite their files of the round before, as a user ripping the
    # same disc again would.
    cat_times, rip_times, ratios, peak = [], [], [], 0
    for _ in range(args.rounds):
        # The shell opens (and truncates) the copy inside the timed command,
        # as the rip opens its WAV files inside its own.
        cat_time, _ = timed(["sh", "-c", 'exec cat "$0" > copy.bin', binary], out)
        rip_time, rss = timed([schaufel, "0"], out, env=env, stdout=subprocess.DEVNULL)
        cat_times.append(cat_time)
        rip_times.append(rip_time)
        ratios.append(cat_time / rip_time)
        peak = max(peak, rss)

    mb = size / 1e6
    print(f"image:      {mb:.0f} MB, {args.minutes} minutes, 12 tracks, {args.rounds} pairs of runs")
    print(f"cat:        {statistics.median(cat_times):.3f} s median  ({mb / statistics.median(cat_times):.0f} MB/s)")
    print(f"schaufel 0: {statistics.median(rip_times):.3f} s median  ({mb / statistics.median(rip_times):.0f} MB/s)")
    print(f"ratio:      {statistics.median(ratios):.2f} of cat's speed (median of the pairs; "
          f"{min(ratios):.2f} to {max(ratios):.2f})")
    print(f"peak RSS:   {peak / 1024:.1f} MiB (schaufel)")
    if not args.folder:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
