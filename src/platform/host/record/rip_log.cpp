// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/record/rip_log.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "platform/host/files/file_calls.h"
#include "platform/host/files/plain_file.h"

namespace {

// The log usually shares its disk with the track files. A disk they fill
// must still take the lines that say so, the track that stopped and the
// summary: room for them is set aside when the log opens (a log of 99
// tracks is about 30 KB) and given back when it closes.
constexpr off_t KeptRoom = 64 * 1024;

const char NotRegular[] = "Not a regular file";

int Descriptor = -1;
bool OwnFile = false;
std::string Path;
off_t Written = 0;  // in whole lines
bool Failed = false;

// A line the log could not take, told once: the log stops before it, so
// what it holds is whole lines, and the run ends with 1.
void Fail(int cause) {
    if (Failed) {
        return;
    }
    Failed = true;
    fprintf(stderr, "schaufel: %s: %s; the log is incomplete\n", Path.c_str(), strerror(cause));
}

}  // namespace

bool OpenRipLog(const std::string& path, std::string* reason) {
    CloseRipLog();
    Failed = false;
    if (path == "-") {
        Descriptor = STDERR_FILENO;
        OwnFile = false;
        Path = "standard error";
        return true;
    }
    // Only a plain file keeps a log: a FIFO would hold the run until someone
    // reads it, and a device or a folder is no place for one. Nothing else
    // is opened, let alone cut.
    const PlainFile file = OpenPlainFile(path.c_str(), O_WRONLY | O_CREAT, 0666);
    if (file.Descriptor < 0) {
        *reason = file.NotPlain ? NotRegular : strerror(file.Cause);
        return false;
    }
    const int descriptor = file.Descriptor;
    if (HostFileCalls.Truncate(descriptor, 0) != 0) {
        *reason = strerror(errno);
        HostFileCalls.Close(descriptor);
        return false;
    }
    // Not every filesystem can; the log then takes its chances.
    (void)HostFileCalls.Allocate(descriptor, FALLOC_FL_KEEP_SIZE, 0, KeptRoom);
    Descriptor = descriptor;
    OwnFile = true;
    Path = path;
    Written = 0;
    return true;
}

bool RipLogOpen() {
    return Descriptor >= 0;
}

bool RipLogIncomplete() {
    return Failed;
}

void WriteLogLine(const std::string& line) {
    if (Descriptor < 0 || Failed) {
        return;
    }
    const std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t written =
            HostFileCalls.Write(Descriptor, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            Fail(written < 0 ? errno : ENOSPC);
            return;
        }
        done += static_cast<size_t>(written);
    }
    Written += static_cast<off_t>(text.size());
}

void CloseRipLog() {
    if (Descriptor < 0) {
        return;
    }
    if (OwnFile) {
        // Cutting at its own length frees the room kept past its end, and
        // takes back the part of a line that failed.
        (void)HostFileCalls.Truncate(Descriptor, Written);
        if (HostFileCalls.Close(Descriptor) != 0 && errno != EINTR) {
            Fail(errno);
        }
    }
    Descriptor = -1;
}
