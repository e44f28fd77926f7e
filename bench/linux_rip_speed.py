#!/usr/bin/env python3
"""How fast the Linux build rips a whole disc image, next to `cat`.

Makes a disc image of MINUTES minutes (default 60) in 12 tracks, then, in
alternating rounds, times `cat image.bin > copy` and `schaufel 0` (which
writes TRACK01.WAV ... TRACK12.WAV) into the same folder on the same
filesystem, and prints the median of each, their ratio (cat time / rip time:
1.0 is as fast as cat) and the rip's peak resident memory.

    bench/linux_rip_speed.py [--minutes 60] [--rounds 5] [--schaufel build/schaufel] [--folder DIR]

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
    """Wall time and peak resident KiB of one command, measured on its own."""
    started = time.perf_counter()
    child = subprocess.Popen(command, cwd=cwd, env=env, stdout=stdout, stdin=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - started
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        raise SystemExit(f"{command[0]} ended with {child.returncode}")
    return elapsed, usage.ru_maxrss


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--minutes", type=int, default=60)
    parser.add_argument("--rounds", type=int, default=5)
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

    cat_times, rip_times, peak = [], [], 0
    # Each round writes the same amount as the one before; flushing first
    # keeps one command's dirty pages from being written on the other's time.
    subprocess.run(["sync"])
    for _ in range(args.rounds):
        for name in os.listdir(out):
            os.remove(os.path.join(out, name))
        with open(os.path.join(out, "copy.bin"), "wb") as target:
            elapsed, _ = timed(["cat", binary], out, stdout=target)
        cat_times.append(elapsed)
        subprocess.run(["sync"])
        os.remove(os.path.join(out, "copy.bin"))
        subprocess.run(["sync"])
        elapsed, rss = timed([schaufel, "0"], out, env=env, stdout=subprocess.DEVNULL)
        rip_times.append(elapsed)
        peak = max(peak, rss)
        subprocess.run(["sync"])

    cat_median = statistics.median(cat_times)
    rip_median = statistics.median(rip_times)
    mb = size / 1e6
    print(f"image:      {mb:.0f} MB, {args.minutes} minutes, 12 tracks, {args.rounds} rounds")
    print(f"cat:        {cat_median:.3f} s median  ({mb / cat_median:.0f} MB/s)")
    print(f"schaufel 0: {rip_median:.3f} s median  ({mb / rip_median:.0f} MB/s)")
    print(f"ratio:      {cat_median / rip_median:.2f} of cat's speed")
    print(f"peak RSS:   {peak / 1024:.1f} MiB (schaufel)")
    if not args.folder:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
