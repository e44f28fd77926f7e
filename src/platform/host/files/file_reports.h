// SPDX-License-Identifier: GPL-3.0-or-later
// What the file layer tells of the program's files, to whoever listens from
// above (the rip record, which the start-up connects when a run asks for a
// log, a verdict or titled names): each file created or not, every byte the
// disk took and where, a failed write, a move, a close, and the name a file
// gets. The file layer calls the table and knows nothing of who filled it;
// as it starts, the reports go nowhere and every file keeps its name.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_FILES_FILE_REPORTS_H
#define KLANGSCHAUFEL_PLATFORM_HOST_FILES_FILE_REPORTS_H

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "platform/platform.h"

// A report is one entry here and one line where the listener is connected.
// Bytes are reported as each gathered write goes out, a mebibyte at a time,
// never sector by sector.
struct FileReports {
    // The name the program's file `name` gets (TRACKnn.WAV may get a title).
    std::string (*NameFor)(const char* name) = [](const char* name) { return std::string(name); };

    // The program's file `name` was created as `place` (with its folder), or
    // could not be.
    void (*Created)(FileHandle handle, const char* name, const std::string& place) =
        [](FileHandle, const char*, const std::string&) {};
    void (*NotCreated)(const char* name, const std::string& place) = [](const char*,
                                                                        const std::string&) {};

    // `count` bytes went to the disk at the file's position, which they
    // advance.
    void (*Written)(FileHandle handle, const void* data, size_t count) =
        [](FileHandle, const void*, size_t) {};
    // A write to the file failed (the disk is full, say): the program ends.
    void (*Failed)(FileHandle handle) = [](FileHandle) {};
    // The file's position moved to `position`.
    void (*Moved)(FileHandle handle, uint64_t position) = [](FileHandle, uint64_t) {};
    void (*Closed)(FileHandle handle) = [](FileHandle) {};
};

extern FileReports HostFileReports;

#endif
