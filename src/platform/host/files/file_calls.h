// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux side of the DOS file services: the system calls they go through,
// the error numbers they report, and the gathering of writes. The readers
// of a disc image's files open and read them through the same table.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_FILES_FILE_CALLS_H
#define KLANGSCHAUFEL_PLATFORM_HOST_FILES_FILE_CALLS_H

#include <stddef.h>
#include <stdint.h>
#include <sys/stat.h>
#include <sys/types.h>

// Every system call the file services make, and every open and read of a
// disc image's files, goes through this table, so a test can put a full
// disk, a locked folder or a failing read in their way.
struct FileCalls {
    int (*Open)(const char* name, int flags, mode_t mode);
    ssize_t (*Write)(int descriptor, const void* data, size_t count);
    off_t (*Seek)(int descriptor, off_t offset, int whence);
    int (*Truncate)(int descriptor, off_t length);
    int (*Close)(int descriptor);
    int (*Stat)(int descriptor, struct stat* status);
    int (*Unlink)(const char* name);
    ssize_t (*ReadAt)(int descriptor, void* data, size_t count, off_t offset);
};

extern const FileCalls SystemFileCalls;
extern FileCalls HostFileCalls;  // starts as SystemFileCalls

// Writes to one file are gathered up to this many bytes: the program writes
// 37,632 bytes at a time, which costs the kernel dearly in small writes.
const size_t GatherSize = 1 << 20;

// The DOS error number for a failed system call's errno.
uint16_t DosErrorFromErrno(int error);

// The program's creates replace no file that is there: such a create fails
// as one DOS refuses does (access denied), naming the file.
void ReplaceNoFiles();

// A track file closed from now on was cut off by `cause` (Ctrl-C, a
// signal), which ends the program: it is told at the end as one that
// Escape ended is.
void FilesCutOffBy(const char* cause);

// Whether Escape ended a track file.
bool EscapeEndedATrack();

// Writes out what is gathered for every file still open and closes them, as
// DOS does when a program ends.
void FlushOpenFilesAtExit();

// Writes what waits for the program's end to standard error: a line for
// each track file that Escape, Ctrl-C or a signal ended, naming it and how
// many of its sectors it holds. Called once the terminal is itself again.
void TellFilesAtExit();

#endif
