// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes one file gives a disc laid out from files (laid_out_disc.h),
// whatever kind of file it is: a BIN or a Nero image read as it lies
// (bin_file.h), a sound file decoded (sound/audio_file.h), or the pieces of
// a .toc track strung together (toc/toc_track_stream.h).
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_DISC_DISC_FILE_H
#define KLANGSCHAUFEL_PLATFORM_HOST_DISC_DISC_FILE_H

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace cdrom {

class DiscFile {
   public:
    virtual ~DiscFile() = default;
    // Bytes on offer. A sound file's audio and a .toc track are padded with
    // silence to whole sectors, as a CD holds them; a BIN is as long as it is.
    virtual uint64_t Size() const = 0;
    // Puts the `length` bytes at `offset` into `out`, straight where the
    // file allows, and returns how many of them came before a failure:
    // `length` when all did. Bytes past Size() fail at once, with `out`
    // untouched; a read that fails part way may leave part of the bytes it
    // could not finish in `out` after those that came, as a drive leaves
    // its buffer after a failed read.
    virtual size_t Read(uint64_t offset, size_t length, uint8_t* out) = 0;
    // Why the last Read came back short, for the user: the system's or the
    // decoder's message; empty when it did not, or the file simply ended.
    virtual std::string FailureCause() const = 0;
    // Gives back every buffer and decoder the file holds while it is read:
    // a sheet may name hundreds of files, and a rip reads one after the
    // other. The next Read takes them up again.
    virtual void Rest() = 0;
};

}  // namespace cdrom

#endif
