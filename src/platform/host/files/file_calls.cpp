// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/files/file_calls.h"

#include "platform/host/files/file_reports.h"

// Gives open, fstat and fstatat the fixed signatures that the call table's entries need, and
// defines the shared call and report tables, which start with their defaults.
int SystemOpen(const char* name, int flags, mode_t mode) {
    return open(name, flags, mode);
}

int SystemStat(int descriptor, struct stat* status) {
    return fstat(descriptor, status);
}

int SystemStatName(const char* name, struct stat* status, int flags) {
    return fstatat(AT_FDCWD, name, status, flags);
}

const FileCalls SystemFileCalls;
FileCalls HostFileCalls;
FileReports HostFileReports;
