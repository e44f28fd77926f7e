// SPDX-License-Identifier: GPL-3.0-or-later
// A BIN as the disc sees it: bytes at an offset. A Nero image, a .toc
// file's raw data and the bytes a sound file is decoded from are read so
// too.
//
// The program asks for 16 sectors at a time. Those go from the file straight
// into the program's transfer memory, one system call each: the kernel reads
// ahead on its own (the file is marked sequential), so a copy through a
// buffer of ours would only cost time. Reads shorter than two sectors (a
// data or CD+G track taken sector by sector, the program's retries after a
// failed request, a decoder's small reads) come through a read-ahead chunk
// of about a mebibyte instead, where a system call for each would cost more
// than the copy.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_DISC_BIN_FILE_H
#define KLANGSCHAUFEL_PLATFORM_HOST_DISC_BIN_FILE_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "platform/host/disc/disc_file.h"

namespace cdrom {

class BinFile : public DiscFile {
   public:
    BinFile() = default;
    BinFile(const BinFile&) = delete;
    BinFile& operator=(const BinFile&) = delete;
    ~BinFile() override;

    // Opens `path`, a regular file; on failure returns false with the reason.
    // `bigEndian`: 16-bit words are swapped on reading (`offset` and
    // `length` even then).
    bool Open(const std::string& path, bool bigEndian, std::string* reason);
    uint64_t Size() const override { return FileSize; }
    size_t Read(uint64_t offset, size_t length, uint8_t* out) override;
    std::string FailureCause() const override { return Cause; }
    void Rest() override;

    // Up to `length` bytes at `offset`, fewer at the end of the file: how
    // many were copied, or -1 when the file could not be read.
    int64_t ReadSome(uint64_t offset, size_t length, uint8_t* out);

   private:
    size_t Take(uint64_t offset, size_t length, uint8_t* out, bool* failed);
    bool Fill(uint64_t offset, bool* failed);

    int Descriptor = -1;
    bool BigEndian = false;
    uint64_t FileSize = 0;
    std::vector<uint8_t> Chunk;  // empty while the file rests
    uint64_t ChunkOffset = 0;
    size_t ChunkLength = 0;
    std::string Cause;  // of the last read that failed
};

// Turns round each 16-bit word of `length` bytes, from the first byte on:
// big-endian samples into the little-endian ones of a disc.
void SwapSampleBytes(uint8_t* bytes, size_t length);

}  // namespace cdrom

#endif
