// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/disc/read_from_file.h"

#include <errno.h>

#include "platform/host/files/file_calls.h"

namespace cdrom {

size_t ReadFromFile(int descriptor, uint64_t offset, size_t length, uint8_t* out, bool* failed) {
    size_t done = 0;
    *failed = false;
    while (done < length) {
        const ssize_t got = HostFileCalls.ReadAt(descriptor, out + done, length - done,
                                                 static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        *failed = got < 0;
        // Zero bytes mean the end of the file: the loop ends with `failed` false and a count below
        // `length`. A short read is no end; it moves `done` on and the rest is asked for.
        if (got <= 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    return done;
}

}  // namespace cdrom
