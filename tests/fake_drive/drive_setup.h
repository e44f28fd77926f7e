// SPDX-License-Identifier: GPL-3.0-or-later
// What the fake drive is and what goes wrong in it, from the environment of
// the process it is preloaded into:
//
//   FAKE_DRIVE_DEVICE        the device path it answers for (/dev/cdrom)
//   FAKE_DRIVE_DISC          the disc's description (see disc_description.h); unset
//                            or empty: no disc in the drive
//   FAKE_DRIVE_TRAY          "open": the tray is open, no disc
//   FAKE_DRIVE_BAD           sectors that never read: "1200,1201"
//   FAKE_DRIVE_FLAKY         sectors whose first N reads fail: "1200:2,40:1"
//   FAKE_DRIVE_DELAY_US      microseconds the drive takes for every sector
//   FAKE_DRIVE_MAX_BLOCKS    the most blocks one READ CD may ask for; more is
//                            refused as an invalid field in the command
//   FAKE_DRIVE_CHANGE        "start": the disc was changed before the program
//                            came; a number N: it is changed after N reads,
//                            as the next command reaches the medium;
//                            "open:N": right after the device's Nth open
//   FAKE_DRIVE_AFTER_CHANGE  the drive after that change: "same" disc (the
//                            default), "empty", "gone" (the device went
//                            away), or the description of another disc
//   FAKE_DRIVE_ATTENTION     "taken": the unit attention of a change mid-run
//                            went to another program's command (udev probes
//                            every new disc), so only CDROM_MEDIA_CHANGED
//                            tells of it; unset: the drive's next command
//                            that reaches the medium meets it
//   FAKE_DRIVE_LOG           a file that gets one line for every request
#ifndef KLANGSCHAUFEL_TESTS_FAKE_DRIVE_DRIVE_SETUP_H
#define KLANGSCHAUFEL_TESTS_FAKE_DRIVE_DRIVE_SETUP_H

#include <stdint.h>

#include <map>
#include <set>
#include <string>

namespace fakedrive {

struct DriveSetup {
    std::string Device = "/dev/cdrom";
    std::string Disc;
    bool TrayOpen = false;
    std::set<int32_t> BadSectors;
    std::map<int32_t, int> FlakySectors;  // sector: reads that still fail
    uint32_t DelayMicroseconds = 0;
    uint32_t MaxBlocks = 0;  // 0: any number
    bool ChangedAtStart = false;
    uint32_t ChangeAfterReads = 0;  // 0: never
    uint32_t ChangeAfterOpens = 0;  // 0: never
    std::string AfterChange = "same";
    bool AttentionTaken = false;
    std::string Log;
};

// The setup; a variable it cannot read ends the process with its name, so a
// test never runs against a drive other than the one it asked for.
DriveSetup ReadDriveSetup();

}  // namespace fakedrive

#endif
