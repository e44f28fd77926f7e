// SPDX-License-Identifier: GPL-3.0-or-later
// The one way the program opens a file by its name: as a plain file, or
// not at all. A sheet, an image, a sound file, a dBAR file, the log and a
// track file that turn out to be a FIFO would hold the run until someone
// came to its other end; a device or a folder is no place to read a disc
// from or to write a file to, and opening some devices does something by
// itself (a tape rewinds, a watchdog starts).
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_FILES_PLAIN_FILE_H
#define KLANGSCHAUFEL_PLATFORM_HOST_FILES_PLAIN_FILE_H

#include <sys/stat.h>
#include <sys/types.h>

struct PlainFile {
    int Descriptor = -1;    // -1: not opened
    bool NotPlain = false;  // the name is there, but no plain file
    int Cause = 0;          // else the errno of the call that failed
    // Of the file opened, or of what bears the name instead where it was
    // seen (a folder, say); all zero where something took the name between
    // the look and the open.
    struct stat Status = {};
};

// Opens `name` with `flags` (and O_NONBLOCK, O_CLOEXEC; `mode` for
// O_CREAT) through HostFileCalls. What is there already and is no plain
// file (with O_NOFOLLOW: a link too) is refused unopened; what comes in its
// place between the look and the open is refused without waiting and
// closed again.
PlainFile OpenPlainFile(const char* name, int flags, mode_t mode = 0);

#endif
