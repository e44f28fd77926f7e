// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux side of the DOS file services: the system calls they go through,
// the error numbers they report, and the gathering of writes. Every other
// file the program reads or writes goes through the same table.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_FILES_FILE_CALLS_H
#define KLANGSCHAUFEL_PLATFORM_HOST_FILES_FILE_CALLS_H

#include <dirent.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// The system's calls where they need a shape of their own: open(2) takes
// its mode as a variadic argument, and the status of a name is asked
// relative to the current folder.
int SystemOpen(const char* name, int flags, mode_t mode);
int SystemStat(int descriptor, struct stat* status);
int SystemStatName(const char* name, struct stat* status, int flags);

// Every system call on a file or folder the program touches goes through
// this table: the file services' and the log's, the opening and reading of
// a disc's files and of the dBAR file, the looks at names and folders
// before the run writes anything. A test puts a full disk, a locked folder
// or a failing read in their way by replacing one entry; the others stay
// the system's.
struct FileCalls {
    int (*Open)(const char* name, int flags, mode_t mode) = SystemOpen;
    ssize_t (*Write)(int descriptor, const void* data, size_t count) = write;
    off_t (*Seek)(int descriptor, off_t offset, int whence) = lseek;
    int (*Truncate)(int descriptor, off_t length) = ftruncate;
    int (*Close)(int descriptor) = close;
    int (*Stat)(int descriptor, struct stat* status) = SystemStat;
    int (*Unlink)(const char* name) = unlink;
    ssize_t (*ReadAt)(int descriptor, void* data, size_t count, off_t offset) = pread;
    // `flags`: AT_SYMLINK_NOFOLLOW for the link itself, else 0.
    int (*StatName)(const char* name, struct stat* status, int flags) = SystemStatName;
    int (*MakeFolder)(const char* name, mode_t mode) = mkdir;
    int (*Access)(const char* name, int mode) = access;
    DIR* (*OpenFolder)(const char* name) = opendir;
    char* (*CurrentFolder)(char* buffer, size_t size) = getcwd;
    char* (*ResolveName)(const char* name, char* resolved) = realpath;
    int (*Allocate)(int descriptor, int mode, off_t offset, off_t length) = fallocate;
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
