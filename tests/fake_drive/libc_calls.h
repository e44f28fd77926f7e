// SPDX-License-Identifier: GPL-3.0-or-later
// The C library's own file calls, found behind the fake drive's: the drive
// reads its disc's files and writes its log through these, never through the names
// it answers itself.
#ifndef KLANGSCHAUFEL_TESTS_FAKE_DRIVE_LIBC_CALLS_H
#define KLANGSCHAUFEL_TESTS_FAKE_DRIVE_LIBC_CALLS_H

#include <sys/stat.h>
#include <sys/types.h>

namespace fakedrive {

struct LibcCalls {
    int (*Open)(const char* path, int flags, ...);
    int (*OpenAt)(int folder, const char* path, int flags, ...);
    int (*Close)(int descriptor);
    ssize_t (*Read)(int descriptor, void* buffer, size_t size);
    ssize_t (*PositionedRead)(int descriptor, void* buffer, size_t size, off_t offset);
    off_t (*Seek)(int descriptor, off_t offset, int whence);
    int (*Stat)(const char* path, struct stat* info);
    int (*LinkStat)(const char* path, struct stat* info);
    int (*DescriptorStat)(int descriptor, struct stat* info);
    int (*StatAt)(int folder, const char* path, struct stat* info, int flags);
    int (*Ioctl)(int descriptor, unsigned long request, ...);
};

const LibcCalls& Libc();

}  // namespace fakedrive

#endif
