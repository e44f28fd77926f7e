// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/disc/bin_file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "platform/host/disc/disc_source.h"
#include "platform/host/disc/read_from_file.h"
#include "platform/host/files/file_calls.h"
#include "platform/host/files/plain_file.h"

namespace cdrom {

namespace {
// 448 raw sectors, a little over a mebibyte.
constexpr size_t ChunkBytes = 448 * RawSectorSize;
// Reads of this many bytes or more go straight into their place.
constexpr size_t StraightFrom = 2 * RawSectorSize;
}  // namespace

BinFile::~BinFile() {
    if (Descriptor >= 0) {
        HostFileCalls.Close(Descriptor);
    }
}

bool BinFile::Open(const std::string& path, bool bigEndian, std::string* reason) {
    const PlainFile file = OpenPlainFile(path.c_str(), O_RDONLY);
    if (file.Descriptor < 0) {
        *reason = file.NotPlain ? "not a regular file" : strerror(file.Cause);
        return false;
    }
    Descriptor = file.Descriptor;
    FileSize = static_cast<uint64_t>(file.Status.st_size);
    BigEndian = bigEndian;
    posix_fadvise(Descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    return true;
}

// Reads the chunk at `offset`. A read that fails part way keeps what came
// before the failure; false when nothing came, `failed` telling whether a
// failure or the end of the file stopped it.
bool BinFile::Fill(uint64_t offset, bool* failed) {
    Chunk.resize(ChunkBytes);
    ChunkOffset = offset;
    bool stopped;
    ChunkLength = ReadFromFile(Descriptor, offset, ChunkBytes, Chunk.data(), &stopped);
    *failed = ChunkLength == 0 && stopped;
    return ChunkLength > 0;
}

void BinFile::Rest() {
    std::vector<uint8_t>().swap(Chunk);
    ChunkLength = 0;
}

// Whatever the chunk holds of the bytes asked for comes from there; the rest
// of a long read goes straight into `out`, a short one through the chunk.
// Stops at the end of the file.
size_t BinFile::Take(uint64_t offset, size_t length, uint8_t* out, bool* failed) {
    *failed = false;
    if (offset >= FileSize) {
        return 0;
    }
    length = static_cast<size_t>(std::min<uint64_t>(length, FileSize - offset));
    size_t done = 0;
    while (done < length) {
        const uint64_t at = offset + done;
        if (at >= ChunkOffset && at < ChunkOffset + ChunkLength) {
            const size_t part = std::min<size_t>(length - done, ChunkOffset + ChunkLength - at);
            memcpy(out + done, Chunk.data() + (at - ChunkOffset), part);
            done += part;
        } else if (length - done >= StraightFrom) {
            return done + ReadFromFile(Descriptor, at, length - done, out + done, failed);
        } else if (!Fill(at, failed)) {
            break;  // a failure, or the file shrank under us
        }
    }
    return done;
}

int64_t BinFile::ReadSome(uint64_t offset, size_t length, uint8_t* out) {
    bool failed;
    const size_t got = Take(offset, length, out, &failed);
    Cause = failed ? strerror(errno) : "";
    return failed ? -1 : static_cast<int64_t>(got);
}

size_t BinFile::Read(uint64_t offset, size_t length, uint8_t* out) {
    if (offset + length > FileSize) {
        return 0;
    }
    bool failed;
    const size_t got = Take(offset, length, out, &failed);
    Cause = failed ? strerror(errno) : "";
    if (BigEndian) {
        SwapSampleBytes(out, got);
    }
    return got;
}

void SwapSampleBytes(uint8_t* bytes, size_t length) {
    // Word by word through memcpy, which the compiler turns into shuffles of
    // whole vectors: a 700 MB disc of big-endian audio costs no more than
    // its copy.
    for (size_t i = 0; i + 1 < length; i += 2) {
        uint16_t word;
        memcpy(&word, bytes + i, sizeof word);
        word = __builtin_bswap16(word);
        memcpy(bytes + i, &word, sizeof word);
    }
}

}  // namespace cdrom
