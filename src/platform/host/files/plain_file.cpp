// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/files/plain_file.h"

#include <errno.h>
#include <fcntl.h>

#include "platform/host/files/file_calls.h"

PlainFile OpenPlainFile(const char* name, int flags, mode_t mode) {
    PlainFile file;
    const bool noLink = (flags & O_NOFOLLOW) != 0;
    if (HostFileCalls.StatName(name, &file.Status, noLink ? AT_SYMLINK_NOFOLLOW : 0) == 0 &&
        !S_ISREG(file.Status.st_mode)) {
        file.NotPlain = true;
        return file;
    }
    const int descriptor = HostFileCalls.Open(name, flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (descriptor < 0) {
        // What took the name in between: a link that O_NOFOLLOW refuses
        // (ELOOP), a socket, or a FIFO that nobody reads (ENXIO).
        file.NotPlain = errno == ENXIO || (noLink && errno == ELOOP);
        file.Cause = file.NotPlain ? 0 : errno;
        file.Status = {};
        return file;
    }
    if (HostFileCalls.Stat(descriptor, &file.Status) != 0) {
        file.Cause = errno;
    } else if (!S_ISREG(file.Status.st_mode)) {
        file.NotPlain = true;
    } else {
        file.Descriptor = descriptor;
        return file;
    }
    HostFileCalls.Close(descriptor);
    return file;
}
