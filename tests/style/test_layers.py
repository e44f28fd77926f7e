# SPDX-License-Identifier: GPL-3.0-or-later
"""Every include points down a floor. The floors are stated once, here, as
tables a reader can hold against the tree:

- the shared code: common, then cdrom and console (side by side, neither
  includes the other), then copy, then run, then the platforms;
  platform/platform.h is the seam every floor may see;
- the two platforms: each sees of the shared code only its facts (common)
  and the program's entry (run/program_run.h), besides the files of
  platform/ itself (the seam, the exit hook); platform/dos and platform/host
  never include each other, and what both build includes neither;
- the rooms of platform/host, lowest first: a room includes its own files
  and those of rooms below it, so no two rooms of one floor include each
  other and no two rooms include each other in a circle. main.cpp alone
  stands above them all."""
import os
import re
import unittest

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src")

SHARED_FLOORS = {"common": 0, "cdrom": 1, "console": 1, "copy": 2, "run": 3}
SEAM = "platform/platform.h"
PLATFORM_MAY_INCLUDE = ("common/", "run/program_run.h")
PLATFORMS = ("dos", "host")

HOST = "platform/host/"
HOST_FLOORS = {
    "text": 0,
    "console": 1,
    "files": 2,
    "disc": 3,
    "sound": 4,
    "cue": 5, "toc": 5, "nero": 5, "drive": 5,
    "formats": 6,
    "extension": 7,
    "record": 8,
    "process": 9,
}
HOST_TOP = "main.cpp"


def includes():
    """(including file, included path) for every quoted include under src/,
    but the generated headers, which are named without a folder."""
    for folder, _, names in os.walk(SOURCE):
        for name in names:
            if name.endswith((".cpp", ".h")):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as f:
                    for target in re.findall(r'^#include "([^"]+)"', f.read(), re.M):
                        if "/" in target:
                            yield os.path.relpath(path, SOURCE), target


def platform_of(path):
    """"dos" or "host" for a file of a platform, "" for platform/'s own."""
    parts = path.split("/")
    return parts[1] if parts[0] == "platform" and parts[1] in PLATFORMS else ""


def room_of(path):
    """The room of a file of platform/host: its folder, or the file's own
    name where it stands loose at the top."""
    return path[len(HOST):].split("/")[0]


def report(wrong):
    return "\n  ".join(["includes against the floors:"] + wrong)


class Layers(unittest.TestCase):
    def test_the_shared_code_includes_down_its_floors(self):
        wrong = []
        for source, target in includes():
            home, there = source.split("/")[0], target.split("/")[0]
            if home == "platform" or target == SEAM or there == home:
                continue
            if there not in SHARED_FLOORS:
                wrong.append(f'{source}: #include "{target}" points up: the shared code sees '
                             f"of the platforms only {SEAM}")
            elif SHARED_FLOORS[there] >= SHARED_FLOORS[home]:
                wrong.append(f'{source}: #include "{target}" points up: {home}/ stands on floor '
                             f"{SHARED_FLOORS[home]}, {there}/ on {SHARED_FLOORS[there]}")
        if wrong:
            self.fail(report(wrong))

    def test_a_platform_sees_of_the_shared_code_its_facts_and_the_entry(self):
        wrong = []
        for source, target in includes():
            if source.startswith("platform/") and not target.startswith(
                    ("platform/",) + PLATFORM_MAY_INCLUDE):
                wrong.append(f'{source}: #include "{target}": a platform sees of the shared '
                             f"code only {', '.join(PLATFORM_MAY_INCLUDE)}")
        if wrong:
            self.fail(report(wrong))

    def test_the_two_platforms_never_include_each_other(self):
        wrong = []
        for source, target in includes():
            home, there = platform_of(source), platform_of(target)
            if source.startswith("platform/") and there and there != home:
                who = f"platform/{home}" if home else "what both platforms build"
                wrong.append(f'{source}: #include "{target}": {who} includes platform/{there}')
        if wrong:
            self.fail(report(wrong))

    def test_the_linux_rooms_include_their_own_and_lower_rooms_only(self):
        wrong = []
        for source, target in includes():
            if not (source.startswith(HOST) and target.startswith(HOST)):
                continue
            home, there = room_of(source), room_of(target)
            if home == HOST_TOP or home == there:
                continue
            if there not in HOST_FLOORS:
                wrong.append(f'{source}: #include "{target}": {there} is no room of the table')
            elif home in HOST_FLOORS and HOST_FLOORS[there] >= HOST_FLOORS[home]:
                wrong.append(f'{source}: #include "{target}" points up: {home}/ stands on floor '
                             f"{HOST_FLOORS[home]}, {there}/ on {HOST_FLOORS[there]}; a room "
                             "includes its own files and lower rooms' only")
        if wrong:
            self.fail(report(wrong))

    def test_the_table_of_rooms_is_the_tree(self):
        host = os.path.join(SOURCE, HOST)
        names = sorted(os.listdir(host))
        rooms = [name for name in names if os.path.isdir(os.path.join(host, name))]
        wrong = [f"{HOST}{name}/ has no floor in the table" for name in rooms
                 if name not in HOST_FLOORS]
        wrong += [f"{HOST}{name}/ is in the table, not in the tree" for name in HOST_FLOORS
                  if name not in rooms]
        wrong += [f"{HOST}{name} stands loose at the top, where only {HOST_TOP} does"
                  for name in names if name.endswith((".cpp", ".h")) and name != HOST_TOP]
        if wrong:
            self.fail("\n  ".join(["the rooms of platform/host and the table:"] + wrong))


if __name__ == "__main__":
    unittest.main()
