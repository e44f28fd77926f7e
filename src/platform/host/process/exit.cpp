// SPDX-License-Identifier: GPL-3.0-or-later
#include <signal.h>
#include <stdlib.h>

#include "platform/exit_hook.h"
#include "platform/host/console/exit_codes.h"
#include "platform/host/console/host_console.h"
#include "platform/host/extension/extension_stand_in.h"
#include "platform/host/files/file_calls.h"
#include "platform/host/process/file_listing.h"
#include "platform/host/record/rip_record.h"
#include "platform/platform.h"

namespace {

// What ended the program, for a track file it cut off; nullptr: no break.
const char* BreakOf(uint8_t code) {
    switch (code) {
        case InterruptCode:
            return "Ctrl-C";
        case SignalExitCode(SIGHUP):
            return "SIGHUP";
        case SignalExitCode(SIGTERM):
            return "SIGTERM";
        default:
            return nullptr;
    }
}

}  // namespace

void PlatformExit(uint8_t code) {
    if (code == BreakExitCode) {
        code = InterruptCode;
    }
    if (code == 0 && cdrom::DiscRefused()) {
        code = NothingToReadCode;
    }
    if (code == 0 && EscapeEndedATrack()) {
        code = IncompleteCode;
    }
    if (const char* cause = BreakOf(code)) {
        FilesCutOffBy(cause);
    }
    // Only noted: a track file the hook closes was cut off by this end.
    record::ProgramEnding(code);
    RunExitHook();
    // DOS closes the files a program leaves open; what was written must be
    // on disk, whatever is still gathered.
    FlushOpenFilesAtExit();
    record::ProgramEnded(code);
    // A log that lost lines, the summary among them, is no clean run: a
    // script that keeps the log must not take it for the whole story.
    if (code == 0 && record::LogIncomplete()) {
        code = IncompleteCode;
    }
    RestoreTerminalModes();
    PrintTrackFiles(code);
    TellFilesAtExit();
    exit(code);
}

// The first byte of the program's image, wherever address randomisation put it.
extern "C" const char __ehdr_start;

uint32_t PlatformCodePlace(uintptr_t place) {
    uintptr_t distance = place - reinterpret_cast<uintptr_t>(&__ehdr_start);
    // Read as real mode would: segment × 16 + offset, the offset below 64 KiB.
    uint32_t segment = static_cast<uint32_t>(distance >> 16 << 12) & 0xFFFF;
    return segment << 16 | static_cast<uint32_t>(distance & 0xFFFF);
}
