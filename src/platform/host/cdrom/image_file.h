// The files a sheet names, as the disc sees them: bytes at an offset. A BIN
// is read ahead in large chunks; a sound file is decoded (audio_file.h).
//
// The program asks for 16 sectors at a time; a system call for every request
// would cost more than the copying. A chunk of about a mebibyte turns a
// sequential rip into a few large reads.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_CDROM_IMAGE_FILE_H
#define KLANGSCHAUFEL_PLATFORM_HOST_CDROM_IMAGE_FILE_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace cdrom {

// Reads from `offset` of the open file until `length` bytes are in `out`,
// the file ends, or a read fails; a read that a signal broke off is made
// again. How many bytes came; `failed` says whether a failure stopped it
// (errno tells which).
size_t ReadFromFile(int descriptor, uint64_t offset, size_t length, uint8_t* out, bool* failed);

// The bytes one FILE of a sheet gives the disc.
class DiscFile {
public:
    virtual ~DiscFile() = default;
    // Bytes on offer. A sound file's audio is padded with silence to whole
    // sectors, as a CD holds it; a BIN is as long as it is.
    virtual uint64_t Size() const = 0;
    // Copies `length` bytes at `offset` to `out`. False when the file ends
    // before them or cannot be read; `out` is then untouched.
    virtual bool Read(uint64_t offset, uint32_t length, uint8_t* out) = 0;
    // Gives back the memory of what was read ahead: a sheet may name a
    // hundred files, and a rip reads one after the other.
    virtual void Rest() = 0;
};

class ImageFile : public DiscFile {
public:
    ImageFile() = default;
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;
    ~ImageFile() override;

    // Opens `path`, a regular file; on failure returns false with the reason.
    // `bigEndian`: 16-bit words are swapped on reading (`offset` and
    // `length` even then).
    bool Open(const std::string& path, bool bigEndian, std::string* reason);
    uint64_t Size() const override { return size_; }
    bool Read(uint64_t offset, uint32_t length, uint8_t* out) override;
    void Rest() override;

    // Up to `length` bytes at `offset`, fewer at the end of the file: how
    // many were copied, or -1 when the file could not be read.
    int64_t ReadSome(uint64_t offset, size_t length, uint8_t* out);

private:
    bool Fill(uint64_t offset);

    int descriptor_ = -1;
    bool bigEndian_ = false;
    uint64_t size_ = 0;
    std::vector<uint8_t> chunk_;
    std::vector<uint8_t> spare_;
    uint64_t chunkOffset_ = 0;
    size_t chunkLength_ = 0;
};

}  // namespace cdrom

#endif
